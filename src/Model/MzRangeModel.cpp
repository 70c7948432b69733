/*
 * Holds the m/z range on display and copies a threshold range's per-bin values into an embedded
 * spectrum model. Clearing, refreshing after the range has gone from the project and restoring a
 * bookmark all go through setMzRange, which swaps the pointer, fills or empties the spectrum and
 * then emits the signals. Threshold and mode are not cached here: they are read from and written
 * to the range object itself, so other holders of the same pointer see a change too.
 */
#include "src/Model/MzRangeModel.h"

#include <boost/numeric/interval.hpp>
#include <vector>

#include "src/Model/BookmarkObject.h"
#include "src/Model/BookmarkValue.h"
#include "src/Model/TavriLabModel.h"
#include "tavri/ms/HypothesisTestMzRange.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/ThresholdMzRange.h"
#include "tavri/utils/Logger.h"

namespace {

const tavri::utils::Logger mzRangeModelLog("MzRangeModel");

SpectrumModel::Vector mzRangeModelVector(const std::vector<double>& values) {
  SpectrumModel::Vector vector(values.size());
  std::copy(values.begin(), values.end(), vector.begin());
  return vector;
}

}  // namespace

MzRangeModel::MzRangeModel(const std::string& name, TavriLabModel* model, const QColor& color, QObject* parent)
    : ColorAndVisibilityModel(name, model, color, parent), spectrumModel_("Spectrum", model, color, nullptr) {
  // Replaces the colour handed over in the initialiser list, so the spectrum starts out grey while
  // the range keeps the given colour.
  spectrumModel_.setColor(QColor(180, 180, 180));
}

MzRangeModel::~MzRangeModel() = default;

void MzRangeModel::setMzRange(const std::shared_ptr<tavri::ms::MzRange>& mzRange) {
  // Compares contents, not pointers: for an equal range the old object stays and the new one is
  // dropped. Two empty pointers are not caught, so clearing an empty model still emits
  // mzRangeChanged.
  if (mzRange && mzRange_ && *mzRange == *mzRange_) return;
  if (mzRange) {
    mzRangeModelLog.info() << "Setting MzRange " << mzRange->getName().toString();
  } else {
    mzRangeModelLog.info() << "Setting Empty MzRange";
  }
  mzRange_ = mzRange;
  // The result is kept until the end, so that slots of nameChanged find the new range and its
  // spectrum in place.
  const bool nameChangedNow = updateShown(mzRange_);
  if (const auto threshold = std::dynamic_pointer_cast<tavri::ms::ThresholdMzRange>(mzRange_)) {
    std::vector<double> x;
    threshold->getSamplePositions()->getPositions(x);
    const auto hypothesisTest = std::dynamic_pointer_cast<tavri::ms::HypothesisTestMzRange>(mzRange_);
    const std::vector<double> y = hypothesisTest ? hypothesisTest->getValues() : threshold->getValues();
    const std::string description = threshold->getMetaValue("DataDescription");
    // The neutral value of an area under the ROC curve.
    const double valueToRemove = description == "AUC" ? 0.5 : 0.0;
    spectrumModel_.setSpectrum(QString::fromStdString(threshold->getName().toString() + ": " + description),
                               mzRangeModelVector(x), mzRangeModelVector(y), SpectrumModel::Vector(), valueToRemove);
    // These two come before mzRangeChanged. A range without a threshold emits neither, although
    // the getters then fall back to 0 and 1, so views must also react to mzRangeChanged.
    Q_EMIT thresholdChanged(threshold->getThreshold());
    Q_EMIT thresholdModeChanged(threshold->getThresholdMode());
  } else {
    spectrumModel_.clear();
  }
  mzRangeModelLog.info() << "Emit mzRangeChanged";
  Q_EMIT mzRangeChanged();
  mzRangeModelLog.info() << "Done emitting mzRangeChanged";
  if (nameChangedNow) Q_EMIT nameChanged();
}

