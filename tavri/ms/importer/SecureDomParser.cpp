/*
 * Parses a local XML file into a Xerces DOM tree, checking well-formedness only and reading every
 * external entity as empty. The constructor sets up one parser, and parseFile reuses it for each
 * file, so the element it returns belongs to that parser and not to the caller. A fatal error
 * leaves parseFile as an exception thrown by the handler.
 */
#include "tavri/ms/importer/SecureDomParser.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/EntityResolver.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "tavri/ms/importer/SecureSaxReader.h"
#include "tavri/utils/Encoding.h"

namespace tavri::ms::importer {

struct SecureDomParser::Impl {
  // Every external entity reads as empty, so nothing outside the document is opened.
  class EmptyEntityResolver : public xercesc::EntityResolver {
  public:
    xercesc::InputSource* resolveEntity(const XMLCh*, const XMLCh* systemId) override {
      static const XMLByte nothing[] = {0};
      // Xerces takes ownership of the returned source and deletes it; the false keeps it from also
      // deleting the static buffer.
      return new xercesc::MemBufInputSource(nothing, 0, systemId ? systemId : u"", false);
    }
  };

  // Without a handler that throws, Xerces stops at a fatal error and returns a partial document.
  class FatalErrorHandler : public xercesc::ErrorHandler {
  public:
    void warning(const xercesc::SAXParseException&) override {}
    void error(const xercesc::SAXParseException&) override {}
    void fatalError(const xercesc::SAXParseException& e) override { throw e; }
    void resetErrors() override {}
  };

  // The parser holds plain pointers to these three, so they are declared before it and destroyed
  // after it.
  EmptyEntityResolver resolver;
  FatalErrorHandler errorHandler;
  xercesc::SecurityManager securityManager;
  std::unique_ptr<xercesc::XercesDOMParser> parser;
};

SecureDomParser::SecureDomParser() : impl_(std::make_unique<Impl>()) {
  // Must come before the parser is built, whose default memory manager exists only once Xerces is
  // initialised.
  initializeXerces();
  impl_->parser = std::make_unique<xercesc::XercesDOMParser>();
  auto& parser = *impl_->parser;
  parser.useScanner(xercesc::XMLUni::fgWFXMLScanner);
  parser.setValidationScheme(xercesc::XercesDOMParser::Val_Never);
  // Elements then carry no namespace data: getTagName gives the name as written, prefix included,
  // and getLocalName gives null.
  parser.setDoNamespaces(false);
  parser.setDoSchema(false);
  // Xerces honours this switch only while validation is off, which Val_Never above ensures.
  parser.setLoadExternalDTD(false);
  parser.setDisableDefaultEntityResolution(true);
  parser.setCreateEntityReferenceNodes(false);
  impl_->securityManager.setEntityExpansionLimit(kEntityExpansionLimit);
  parser.setSecurityManager(&impl_->securityManager);
  parser.setEntityResolver(&impl_->resolver);
  parser.setErrorHandler(&impl_->errorHandler);
}

SecureDomParser::~SecureDomParser() = default;

const xercesc::DOMElement* SecureDomParser::parseFile(const std::string& path) {
  const auto local = utils::utf8ToLocal8Bit(path);
  xercesc::TranscodeFromStr wide(reinterpret_cast<const XMLByte*>(local.data()), local.size(), "UTF-8");
  const xercesc::LocalFileInputSource source(wide.str());
  impl_->parser->parse(source);
  const auto* document = impl_->parser->getDocument();
  return document ? document->getDocumentElement() : nullptr;
}

}  // namespace tavri::ms::importer
