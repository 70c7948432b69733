/*
 * Holds the dataset shown in the GUI: its spectra group with spots and mass axis, the
 * normalisation in use and the m/z images. setSpectraGroup() reads spots and axis first and then
 * chooses the normalisation, because the factors for "no normalisation" are made from the number
 * of spots. Changes of normalisation end in applyNormalization(), which replaces the factors,
 * updates the images and then signals. The choice itself is kept in the project as an "active"
 * mark, which setNormalization() moves.
 */
#include "src/Model/SpectraGroupModel.h"

#include <QCoreApplication>
#include <QEvent>
#include <boost/numeric/interval.hpp>

#include <algorithm>

#include "ProgressReporting/ProgressReportDialog.h"
#include "src/Model/BookmarkObject.h"
#include "src/Model/TavriLabModel.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/MzIntervals.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/utils/Logger.h"


namespace {

const tavri::utils::Logger spectraGroupModelLog("SpectraGroupModel");

}  // namespace

SpectraGroupModel::SpectraGroupModel(const std::string& name, TavriLabModel* model, QObject* parent)
    : ModelsBase(name, model, parent), mzImages_("MzImages", model, nullptr) {
  addCurrentImage();
}

SpectraGroupModel::~SpectraGroupModel() = default;

void SpectraGroupModel::addCurrentImage() {
  MzImageModel* image = mzImages_.add();
  mzImages_.setCurrent(image);
}

void SpectraGroupModel::setSpectraGroup(const std::shared_ptr<tavri::ms::SpectraGroup>& spectraGroup) {
  // An equal group changes nothing and signals nothing. Null always goes on, even when no group is
  // held, so clear() resets the derived values too.
  if (spectraGroup && spectraGroup_ && *spectraGroup == *spectraGroup_) return;
  spectraGroup_ = spectraGroup;
  const bool nameChangedNow = updateShown(spectraGroup_);
  massAxis_.clear();
  spotList_.clear();
  if (spectraGroup_) {
    spotList_ = spectraGroup_->getSpots().toVector();
    spectraGroup_->getGlobalMassAxis()->getPositions(massAxis_);
    spectraGroupModelLog.info() << "Dataset has " << spotList_.size() << " Spots with " << massAxis_.size()
                                << " bins";
    if (!massAxis_.empty()) {
      spectraGroupModelLog.info() << "The mass axis goes from " << massAxis_.front() << "mz to " << massAxis_.back()
                                  << "mz";
      spectraGroupModelLog.info() << "Average binsize of: "
                                  << (massAxis_.back() - massAxis_.front()) / static_cast<double>(massAxis_.size())
                                  << "Da";
    }
  }
  selectActiveNormalization();
  // setNormalization() returns early when null follows null, which would leave factors for the old
  // group's spots. Going from 300 to 500 spots without a normalisation, this call makes the 500
  // factors of 1.0.
  if (!normalization_) applyNormalization(nullptr);
  Q_EMIT spectraGroupChanged();
  if (nameChangedNow) Q_EMIT nameChanged();
}

std::vector<std::shared_ptr<tavri::ms::Normalization>> SpectraGroupModel::getNormalizations() const {
  if (!spectraGroup_) return {};
  const auto storage = spectraGroup_->getStorage();
  if (!storage) return {};
  return storage->getNormalizations();
}

void SpectraGroupModel::selectActiveNormalization() {
  for (const auto& normalization : getNormalizations()) {
    // The presence of the mark counts, not its value, and the first marked normalisation wins.
    if (normalization->hasMetaValue("active")) {
      setNormalization(normalization);
      return;
    }
  }
  setNormalization(nullptr);
}

void SpectraGroupModel::setNormalization(const std::shared_ptr<tavri::ms::Normalization>& normalization) {
  if (normalization == normalization_) return;
  if (normalization && normalization_ && *normalization == *normalization_) return;
  if (normalization) {
    const auto all = getNormalizations();
    // The search compares pointers, so the normalisation must be one of the very objects the
    // storage lists; an equal copy or one from another project is ignored.
    if (std::find(all.begin(), all.end(), normalization) == all.end()) return;
  }
  // The mark lives in the project, so the choice survives reopening it.
  if (normalization_ && normalization_->getStorage()) normalization_->removeMetaValue("active");
  // Set after the old mark is gone, so that selectActiveNormalization(), which stops at the first
  // mark, does not find the former choice.
  if (normalization) normalization->setMetaValue("active", "true");
  applyNormalization(normalization);
}

