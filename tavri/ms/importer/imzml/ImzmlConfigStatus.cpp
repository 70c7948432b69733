/*
 * Turns a status into its display text; a value outside the three enumerators falls through to
 * "N/A" instead of failing.
 */
#include "tavri/ms/importer/imzml/ImzmlConfigStatus.h"

namespace tavri::ms::importer::imzml {

std::string toString(ImzmlConfigStatus status) {
  switch (status) {
    case ImzmlConfigStatus::OK: return "OK";
    case ImzmlConfigStatus::Warning: return "Warning";
    case ImzmlConfigStatus::Error: return "Error";
    default: return "N/A";
  }
}

}  // namespace tavri::ms::importer::imzml
