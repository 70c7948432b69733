#include "tavri/ms/importer/imzml/parseImzmlFile.h"

#include <xercesc/sax/SAXException.hpp>
#include <xercesc/util/XMLException.hpp>

#include <stdexcept>

#include "tavri/ms/importer/SecureSaxReader.h"
#include "tavri/ms/importer/imzml/ImzMlHandler.h"
#include "tavri/ms/importer/imzml/MzML.h"

namespace tavri::ms::importer::imzml {

namespace {

[[noreturn]] void failImzmlParse(Callback& callback, const std::string& reason) {
  const auto text = "Unable to parse ImzMl: " + reason;
  callback.error(text);
  throw std::runtime_error(text);
}

}  // namespace

void parseImzmlFile(MzML& model, const std::string& filePath, Callback& callback) {
  try {
    SecureSaxReader reader;
    ImzMlHandler handler;
    reader.reader().setContentHandler(&handler);
    reader.parseFile(filePath);
    model = MzML(filePath, handler.root(), std::move(handler.parsedSpectra()));
  } catch (const xercesc::SAXException& e) {
    failImzmlParse(callback, "Internal parser error: " + xercesToUtf8(e.getMessage()));
  } catch (const xercesc::XMLException& e) {
    failImzmlParse(callback, "Invalid XML: " + xercesToUtf8(e.getMessage()));
  } catch (const std::exception& e) {
    failImzmlParse(callback, std::string("Unknown error: ") + e.what());
  } catch (...) {
    failImzmlParse(callback, "Unknown error");
  }
}

}  // namespace tavri::ms::importer::imzml
