#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tavri/Callback.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/TransformMatrix.h"
#include "tavri/ms/pipeline/InputPort.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/pipeline/PipelineTestItems.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

// The project and callbacks of the composite pipeline tests.
namespace tavri::test {

/// Spots on a raster of 8 × 4, 50 apart; ten bins at m/z 100 to 109.
constexpr std::uint64_t kHalvesWidth = 8;
constexpr std::uint64_t kHalvesHeight = 4;
constexpr std::uint64_t kHalvesSpots = kHalvesWidth * kHalvesHeight;

inline bool isLeftHalf(std::uint64_t spot) { return spot % kHalvesWidth < kHalvesWidth / 2; }

/// A baseline of 1 to 3 that changes from spot to spot; the left half has a peak of 100 more at
/// bin 2 (m/z 102), the right half at bin 6 (m/z 106).
inline float halvesIntensity(std::uint64_t bin, std::uint64_t spot) {
  const float peak = bin == (isLeftHalf(spot) ? 2U : 6U) ? 100.0F : 0.0F;
  return static_cast<float>(1 + (bin + spot) % 3) + peak;
}

inline std::vector<std::uint64_t> halfSpots(bool left) {
  std::vector<std::uint64_t> spots;
  for (std::uint64_t k = 0; k < kHalvesSpots; ++k) {
    if (isLeftHalf(k) == left) spots.push_back(k);
  }
  return spots;
}

/// One interval around each of the two peaks.
inline ms::MzRange::Range halvesPeakIntervals() {
  return {ms::MzRange::Interval(101.5, 102.5), ms::MzRange::Interval(105.5, 106.5)};
}

/// The project with the regions "Left" and "Right" and the normalization "Steps" (factors 1,
/// 1.25, 1.5, 1.75 repeating, target 2).
class HalvesProject {
public:
  HalvesProject() {
    std::vector<double> axis;
    for (int bin = 0; bin < 10; ++bin) axis.push_back(100 + bin);
    std::vector<std::vector<float>> spectra;
    std::vector<SpotPlace> places;
    std::vector<double> factors;
    for (std::uint64_t k = 0; k < kHalvesSpots; ++k) {
      std::vector<float> spectrum;
      for (std::uint64_t bin = 0; bin < 10; ++bin) spectrum.push_back(halvesIntensity(bin, k));
      spectra.push_back(spectrum);
      places.push_back({0, k % kHalvesWidth, k / kHalvesWidth});
      factors.push_back(1.0 + 0.25 * static_cast<double>(k % 4));
    }
    ms::TransformMatrix pitch;
    pitch(0, 0) = 50;
    pitch(1, 1) = 50;
    storage = buildProjectAt(dir.file("halves.tvl"), axis, spectra, places, {pitch});
    left = region("Left", halfSpots(true));
    right = region("Right", halfSpots(false));
    normalization = storage->addNormalization(ms::ObjectName("Steps"), factors, 2.0);
  }

  std::shared_ptr<ms::Region> region(const std::string& name, const std::vector<std::uint64_t>& spots) {
    return storage->addRegion(*storage->getRootRegion(), ms::ObjectName(name), spots, ms::PolygonSet());
  }

  /// Labels, component analyses, models and m/z ranges: what the analyses store.
  std::size_t resultCount() {
    return storage->getLabels().size() + storage->getComponentAnalyses().size() + storage->getLdaModels().size() +
           storage->getSvmModels().size() + storage->getStructuralSvmModels().size() + storage->getMzRanges().size();
  }

  TempDir dir;
  std::shared_ptr<ms::IStorage> storage;
  std::shared_ptr<ms::Region> left;
  std::shared_ptr<ms::Region> right;
  std::shared_ptr<ms::Normalization> normalization;
};

/// Also watches one input port at every report: which object it held then, so a test sees when
/// a value arrived and whether another one replaced it. Cancels the run at the first progress
/// report when asked to.
template <typename T>
class PortWatchLog : public PipelineLog {
public:
  explicit PortWatchLog(const ms::pipeline::InputPort<T>& port, bool cancelOnProgress = false)
      : port_(port), cancelOnProgress_(cancelOnProgress) {}

  bool progress(double percent) override {
    cancelled_ = cancelled_ || cancelOnProgress_;
    PipelineLog::progress(percent);
    return cancelled_;
  }
  bool isCancelled() override {
    PipelineLog::isCancelled();
    return cancelled_;
  }
  void status(std::uint64_t step, std::uint64_t count, const std::string& text) override {
    PipelineLog::status(step, count, text);
    look();
  }
  void warning(const std::string& text) override {
    PipelineLog::warning(text);
    look();
  }
  void finished() override {
    PipelineLog::finished();
    look();
  }

  /// The distinct objects the port held, in order.
  std::vector<const T*> held() const { return held_; }
  /// The report after which the port held its first value, or -1.
  long firstReportHolding() const { return first_; }
  /// The position of a report in events_, or -1.
  long positionOf(const std::string& event) const {
    const auto it = std::find(events_.begin(), events_.end(), event);
    return it == events_.end() ? -1 : static_cast<long>(it - events_.begin());
  }

protected:
  void onError(const std::string& text) override {
    PipelineLog::onError(text);
    look();
  }

private:
  void look() {
    const T* value = port_.get();
    if (value == nullptr) return;
    if (held_.empty() || held_.back() != value) held_.push_back(value);
    if (first_ < 0) first_ = static_cast<long>(events_.size()) - 1;
  }

  const ms::pipeline::InputPort<T>& port_;
  bool cancelOnProgress_;
  bool cancelled_ = false;
  std::vector<const T*> held_;
  long first_ = -1;
};

}  // namespace tavri::test
