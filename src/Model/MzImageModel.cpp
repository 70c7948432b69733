#include "src/Model/MzImageModel.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <boost/numeric/interval.hpp>

#include <algorithm>
#include <boost/numeric/ublas/matrix.hpp>  // the blocks read from the project
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "Common/notificationmanager/NotificationManager.h"
#include "ProgressReporting/ProgressReportDialog.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "tavri/Callback.h"
#include "tavri/ms/IntensityBlock.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/MzIntervals.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/utils/Logger.h"
#include "tavri/utils/ParallelParts.h"


namespace {

const tavri::utils::Logger mzImageModelLog("MzImageModel");

QString mzImageModelIntervalText(const MzImageModel::Interval& interval) {
  return "[" + QString::number(interval.lower(), 'g', 20) + "," + QString::number(interval.upper(), 'g', 20) + "]";
}

// "[lower,upper]" as written by the save; nothing for any other text or reversed bounds.
std::optional<MzImageModel::Interval> mzImageModelParseInterval(const QString& text) {
  if (text.size() < 2) return std::nullopt;
  const QStringList bounds = text.mid(1, text.size() - 2).split(',');
  if (bounds.size() != 2) return std::nullopt;
  bool lowerOk = false;
  bool upperOk = false;
  const double lower = bounds[0].toDouble(&lowerOk);
  const double upper = bounds[1].toDouble(&upperOk);
  if (!lowerOk || !upperOk || !(lower <= upper)) return std::nullopt;
  return MzImageModel::Interval(lower, upper);
}

// Bins read at once: about 2^28 values per block, between 16 and 128 bins, a multiple of 16.
std::uint64_t mzImageModelBlockSize(std::uint64_t spots) {
  std::uint64_t size = spots == 0 ? 128 : (std::uint64_t{1} << 28) / spots;
  size = std::min<std::uint64_t>(size, 128);
  size -= size % 16;
  return std::max<std::uint64_t>(size, 16);
}

// What a division of the raw values found: the [minimum, maximum] of the results that are
// numbers (nothing when there is none) and whether every result is one.
struct MzImageModelNormalized {
  std::optional<MzImageModel::Interval> range;
  bool numbersOnly = true;
};

}  // namespace

struct MzImageModel::LoadInput {
  std::shared_ptr<tavri::ms::SpectraGroup> spectraGroup;
  // The group model's copy: read from the project once per group, not for every image.
  std::vector<double> massAxis;
  Range mzRange;
  std::size_t spotCount = 0;
  std::shared_ptr<const std::vector<float>> factors;
  tavri::ms::pipeline::IntervalProcessingMode mode = tavri::ms::pipeline::IntervalProcessingMode::MAXIMUM;
  // Written by the task, taken over by the GUI thread once it returned.
  boost::numeric::ublas::vector<double> rawIntensities;
  boost::numeric::ublas::vector<double> intensities;
  MzImageModelNormalized normalized;
};

MzImageModel::MzImageModel(const std::string& name, TavriLabModel* model, QObject* parent)
    : ModelsBase(name, model, parent), ColormapAndTransparencyModel(model) {
  qRegisterMetaType<MzImageModel::Interval>("MzImageModel::Interval");
  qRegisterMetaType<MzImageModel::Range>("MzImageModel::Range");
  qRegisterMetaType<boost::numeric::ublas::vector<double>>("boost::numeric::ublas::vector<double>");
  if (model) {
    std::tie(lowQuantile_, highQuantile_) = model->getQuantiles();
    connect(&model->getSpectraGroupModel(), &SpectraGroupModel::spectraGroupChanged, this,
            &MzImageModel::reloadData);
  }
}

MzImageModel::~MzImageModel() = default;

