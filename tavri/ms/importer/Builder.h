#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "tavri/Callback.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/TransformMatrix.h"
#include "tavri/ms/algorithms/IBaselineRemoval.h"
#include "tavri/ms/algorithms/Rebinning.h"

namespace tavri::ms::importer {

/// The global meta value that tells whether the import that made a project finished: "false"
/// from the first flush of a project an import run builds, "true" once the run's last step is
/// done. Opening refuses a project that says "false": a killed import leaves no project that
/// opens as if it were whole.
inline constexpr char kImportFinishedKey[] = "Import/Finished";

/// Writes a new project spectrum by spectrum, the way an import reads its sources: rasters and
/// spectra in any interleaving (every spectrum names a raster already added), then build.
class Builder {
public:
  virtual ~Builder() = default;

  /// A measurement region: its pixel-to-world transform and spot size (x, y). Returns its
  /// index, the number of rasters added before.
  virtual std::uint64_t addRaster(const TransformMatrix& pixelToWorld,
                                  const std::pair<std::uint64_t, std::uint64_t>& spotSize) = 0;
  /// One spectrum at pixel (x, y) of a raster, on its own m/z values. Returns its spot index,
  /// the number of spectra added before.
  virtual std::uint64_t addSpectrum(std::uint64_t raster, std::uint64_t x, std::uint64_t y,
                                    const std::vector<double>& mz, const std::vector<float>& intensities) = 0;
  /// As addSpectrum, taking the vectors' contents without a copy: the caller gets vectors of
  /// the builder's in their place (of any length and content) to fill with the next spectrum.
  /// Here addSpectrum.
  virtual std::uint64_t addSpectrumSwapping(std::uint64_t raster, std::uint64_t x, std::uint64_t y,
                                            std::vector<double>& mz, std::vector<float>& intensities);

  /// Sees every spectrum as stored (rebinned, freed of its baseline), in blocks of consecutive
  /// spot indices: (first index, count, bins, the values spectrum after spectrum, bins each).
  /// Both may run on other threads than the one adding spectra, while later spectra are added;
  /// an exception they throw ends the build and leaves a later addSpectrum or build.
  struct SpectraObserver {
    using Observe = std::function<void(std::uint64_t first, std::uint64_t count, std::uint64_t bins, const float* values)>;
    /// Every block once, on any thread, several blocks at the same time and in any order.
    Observe eachBlock;
    /// Every block once more after eachBlock, one at a time and in the order of the spots.
    Observe inOrder;
  };
  /// Set before the first spectrum; empty functions observe nothing.
  virtual void setSpectraObserver(SpectraObserver observer) = 0;
  /// The finished project, or an empty pointer when the callback cancelled.
  virtual std::shared_ptr<IStorage> build(Callback& callback) = 0;

  /// Takes ownership; the one held before is destroyed. Handing in the one held changes nothing.
  virtual void setBaselineRemoval(std::unique_ptr<algorithms::IBaselineRemoval> baselineRemoval) = 0;
  /// The one held, or null; the builder keeps ownership.
  virtual algorithms::IBaselineRemoval* getBaselineRemoval() const = 0;
  /// Takes ownership; the one held before is destroyed. Handing in the one held changes nothing.
  virtual void setRebinning(std::unique_ptr<algorithms::Rebinning> rebinning) = 0;
  /// The one held, or null; the builder keeps ownership.
  virtual algorithms::Rebinning* getRebinning() const = 0;
};

inline std::uint64_t Builder::addSpectrumSwapping(std::uint64_t raster, std::uint64_t x, std::uint64_t y,
                                                 std::vector<double>& mz, std::vector<float>& intensities) {
  return addSpectrum(raster, x, y, mz, intensities);
}

}  // namespace tavri::ms::importer
