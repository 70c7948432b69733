#pragma once

// Included only by parseImzmlFile.cpp and its tests: it brings the Xerces headers.
#include <xercesc/sax2/DefaultHandler.hpp>

#include <optional>
#include <string>
#include <vector>

#include "tavri/ms/importer/imzml/ImzmlTag.h"
#include "tavri/ms/importer/imzml/ReferenceableParameterGroup.h"
#include "tavri/ms/importer/imzml/Spectrum.h"

namespace tavri::ms::importer::imzml {

/// Builds the element tree of an imzML document. Character data is dropped. Spectra are turned
/// into records as soon as they close when the parameter groups came before the run, as
/// mzML orders them, so a document of a million spectra is never held as a tree of elements.
class ImzMlHandler : public xercesc::DefaultHandler {
public:
  ImzMlHandler();

  void startDocument() override;
  void endDocument() override;
  void startElement(const XMLCh* uri, const XMLCh* localname, const XMLCh* qname,
                    const xercesc::Attributes& attributes) override;
  void endElement(const XMLCh* uri, const XMLCh* localname, const XMLCh* qname) override;

  /// The document element with every element not already turned into a record.
  const ImzmlTag& root() const { return root_; }
  /// The spectra turned into records while parsing, in document order.
  std::vector<Spectrum>& parsedSpectra() { return parsedSpectra_; }

private:
  bool isSpectrumOfRun() const;
  void reserveSpectra(const std::string& count);

  std::vector<ImzmlTag*> objectStack_;
  ImzmlTag root_;
  std::optional<ReferenceableParamGroupList> groups_;
  std::vector<Spectrum> parsedSpectra_;
  // The elements of spectra already turned into records, kept with their buffers for the next.
  std::vector<ImzmlTag> spareTags_;
  std::string name_;
  std::string key_;
  std::string value_;
};

}  // namespace tavri::ms::importer::imzml