void MzImageModel::setMzRange(const Range& range) {
  Range normalized = range;
  if (getModel()) tavri::ms::normalizeIntervals(normalized, getModel()->getIntervalWidth(), true);
  if (tavri::ms::intervalsEqual(normalized, mzRange_)) return;
  mzRange_ = normalized;
  mzImageModelLog.info() << "emit mzRangeChanged";
  Q_EMIT mzRangeChanged(mzRange_);
  mzImageModelLog.info() << "done emit mzRangeChanged";
  reloadData();
}

void MzImageModel::updateMzRange() { setMzRange(mzRange_); }

void MzImageModel::clear() {
  mzImageModelLog.info() << "Clear";
  setMzRange(Range());
  mzImageModelLog.info() << "Done Clear";
}

void MzImageModel::setIntensityInterval(const Interval& interval) {
  const bool same =
      interval.lower() == intensityInterval_.lower() && interval.upper() == intensityInterval_.upper();
  if (!same) {
    intensityInterval_ = interval;
    mzImageModelLog.info() << "emit intensityIntervalChanged";
    Q_EMIT intensityIntervalChanged(interval);
    mzImageModelLog.info() << "done emit intensityIntervalChanged";
  }
  setIntensityScaleInterval(interval);
  setIntensityCropInterval(interval);
}

void MzImageModel::setIntensityCropInterval(const Interval& interval) {
  if (interval.lower() == intensityCropInterval_.lower() && interval.upper() == intensityCropInterval_.upper()) {
    return;
  }
  intensityCropInterval_ = interval;
  Q_EMIT intensityCropIntervalChanged(interval);
}

void MzImageModel::setIntensityScaleInterval(const Interval& interval) {
  if (interval.lower() == intensityScaleInterval_.lower() && interval.upper() == intensityScaleInterval_.upper()) {
    return;
  }
  intensityScaleInterval_ = interval;
  Q_EMIT intensityScaleIntervalChanged(interval);
}

void MzImageModel::resetIntensityScaleInterval(bool useQuantiles) {
  if (!hasData()) return;
  if (useQuantiles) {
    setIntensityScaleInterval(
        quantileInterval(std::vector<double>(intensities_.begin(), intensities_.end()), lowQuantile_, highQuantile_));
  } else {
    setIntensityScaleInterval(intensityInterval_);
  }
}

void MzImageModel::setQuantiles(double low, double high) {
  lowQuantile_ = low;
  highQuantile_ = high;
}

bool MzImageModel::hasData() const {
  return loadState_ == 1 && !intensities_.empty() &&
         std::any_of(intensities_.begin(), intensities_.end(), [](double v) { return v != 0; });
}

MzImageModel::Interval MzImageModel::quantileInterval(std::vector<double> values, double low, double high) {
  const auto quantile = [&values](double fraction) {
    const double position = std::ceil(static_cast<double>(values.size()) * fraction - 1);
    std::size_t index = position < 0 ? 0 : static_cast<std::size_t>(position);
    index = std::min(index, values.size() - 1);
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index), values.end());
    return values[index];
  };
  if (values.empty()) return Interval(0, 0);
  const double lower = quantile(low);
  const double upper = quantile(high);
  return Interval(lower, upper);
}

void MzImageModel::emitIntensities() {
  mzImageModelLog.info() << "emit instensitiesChanged";
  Q_EMIT instensitiesChanged(intensities_);
  mzImageModelLog.info() << "done emit instensitiesChanged";
}

