#pragma once

#include <string>

namespace tavri::ms::importer::imzml {

/// How far a setting of an imzML file can be trusted; a larger value is worse.
enum class ImzmlConfigStatus { OK = 0, Warning = 1, Error = 2 };

/// "OK", "Warning", "Error", otherwise "N/A".
std::string toString(ImzmlConfigStatus status);

}  // namespace tavri::ms::importer::imzml
