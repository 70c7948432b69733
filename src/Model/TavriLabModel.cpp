/*
 * Ties the open project to the models that show it. Notices from the storage arrive through the
 * observer, run the matching rows of a refresh table and are then passed on as signals of this
 * model. Bookmarks gather the state of the models under one group and give it back in a fixed
 * order. A change of the interval settings rebuilds the ion images, is written to the project and
 * only then announced. The setters store a value before they emit, so receivers read the new one.
 */
#include "src/Model/TavriLabModel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QMetaType>
#include <boost/numeric/interval.hpp>

#include <algorithm>
#include <cstdint>

#include "Common/prompts/Prompts.h"
#include "ProgressReporting/ProgressReportDialog.h"
#include "ProgressReporting/ProgressWorkThreads.h"
#include "src/Model/ComponentAnalysisModel.h"
#include "src/Model/LabelsModel.h"
#include "src/Model/ModelList.h"
#include "src/Model/MzRangeModel.h"
#include "src/Model/OpticalImageModel.h"
#include "src/Model/RegionModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/SpectrumModel.h"
#include "src/Model/TemporaryRegionModel.h"
#include "Storage/Attributes/ViewAttributeSync.h"
#include "src/Model/BookmarkValue.h"
#include "tavri/InvalidParameterException.h"
#include "tavri/ms/Bookmark.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ImageRecord.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/Registration.h"
#include "tavri/ms/StorageObject.h"
#include "tavri/ms/storage/hdf5/Hdf5Exception.h"
#include "tavri/utils/Logger.h"


namespace {

const tavri::utils::Logger tavriLabModelLog("TavriLabModel");

// A bulk change of the project that is closed again also when an exception leaves. Closing
// reports the global change, whose refresh may throw: the ordinary way out closes explicitly.
class TavriLabModelBulkChange {
public:
  explicit TavriLabModelBulkChange(tavri::ms::IStorage& storage) : storage_(storage) { storage_.setBulkChange(true); }
  // Runs with open_ still true only when close() was not reached, as during the unwinding of an
  // exception. A second exception leaving from here would end the program, so a failure is only
  // logged.
  ~TavriLabModelBulkChange() {
    if (open_) {
      try {
        storage_.setBulkChange(false);
      } catch (const std::exception& e) {
        tavriLabModelLog.error() << "Closing the bulk change failed: " << e.what();
      }
    }
  }
  void close() {
    // Cleared before the call: if closing throws, the destructor must not close a second time.
    open_ = false;
    storage_.setBulkChange(false);
  }
  TavriLabModelBulkChange(const TavriLabModelBulkChange&) = delete;
  TavriLabModelBulkChange& operator=(const TavriLabModelBulkChange&) = delete;

private:
  tavri::ms::IStorage& storage_;
  bool open_ = true;
};

}  // namespace

