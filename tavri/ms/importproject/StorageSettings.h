/*
 * Holds the choices for the project file to be created, as plain values that start undecided and
 * are read by createStorageBuilder.
 */
#pragma once

#include <filesystem>

#include "tavri/ms/importproject/ImportProjectEnumerations.h"

namespace tavri::ms::importproject {

/// The project file an import creates: its builder, path, compression and rebinning.
class StorageSettings {
public:
  StorageBuilderType getType() const { return type_; }
  void setType(StorageBuilderType type) { type_ = type; }
  const std::filesystem::path& getFileName() const { return fileName_; }
  void setFileName(const std::filesystem::path& fileName) { fileName_ = fileName; }
  CompressionMode getCompression() const { return compression_; }
  void setCompression(CompressionMode compression) { compression_ = compression; }
  RebinningType getRebinningType() const { return rebinningType_; }
  void setRebinningType(RebinningType rebinningType) { rebinningType_ = rebinningType; }

private:
  // createStorageBuilder returns no builder while this is UNKNOWN.
  StorageBuilderType type_ = StorageBuilderType::UNKNOWN;
  std::filesystem::path fileName_;
  // To be resolved before building: createStorageBuilder compresses for ON alone, so AUTO would
  // act as OFF.
  CompressionMode compression_ = CompressionMode::AUTO;
  // createRebinning gives nothing for Auto, the same as for None.
  RebinningType rebinningType_ = RebinningType::Auto;
};

}  // namespace tavri::ms::importproject