namespace {

// GCC's vector types: the target's vector instructions work lane by lane with the rounding and
// the comparisons of the scalar code.
using MzImageModelDoubles = double __attribute__((vector_size(2 * sizeof(double))));
using MzImageModelFloats = float __attribute__((vector_size(4 * sizeof(float))));
// Only converted to and from, then split into halves: its own arithmetic would be emulated
// without 256-bit registers.
using MzImageModelDoubleQuad = double __attribute__((vector_size(4 * sizeof(double))));
constexpr std::size_t mzImageModelLanes = 4;

// The four doubles of four floats, in two halves.
std::pair<MzImageModelDoubles, MzImageModelDoubles> mzImageModelWiden(MzImageModelFloats values) {
  const auto wide = __builtin_convertvector(values, MzImageModelDoubleQuad);
  return {__builtin_shufflevector(wide, wide, 0, 1), __builtin_shufflevector(wide, wide, 2, 3)};
}

// The lanes' bounds of the quotients of a run of spots, and the sums of the quotients times 0:
// a number in a lane without a NaN or an infinity.
struct MzImageModelLaneBounds {
  MzImageModelFloats lowers;
  MzImageModelFloats uppers;
  MzImageModelFloats nonFinite;
};

constexpr float mzImageModelFloatInfinity = std::numeric_limits<float>::infinity();
constexpr MzImageModelLaneBounds mzImageModelNoBounds = {
    {mzImageModelFloatInfinity, mzImageModelFloatInfinity, mzImageModelFloatInfinity, mzImageModelFloatInfinity},
    {-mzImageModelFloatInfinity, -mzImageModelFloatInfinity, -mzImageModelFloatInfinity, -mzImageModelFloatInfinity},
    {}};

// Divides four raw values by their factors in single precision, writes the widened quotients
// and keeps each lane's bounds. Of equal values (0 and -0) the first stays.
inline void mzImageModelDivideFour(MzImageModelDoubleQuad values, const float* divisorsIn, double* out,
                                   MzImageModelLaneBounds& bounds) {
  MzImageModelFloats divisors;
  std::memcpy(&divisors, divisorsIn, sizeof(divisors));
  const MzImageModelFloats quotients = __builtin_convertvector(values, MzImageModelFloats) / divisors;
  const auto [v01, v23] = mzImageModelWiden(quotients);
  std::memcpy(out, &v01, sizeof(v01));
  std::memcpy(out + 2, &v23, sizeof(v23));
  bounds.lowers = quotients < bounds.lowers ? quotients : bounds.lowers;
  bounds.uppers = bounds.uppers < quotients ? quotients : bounds.uppers;
  bounds.nonFinite += quotients * 0.0F;
}

// Divides the spots [begin, end) (a multiple of four of them) four at a time, each lane
// keeping a range of its own.
MzImageModelLaneBounds mzImageModelDivideLanes(const double* in, const float* divisorsIn, double* out,
                                               std::size_t begin, std::size_t end) {
  MzImageModelLaneBounds bounds = mzImageModelNoBounds;
  for (std::size_t i = begin; i < end; i += mzImageModelLanes) {
    MzImageModelDoubleQuad values;
    std::memcpy(&values, in + i, sizeof(values));
    mzImageModelDivideFour(values, divisorsIn + i, out + i, bounds);
  }
  return bounds;
}

// The range of a division from its parts' lane bounds (the parts in order, over the spots
// before the last count % 4), the last spots divided one by one.
MzImageModelNormalized mzImageModelNormalized(const std::vector<MzImageModelLaneBounds>& partBounds, const double* in,
                                              const float* divisorsIn, double* out, std::size_t count) {
  constexpr double infinity = std::numeric_limits<double>::infinity();
  const std::size_t parts = partBounds.size();
  const std::size_t vectorEnd = count - count % mzImageModelLanes;
  MzImageModelFloats lowers = partBounds[0].lowers;
  MzImageModelFloats uppers = partBounds[0].uppers;
  MzImageModelFloats nonFinite = partBounds[0].nonFinite;
  for (std::size_t part = 1; part < parts; ++part) {
    const MzImageModelLaneBounds& bounds = partBounds[part];
    lowers = bounds.lowers < lowers ? bounds.lowers : lowers;
    uppers = uppers < bounds.uppers ? bounds.uppers : uppers;
    nonFinite += bounds.nonFinite;
  }
  double lower = infinity;
  double upper = -infinity;
  for (const double laneLower : {lowers[0], lowers[1], lowers[2], lowers[3]}) {
    lower = laneLower < lower ? laneLower : lower;
  }
  for (const double laneUpper : {uppers[0], uppers[1], uppers[2], uppers[3]}) {
    upper = upper < laneUpper ? laneUpper : upper;
  }
  // An infinity is no NaN: only then are the values looked at one by one.
  bool nan = (nonFinite[0] != nonFinite[0] || nonFinite[1] != nonFinite[1] || nonFinite[2] != nonFinite[2] ||
              nonFinite[3] != nonFinite[3]) &&
             std::any_of(out, out + vectorEnd, [](double v) { return v != v; });
  for (std::size_t i = vectorEnd; i < count; ++i) {
    const double v = static_cast<double>(static_cast<float>(in[i]) / divisorsIn[i]);
    out[i] = v;
    lower = v < lower ? v : lower;
    upper = upper < v ? v : upper;
    nan |= v != v;
  }
  // The lanes agree on every bound but the sign of a zero: a zero bound is the first zero, as a
  // pass in order keeps it (it is met before any other zero, and nothing below or above it).
  if (lower == 0.0 || upper == 0.0) {
    const double zero = *std::find(out, out + count, 0.0);
    if (lower == 0.0) lower = zero;
    if (upper == 0.0) upper = zero;
  }
  MzImageModelNormalized result;
  result.numbersOnly = !nan;
  if (lower <= upper) result.range = MzImageModel::Interval(lower, upper);
  return result;
}

// Divides the raw values by the factors in single precision, as the project stores them, into
// intensities (resized without zeroing: every element is written), taking their range in the
// same pass. A NaN fails both comparisons and is passed over; of equal values (0 and -0) the
// first stays. Four spots are divided at once, each of the four lanes keeping a range of its
// own on the single-precision quotients, whose widening keeps their order and their zeros'
// signs: 10^6 divisions one by one took milliseconds. A large image's spots are divided in
// consecutive parts, each on the first thread free for it; a later part's lane bound replaces
// an earlier one's only when it is below (above) it, as in a single pass: 10^6 spots took
// 1.2-2 ms on one thread, streaming 20 MB.
MzImageModelNormalized mzImageModelNormalize(const boost::numeric::ublas::vector<double>& raw,
                                             const std::vector<float>& factors,
                                             boost::numeric::ublas::vector<double>& intensities) {
  intensities.resize(raw.size(), false);
  double* out = raw.empty() ? nullptr : &intensities[0];
  const std::size_t count = raw.size();
  const std::size_t vectorEnd = count - count % mzImageModelLanes;
  const double* in = raw.data().begin();
  const float* divisorsIn = factors.data();
  const std::size_t parts = tavri::utils::streamingPartCount(vectorEnd);
  std::vector<MzImageModelLaneBounds> partBounds(parts);
  tavri::utils::forEachPart(vectorEnd, parts, mzImageModelLanes,
                            [&](std::size_t part, std::size_t begin, std::size_t end) {
                              partBounds[part] = mzImageModelDivideLanes(in, divisorsIn, out, begin, end);
                            },
                            tavri::utils::PartThreads::firstFree);
  return mzImageModelNormalized(partBounds, in, divisorsIn, out, count);
}

// A spot's value with a row's: the sum for the mean, the maximum otherwise.
template <bool Mean, typename Value>
Value mzImageModelCombine(Value sum, Value value) {
  if constexpr (Mean) {
    return sum + value;
  } else {
    return sum < value ? value : sum;
  }
}

// Adds a row of the block to the image's values, four spots at a time: the sum for the mean,
// the maximum (max(sum, value): a NaN loses to the sum) otherwise. The first row adds to +0
// without reading the values: 0 + -0 is 0, and a NaN or a negative value loses to 0 as
// max(0, value) has it. One value at a time, 10^6 spots took milliseconds.
template <bool Mean, bool First>
std::pair<MzImageModelDoubles, MzImageModelDoubles> mzImageModelAddFour(const float* values, const double* sums) {
  MzImageModelFloats row;
  std::memcpy(&row, values, sizeof(row));
  const auto [v01, v23] = mzImageModelWiden(row);
  MzImageModelDoubles sums01 = {};
  MzImageModelDoubles sums23 = {};
  if constexpr (!First) {
    std::memcpy(&sums01, sums, sizeof(sums01));
    std::memcpy(&sums23, sums + 2, sizeof(sums23));
  }
  return {mzImageModelCombine<Mean>(sums01, v01), mzImageModelCombine<Mean>(sums23, v23)};
}

template <bool Mean, bool First>
void mzImageModelAddRow(const float* values, std::size_t count, double* sums) {
  const std::size_t vectorEnd = count - count % mzImageModelLanes;
  for (std::size_t i = 0; i < vectorEnd; i += mzImageModelLanes) {
    const auto [sums01, sums23] = mzImageModelAddFour<Mean, First>(values + i, sums + i);
    std::memcpy(sums + i, &sums01, sizeof(sums01));
    std::memcpy(sums + i + 2, &sums23, sizeof(sums23));
  }
  for (std::size_t i = vectorEnd; i < count; ++i) {
    sums[i] = mzImageModelCombine<Mean>(First ? 0.0 : sums[i], static_cast<double>(values[i]));
  }
}

// A large image's row in consecutive parts of its spots, each on the first thread free for it:
// every spot's sum takes the same values in the same order.
template <bool Mean, bool First>
void mzImageModelAddRowInParts(const float* values, std::size_t count, double* sums) {
  const std::size_t parts = tavri::utils::streamingPartCount(count);
  tavri::utils::forEachPart(
      count, parts, mzImageModelLanes,
      [&](std::size_t, std::size_t begin, std::size_t end) {
        mzImageModelAddRow<Mean, First>(values + begin, end - begin, sums + begin);
      },
      tavri::utils::PartThreads::firstFree);
}

// The means of the sums, two at a time with the same division: one at a time, the 10^6 spots of
// an image took 1.7 ms.
void mzImageModelDivide(double* sums, std::size_t count, double rows) {
  const MzImageModelDoubles divisor = {rows, rows};
  const std::size_t vectorEnd = count - count % 2;
  // A large image's sums in consecutive parts, each on the first thread free for it.
  const std::size_t parts = tavri::utils::streamingPartCount(vectorEnd);
  tavri::utils::forEachPart(
      vectorEnd, parts, 2,
      [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; i += 2) {
          MzImageModelDoubles pair;
          std::memcpy(&pair, sums + i, sizeof(pair));
          pair /= divisor;
          std::memcpy(sums + i, &pair, sizeof(pair));
        }
      },
      tavri::utils::PartThreads::firstFree);
  if (vectorEnd < count) sums[vectorEnd] /= rows;
}

