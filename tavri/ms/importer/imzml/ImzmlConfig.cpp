/*
 * Status queries, bulk changes and printing all run over items_, so they cover the three settings
 * in one order: size x, size y, representation type.
 */
#include "tavri/ms/importer/imzml/ImzmlConfig.h"

#include <algorithm>
#include <ostream>

namespace tavri::ms::importer::imzml {

ImzmlConfig::ImzmlConfig() = default;

// items_ is left to its default initializer, which points at this object's own members; copying
// the vector would leave pointers into other.
ImzmlConfig::ImzmlConfig(const ImzmlConfig& other)
    : pixelSizeX(other.pixelSizeX), pixelSizeY(other.pixelSizeY), representationType(other.representationType) {}

ImzmlConfig& ImzmlConfig::operator=(const ImzmlConfig& other) {
  pixelSizeX = other.pixelSizeX;
  pixelSizeY = other.pixelSizeY;
  representationType = other.representationType;
  return *this;
}

bool ImzmlConfig::hasErrors() const { return worstStatus() == ImzmlConfigStatus::Error; }

void ImzmlConfig::setStatusOfAll(ImzmlConfigStatus status) {
  for (auto* item : items_) item->status = status;
}

ImzmlConfigStatus ImzmlConfig::worstStatus() const {
  auto worst = ImzmlConfigStatus::OK;
  // Works because the enumerators rise with severity: OK, Warning, OK gives Warning.
  for (const auto* item : items_) worst = std::max(worst, item->status);
  return worst;
}

void ImzmlConfig::print(std::ostream& out) const {
  for (const auto* item : items_) out << item->name << ": " << toString(item->status) << "\n";
}

}  // namespace tavri::ms::importer::imzml
