/*
 * Gathers one image's intensities over one region's spots, sorts them and reads quartiles and
 * quantiles off by position. computeStatistics fills the sorted points that the getters read;
 * until it has found points, they return 0. Two flags keep work lazy: valid_ guards the sort,
 * splitPending_ the division into inside and outside points, which is redone only when one of
 * those lists is next read.
 */
#include "src/ViewManager/Views/BoxPlot/BoxplotEntry.h"

#include <algorithm>
#include <cmath>

#include "Common/MzIntervalDisplay.h"
#include "src/Model/MzImageModel.h"
#include "src/Model/RegionModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Region.h"

// The image and its model must exist already, as both are dereferenced here, and the pointers kept
// must outlive the entry.
BoxplotEntry::BoxplotEntry(MzImageModel* image, RegionModel* region, double lowerQuantile, double upperQuantile)
    : image_(image),
      region_(region),
      spectraGroup_(&image->getModel()->getSpectraGroupModel()),
      lowerQuantile_(lowerQuantile),
      upperQuantile_(upperQuantile) {}

bool BoxplotEntry::canCompute() const {
  return !image_->getMzRange().empty() && image_->hasData() && image_->getTransparencyModel()->isVisible() &&
         !spectraGroup_->isNull() && region_->getRegion() != nullptr;
}

bool BoxplotEntry::computeStatistics() {
  // Checked before valid_: an image hidden after a computation yields false, yet its sorted points
  // are kept for when it is shown again.
  if (!canCompute()) return false;
  if (valid_) return true;
  const auto storage = image_->getModel()->getStorage();
  if (!storage) return false;
  const auto& intensities = image_->getIntensities();
  // The intensities run along the root region's spots; both spot lists ascend, so one walk
  // over both finds the region's positions.
  const tavri::ms::SpotList root = storage->getRootRegion()->getSpots();
  const tavri::ms::SpotList& members = region_->getSpots();
  sortedPoints_.clear();
  sortedPoints_.reserve(members.size());
  auto member = members.begin();
  // Bounds the walk by the shorter list, so that neither is indexed past its end.
  const std::size_t count = std::min<std::size_t>(root.size(), intensities.size());
  // With root spots 2, 5, 7, 9 and members 5, 9 the walk takes the intensities at positions 1 and
  // 3. Members missing from the root are stepped over.
  for (std::size_t position = 0; position < count && member != members.end(); ++position) {
    const std::uint64_t spot = root[position];
    while (member != members.end() && *member < spot) ++member;
    if (member == members.end() || *member != spot) continue;
    // A NaN has no place on the intensity axis (and would break the sort's ordering).
    if (!std::isnan(intensities[position])) sortedPoints_.emplace_back(spot, intensities[position]);
  }
  // Set before the empty check, so that the split lists drop their old points even when no new
  // ones were found. In that case valid_ stays false and the next call tries again.
  splitPending_ = true;
  if (sortedPoints_.empty()) return false;
  std::sort(sortedPoints_.begin(), sortedPoints_.end(),
            [](const Point& a, const Point& b) { return a.second < b.second; });
  // Positions are cut down to whole numbers, without interpolation: 10 points give last = 9 and
  // the positions 2, 4 and 6.
  const double last = static_cast<double>(sortedPoints_.size() - 1);
  lowerQuartile_ = static_cast<std::uint64_t>(0.25 * last);
  median_ = static_cast<std::uint64_t>(0.5 * last);
  upperQuartile_ = static_cast<std::uint64_t>(0.75 * last);
  valid_ = true;
  return true;
}

double BoxplotEntry::getStatistic(int which) const {
  if (sortedPoints_.empty()) return 0;
  switch (which) {
    case BOXPLOT_MINIMUM:
      return sortedPoints_.front().second;
    case BOXPLOT_LOWER_QUARTILE:
      return sortedPoints_.at(lowerQuartile_).second;
    case BOXPLOT_MEDIAN:
      return sortedPoints_.at(median_).second;
    case BOXPLOT_UPPER_QUARTILE:
      return sortedPoints_.at(upperQuartile_).second;
    case BOXPLOT_MAXIMUM:
      return sortedPoints_.back().second;
    default:
      return 0;
  }
}

double BoxplotEntry::valueAt(double quantile) const {
  if (sortedPoints_.empty()) return 0;
  const double last = static_cast<double>(sortedPoints_.size() - 1);
  // The clamp keeps a quantile outside 0 to 1 on the first or last point. With 10 points, 0.95
  // gives 8.55 and so position 8.
  const auto position = static_cast<std::size_t>(std::clamp(last * quantile, 0.0, last));
  return sortedPoints_[position].second;
}

double BoxplotEntry::getLowerQuantileValue() const { return valueAt(lowerQuantile_); }

double BoxplotEntry::getUpperQuantileValue() const { return valueAt(upperQuantile_); }

void BoxplotEntry::split() {
  if (!splitPending_) return;
  const double lo = getLowerQuantileValue();
  const double hi = getUpperQuantileValue();
  outsidePoints_.clear();
  insidePoints_.clear();
  // Points equal to a quantile value count as inside. For the intensities 1 to 5 with quantiles
  // 0.25 and 0.75, the bounds are 2 and 4, and only 1 and 5 fall outside.
  for (const Point& point : sortedPoints_) {
    (point.second < lo || point.second > hi ? outsidePoints_ : insidePoints_).push_back(point);
  }
  splitPending_ = false;
}

const std::vector<BoxplotEntry::Point>& BoxplotEntry::getOutsidePoints() {
  split();
  return outsidePoints_;
}

const std::vector<BoxplotEntry::Point>& BoxplotEntry::getInsidePoints() {
  split();
  return insidePoints_;
}

QString BoxplotEntry::getMzLabel() const {
  const TavriLabModel* model = image_->getModel();
  return MzIntervalDisplay(image_->getMzRange(), model->getIntervalWidth().getUnit(), model->getDisplayPrecision())
      .toString();
}

// The qualified call picks the base class's getName, even if RegionModel declares its own.
QString BoxplotEntry::getRegionName() const { return region_->StorageObjectBasicInformation::getName(); }

void BoxplotEntry::invalidate() {
  valid_ = false;
  splitPending_ = true;
}

// The quartiles do not depend on the quantiles, so valid_ stays as it is and no new sort is
// needed.
void BoxplotEntry::setQuantiles(double lower, double upper) {
  lowerQuantile_ = lower;
  upperQuantile_ = upper;
  splitPending_ = true;
}

void BoxplotEntry::setIndices(std::int64_t mzImageIndex, std::int64_t regionIndex) {
  mzImageIndex_ = mzImageIndex;
  regionIndex_ = regionIndex;
}