// The last row of an image whose factors divide it, added and divided in one pass: each spot's
// sum (for the mean divided by the rows, as mzImageModelDivide does) is written and, in the
// same registers, divided by its factor as mzImageModelNormalize divides it, each lane keeping
// its bounds. A pass for the row and another for the division streamed the 8 MB of sums of
// 10^6 spots once more.
template <bool Mean, bool First>
MzImageModelLaneBounds mzImageModelAddAndDivideLanes(const float* values, double* sums, double rows,
                                                     const float* divisorsIn, double* out, std::size_t begin,
                                                     std::size_t end) {
  const MzImageModelDoubles rowCount = {rows, rows};
  MzImageModelLaneBounds bounds = mzImageModelNoBounds;
  for (std::size_t i = begin; i < end; i += mzImageModelLanes) {
    auto [sums01, sums23] = mzImageModelAddFour<Mean, First>(values + i, sums + i);
    if constexpr (Mean) {
      sums01 /= rowCount;
      sums23 /= rowCount;
    }
    std::memcpy(sums + i, &sums01, sizeof(sums01));
    std::memcpy(sums + i + 2, &sums23, sizeof(sums23));
    const MzImageModelDoubleQuad values4 = __builtin_shufflevector(sums01, sums23, 0, 1, 2, 3);
    mzImageModelDivideFour(values4, divisorsIn + i, out + i, bounds);
  }
  return bounds;
}

