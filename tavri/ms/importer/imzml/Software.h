#pragma once

#include <optional>
#include <string>

#include "tavri/ms/importer/imzml/ImzmlItem.h"

namespace tavri::ms::importer::imzml {

/// A program that produced the data; its name is the last term's name.
class Software : public ImzmlItem {
public:
  static constexpr const char* kElement = "software";

  explicit Software(const ImzmlTag& tag);

  const std::string& id() const { return id_; }
  const std::string& version() const { return version_; }
  const std::optional<std::string>& name() const { return name_; }

private:
  std::string id_;
  std::string version_;
  std::optional<std::string> name_;
};

}  // namespace tavri::ms::importer::imzml
