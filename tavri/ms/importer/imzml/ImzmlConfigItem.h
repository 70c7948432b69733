/*
 * Adds a typed value to the base's name and status, so that settings of different types can be
 * listed through base pointers.
 */
#pragma once

#include <string>

#include "tavri/ms/importer/imzml/AbstractImzmlConfigItem.h"

namespace tavri::ms::importer::imzml {

template <typename T>
class ImzmlConfigItem : public AbstractImzmlConfigItem {
public:
  ImzmlConfigItem(std::string name, T value) : AbstractImzmlConfigItem(std::move(name)), value(std::move(value)) {}

  T value;
};

}  // namespace tavri::ms::importer::imzml
