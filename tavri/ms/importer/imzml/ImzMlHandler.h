#pragma once

// Included only by parseImzmlFile.cpp and its tests: it brings the Xerces headers.
#include <xercesc/sax2/DefaultHandler.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavri/ms/importer/PlainMarkupReader.h"
#include "tavri/ms/importer/imzml/ImzmlTag.h"
#include "tavri/ms/importer/imzml/ReferenceableParameterGroup.h"
#include "tavri/ms/importer/imzml/Spectrum.h"
#include "tavri/ms/importer/imzml/SpectrumWorker.h"

namespace tavri::ms::importer::imzml {

/// Builds the element tree of an imzML document. Character data is dropped. Spectra are turned
/// into records as soon as they close when the parameter groups came before the run, as
/// mzML orders them, so a document of a million spectra is never held as a tree of elements;
/// that work runs on a thread beside the reading (SpectrumWorker). It takes the events of the
/// full parser and of the plain reader alike.
class ImzMlHandler : public xercesc::DefaultHandler, public PlainMarkupReader::Handler {
public:
  ImzMlHandler();
  ~ImzMlHandler() override;

  void startDocument() override;
  void endDocument() override;
  void startElement(const XMLCh* uri, const XMLCh* localname, const XMLCh* qname,
                    const xercesc::Attributes& attributes) override;
  void endElement(const XMLCh* uri, const XMLCh* localname, const XMLCh* qname) override;
  void openElement(std::string_view name, const PlainMarkupReader::Attributes& attributes) override;
  void closeElement(std::string_view name) override;

  /// The document element with every element not already turned into a record.
  const ImzmlTag& root() const { return root_; }
  /// Returns when every spectrum read so far is a record; throws the first refusal of one.
  /// The reader of the document calls it before it reports a fault of its own, so that the
  /// earlier fault is the one reported.
  void finishSpectra();
  /// The spectra turned into records while parsing, in document order; complete after
  /// finishSpectra().
  std::vector<Spectrum>& parsedSpectra() { return parsedSpectra_; }

private:
  /// A new element of name_ in the tree, its attributes still to be set.
  ImzmlTag& newElement();
  /// The new element, with its attributes, becomes the innermost open one.
  void enterElement(ImzmlTag& tag);
  /// The innermost open element of the tree, named name_, closes.
  void leaveElement();
  /// A spectrum of the run begins, handed to the worker.
  void beginSpectrum();
  /// An element inside the spectrum being handed closes.
  void closeSpectrumElement();
  /// Whether an element of this name opening now is a spectrum of the run.
  bool opensSpectrumOfRun(std::string_view name) const;
  void reserveSpectra(const std::string& count);

  std::vector<ImzmlTag*> objectStack_;
  ImzmlTag root_;
  std::optional<ReferenceableParamGroupList> groups_;
  std::vector<Spectrum> parsedSpectra_;
  // Counted here: the list itself grows on the worker's thread.
  std::size_t handedSpectra_ = 0;
  std::unique_ptr<SpectrumWorker> worker_;
  // Depth inside the spectrum element being handed to the worker; 0 outside of one.
  std::size_t spectrumDepth_ = 0;
  std::string name_;
  std::string key_;
  std::string value_;
};

}  // namespace tavri::ms::importer::imzml