TavriLabModel::TavriLabModel(const std::string& name, QObject* parent)
    : ModelsBase(name, this, parent),
      opticalImageModel_(std::make_unique<OpticalImageModel>("OpticalImage", this, nullptr)),
      labelsModel_(std::make_unique<LabelsModel>("Labels", this, nullptr)),
      regions_(std::make_unique<ModelList<RegionModel>>("Regions", this, nullptr)),
      selectedRegions_(std::make_unique<ModelList<TemporaryRegionModel>>("SelectedRegions", this, nullptr)),
      mzRangeModel_(std::make_unique<MzRangeModel>("MzRange", this, QColor(Qt::red), nullptr)),
      componentAnalysisModel_(std::make_unique<ComponentAnalysisModel>("ComponentAnalysis", this, nullptr)),
      spectra_(std::make_unique<ModelList<SpectrumModel>>("Spectra", this, nullptr)),
      viewAttributeSync_(std::make_unique<ViewAttributeSync>()) {
  setObjectName(QString::fromStdString(name));
  // Changes made on the task worker reach the GUI thread as queued calls carrying the texts.
  qRegisterMetaType<std::string>("std::string");
  connect(&observer_, &StorageObserver::objectAdded, this, &TavriLabModel::onStorageObjectAdded);
  connect(&observer_, &StorageObserver::objectRemoved, this, &TavriLabModel::onStorageObjectRemoved);
  connect(&observer_, &StorageObserver::objectChanged, this, &TavriLabModel::onStorageObjectChanged);
  connect(&observer_, &StorageObserver::objectLinked, this, &TavriLabModel::onStorageObjectLinked);
  connect(&observer_, &StorageObserver::objectUnlinked, this, &TavriLabModel::onStorageObjectUnlinked);
  connect(&observer_, &StorageObserver::globalChange, this, &TavriLabModel::onStorageGlobalChange);
  // A row runs when its list holds the reported type or is empty, and the rows run from top to
  // bottom. A change of type "PCA" therefore runs five of the rows: the four with an empty list
  // and the component analysis.
  storageRefreshes_ = {
      {{}, [this] { update(); }},
      {{}, [this] { mzRangeModel_->update(); }},
      {{"PCA", "PLSA", "NMF", "LDA", "SVM"}, [this] { componentAnalysisModel_->update(); }},
      {{}, [this] { spectraGroupModel_.update(); }},
      {{}, [this] { spectra_->updateAll(); }},
      {{"Region", "AttributeRegion", "AttributeValueRegion"}, [this] { updateRegionModels(); }},
      {{"Labels", "InteractiveLabels"}, [this] { labelsModel_->update(); }},
      {{"OpticalImage"}, [this] { opticalImageModel_->update(); }},
  };
  // Comes last because the constructor of a spectrum connects to the spectra group model, which it
  // reaches through this object.
  addCurrentSpectrum();
}

OpticalImageModel& TavriLabModel::getOpticalImageModel() { return *opticalImageModel_; }
LabelsModel& TavriLabModel::getLabelsModel() { return *labelsModel_; }
const LabelsModel& TavriLabModel::getLabelsModel() const { return *labelsModel_; }
ViewAttributeSync& TavriLabModel::getViewAttributeSync() const { return *viewAttributeSync_; }
MzRangeModel& TavriLabModel::getMzRangeModel() { return *mzRangeModel_; }
ComponentAnalysisModel& TavriLabModel::getComponentAnalysisModel() { return *componentAnalysisModel_; }
ModelList<SpectrumModel>& TavriLabModel::getSpectra() { return *spectra_; }
ModelList<RegionModel>& TavriLabModel::getRegions() { return *regions_; }
ModelList<TemporaryRegionModel>& TavriLabModel::getSelectedRegions() { return *selectedRegions_; }

// Used at construction and after the list was emptied, so that there is a current spectrum to fill
// again.
void TavriLabModel::addCurrentSpectrum() { spectra_->setCurrent(spectra_->add()); }

// One entry for each spectrum, in list order; a spectrum without a spot adds NO_SPOT, so positions
// match those of the list.
std::vector<tavri::ms::Spot> TavriLabModel::getSpectrumSpots() const {
  std::vector<tavri::ms::Spot> spots;
  for (std::size_t i = 0; i < spectra_->size(); ++i) spots.push_back(spectra_->at(static_cast<int>(i))->getSpot());
  return spots;
}

// The members' destructors still write into the project (the labels' "State"): this model,
// half destroyed, must not hear of it.
TavriLabModel::~TavriLabModel() { observer_.stopObserving(); }

// Adds an empty bookmark first and fills it with the state afterwards, so that the listeners of
// bookmarkCreated receive a stored bookmark that already holds the models' groups. Returns null
// when no project is open.
std::shared_ptr<tavri::ms::Bookmark> TavriLabModel::createBookmark(const QString& name) {
  tavriLabModelLog.info() << "Creating Bookmark";
  if (!storage_) {
    tavriLabModelLog.info() << "No Storage available";
    return nullptr;
  }
  tavriLabModelLog.info() << "Saving Bookmark: " << name.toStdString();
  // The listeners of bookmarkCreated add their groups inside the same bulk change.
  std::shared_ptr<tavri::ms::IStorage> storage = storage_;
  // Holds a reference to the storage. The local shared pointer is declared earlier and so
  // destroyed later, which keeps the project alive until the bulk change is closed, even if a
  // listener makes this model drop it.
  TavriLabModelBulkChange bulkChange(*storage);
  auto bookmark = storage->addBookmark(tavri::ms::ObjectName(name.toStdString()), tavri::ms::MetaInformation(),
                                       tavri::ms::ImageRecord());
  tavri::ms::MetaInformation state;
  saveState(state);
  bookmark->setInfo(state);
  tavriLabModelLog.info() << "emit bookmarkCreated";
  Q_EMIT bookmarkCreated(bookmark);
  tavriLabModelLog.info() << "done emit bookmarkCreated";
  // Closed here and not by the destructor, so that an exception from the refresh reaches the
  // caller.
  bulkChange.close();
  return bookmark;
}

