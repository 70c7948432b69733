#pragma once

#include <boost/numeric/ublas/vector.hpp>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tavri/Callback.h"
#include "tavri/NoCallback.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/TransformMatrix.h"
#include "tavri/ms/algorithms/IPeakSelection.h"
#include "tavri/ms/pipeline/AbstractSpectraIterator.h"
#include "tavri/ms/storage/hdf5/Hdf5StorageBuilder.h"

// Iterators, selections, callbacks and projects shared by the peak-finding tests.
namespace tavri::test {

using Spectrum = boost::numeric::ublas::vector<double>;

/// Spectra held in memory. Every read of a spectrum (currentSpectrum) is told to the hook
/// with its position, from whichever thread reads.
class VectorSpectraIterator : public ms::pipeline::AbstractSpectraIterator {
public:
  explicit VectorSpectraIterator(std::vector<Spectrum> spectra,
                                 std::function<void(std::size_t)> onRead = [](std::size_t) {})
      : spectra_(std::make_shared<const std::vector<Spectrum>>(std::move(spectra))), onRead_(std::move(onRead)) {}

  const Spectrum& currentSpectrum() const override {
    if (index_ >= spectra_->size()) return empty_;
    onRead_(index_);
    return (*spectra_)[index_];
  }
  std::size_t currentIndex() const override { return index_; }
  bool next() override { return ++index_ < spectra_->size(); }
  std::size_t count() const override { return spectra_->size(); }
  std::unique_ptr<AbstractSpectraIterator> clone() const override {
    return std::unique_ptr<AbstractSpectraIterator>(new VectorSpectraIterator(*this));
  }

private:
  VectorSpectraIterator(const VectorSpectraIterator&) = default;

  std::shared_ptr<const std::vector<Spectrum>> spectra_;
  std::function<void(std::size_t)> onRead_;
  std::size_t index_ = 0;
  Spectrum empty_;
};

/// count spectra of `bins` bins; spectrum k is 1 at bin k % bins and 0 elsewhere.
inline std::vector<Spectrum> unitSpectra(std::size_t count, std::size_t bins) {
  std::vector<Spectrum> spectra;
  for (std::size_t k = 0; k < count; ++k) {
    Spectrum spectrum(bins, 0.0);
    spectrum[k % bins] = 1.0;
    spectra.push_back(spectrum);
  }
  return spectra;
}

/// Picks the bins that are not zero, after handing the spectrum to the hook (which may
/// throw, cancel or wait), from any number of threads at once.
class NonZeroSelection : public ms::algorithms::IPeakSelection {
public:
  explicit NonZeroSelection(std::function<void(const Spectrum&)> hook = [](const Spectrum&) {})
      : hook_(std::move(hook)) {}

  std::set<std::uint64_t> selectPeaks(const Spectrum& intensities, Callback&) override {
    hook_(intensities);
    std::set<std::uint64_t> peaks;
    for (std::size_t bin = 0; bin < intensities.size(); ++bin) {
      if (intensities[bin] != 0.0) peaks.insert(bin);
    }
    return peaks;
  }

private:
  std::function<void(const Spectrum&)> hook_;
};

/// The peak-finding project: 20 × 20 spots (spot k at pixel (k % 20, k / 20)) over 2000 bins
/// (m/z 1000 + bin / 10); every spectrum is a Gaussian peak of height 100 and sigma 3 bins at
/// bin 500 in the left half (x < 10) and at bin 1500 in the right half, over noise below
/// `noise` (none for 0).
inline std::shared_ptr<ms::IStorage> twoPeakProject(const std::string& fileName, float noise = 0.5F) {
  constexpr std::uint64_t kSide = 20;
  constexpr std::size_t kBins = 2000;
  std::vector<double> axis;
  for (std::size_t bin = 0; bin < kBins; ++bin) axis.push_back(1000.0 + static_cast<double>(bin) / 10.0);
  ms::storage::hdf5::Hdf5StorageBuilder builder(fileName, axis, kSide * kSide, "Spectra", false);
  builder.addRaster(ms::TransformMatrix(), {50, 50});
  std::mt19937 engine(36);
  std::uniform_real_distribution<float> noiseOf(0.0F, 1.0F);
  for (std::uint64_t k = 0; k < kSide * kSide; ++k) {
    const double centre = k % kSide < kSide / 2 ? 500.0 : 1500.0;
    std::vector<float> spectrum(kBins);
    for (std::size_t bin = 0; bin < kBins; ++bin) {
      const double offset = static_cast<double>(bin) - centre;
      spectrum[bin] = static_cast<float>(100.0 * std::exp(-offset * offset / (2.0 * 3.0 * 3.0))) + noise * noiseOf(engine);
    }
    builder.addSpectrum(0, k % kSide, k / kSide, {}, spectrum);
  }
  NoCallback callback;
  return builder.build(callback);
}

/// The regions "Left" and "Right" of the two-peak project: the halves of its first spots (all
/// 400: of the raster), in this order.
inline std::vector<std::shared_ptr<ms::AbstractRegion>> twoPeakHalves(ms::IStorage& storage, std::uint64_t spots = 400) {
  std::vector<std::uint64_t> left;
  std::vector<std::uint64_t> right;
  for (std::uint64_t spot = 0; spot < spots; ++spot) (spot % 20 < 10 ? left : right).push_back(spot);
  const auto root = storage.getRootRegion();
  return {storage.addRegion(*root, ms::ObjectName("Left"), left, ms::PolygonSet()),
          storage.addRegion(*root, ms::ObjectName("Right"), right, ms::PolygonSet())};
}

}  // namespace tavri::test
