#pragma once

#include <boost/numeric/interval.hpp>  // for the interval members and the slots
#include <QMetaType>
#include <boost/numeric/ublas/vector.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "src/Model/ColormapAndTransparencyModel.h"
#include "src/Model/ModelsBase.h"
#include "tavri/ms/MzRange.h"

namespace tavri {
class Callback;
}

/// One ion image of the open project: the m/z intervals it shows, one intensity per spot read
/// from the project and divided by the normalisation factors, the data, crop and scale
/// intervals, and the quantiles of the hot-spot removal.
class MzImageModel : public ModelsBase, public ColormapAndTransparencyModel {
  Q_OBJECT

public:
  using Interval = tavri::ms::MzRange::Interval;
  using Range = tavri::ms::MzRange::Range;

  MzImageModel(const std::string& name, TavriLabModel* model, QObject* parent = nullptr);
  ~MzImageModel() override;

  void saveState(tavri::ms::MetaInformation& state) override;
  /// Intervals the bookmark does not hold in a readable form are skipped with a warning.
  void restoreState(tavri::ms::MetaInformation& state) override;

  /// Normalises the intervals with the project's interval width; an equal range changes nothing.
  void setMzRange(const Range& range);
  const Range& getMzRange() const { return mzRange_; }
  const boost::numeric::ublas::vector<double>& getIntensities() const { return intensities_; }
  /// Counts the loads begun: intensities shown under an older count are about to be replaced.
  std::uint64_t getReloadGeneration() const { return reloadGeneration_; }
  /// A load or renormalisation is under way: its intervals come first, then its intensities,
  /// which the views rebuild from anyway.
  bool areIntensitiesPending() const { return intensitiesPending_; }
  /// [smallest, largest] of the intensities when every one is a number, found as they were
  /// divided; nothing without intensities or when one is NaN. Unlike the intensity interval,
  /// never set by anyone else.
  const std::optional<Interval>& getValueRange() const { return valueRange_; }
  const Interval& getIntensityInterval() const { return intensityInterval_; }
  const Interval& getIntensityCropInterval() const { return intensityCropInterval_; }
  const Interval& getIntensityScaleInterval() const { return intensityScaleInterval_; }

  /// A new data range resets the scale and crop intervals to it.
  void setIntensityInterval(const Interval& interval);
  void setIntensityCropInterval(const Interval& interval);
  void setIntensityScaleInterval(const Interval& interval);
  /// Hot-spot removal: the scale interval becomes the quantile interval (or the data range).
  void resetIntensityScaleInterval(bool useQuantiles);
  void setQuantiles(double low, double high);
  std::pair<double, double> getQuantiles() const { return {lowQuantile_, highQuantile_}; }
  /// Divides the raw intensities again by the spectra group's current factors.
  void updateNormalization();
  /// A load ran and left at least one intensity other than 0.
  bool hasData() const;

  /// [value at fraction low, value at fraction high] of the values in ascending order.
  static Interval quantileInterval(std::vector<double> values, double low, double high);

public Q_SLOTS:
  void clear() override;
  void reloadData();
  void updateMzRange();

Q_SIGNALS:
  void intensityCropIntervalChanged(MzImageModel::Interval interval);
  void intensityScaleIntervalChanged(MzImageModel::Interval interval);
  void intensityIntervalChanged(MzImageModel::Interval interval);
  void mzRangeChanged(MzImageModel::Range range);
  /// By reference: passed by value, every emission copied the image (800 KB for 10^5 spots).
  void instensitiesChanged(const boost::numeric::ublas::vector<double>& intensities);

private:
  // What the loading task reads, copied or shared unchanged on the GUI thread (storage
  // refreshes run while it works), and what it gives back.
  struct LoadInput;
  void loadIntensities(LoadInput& input, tavri::Callback& callback);
  void emitIntensities();

  int loadState_ = 0;
  std::uint64_t reloadGeneration_ = 0;
  bool intensitiesPending_ = false;
  Interval intensityCropInterval_{-0.0, 255.0};
  Interval intensityScaleInterval_{-0.0, 255.0};
  Interval intensityInterval_{-0.0, 255.0};
  Range mzRange_;
  // As read, before the division; a ublas vector is resized without zeroing, as its rows are written.
  boost::numeric::ublas::vector<double> rawIntensities_;
  boost::numeric::ublas::vector<double> intensities_;
  std::optional<Interval> valueRange_;
  double lowQuantile_ = 0.05;
  double highQuantile_ = 0.95;
};

Q_DECLARE_METATYPE(MzImageModel::Interval)
Q_DECLARE_METATYPE(MzImageModel::Range)
Q_DECLARE_METATYPE(boost::numeric::ublas::vector<double>)
