#pragma once

// Included only by the readers' .cpp files: it brings the Xerces headers.
#include <xercesc/sax/EntityResolver.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/util/SecurityManager.hpp>

#include <cstddef>
#include <memory>
#include <string>

namespace tavri::ms::importer {

/// Initialises Xerces-C on the first call in the process and never terminates it: a parse on
/// one thread (an import) and another (the wizard's preview) must not tear it down under each
/// other. Safe to call from any thread.
void initializeXerces();

/// A Xerces SAX2 reader for documents from outside: well-formedness only (no DTD or schema
/// validation), nothing loaded beyond the document itself (no external DTD, every external
/// entity reads as empty, so no file, pipe or network address is ever opened) and a limit on
/// entity expansions. Errors and fatal errors are thrown as xercesc::SAXParseException: without
/// an error handler Xerces stops at a malformed element and returns as if the document ended.
class SecureSaxReader {
public:
  static constexpr std::size_t kEntityExpansionLimit = 10000;

  SecureSaxReader();
  ~SecureSaxReader();
  SecureSaxReader(const SecureSaxReader&) = delete;
  SecureSaxReader& operator=(const SecureSaxReader&) = delete;

  xercesc::SAX2XMLReader& reader() { return *reader_; }
  /// Parses the local file at the UTF-8 path; the path is never read as a URL.
  void parseFile(const std::string& path);

private:
  class EmptyEntityResolver : public xercesc::EntityResolver {
  public:
    xercesc::InputSource* resolveEntity(const XMLCh* publicId, const XMLCh* systemId) override;
  };

  class ThrowingErrorHandler : public xercesc::ErrorHandler {
  public:
    void warning(const xercesc::SAXParseException&) override {}
    void error(const xercesc::SAXParseException& e) override;
    void fatalError(const xercesc::SAXParseException& e) override;
    void resetErrors() override {}
  };

  EmptyEntityResolver resolver_;
  ThrowingErrorHandler errorHandler_;
  xercesc::SecurityManager securityManager_;
  std::unique_ptr<xercesc::SAX2XMLReader> reader_;
};

/// UTF-16 text of Xerces as UTF-8; a null pointer gives "".
std::string xercesToUtf8(const XMLCh* text);
/// The same into out, reusing its storage.
void xercesToUtf8(const XMLCh* text, std::string& out);
/// The same appended to out.
void appendXercesToUtf8(const XMLCh* text, std::string& out);

}  // namespace tavri::ms::importer