void TavriLabModel::restoreBookmark(const std::shared_ptr<tavri::ms::Bookmark>& bookmark) {
  tavriLabModelLog.info() << "Restoring Bookmark";
  // restoreState returns nothing, so a refusal by the user comes back through this flag. It is
  // reset on each call, or one refused bookmark would silence bookmarkRestored for the following
  // ones.
  bookmarkRestoreCancelled_ = false;
  tavri::ms::MetaInformation state = bookmark->getInfo();
  restoreState(state);
  if (bookmarkRestoreCancelled_) return;
  tavriLabModelLog.info() << "emit bookmarkRestored";
  Q_EMIT bookmarkRestored(bookmark);
  tavriLabModelLog.info() << "done emit bookmarkRestored";
}

// restoreState enters the same group and looks for the same keys, so a change here needs its
// counterpart there. The selected regions are not part of the state.
void TavriLabModel::saveState(tavri::ms::MetaInformation& state) {
  tavriLabModelLog.info() << "Saving state";
  state.enterGroup(getName());
  labelsModel_->saveState(state);
  opticalImageModel_->saveState(state);
  spectraGroupModel_.saveState(state);
  mzRangeModel_->saveState(state);
  componentAnalysisModel_->saveState(state);
  regions_->saveState(state);
  spectra_->saveState(state);
  // Also spot 0 and no spot: a missing value would read as no spot.
  state.setValue("ActiveSpot", std::to_string(activeSpot_));
  state.setValue("IntervalWidth", toBookmarkText(intervalWidth_.getValue()));
  state.setValue("IntervalWidthMode", std::to_string(static_cast<int>(intervalWidth_.getUnit())));
  state.setValue("IntervalProcessingMode", std::to_string(static_cast<int>(intervalProcessingMode_)));
  state.leaveGroup();
  tavriLabModelLog.info() << "Done saving state";
}

