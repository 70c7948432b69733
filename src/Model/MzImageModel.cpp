#include "src/Model/MzImageModel.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <boost/numeric/interval.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "Common/notificationmanager/NotificationManager.h"
#include "ProgressReporting/ProgressReportDialog.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "tavri/Callback.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/IonImage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/MzIntervals.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/utils/Logger.h"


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

// A read of at most 2^18 values (1 MB of floats; in a compressed project each bin read inflates
// the 16 bins of its chunk, 16 MB) ends within tens of milliseconds even cold from a disk, far
// within the progress dialog's delay of 500 ms: it cannot keep the user waiting.
bool mzImageModelSmallRead(const std::vector<double>& massAxis, const MzImageModel::Range& range, std::size_t spots) {
  std::uint64_t bins = 0;
  for (const auto& [first, last] : tavri::ms::findNonEmptyMassIndexRanges(massAxis, range)) bins += last + 1 - first;
  return bins * spots <= (std::uint64_t{1} << 18);
}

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
  tavri::ms::IonImage::Normalized normalized;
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

void MzImageModel::updateNormalization() {
  if (!getModel()) return;
  const std::vector<float>& factors = getModel()->getSpectraGroupModel().getNormalizationFactors();
  if (rawIntensities_.empty() || rawIntensities_.size() != factors.size()) return;
  intensitiesPending_ = true;
  const auto settled = qScopeGuard([this] { intensitiesPending_ = false; });
  const tavri::ms::IonImage::Normalized normalized = tavri::ms::IonImage::normalize(rawIntensities_, factors, intensities_);
  valueRange_ = normalized.numbersOnly ? normalized.range : std::nullopt;
  if (normalized.range) setIntensityInterval(*normalized.range);
  intensitiesPending_ = false;
  emitIntensities();
}

void MzImageModel::reloadData() {
  mzImageModelLog.info() << "Reloading Data";
  // The read writes into the previous image's buffers: an image of as many spots takes no new
  // memory, and none that the heap must find for every image.
  LoadInput input;
  input.rawIntensities.swap(rawIntensities_);
  input.intensities.swap(intensities_);
  valueRange_.reset();
  loadState_ = 0;
  const std::uint64_t generation = ++reloadGeneration_;
  intensitiesPending_ = true;
  // Also when the read fails: later intervals are the user's own again.
  const auto settled = qScopeGuard([this] { intensitiesPending_ = false; });
  const SpectraGroupModel* groupModel = getModel() ? &getModel()->getSpectraGroupModel() : nullptr;
  if (groupModel && groupModel->getSpectraGroup() && !mzRange_.empty() &&
      !groupModel->getNormalizationFactors().empty()) {
    input.spectraGroup = groupModel->getSpectraGroup();
    input.massAxis = groupModel->getMassAxis();
    input.mzRange = mzRange_;
    input.spotCount = groupModel->getSpotList().size();
    input.factors = groupModel->getSharedNormalizationFactors();
    input.mode = getModel()->getIntervalProcessingMode();
    // A small read runs here, without the hand-over to the read thread and back, holding the
    // storage's lock while it is free: one that would wait for another thread's hold goes to the
    // read thread, whose dialog shows after the delay.
    std::unique_lock<std::recursive_mutex> held;
    const std::shared_ptr<tavri::ms::IStorage> storage = input.spectraGroup->getStorage();
    if (storage && mzImageModelSmallRead(input.massAxis, input.mzRange, input.spotCount)) {
      held = std::unique_lock<std::recursive_mutex>(storage->getMutex(), std::try_to_lock);
    }
    const bool here = held.owns_lock();
    // Most reads end within the delay: they never build the dialog.
    ProgressReportDialog::runDeferred(
        [this, &input, &held](tavri::Callback& callback) {
          // Let go as the read ends, before a dialog of its warnings waits for the user.
          const std::unique_lock<std::recursive_mutex> reading = std::move(held);
          loadIntensities(input, callback);
        },
        500, here);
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
  tavri::ms::IonImage::load(
      *input.spectraGroup, input.massAxis, input.mzRange, input.spotCount, *input.factors,
      input.mode == tavri::ms::pipeline::IntervalProcessingMode::MEAN, input.rawIntensities, input.intensities,
      input.normalized, callback, [] {
        // Notification widgets live on the GUI thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [] {
              NotificationManager::instance().postWarning(
                  QCoreApplication::translate("MzImageModel", "At least one selected interval has no data"), 5);
            },
            Qt::QueuedConnection);
      });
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
