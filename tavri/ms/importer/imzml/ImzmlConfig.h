#pragma once

#include <iosfwd>
#include <vector>

#include "tavri/ms/importer/imzml/ImzmlConfigItem.h"
#include "tavri/ms/importer/imzml/ImzmlEnumerations.h"

namespace tavri::ms::importer::imzml {

/// The three settings of an imzML file an import may override: pixel sizes and representation
/// type, each with the status that tells the import dialog what must be confirmed or entered.
class ImzmlConfig {
public:
  /// Every item in status Error; no pixel sizes, representation notSpecified.
  ImzmlConfig();
  /// Copies names, statuses and values; the copy's item list refers to its own items.
  ImzmlConfig(const ImzmlConfig& other);
  ImzmlConfig& operator=(const ImzmlConfig& other);

  bool hasErrors() const;
  void setStatusOfAll(ImzmlConfigStatus status);
  ImzmlConfigStatus worstStatus() const;
  /// One line per item: "<name>: <status>".
  void print(std::ostream& out) const;

  const std::vector<AbstractImzmlConfigItem*>& items() const { return items_; }

  ImzmlConfigItem<double> pixelSizeX{"Pixel size x", 0.0};
  ImzmlConfigItem<double> pixelSizeY{"Pixel size y", 0.0};
  ImzmlConfigItem<RepresentationType> representationType{"Representation type", RepresentationType::notSpecified};

private:
  std::vector<AbstractImzmlConfigItem*> items_{&pixelSizeX, &pixelSizeY, &representationType};
};

}  // namespace tavri::ms::importer::imzml