// The models' states were made with the interval settings of the bookmark: without them the
// restore is refused. False when the user declines.
bool TavriLabModel::acceptBookmarkIntervalSettings(const tavri::ms::MetaInformation& state) {
  // A bookmark without interval settings has nothing to compare and is restored under the present
  // ones.
  if (!state.hasValue("IntervalWidth")) return true;
  double width = 0;
  int unit = -1;
  int mode = -1;
  // The three values count only together. A unit of 4 or a mode of 2 makes the settings
  // unreadable; the present ones then stay and the rest of the bookmark is still restored. The
  // range checks also come before the casts to the enumerations below.
  if (!readBookmarkNumber(state.getValue("IntervalWidth"), width) ||
      !readBookmarkNumber(state.getValue("IntervalWidthMode"), unit) || unit < 0 || unit > 3 ||
      !readBookmarkNumber(state.getValue("IntervalProcessingMode"), mode) || (mode != 0 && mode != 1)) {
    tavriLabModelLog.warning() << "Skipping the unreadable file properties of the bookmark";
    return true;
  }
  const tavri::ms::Quantity storedWidth(width, static_cast<tavri::ms::QuantityUnit>(unit));
  const auto storedMode = static_cast<tavri::ms::pipeline::IntervalProcessingMode>(mode);
  if (storedWidth == intervalWidth_ && storedMode == intervalProcessingMode_) return true;
  const auto answer = prompts().question(
      nullptr, tr("Question"),
      tr("The bookmark was created with different file properties. It can be loaded only if also the file "
         "properties are restored. Do you want to restore the file properties?"),
      QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
  if (answer != QMessageBox::Yes) {
    tavriLabModelLog.info() << "NOT Restoring file properties: cancel bookmark loading";
    return false;
  }
  tavriLabModelLog.info() << "Restoring file properties";
  // Rebuilds the images present now and writes the settings to the project before any model's
  // state is restored.
  setIntervalWidthAndProcessingMode(storedWidth, storedMode);
  return true;
}

void TavriLabModel::restoreState(tavri::ms::MetaInformation& state) {
  tavriLabModelLog.info() << "Restoring state";
  state.enterGroup(getName());
  // Asked before beginBookmarkRestore and before the first model is touched, so that a refusal
  // leaves everything as it was. The group entered above still has to be left.
  if (!acceptBookmarkIntervalSettings(state)) {
    bookmarkRestoreCancelled_ = true;
    state.leaveGroup();
    return;
  }
  Q_EMIT beginBookmarkRestore();
  // The starting value stands for a bookmark without a readable spot: the active spot is then
  // taken away and not kept from before.
  tavri::ms::Spot spot = tavri::ms::NO_SPOT;
  readBookmarkNumber<std::uint64_t>(state.getValue("ActiveSpot"), spot);
  setActiveSpot(spot);
  labelsModel_->restoreState(state);
  opticalImageModel_->restoreState(state);
  spectraGroupModel_.restoreState(state);
  mzRangeModel_->restoreState(state);
  componentAnalysisModel_->restoreState(state);
  regions_->restoreState(state, true);
  // Regions deleted from the project since the bookmark was made have no model.
  for (int i = static_cast<int>(regions_->size()) - 1; i >= 0; --i) {
    // Going from the back, a removal moves only entries already visited. Of three models, removing
    // the one at 1 brings the former 2 to 1, and the loop goes on with 0. An empty list starts at
    // -1 and ends at once.
    if (!regions_->at(i)->getRegion()) regions_->removeAt(i);
  }
  // The spectra read their spots through the spectra group model and divide by its factors, so
  // they come after its state is restored.
  spectra_->restoreState(state, true);
  state.leaveGroup();
  tavriLabModelLog.info() << "Done restoring state";
}

bool TavriLabModel::update() { return true; }

// Leaves the old project completely before it takes the new one, and tells the receivers only when
// settings and registrations of the new one are in place. An empty pointer closes the project; the
// project already open is left alone, without a signal.
void TavriLabModel::setStorage(const std::shared_ptr<tavri::ms::IStorage>& storage) {
  if (storage == storage_) return;
  // A previous project kept alive elsewhere (a task's copy) must not feed this model, nor must
  // the project being left: the column order written into it below would otherwise refresh
  // every panel with a global change just before they are bound to the next one.
  observer_.stopObserving();
  // Must run while storage_ is still the project being left, since the column order belongs to it.
  if (storage_) viewAttributeSync_->saveVisualOrder();
  // Before the project left frees its blocks: the next project's reads start on a new thread.
  if (storage_) ProgressWorkThreads::shared().endIdleThreads();
  storage_ = storage;
  viewAttributeSync_->clear();
  if (storage_) {
    observer_.observe(*storage_);
    // Comes before storageChanged, so that receivers which build their view from the signal
    // already find the interval settings of this project.
    readIntervalSettings();
  }
  updateRegistrations();
  tavriLabModelLog.info() << "emit storageChanged";
  // Null when the project was closed. The receivers get a plain pointer and no share in the
  // ownership.
  Q_EMIT storageChanged(storage_.get());
  tavriLabModelLog.info() << "done emit storageChanged";
  // Bound after the receivers of storageChanged have been told of the new project.
  if (storage_) viewAttributeSync_->setStorage(storage_);
}

// The comparison also ends loops: a receiver that sets the same spot again from within the signal
// returns here, because the member is stored before the signal is emitted.
void TavriLabModel::setActiveSpot(tavri::ms::Spot spot) {
  if (spot == activeSpot_) return;
  activeSpot_ = spot;
  tavriLabModelLog.info() << "emit activeSpotChanged( " << spot << " )";
  Q_EMIT activeSpotChanged(spot);
  tavriLabModelLog.info() << "done emit activeSpotChanged";
}

void TavriLabModel::setSelectedRange(const tavri::ms::MzRange::Range& range) {
  // Compares the bounds one by one because boost's own == on intervals throws when two wide
  // intervals overlap, as two equal ones do. The sizes are compared first, since std::equal with
  // three iterators would read past a shorter second list.
  const bool equal = range.size() == selectedRange_.size() &&
                     std::equal(range.begin(), range.end(), selectedRange_.begin(), [](const auto& a, const auto& b) {
                       return a.lower() == b.lower() && a.upper() == b.upper();
                     });
  if (equal) return;
  selectedRange_ = range;
  Q_EMIT selectedRangeChanged(range);
}

void TavriLabModel::setDisplayPrecision(int precision) {
  if (precision == displayPrecision_) return;
  displayPrecision_ = precision;
  tavriLabModelLog.info() << "emit displayPrecisionChanged( " << precision << " )";
  Q_EMIT displayPrecisionChanged(precision);
  tavriLabModelLog.info() << "done emit displayPrecisionChanged";
}

void TavriLabModel::setInterpolation(bool interpolation) {
  if (interpolation == interpolation_) return;
  interpolation_ = interpolation;
  tavriLabModelLog.info() << "emit interpolationChanged( " << interpolation << " )";
  Q_EMIT interpolationChanged(interpolation);
  tavriLabModelLog.info() << "done emit interpolationChanged";
}

// Both limits travel in one signal, so receivers never draw with a new lower and an old upper
// limit.
void TavriLabModel::setQuantiles(double low, double high) {
  if (low == lowQuantile_ && high == highQuantile_) return;
  lowQuantile_ = low;
  highQuantile_ = high;
  tavriLabModelLog.info() << "emit quantilesChanged( " << low << ", " << high << " )";
  Q_EMIT quantilesChanged(low, high);
  tavriLabModelLog.info() << "done emit quantilesChanged";
}

// Emits also when the width is the one already set; the font size below behaves alike.
void TavriLabModel::setPlotterLineWidth(int width) {
  plotterLineWidth_ = width;
  Q_EMIT plotterLineWidthChanged(width);
}

void TavriLabModel::setPlotterFontSize(int size) {
  plotterFontSize_ = size;
  Q_EMIT plotterFontSizeChanged(size);
}

void TavriLabModel::setIntervalWidth(const tavri::ms::Quantity& width) {
  if (width == intervalWidth_) return;
  intervalWidth_ = width;
  applyIntervalChange(IntervalChange::WIDTH, true, false);
}

void TavriLabModel::setIntervalProcessingMode(tavri::ms::pipeline::IntervalProcessingMode mode) {
  if (mode == intervalProcessingMode_) return;
  intervalProcessingMode_ = mode;
  applyIntervalChange(IntervalChange::MODE, false, true);
}

// Stores both values before the images are rebuilt, so they are computed once. Two separate setter
// calls would rebuild them twice, the first time with a mixture of old and new settings.
void TavriLabModel::setIntervalWidthAndProcessingMode(const tavri::ms::Quantity& width,
                                                      tavri::ms::pipeline::IntervalProcessingMode mode) {
  const bool widthChanged = !(width == intervalWidth_);
  const bool modeChanged = mode != intervalProcessingMode_;
  if (!widthChanged && !modeChanged) return;
  intervalWidth_ = width;
  intervalProcessingMode_ = mode;
  applyIntervalChange(IntervalChange::BOTH, widthChanged, modeChanged);
}

// Expects the new settings to be in the members already, since these are what gets written and
// announced. The inner block ends the progress dialog before the signals go out, so that receivers
// do not work behind it.
void TavriLabModel::applyIntervalChange(IntervalChange change, bool widthChanged, bool modeChanged) {
  {
    ProgressReportDialog dialog;
    dialog.show();
    dialog.getCallback().status(0, 0, tr("Creating m/z images, please wait...").toStdString());
    auto& images = spectraGroupModel_.getMzImageModels();
    images.beginBulkChange();
    const std::size_t count = images.size();
    // Stops at the list's current end: a refresh during the events may have shortened it.
    for (std::size_t i = 0; i < count && i < images.size(); ++i) {
      MzImageModel* image = images.at(static_cast<int>(i));
      switch (change) {
        case IntervalChange::MODE:
          image->reloadData();
          break;
        case IntervalChange::WIDTH:
          image->updateMzRange();
          break;
        case IntervalChange::BOTH: {
          // Taken before the image is cleared, as it is set again right after.
          const MzImageModel::Range range = image->getMzRange();
          image->clear();
          image->setMzRange(range);
          break;
        }
      }
      // Counts the images before this one: with four images the values are 0, 25, 50 and 75, and
      // finished() reports the end. An empty list never enters the loop, so there is no division
      // by zero.
      dialog.getCallback().progress(100.0 / static_cast<double>(count) * static_cast<double>(i));
      // After the last image only the queued calls: the window is drawn once the change is complete.
      if (i + 1 < count) {
        // Lets the dialog repaint and queued calls run. User input is held back, or a click could
        // start another interval change in the middle of this one.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      } else {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
      }
    }
    images.endBulkChange();
    dialog.getCallback().finished();
    // Written before the signals, so that a receiver reading the project's settings finds the new
    // ones.
    writeIntervalSettings();
  }
  // With BOTH, only the part that differs is announced: a new width with the old mode emits
  // intervalWidthChanged alone.
  if (change != IntervalChange::MODE && widthChanged) {
    tavriLabModelLog.info() << "emit intervalWidthChanged( " << intervalWidth_.getValue() << " )";
    Q_EMIT intervalWidthChanged(intervalWidth_);
    tavriLabModelLog.info() << "done emit intervalWidthChanged";
  }
  if (change != IntervalChange::WIDTH && modeChanged) {
    tavriLabModelLog.info() << "emit intervalProcessingModeChanged( "
                            << static_cast<int>(intervalProcessingMode_) << " )";
    Q_EMIT intervalProcessingModeChanged(intervalProcessingMode_);
    tavriLabModelLog.info() << "done emit intervalProcessingModeChanged";
  }
}

// A project without the settings, or with texts that are no numbers, keeps the model's values
// for the missing ones.
void TavriLabModel::readIntervalSettings() {
  tavri::ms::MetaInformation global = storage_->getGlobalMetaInformation();
  global.setPath("");
  // The model's present values go in as the defaults that the reads below may replace.
  double width = intervalWidth_.getValue();
  int unit = static_cast<int>(intervalWidth_.getUnit());
  int mode = static_cast<int>(intervalProcessingMode_);
  readBookmarkNumber(global.getValue("IntervalWidth"), width);
  // Only the unit falls back here: a stored unit of 7 gives the model's unit, while a width that
  // could be read is kept. The check keeps the cast to QuantityUnit within 0 to 3.
  if (readBookmarkNumber(global.getValue("IntervalWidthMode"), unit) && (unit < 0 || unit > 3)) {
    unit = static_cast<int>(intervalWidth_.getUnit());
  }
  if (readBookmarkNumber(global.getValue("IntervalProcessingMode"), mode) && mode != 0 && mode != 1) {
    mode = static_cast<int>(intervalProcessingMode_);
  }
  // Returns without rebuilding an image when the project's settings equal those in use.
  setIntervalWidthAndProcessingMode(tavri::ms::Quantity(width, static_cast<tavri::ms::QuantityUnit>(unit)),
                                    static_cast<tavri::ms::pipeline::IntervalProcessingMode>(mode));
}

void TavriLabModel::writeIntervalSettings() {
  if (!storage_) return;
  tavri::ms::MetaInformation global = storage_->getGlobalMetaInformation();
  global.setPath("");
  // Units and modes are never negative here, so the starting -1 cannot pass for a stored setting.
  // The comparison stops at the first value that is missing or different.
  double width = 0;
  int unit = -1;
  int mode = -1;
  const bool same = readBookmarkNumber(global.getValue("IntervalWidth"), width) &&
                    width == intervalWidth_.getValue() &&
                    readBookmarkNumber(global.getValue("IntervalWidthMode"), unit) &&
                    unit == static_cast<int>(intervalWidth_.getUnit()) &&
                    readBookmarkNumber(global.getValue("IntervalProcessingMode"), mode) &&
                    mode == static_cast<int>(intervalProcessingMode_);
  // A project that already holds these settings is not written, which spares it a change notice
  // and a refresh of the models.
  if (same) return;
  tavri::ms::MetaInformation settings;
  settings.setValue("IntervalWidth", toBookmarkText(intervalWidth_.getValue()));
  settings.setValue("IntervalWidthMode", std::to_string(static_cast<int>(intervalWidth_.getUnit())));
  settings.setValue("IntervalProcessingMode", std::to_string(static_cast<int>(intervalProcessingMode_)));
  storage_->setGlobalMetaInformation(settings);
}

// Splits the registrations into the initial one and the one in use. Of several not marked
// "Initial" the last wins: for an initial one, A and B, the one in use is B. Without a project
// both stay empty and no signal goes out.
void TavriLabModel::updateRegistrations() {
  tavriLabModelLog.info() << "Updating registrations";
  initialRegistration_.reset();
  registration_.reset();
  if (!storage_) return;
  const auto registrations = storage_->getRegistrations();
  initialRegistration_ = initialRegistrationOf(registrations);
  for (const auto& registration : registrations) {
    if (registration->getMetaValue("Initial") != "true") registration_ = registration;
  }
  // A single registration is not offered as a separate one in use, even if it lacks the "Initial"
  // mark; receivers then get an empty pointer.
  if (registrations.size() == 1) registration_.reset();
  tavriLabModelLog.info() << "emit registrationsChanged";
  Q_EMIT registrationsChanged(registration_);
  tavriLabModelLog.info() << "done emit registrationsChanged";
}

// The last registration marked "true" wins; the result is empty when none is marked.
std::shared_ptr<tavri::ms::Registration> TavriLabModel::initialRegistrationOf(
    const std::vector<std::shared_ptr<tavri::ms::Registration>>& registrations) {
  std::shared_ptr<tavri::ms::Registration> initial;
  for (const auto& registration : registrations) {
    if (registration->getMetaValue("Initial") == "true") initial = registration;
  }
  return initial;
}

// Prefers the registration in use and falls back on the initial one. An empty list means that no
// size is known, so callers must test for it before they index.
std::vector<double> TavriLabModel::getSpotSize(tavri::ms::Spot spot) const {
  const auto& registration = registration_ ? registration_ : initialRegistration_;
  if (!registration) return {};
  try {
    return registration->getSpotSize(spot);
  } catch (const tavri::InvalidParameterException&) {
    return {};  // a spot beyond the registration's spots
  }
}

// " (name)" of a stored object; nothing for an id the project no longer knows.
std::string TavriLabModel::describeObject(const std::string& id) const {
  if (!storage_) return std::string();
  // Serves the log lines only: a lookup that fails must not keep the notice from being delivered,
  // so every standard exception ends in an empty text.
  try {
    const auto object = storage_->getObject(id);
    if (!object || !object->exists() || object->isRemoved()) return std::string();
    return " (" + object->getName().toString() + ")";
  } catch (const std::exception&) {
    return std::string();
  }
}

void TavriLabModel::flushStorage() {
  if (!storage_) return;
  try {
    storage_->flush();
  } catch (const tavri::ms::storage::hdf5::Hdf5Exception& e) {
    tavriLabModelLog.error() << "H5::Exception occurred: " << e.what();
    // After a failed flush the model lets go of its share of the project before it passes the
    // exception on; later calls then stop at their checks for an empty storage_.
    storage_.reset();
    throw;
  }
}

void TavriLabModel::flushStorageOnceShown() {
  // An opening's changes are kept by one flush once its project is shown; until then a crash
  // leaves the file as it was, and the next opening makes them again.
  if (!openingFollowUp_.add(&openingFollowUp_, [this] { flushStorage(); })) flushStorage();
}

// The common part of the notices for removed, changed, linked and global events: keeps the change
// in the file, then refreshes the models concerned. An empty type matches every row of the table.
void TavriLabModel::notifyStorageUpdated(std::string, std::string type) {
  tavriLabModelLog.info() << "Updating to storage updated";
  // A queued notice can arrive after the project was closed; there is nothing left to flush or
  // refresh then.
  if (!storage_) return;
  flushStorageOnceShown();
  for (const StorageRefresh& row : storageRefreshes_) {
    if (type.empty() || row.types.empty() || std::find(row.types.begin(), row.types.end(), type) != row.types.end()) {
      row.refresh();
    }
  }
}

// Announces the object without running the refresh table. An object linked afterwards reaches the
// models through emitStorageLinked.
void TavriLabModel::onStorageObjectAdded(std::string id, std::string type) {
  tavriLabModelLog.info() << "emit storageUpdated object: " << id << describeObject(id) << " type: " << type
                          << " action: ADDED";
  Q_EMIT storageUpdated(id, type, ADDED);
  tavriLabModelLog.info() << "done emit storageUpdated";
}

void TavriLabModel::onStorageObjectRemoved(std::string id, std::string type) {
  tavriLabModelLog.info() << "emit storageUpdated object: " << id << " type: " << type << " action: REMOVED";
  // The models are refreshed before the signal, so receivers that read them no longer find the
  // removed object's old state.
  notifyStorageUpdated(id, type);
  Q_EMIT storageUpdated(id, type, REMOVED);
  tavriLabModelLog.info() << "done emit storageUpdated";
}

void TavriLabModel::onStorageObjectChanged(std::string id, std::string type) {
  notifyStorageUpdated(id, type);
  tavriLabModelLog.info() << "emit storageUpdated object: " << id << describeObject(id) << " type: " << type
                          << " action: CHANGED";
  Q_EMIT storageUpdated(id, type, CHANGED);
  tavriLabModelLog.info() << "done emit storageUpdated";
}

// Both kinds of link notice pass through here. The refresh goes by the type of the object, not by
// that of its parent.
void TavriLabModel::emitStorageLinked(const std::string& id, const std::string& type, const std::string& parentId,
                                      const std::string& parentType, StorageLinkType linkType) {
  notifyStorageUpdated(id, type);
  tavriLabModelLog.info() << "emit storageUpdated object: " << id << describeObject(id) << " type: " << type
                          << " parentId: " << parentId << describeObject(parentId) << " parentType: " << parentType
                          << (linkType == LINKED ? " action: LINKED" : " action: UNLINKED");
  Q_EMIT storageLinked(id, type, parentId, parentType, linkType);
  tavriLabModelLog.info() << "done emit storageUpdated";
}

void TavriLabModel::onStorageObjectLinked(std::string id, std::string type, std::string parentId,
                                          std::string parentType) {
  emitStorageLinked(id, type, parentId, parentType, LINKED);
}

void TavriLabModel::onStorageObjectUnlinked(std::string id, std::string type, std::string parentId,
                                            std::string parentType) {
  emitStorageLinked(id, type, parentId, parentType, UNLINKED);
}

// Follows a change too broad for single notices, such as the end of a bulk change. The empty type
// runs the whole refresh table, which can take a while, hence the dialog.
void TavriLabModel::onStorageGlobalChange() {
  ProgressReportDialog dialog;
  dialog.show();
  dialog.getCallback().status(0, 0, tr("Loading...").toStdString());
  notifyStorageUpdated("", "");
  tavriLabModelLog.info() << "emit storageUpdated GLOBAL";
  Q_EMIT storageUpdated("", "", GLOBAL);
  tavriLabModelLog.info() << "done emit storageUpdated";
  dialog.getCallback().finished();
}

void TavriLabModel::updateRegionModels() {
  regions_->updateAll();
  selectedRegions_->updateAll();
}

// Empties the models while the project is still set and closes the project last. The receivers of
// storageChanged thus find empty models, and the column order can still be saved into the project
// being left.
void TavriLabModel::clear() {
  tavriLabModelLog.info() << "Clear";
  // What an opening held back was for the project that goes now.
  openingFollowUp_.discard();
  spectra_->clear();
  // The emptied list gets a new current spectrum at once, as after construction.
  addCurrentSpectrum();
  regions_->clear();
  selectedRegions_->clear();
  mzRangeModel_->clear();
  setActiveSpot(tavri::ms::NO_SPOT);
  componentAnalysisModel_->clear();
  spectraGroupModel_.clear();
  labelsModel_->clear();
  opticalImageModel_->clear();
  // setStorage resets these too, but it returns early when storage_ is already empty, as after a
  // failed flush.
  initialRegistration_.reset();
  registration_.reset();
  setStorage(nullptr);
  tavriLabModelLog.info() << "Done clear";
}
