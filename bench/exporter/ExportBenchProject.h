#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchEnvironment.h"
#include "bench/storage/ProjectBuildSpectra.h"
#include "tavri/NoCallback.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/storage/hdf5/Hdf5StorageBuilder.h"

namespace tavri::bench {

/// A project of the export benchmarks in a folder of its own, removed with everything in it.
struct ExportBenchProject {
  std::filesystem::path folder;
  std::shared_ptr<ms::IStorage> storage;
  ~ExportBenchProject() {
    storage.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

/// Profile spectra over m/z 500 + 0.25 b, spot k at pixel (k mod 1000, k div 1000), in a new
/// folder named from the prefix below the benchmark folder.
inline std::unique_ptr<ExportBenchProject> buildExportBenchProject(const std::string& prefix, std::uint64_t spectra,
                                                                   std::uint64_t bins, bool compressed) {
  auto project = std::make_unique<ExportBenchProject>();
  std::string pattern = (benchFolder() / (prefix + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  project->folder = pattern;
  std::vector<double> axis(bins);
  for (std::uint64_t b = 0; b < bins; ++b) axis[b] = 500.0 + 0.25 * static_cast<double>(b);
  ms::storage::hdf5::Hdf5StorageBuilder builder((project->folder / "p.tvl").string(), axis, spectra, "Spectra",
                                                compressed);
  builder.addRaster(ms::TransformMatrix(), {50, 50});
  const ProjectBuildSpectra profiles(bins);
  std::vector<float> spectrum(bins);
  for (std::uint64_t k = 0; k < spectra; ++k) {
    profiles.fill(k, spectrum);
    builder.addSpectrum(0, k % 1000, k / 1000, {}, spectrum);
  }
  NoCallback callback;
  project->storage = builder.build(callback);
  return project;
}

}  // namespace tavri::bench
