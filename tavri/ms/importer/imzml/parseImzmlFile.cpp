#include "tavri/ms/importer/imzml/parseImzmlFile.h"

#include <xercesc/sax/SAXException.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/XMLException.hpp>

#include <stdexcept>

#include "tavri/TavriException.h"
#include "tavri/ms/importer/PlainMarkupReader.h"
#include "tavri/ms/importer/SecureSaxReader.h"
#include "tavri/ms/importer/imzml/ImzMlHandler.h"
#include "tavri/ms/importer/imzml/InvalidImzmlException.h"
#include "tavri/ms/importer/imzml/MzML.h"
#include "tavri/utils/StringUtils.h"

namespace tavri::ms::importer::imzml {

namespace {

[[noreturn]] void failImzmlParse(Callback& callback, const std::string& reason) {
  const auto text = "Unable to parse ImzMl: " + reason;
  callback.error(text);
  throw InvalidImzmlException(text);
}

// The well-formedness scanner declares no entity: a reference to one, harmless or not, is
// reported as an entity it cannot find. Said as what it is.
std::string imzmlParseError(const xercesc::SAXParseException& e) {
  const std::string message = xercesToUtf8(e.getMessage());
  const std::string where = "line " + std::to_string(e.getLineNumber()) + ", column " +
                            std::to_string(e.getColumnNumber());
  if (utils::startsWith(message, "entity '") && utils::endsWith(message, "' not found")) {
    return "entities are not supported: the document refers to the " +
           message.substr(0, message.size() - std::string(" not found").size()) + " (" + where + ")";
  }
  return "Internal parser error: " + message + " (" + where + ")";
}

// Documents in the plain form writers emit are read by the plain reader; any other document,
// and any that fails on the way, is read again from the start by the full parser, so that what
// is accepted and refused, and every text of a refusal, stay the full parser's.
bool parsePlainImzmlFile(MzML& model, const std::string& filePath) {
  try {
    ImzMlHandler handler;
    handler.startDocument();
    PlainMarkupReader reader;
    if (!reader.readFile(filePath, handler)) return false;
    handler.endDocument();
    model = MzML(filePath, handler.root(), std::move(handler.parsedSpectra()));
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

void parseImzmlFile(MzML& model, const std::string& filePath, Callback& callback) {
  if (parsePlainImzmlFile(model, filePath)) return;
  try {
    SecureSaxReader reader;
    ImzMlHandler handler;
    reader.reader().setContentHandler(&handler);
    try {
      reader.parseFile(filePath);
    } catch (...) {
      // A refused spectrum read before the fault is what the document fails with.
      handler.finishSpectra();
      throw;
    }
    handler.finishSpectra();
    model = MzML(filePath, handler.root(), std::move(handler.parsedSpectra()));
  } catch (const xercesc::SAXParseException& e) {
    failImzmlParse(callback, imzmlParseError(e));
  } catch (const xercesc::SAXException& e) {
    failImzmlParse(callback, "Internal parser error: " + xercesToUtf8(e.getMessage()));
  } catch (const xercesc::XMLException& e) {
    failImzmlParse(callback, "Invalid XML: " + xercesToUtf8(e.getMessage()));
  } catch (const TavriException& e) {
    // The reader's own refusals say what is wrong.
    failImzmlParse(callback, e.what());
  } catch (const std::exception& e) {
    failImzmlParse(callback, std::string("Unknown error: ") + e.what());
  } catch (...) {
    failImzmlParse(callback, "Unknown error");
  }
}

}  // namespace tavri::ms::importer::imzml