void SpectraGroupModel::applyNormalization(const std::shared_ptr<tavri::ms::Normalization>& normalization) {
  normalization_ = normalization;
  if (normalization_) {
    spectraGroupModelLog.info() << "Set to " << normalization_->getName().toString();
    const std::vector<double> values = normalization_->getValues();
    normalizationFactors_ = std::make_shared<const std::vector<float>>(values.begin(), values.end());
  } else {
    spectraGroupModelLog.info() << "Set to No Normalization";
    normalizationFactors_ = std::make_shared<const std::vector<float>>(spotList_.size(), 1.0F);
  }
  {
    ProgressReportDialog dialog;
    dialog.disableCancel();
    if (mzImages_.size() > 9) dialog.show();
    QtCallback& callback = dialog.getCallback();
    callback.status(0, 0, tr("Loading new normalization").toStdString());
    mzImages_.beginBulkChange();
    // The count is fixed so that progress keeps one scale: with 20 images the sixth reports 25 and
    // the last 95, and finished() closes the rest.
    const std::size_t count = mzImages_.size();
    // Stops at the list's current end: a refresh during the events may have shortened it.
    for (std::size_t i = 0; i < count && i < mzImages_.size(); ++i) {
      mzImages_.at(static_cast<int>(i))->updateNormalization();
      callback.progress(100.0 / static_cast<double>(count) * static_cast<double>(i));
      // After the last image only the queued calls: the window is drawn once the change is complete.
      if (i + 1 < count) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 30);
      } else {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
      }
    }
    mzImages_.endBulkChange();
    callback.finished();
  }
  Q_EMIT normalizationChanged();
}

void SpectraGroupModel::setVisible(bool visible) {
  Q_EMIT beginVisibleChange(visible);
  // The bulk change lies inside the two signals: receivers of endVisibleChange find all images
  // switched and the bulk change ended.
  mzImages_.beginBulkChange();
  for (std::size_t i = 0; i < mzImages_.size(); ++i) {
    mzImages_.at(static_cast<int>(i))->getTransparencyModel()->setVisible(visible);
  }
  mzImages_.endBulkChange();
  Q_EMIT endVisibleChange(visible);
}

double SpectraGroupModel::getAverageBinSize() const {
  // No group and an empty axis both give 0, which also avoids a division by zero.
  if (!spectraGroup_) return 0;
  std::vector<double> axis;
  spectraGroup_->getGlobalMassAxis()->getPositions(axis);
  if (axis.empty()) return 0;
  return (axis.back() - axis.front()) / static_cast<double>(axis.size());
}

bool SpectraGroupModel::hasDataForAllIntervals(const tavri::ms::MzRange::Range& range) const {
  if (!spectraGroup_) return false;
  // Each interval must have found its index range: if two are found for three intervals, the
  // answer is false.
  return tavri::ms::findNonEmptyMassIndexRanges(massAxis_, range).size() == range.size();
}

void SpectraGroupModel::clear() {
  // Dropped before the group goes. Otherwise setSpectraGroup(nullptr) would reach
  // setNormalization(nullptr), which takes the "active" mark off the project, and the user's
  // choice would be lost at the next opening.
  normalization_.reset();
  setSpectraGroup(nullptr);
  mzImages_.clear();
  addCurrentImage();
}

bool SpectraGroupModel::update() {
  // Only a model that shows something can have lost its group; an empty one passes on and returns
  // true.
  if (!isNull() && (!spectraGroup_ || !isPresent(*spectraGroup_))) {
    clear();
    return false;
  }
  if (updateShown(spectraGroup_)) Q_EMIT nameChanged();
  return true;
}

void SpectraGroupModel::saveState(tavri::ms::MetaInformation& state) {
  state.enterGroup(ModelsBase::getName());
  if (spectraGroup_) state.setValue("ID", spectraGroup_->getId());
  if (normalization_) state.setValue("NormalizationID", normalization_->getId());
  mzImages_.saveState(state);
  state.leaveGroup();
}

void SpectraGroupModel::restoreState(tavri::ms::MetaInformation& state) {
  state.enterGroup(ModelsBase::getName());
  const std::shared_ptr<tavri::ms::IStorage> storage = getModel() ? getModel()->getStorage() : nullptr;
  // The group comes first, since setNormalization() accepts only what that group's storage lists.
  // It also selects the marked normalisation, which stays when the bookmark names none.
  setSpectraGroup(restoreBookmarkObject<tavri::ms::SpectraGroup>(getModel(), state, tr("Error"),
                                                                tr("Failed to load SpectraGroup %0")));
  const std::string normalizationId = state.getValue("NormalizationID");
  if (!normalizationId.empty() && storage) {
    // An id the project no longer knows keeps the normalisation the project marks active.
    if (auto normalization = std::dynamic_pointer_cast<tavri::ms::Normalization>(storage->getObject(normalizationId))) {
      // This moves the "active" mark as well, so restoring a bookmark changes the choice stored in
      // the project.
      setNormalization(normalization);
    }
  }
  mzImages_.restoreState(state);
  state.leaveGroup();
}