template <bool Mean, bool First>
MzImageModelNormalized mzImageModelAddLastRowAndNormalize(const float* values, double rows,
                                                          boost::numeric::ublas::vector<double>& raw,
                                                          const std::vector<float>& factors,
                                                          boost::numeric::ublas::vector<double>& intensities) {
  const std::size_t count = raw.size();
  intensities.resize(count, false);
  double* sums = raw.empty() ? nullptr : &raw[0];
  double* out = raw.empty() ? nullptr : &intensities[0];
  const float* divisorsIn = factors.data();
  const std::size_t vectorEnd = count - count % mzImageModelLanes;
  const std::size_t parts = tavri::utils::streamingPartCount(vectorEnd);
  std::vector<MzImageModelLaneBounds> partBounds(parts);
  tavri::utils::forEachPart(
      vectorEnd, parts, mzImageModelLanes,
      [&](std::size_t part, std::size_t begin, std::size_t end) {
        partBounds[part] = mzImageModelAddAndDivideLanes<Mean, First>(values, sums, rows, divisorsIn, out, begin, end);
      },
      tavri::utils::PartThreads::firstFree);
  for (std::size_t i = vectorEnd; i < count; ++i) {
    sums[i] = mzImageModelCombine<Mean>(First ? 0.0 : sums[i], static_cast<double>(values[i]));
    if constexpr (Mean) sums[i] /= rows;
  }
  return mzImageModelNormalized(partBounds, sums, divisorsIn, out, count);
}

}  // namespace

