#pragma once

#include <string>

#include "tavri/ms/importer/imzml/ImzmlItem.h"

namespace tavri::ms::importer::imzml {

/// A sample; both attributes are required here although mzML makes the name optional.
class Sample : public ImzmlItem {
public:
  static constexpr const char* kElement = "sample";

  explicit Sample(const ImzmlTag& tag)
      : ImzmlItem(kElement, tag), id_(tag.attribute("id", true)), name_(tag.attribute("name", true)) {}

  const std::string& id() const { return id_; }
  const std::string& name() const { return name_; }

private:
  std::string id_;
  std::string name_;
};

}  // namespace tavri::ms::importer::imzml
