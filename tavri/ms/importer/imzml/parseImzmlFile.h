#pragma once

#include <string>

#include "tavri/Callback.h"

namespace tavri::ms::importer::imzml {

class MzML;

/// Reads the imzML file at the UTF-8 path into the model. On failure the callback gets the
/// error, an InvalidImzmlException with the same text "Unable to parse ImzMl: ..." is thrown and
/// the model is unchanged. Nothing outside the document is loaded (no DTD, no external entity).
void parseImzmlFile(MzML& model, const std::string& filePath, Callback& callback);

}  // namespace tavri::ms::importer::imzml