tavri::ms::MzRange::Range MzRangeModel::getRanges() const {
  return mzRange_ ? mzRange_->getIntervals() : tavri::ms::MzRange::Range();
}

QString MzRangeModel::getDataDescription() const {
  return mzRange_ ? QString::fromStdString(mzRange_->getMetaValue("DataDescription")) : QString();
}

bool MzRangeModel::isThresholdMzRange() const {
  // Casting an empty pointer gives an empty pointer, so here and in the threshold getters and
  // setters no range and a range of another type take the same path.
  return static_cast<bool>(std::dynamic_pointer_cast<tavri::ms::ThresholdMzRange>(mzRange_));
}

double MzRangeModel::getThreshold() const {
  const auto threshold = std::dynamic_pointer_cast<tavri::ms::ThresholdMzRange>(mzRange_);
  return threshold ? threshold->getThreshold() : 0.0;
}

std::int32_t MzRangeModel::getThresholdMode() const {
  const auto threshold = std::dynamic_pointer_cast<tavri::ms::ThresholdMzRange>(mzRange_);
  return threshold ? threshold->getThresholdMode() : 1;
}

void MzRangeModel::setThreshold(double value) {
  const auto threshold = std::dynamic_pointer_cast<tavri::ms::ThresholdMzRange>(mzRange_);
  if (!threshold) return;
  threshold->setThreshold(value);
  Q_EMIT thresholdChanged(value);
}

void MzRangeModel::setThresholdMode(std::int32_t mode) {
  const auto threshold = std::dynamic_pointer_cast<tavri::ms::ThresholdMzRange>(mzRange_);
  if (!threshold) return;
  threshold->setThresholdMode(mode);
  Q_EMIT thresholdModeChanged(mode);
}

void MzRangeModel::clear() { setMzRange(nullptr); }

bool MzRangeModel::update() {
  // With no range shown there is nothing to look up, and the result is true.
  if (mzRange_ && !isPresent(*mzRange_)) {
    clear();
    return false;
  }
  if (updateShown(mzRange_)) Q_EMIT nameChanged();
  return true;
}

void MzRangeModel::saveState(tavri::ms::MetaInformation& state) {
  mzRangeModelLog.info() << "Saving State";
  // Qualified because the class makes the unqualified getName that of the shown object; the group
  // has to carry the model's own name to be found again.
  state.enterGroup(ModelsBase::getName());
  ColorAndVisibilityModel::saveState(state);
  spectrumModel_.saveState(state);
  if (mzRange_) state.setValue("ID", mzRange_->getId());
  // Written even without a threshold range, then as 0 and 1; on restoring, the setters ignore them
  // unless a threshold range is shown.
  state.setValue("Threshold", toBookmarkText(getThreshold()));
  state.setValue("ThresholdMode", std::to_string(getThresholdMode()));
  state.leaveGroup();
  mzRangeModelLog.info() << "Done saving state";
}

void MzRangeModel::restoreState(tavri::ms::MetaInformation& state) {
  mzRangeModelLog.info() << "Restore State";
  state.enterGroup(ModelsBase::getName());
  // Has to come before the threshold and mode, as their setters act on the range shown at that
  // moment. An empty result clears the model.
  setMzRange(restoreBookmarkObject<tavri::ms::MzRange>(getModel(), state, tr("Error"),
                                                       tr("Failed to load m/z intervals %0")));
  ColorAndVisibilityModel::restoreState(state);
  spectrumModel_.restoreState(state);
  // Only values the bookmark holds are written back into the range.
  double threshold = 0;
  // For a threshold range newly set above, this is the second thresholdChanged: the first carried
  // the range's own value, this one the bookmark's.
  if (readBookmarkNumber(state.getValue("Threshold"), threshold)) setThreshold(threshold);
  std::int32_t thresholdMode = 1;
  if (readBookmarkNumber(state.getValue("ThresholdMode"), thresholdMode)) setThresholdMode(thresholdMode);
  state.leaveGroup();
  mzRangeModelLog.info() << "Done restoring state";
}
