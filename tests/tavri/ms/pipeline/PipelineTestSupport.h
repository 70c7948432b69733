#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "tavri/ms/IStorage.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace tavri::test {

/// A project of peak-list spectra over 4 bins: bin 0 never holds a peak, bin 1 in every
/// spectrum, bin 2 holds NaN in spectrum 1, bin 3 a peak in every third spectrum (0, 3, ...).
inline std::shared_ptr<ms::IStorage> peakListProject(const TempDir& dir, std::uint64_t spectra) {
  std::vector<std::vector<float>> peaks;
  for (std::uint64_t k = 0; k < spectra; ++k) {
    peaks.push_back({0, 5, k == 1 ? std::numeric_limits<float>::quiet_NaN() : 0, k % 3 == 0 ? 2.0F : 0});
  }
  return buildProject(dir.file("peaks.tvl"), {100, 101, 102, 103}, peaks);
}

}  // namespace tavri::test
