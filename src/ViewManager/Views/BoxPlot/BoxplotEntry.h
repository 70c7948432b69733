#pragma once

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

class MzImageModel;
class RegionModel;
class SpectraGroupModel;

/// The numbers of an entry's five statistics (`BoxplotEntry::getStatistic`).
enum BoxplotStatistic {
  BOXPLOT_MINIMUM = 0,
  BOXPLOT_LOWER_QUARTILE = 1,
  BOXPLOT_MEDIAN = 2,
  BOXPLOT_UPPER_QUARTILE = 3,
  BOXPLOT_MAXIMUM = 4
};

/// The intensities of one m/z image over the spots of one region, sorted, with the positions of
/// the quartiles and the split into the points inside and outside the two quantiles. The
/// statistics are computed on demand and kept until `invalidate`; new quantiles only re-split.
class BoxplotEntry {
public:
  /// A spot index and its intensity.
  using Point = std::pair<std::uint64_t, double>;

  /// Neither model is owned; the spectra group model is the image's central model's.
  BoxplotEntry(MzImageModel* image, RegionModel* region, double lowerQuantile, double upperQuantile);

  /// The image has intervals, data and is shown, a spectra group is shown, and the model shows a region.
  bool canCompute() const;
  /// Sorts the image's intensities over the region's spots unless they are still valid; false
  /// when nothing can be drawn (not computable, or no spot of the region in the project).
  bool computeStatistics();
  bool isValid() const { return valid_; }

  /// A `BoxplotStatistic`; 0 for any other number and before the first computation.
  double getStatistic(int which) const;
  /// The sorted point at ⌊(n − 1) × quantile⌋; 0 without points.
  double getLowerQuantileValue() const;
  double getUpperQuantileValue() const;
  double getLowerQuantile() const { return lowerQuantile_; }
  double getUpperQuantile() const { return upperQuantile_; }

  /// The points below the lower or above the upper quantile value, ascending.
  const std::vector<Point>& getOutsidePoints();
  /// The other points, ascending.
  const std::vector<Point>& getInsidePoints();
  const std::vector<Point>& getSortedPoints() const { return sortedPoints_; }

  /// The image's intervals as the program writes them ("500.000 ± 0.250 Da" for one).
  QString getMzLabel() const;
  QString getRegionName() const;

  /// The statistics must be computed again.
  void invalidate();
  /// Keeps the statistics; the split is rebuilt when next read.
  void setQuantiles(double lower, double upper);

  std::int64_t getMzImageIndex() const { return mzImageIndex_; }
  std::int64_t getRegionIndex() const { return regionIndex_; }
  void setIndices(std::int64_t mzImageIndex, std::int64_t regionIndex);
  MzImageModel* getMzImageModel() const { return image_; }
  RegionModel* getRegionModel() const { return region_; }

private:
  double valueAt(double quantile) const;
  void split();

  std::int64_t mzImageIndex_ = 0;
  std::int64_t regionIndex_ = 0;
  MzImageModel* image_;
  RegionModel* region_;
  SpectraGroupModel* spectraGroup_;
  bool valid_ = false;
  std::uint64_t lowerQuartile_ = 0;
  std::uint64_t median_ = 0;
  std::uint64_t upperQuartile_ = 0;
  double lowerQuantile_;
  double upperQuantile_;
  std::vector<Point> sortedPoints_;
  std::vector<Point> outsidePoints_;
  std::vector<Point> insidePoints_;
  bool splitPending_ = true;
};
