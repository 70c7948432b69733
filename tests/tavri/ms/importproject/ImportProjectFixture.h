#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "tavri/ms/importproject/ImportProject.h"

namespace tavri::ms::importproject::test {

/// An imzML source description with the three settings an imzML import needs.
inline SourceDescription imzmlSourceDescription(const std::string& name, const std::filesystem::path& file,
                                                double pixelSize = 20.0, std::int32_t representation = 0) {
  SourceDescription source(name, SourceType::IMZML);
  source.setFile(file);
  source.getParameters()->set("pixelSizeX", pixelSize);
  source.getParameters()->set("pixelSizeY", pixelSize);
  source.getParameters()->set("representationType", representation);
  return source;
}

/// A project "p" based in the folder that writes the target with the HDF5 builder; automatic
/// compression and rebinning, no sources yet.
inline ImportProject importProjectInto(const std::filesystem::path& folder, const std::filesystem::path& target) {
  ImportProject project("p", folder);
  project.getStorage().setType(StorageBuilderType::HDF5);
  project.getStorage().setFileName(target);
  return project;
}

}  // namespace tavri::ms::importproject::test
