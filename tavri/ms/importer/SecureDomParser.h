#pragma once

#include <xercesc/util/XercesDefs.hpp>  // for the namespace macros of the forward declaration

#include <cstddef>
#include <memory>
#include <string>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace tavri::ms::importer {

/// A Xerces DOM parser for documents from outside, hardened like SecureSaxReader:
/// well-formedness only, no external DTD or entity is ever opened (no file, pipe or network
/// address), a limit on entity expansions. The document's declared encoding is honoured.
class SecureDomParser {
public:
  static constexpr std::size_t kEntityExpansionLimit = 10000;

  SecureDomParser();
  ~SecureDomParser();
  SecureDomParser(const SecureDomParser&) = delete;
  SecureDomParser& operator=(const SecureDomParser&) = delete;

  /// Parses the local file at the UTF-8 path (never read as a URL) and returns the document
  /// element, which the parser owns until the next parse or its end; null for a document
  /// without one. Xerces' exceptions leave as they are: XMLException, DOMException,
  /// OutOfMemoryException and, for fatal errors, SAXParseException; warnings and recoverable
  /// errors are ignored.
  const xercesc::DOMElement* parseFile(const std::string& path);

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tavri::ms::importer
