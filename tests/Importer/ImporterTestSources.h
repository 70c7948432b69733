#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tavri/NoCallback.h"
#include "tavri/ms/importer/ImportedSpectrum.h"
#include "tavri/ms/importer/Source.h"
#include "tavri/ms/importproject/ImportProject.h"
#include "tavri/ms/importproject/createSource.h"
#include "tests/tavri/ms/importer/MemorySource.h"
#include "tests/tavri/ms/importer/imzml/ImzMlFixture.h"
#include "tests/tavri/ms/importproject/ImportProjectFixture.h"

namespace tavri::test {

/// Writes the engine's imzML fixture A ("<stem>.imzML" and ".ibd") into the folder and opens it
/// as the import does: 6 spectra, m/z 100 to 200 in 5 values, pixel size 20.
inline std::unique_ptr<ms::importer::Source> openFixtureImzml(const std::filesystem::path& folder,
                                                              const std::string& stem = "A") {
  ImzMlFixture fixture(folder.string(), stem);
  const std::string path = fixture.write();
  NoCallback quiet;
  return ms::importproject::createSource(ms::importproject::test::imzmlSourceDescription(stem, path), folder, quiet);
}

/// A source in memory with one region over every spectrum: count spectra on the given m/z
/// values, intensities 1 + index on every value; "Spectrum" labels.
inline std::unique_ptr<ms::importer::test::MemorySource> memorySource(const std::string& name,
                                                                      const std::vector<double>& mz,
                                                                      std::uint64_t count = 1) {
  std::map<ms::importer::SpotId, ms::importer::ImportedSpectrum> spectra;
  for (std::uint64_t i = 0; i < count; ++i) {
    spectra[i] = ms::importer::ImportedSpectrum(mz, std::vector<float>(mz.size(), 1.0F + static_cast<float>(i)),
                                                "Spectrum", 0, 0, i);
  }
  auto source = std::make_unique<ms::importer::test::MemorySource>(std::move(spectra), true, name);
  source->withRegionOfAll();
  return source;
}

/// n values from first to last in equal steps.
inline std::vector<double> evenAxis(double first, double last, std::size_t n) {
  std::vector<double> axis(n);
  for (std::size_t i = 0; i < n; ++i) axis[i] = first + (last - first) * static_cast<double>(i) / static_cast<double>(n - 1);
  return axis;
}

}  // namespace tavri::test