void MzImageModel::updateNormalization() {
  if (!getModel()) return;
  const std::vector<float>& factors = getModel()->getSpectraGroupModel().getNormalizationFactors();
  if (rawIntensities_.empty() || rawIntensities_.size() != factors.size()) return;
  intensitiesPending_ = true;
  const auto settled = qScopeGuard([this] { intensitiesPending_ = false; });
  const MzImageModelNormalized normalized = mzImageModelNormalize(rawIntensities_, factors, intensities_);
  valueRange_ = normalized.numbersOnly ? normalized.range : std::nullopt;
  if (normalized.range) setIntensityInterval(*normalized.range);
  intensitiesPending_ = false;
  emitIntensities();
}

void MzImageModel::reloadData() {
  mzImageModelLog.info() << "Reloading Data";
  rawIntensities_.resize(0, false);
  intensities_.resize(0);
  valueRange_.reset();
  loadState_ = 0;
  const std::uint64_t generation = ++reloadGeneration_;
  intensitiesPending_ = true;
  // Also when the read fails: later intervals are the user's own again.
  const auto settled = qScopeGuard([this] { intensitiesPending_ = false; });
  const SpectraGroupModel* groupModel = getModel() ? &getModel()->getSpectraGroupModel() : nullptr;
  if (groupModel && groupModel->getSpectraGroup() && !mzRange_.empty() &&
      !groupModel->getNormalizationFactors().empty()) {
    LoadInput input;
    input.spectraGroup = groupModel->getSpectraGroup();
    input.massAxis = groupModel->getMassAxis();
    input.mzRange = mzRange_;
    input.spotCount = groupModel->getSpotList().size();
    input.factors = groupModel->getSharedNormalizationFactors();
    input.mode = getModel()->getIntervalProcessingMode();
    // Most reads end within the delay: they never build the dialog.
    ProgressReportDialog::runDeferred([this, &input](tavri::Callback& callback) { loadIntensities(input, callback); },
                                      500);
    // A reload started meanwhile (a storage refresh during the dialog) has already put its own result.
    if (generation != reloadGeneration_) return;
    loadState_ = 1;
    rawIntensities_.swap(input.rawIntensities);
    // A ublas vector copies even when assigned from an rvalue: swap hands the task's over.
    intensities_.swap(input.intensities);
    valueRange_ = input.normalized.numbersOnly ? input.normalized.range : std::nullopt;
    if (input.normalized.range) setIntensityInterval(*input.normalized.range);
  }
  intensitiesPending_ = false;
  emitIntensities();
  mzImageModelLog.info() << "Done reloading Data";
}

