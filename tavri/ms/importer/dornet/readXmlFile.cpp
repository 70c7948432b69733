/*
 * Parses an XML file and lets a caller's function read its root element, translating Xerces
 * exceptions into the importer's own exception type. Parsing and reading have separate try blocks,
 * because the catch-all for the parser must not swallow what the reading function throws.
 */
#include "tavri/ms/importer/dornet/readXmlFile.h"

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLException.hpp>

#include "tavri/TavriException.h"
#include "tavri/ms/importer/SecureDomParser.h"
#include "tavri/ms/importer/SecureSaxReader.h"

namespace tavri::ms::importer::dornet {

void readXmlFile(const std::string& path, const std::function<void(const xercesc::DOMElement&)>& read) {
  // Declared outside the try block so that it outlives the call of read, which works on the tree
  // the parser built.
  SecureDomParser parser;
  const xercesc::DOMElement* root = nullptr;
  try {
    root = parser.parseFile(path);
  } catch (const xercesc::OutOfMemoryException& e) {
    throw TavriException("Out of memory exception: " + xercesToUtf8(e.getMessage()));
  } catch (const xercesc::XMLException& e) {
    throw TavriException("XML Exception: " + xercesToUtf8(e.getMessage()));
  } catch (const xercesc::DOMException& e) {
    throw TavriException("DOM Exception: " + xercesToUtf8(e.getMessage()));
  } catch (const xercesc::SAXException& e) {
    throw TavriException("SAX Exception: " + xercesToUtf8(e.getMessage()));
  } catch (...) {
    throw TavriException("Unknown Exception from XML Parser");
  }
  // A file that is not XML at all is a fatal error above; a parse always yields a root.
  if (root == nullptr) throw TavriException("Unknown Exception from XML Parser");
  try {
    // The element is only lent for this call; read should copy what it wants to keep.
    read(*root);
  } catch (const xercesc::DOMException& e) {
    throw TavriException("DOM Exception: " + xercesToUtf8(e.getMessage()));
  }
}

}  // namespace tavri::ms::importer::dornet
