#pragma once

#include <xercesc/util/XercesDefs.hpp>  // for the namespace macros of the forward declaration

#include <functional>
#include <string>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace tavri::ms::importer::dornet {

/// Parses the XML file at the UTF-8 path with the hardened DOM parser and hands its document
/// element to read. The parser's failures become TavriException texts: "XML Exception: ",
/// "DOM Exception: ", "SAX Exception: " or "Out of memory exception: " followed by the
/// parser's message, "Unknown Exception from XML Parser" for anything else; a DOM failure
/// inside read gets the "DOM Exception: " text too. Other exceptions of read pass unchanged.
void readXmlFile(const std::string& path, const std::function<void(const xercesc::DOMElement&)>& read);

}  // namespace tavri::ms::importer::dornet
