/*
 * Wraps the description element of a document and gives access to the content record parsed from
 * it.
 */
#pragma once

#include <optional>

#include "tavri/ms/importer/imzml/FileContent.h"
#include "tavri/ms/importer/imzml/ImzmlItem.h"

namespace tavri::ms::importer::imzml {

class FileDescription : public ImzmlItem {
public:
  static constexpr const char* kElement = "fileDescription";

  /// Requires a fileContent; the last one wins.
  explicit FileDescription(const ImzmlTag& tag);

  // Always holds a value once construction has succeeded.
  const std::optional<FileContent>& fileContent() const { return fileContent_; }

private:
  std::optional<FileContent> fileContent_;
};

}  // namespace tavri::ms::importer::imzml