void MzImageModel::loadIntensities(LoadInput& input, tavri::Callback& callback) {
  callback.status(0, 0, QCoreApplication::translate("MzImageModel", "Loading m/z image...").toStdString());
  const std::vector<double>& massAxis = input.massAxis;
  const std::vector<std::uint64_t> indices = tavri::ms::findMassIndicesInIntervals(massAxis, input.mzRange);
  const std::vector<tavri::ms::MassIndexRange> ranges =
      tavri::ms::findNonEmptyMassIndexRanges(massAxis, input.mzRange);
  if (ranges.size() < input.mzRange.size()) {
    // Notification widgets live on the GUI thread.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
          NotificationManager::instance().postWarning(
              QCoreApplication::translate("MzImageModel", "At least one selected interval has no data"), 5);
        },
        Qt::QueuedConnection);
  }
  boost::numeric::ublas::vector<double>& raw = input.rawIntensities;
  const auto zeros = [&raw](std::size_t count) {
    raw.resize(count, false);
    std::fill(raw.begin(), raw.end(), 0.0);
  };
  if (indices.empty()) {
    zeros(input.spotCount);
    callback.finished();
    return;
  }
  const bool mean = input.mode == tavri::ms::pipeline::IntervalProcessingMode::MEAN;
  // A stop before the first row leaves every spot at 0, as a load of no row would; a stop
  // after the last row leaves the intensities undivided, as the load's end divides them.
  bool firstRow = true;
  bool dividedWithLastRow = false;
  const auto stopped = [&] {
    if (firstRow) zeros(input.spotCount);
    if (dividedWithLastRow) {
      input.intensities = boost::numeric::ublas::vector<double>();
      input.normalized = MzImageModelNormalized();
    }
  };
  const std::uint64_t blockSize = mzImageModelBlockSize(input.spotCount);
  using Clock = std::chrono::steady_clock;
  auto timer = Clock::now();
  std::uint64_t rowsCounted = 0;
  std::uint64_t rowsTotal = 0;
  for (const auto& [first, last] : ranges) rowsTotal += last - first + 1;
  // Factors for another spot count divide nothing: the image stays empty.
  const bool divided = input.factors->size() == input.spotCount;
  const double rows = static_cast<double>(indices.size());
  tavri::ms::RowMajorIntensityBlock block;
  for (const auto& [first, last] : ranges) {
    if (callback.isCancelled()) return stopped();
    for (std::uint64_t start = first; start <= last; start += blockSize) {
      const std::uint64_t end = std::min(last, start + blockSize - 1);
      input.spectraGroup->getIntensities(block, start, end, 0, tavri::ms::SpectraGroup::kToEnd);
      const std::size_t spots = std::min<std::size_t>(block.size2(), input.spotCount);
      for (std::size_t row = 0; row < block.size1(); ++row) {
        if (callback.isCancelled()) return stopped();
        const float* values = block.data().begin() + row * block.size2();
        if (divided && spots == input.spotCount && rowsCounted + 1 == rowsTotal) {
          if (firstRow) raw.resize(input.spotCount, false);
          const auto& factors = *input.factors;
          if (mean) {
            input.normalized = firstRow ? mzImageModelAddLastRowAndNormalize<true, true>(values, rows, raw, factors,
                                                                                         input.intensities)
                                        : mzImageModelAddLastRowAndNormalize<true, false>(values, rows, raw, factors,
                                                                                          input.intensities);
          } else {
            input.normalized = firstRow ? mzImageModelAddLastRowAndNormalize<false, true>(values, rows, raw, factors,
                                                                                          input.intensities)
                                        : mzImageModelAddLastRowAndNormalize<false, false>(values, rows, raw, factors,
                                                                                           input.intensities);
          }
          firstRow = false;
          dividedWithLastRow = true;
        } else if (firstRow) {
          // Resized without zeroing: the row writes its spots, those it has no value for are 0.
          raw.resize(input.spotCount, false);
          std::fill(raw.begin() + static_cast<std::ptrdiff_t>(spots), raw.end(), 0.0);
          if (mean) {
            mzImageModelAddRowInParts<true, true>(values, spots, raw.data().begin());
          } else {
            mzImageModelAddRowInParts<false, true>(values, spots, raw.data().begin());
          }
          firstRow = false;
        } else if (mean) {
          mzImageModelAddRowInParts<true, false>(values, spots, raw.data().begin());
        } else {
          mzImageModelAddRowInParts<false, false>(values, spots, raw.data().begin());
        }
        ++rowsCounted;
      }
      if (Clock::now() - timer > std::chrono::milliseconds(500)) {
        if (callback.progress(static_cast<double>(rowsCounted) * 100.0 / static_cast<double>(indices.size()))) {
          return stopped();
        }
        timer = Clock::now();
      }
    }
  }
  if (firstRow) zeros(input.spotCount);
  if (!dividedWithLastRow) {
    if (mean && !raw.empty()) mzImageModelDivide(&raw[0], raw.size(), rows);
    if (divided) input.normalized = mzImageModelNormalize(raw, *input.factors, input.intensities);
  }
  callback.finished();
}

