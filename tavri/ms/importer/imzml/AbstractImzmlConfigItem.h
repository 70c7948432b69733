#pragma once

#include <string>

#include "tavri/ms/importer/imzml/ImzmlConfigStatus.h"

namespace tavri::ms::importer::imzml {

/// One setting of an imzML file that a user or an import project may have to confirm.
class AbstractImzmlConfigItem {
public:
  explicit AbstractImzmlConfigItem(std::string name) : name(std::move(name)) {}
  virtual ~AbstractImzmlConfigItem() = default;

  std::string name;
  ImzmlConfigStatus status = ImzmlConfigStatus::Error;
};

}  // namespace tavri::ms::importer::imzml