void MzImageModel::saveState(tavri::ms::MetaInformation& state) {
  mzImageModelLog.info() << "Saving State";
  state.enterGroup(getName());
  ColormapAndTransparencyModel::saveState(state);
  state.setValue("IntensityInterval", mzImageModelIntervalText(intensityInterval_).toStdString());
  state.setValue("IntensityCropInterval", mzImageModelIntervalText(intensityCropInterval_).toStdString());
  state.setValue("IntensityScaleInterval", mzImageModelIntervalText(intensityScaleInterval_).toStdString());
  if (!mzRange_.empty()) {
    QStringList parts;
    for (const Interval& interval : mzRange_) parts << mzImageModelIntervalText(interval);
    state.setValue("MzRange", parts.join(';').toStdString());
  }
  state.leaveGroup();
  mzImageModelLog.info() << "Done saving State";
}

void MzImageModel::restoreState(tavri::ms::MetaInformation& state) {
  mzImageModelLog.info() << "Restoring State";
  state.enterGroup(getName());
  mzRange_.clear();
  const QString rangeText = QString::fromStdString(state.getValue("MzRange"));
  if (!rangeText.isEmpty()) {
    for (const QString& part : rangeText.split(';')) {
      if (auto interval = mzImageModelParseInterval(part)) {
        mzRange_.push_back(*interval);
      } else {
        mzImageModelLog.warning() << "Skipping the m/z interval \"" << part.toStdString() << "\" of the bookmark";
      }
    }
  }
  reloadData();
  Q_EMIT mzRangeChanged(mzRange_);
  ColormapAndTransparencyModel::restoreState(state);
  const auto restoreInterval = [&state](const char* key, auto setter) {
    const std::string text = state.getValue(key);
    if (auto interval = mzImageModelParseInterval(QString::fromStdString(text))) {
      setter(*interval);
    } else if (!text.empty()) {
      mzImageModelLog.warning() << "Skipping the " << key << " \"" << text << "\" of the bookmark";
    }
  };
  restoreInterval("IntensityInterval", [this](const Interval& i) { setIntensityInterval(i); });
  restoreInterval("IntensityCropInterval", [this](const Interval& i) { setIntensityCropInterval(i); });
  restoreInterval("IntensityScaleInterval", [this](const Interval& i) { setIntensityScaleInterval(i); });
  state.leaveGroup();
  mzImageModelLog.info() << "Done restoring State";
}
