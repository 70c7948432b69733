/*
 * Keeps one entry for each pairing of the spectra group's m/z images with the central model's
 * regions and turns the signals of both lists and their items into edits of that set. An added
 * item creates entries, a destroyed one removes them, and a change of data invalidates the entries
 * concerned. The slots then send `changed`, at once or at the end of a bulk change, and the plot
 * reads the entries anew. Two flags hold the signal back while many images are removed or
 * switched, so a begin signal needs its end signal.
 */
#include "src/ViewManager/Views/BoxPlot/BoxplotModel.h"

#include <algorithm>

#include "src/Model/ModelList.h"
#include "src/Model/MzImageModel.h"
#include "src/Model/RegionModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/Model/TransparencyModel.h"
#include "src/ViewManager/Views/BoxPlot/BoxplotEntry.h"

BoxplotModel::BoxplotModel(TavriLabModel* model, double lowerQuantile, double upperQuantile, QObject* parent)
    : QObject(parent), model_(model), lowerQuantile_(lowerQuantile), upperQuantile_(upperQuantile) {
  SpectraGroupModel& group = model->getSpectraGroupModel();
  ModelList<MzImageModel>& images = group.getMzImageModels();
  ModelList<RegionModel>& regions = model->getRegions();
  mzImages_ = &images;
  regions_ = &regions;
  connect(&group, &SpectraGroupModel::spectraGroupChanged, this, &BoxplotModel::onSpectraGroupChanged);
  connect(&images, &ModelListBase::added, this, &BoxplotModel::onMzImageModelAdded);
  connect(&images, &ModelListBase::swapped, this, &BoxplotModel::onMzImageModelMoved);
  connect(&images, &ModelListBase::currentChanged, this, &BoxplotModel::onCurrentMzImageModelChanged);
  connect(&images, &ModelListBase::beginBulkChangeSignal, this, &BoxplotModel::onBeginBulkRemoveMzImages);
  connect(&images, &ModelListBase::endBulkChangeSignal, this, &BoxplotModel::onEndBulkRemoveMzImages);
  connect(&group, &SpectraGroupModel::beginVisibleChange, this, &BoxplotModel::onBeginBulkVissibilityChange);
  connect(&group, &SpectraGroupModel::endVisibleChange, this, &BoxplotModel::onEndBulkVissibilityChange);
  connect(&regions, &ModelListBase::added, this, &BoxplotModel::onRegionImageModelAdded);
  connect(&regions, &ModelListBase::endBulkChangeSignal, this, &BoxplotModel::onEndBulkRegionChanged);
  // Each pair once: adding the images crosses them with every region already.
  for (std::size_t i = 0; i < regions.size(); ++i) connectRegion(regions.at(static_cast<int>(i)));
  // With 2 images and 3 regions this makes 2 × 3 = 6 entries, in the order image 0 with regions 0
  // to 2, then image 1. The `changed` signals sent meanwhile reach nobody, since no one can
  // connect before the constructor returns.
  for (std::size_t i = 0; i < images.size(); ++i) onMzImageModelAdded(static_cast<int>(i));
}

// Defined here because the header only declares `BoxplotEntry`, and destroying the `unique_ptr`s
// needs the complete type.
BoxplotModel::~BoxplotModel() = default;

std::vector<BoxplotEntry*> BoxplotModel::getEntries() const {
  std::vector<BoxplotEntry*> entries;
  entries.reserve(entries_.size());
  for (const auto& entry : entries_) entries.push_back(entry.get());
  return entries;
}

void BoxplotModel::setQuantiles(double lowerQuantile, double upperQuantile) {
  lowerQuantile_ = lowerQuantile;
  upperQuantile_ = upperQuantile;
  for (const auto& entry : entries_) entry->setQuantiles(lowerQuantile, upperQuantile);
  Q_EMIT changed();
}

void BoxplotModel::onMzImageModelAdded(int idx) {
  MzImageModel* image = model_->getSpectraGroupModel().getMzImageModels().at(idx);
  connect(image, &MzImageModel::instensitiesChanged, this, &BoxplotModel::onIntensitiesChanged);
  connect(image->getTransparencyModel(), &TransparencyModel::visibleChanged, this,
          &BoxplotModel::onVisibilityChanged);
  connect(image, &QObject::destroyed, this, &BoxplotModel::onMzImageModelDestroyed);
  ModelList<RegionModel>& regions = model_->getRegions();
  for (std::size_t k = 0; k < regions.size(); ++k) {
    entries_.push_back(
        std::make_unique<BoxplotEntry>(image, regions.at(static_cast<int>(k)), lowerQuantile_, upperQuantile_));
  }
  updateIndices();
  Q_EMIT changed();
}

// Runs from the image's own destruction, so its entries go at once even inside a bulk removal;
// only the renumbering and `changed` wait for `onEndBulkRemoveMzImages`.
void BoxplotModel::onMzImageModelDestroyed(QObject* model) {
  // Compared by address only: the image is being destroyed.
  deleteEntries([model](const BoxplotEntry& entry) { return static_cast<QObject*>(entry.getMzImageModel()) == model; });
  if (bulkRemoval_) return;
  updateIndices();
  Q_EMIT changed();
}

void BoxplotModel::onBeginBulkRemoveMzImages() { bulkRemoval_ = true; }

void BoxplotModel::onEndBulkRemoveMzImages() {
  bulkRemoval_ = false;
  updateIndices();
  // The spectra group switches every image inside a bulk change of its list: the end of the
  // visibility change tells once for both.
  if (!bulkVisibility_) Q_EMIT changed();
}

void BoxplotModel::onVisibilityChanged() {
  if (!bulkVisibility_) Q_EMIT changed();
}

// Hiding 50 images one by one would otherwise send `changed` 50 times, each with a full redraw;
// while the flag is set `onVisibilityChanged` stays silent.
void BoxplotModel::onBeginBulkVissibilityChange() { bulkVisibility_ = true; }

void BoxplotModel::onEndBulkVissibilityChange() {
  bulkVisibility_ = false;
  Q_EMIT changed();
}

void BoxplotModel::onCurrentMzImageModelChanged() {}

// Finds the changed image through `sender()`, so it works only as a slot called by a signal of
// that image; a direct call gets a null sender.
void BoxplotModel::onIntensitiesChanged() {
  const QObject* image = sender();
  invalidateEntries([image](const BoxplotEntry& entry) { return static_cast<QObject*>(entry.getMzImageModel()) == image; });
  Q_EMIT changed();
}

void BoxplotModel::onRegionImageModelAdded(int idx) {
  ModelList<RegionModel>& regions = model_->getRegions();
  RegionModel* region = regions.at(idx);
  connectRegion(region);
  ModelList<MzImageModel>& images = model_->getSpectraGroupModel().getMzImageModels();
  for (std::size_t j = 0; j < images.size(); ++j) {
    entries_.push_back(
        std::make_unique<BoxplotEntry>(images.at(static_cast<int>(j)), region, lowerQuantile_, upperQuantile_));
  }
  // Inside a bulk change the new entries exist already, but their indexes and `changed` wait for
  // `onEndBulkRegionChanged`.
  if (regions.isInBulkChange()) return;
  updateIndices();
  Q_EMIT changed();
}

void BoxplotModel::connectRegion(RegionModel* region) {
  // A new name alters no statistics, so it goes straight to `changed` without invalidating
  // entries.
  connect(region, &TemporaryRegionModel::nameChanged, this, &BoxplotModel::changed);
  connect(region, &TemporaryRegionModel::regionChanged, this, &BoxplotModel::onRegionChanged);
  connect(region, &QObject::destroyed, this, &BoxplotModel::onRegionImageModelDestroyed);
}

void BoxplotModel::onRegionImageModelDestroyed(QObject* model) {
  deleteEntries([model](const BoxplotEntry& entry) { return static_cast<QObject*>(entry.getRegionModel()) == model; });
  updateIndices();
  Q_EMIT changed();
}

// A move changes only the order of rows or columns: the statistics stay valid and new indexes are
// enough.
void BoxplotModel::onMzImageModelMoved(int, int) {
  updateIndices();
  Q_EMIT changed();
}

void BoxplotModel::onSpectraGroupChanged() {
  invalidateEntries([](const BoxplotEntry&) { return true; });
  Q_EMIT changed();
}

void BoxplotModel::onRegionChanged() {
  const QObject* region = sender();
  invalidateEntries([region](const BoxplotEntry& entry) { return static_cast<QObject*>(entry.getRegionModel()) == region; });
  Q_EMIT changed();
}

void BoxplotModel::onEndBulkRegionChanged() {
  updateIndices();
  Q_EMIT changed();
}

// Gives the entries the current list positions of their image and region, by which the plot sorts.
// The order in `entries_` cannot serve for this: a fourth region added to 2 images and 3 regions
// puts both its entries at the end, behind those of image 1.
void BoxplotModel::updateIndices() {
  if (!mzImages_ || !regions_) return;
  for (const auto& entry : entries_) {
    const int image = mzImages_->indexOf(entry->getMzImageModel());
    const int region = regions_->indexOf(entry->getRegionModel());
    // Entries of models no longer in the lists keep their old indexes.
    if (image >= 0 && region >= 0) entry->setIndices(image, region);
  }
}

// Moves the doomed entries behind the kept ones, whose order stays, then sends the signal while
// the doomed still live, and only then frees them. Receivers hold raw pointers, which would dangle
// if the signal came after `erase`. Without a match nothing is sent.
void BoxplotModel::deleteEntries(const std::function<bool(const BoxplotEntry&)>& doomed) {
  const auto first = std::stable_partition(entries_.begin(), entries_.end(),
                                           [&doomed](const auto& entry) { return !doomed(*entry); });
  if (first == entries_.end()) return;
  Q_EMIT entriesAboutToBeDeleted();
  entries_.erase(first, entries_.end());
}

void BoxplotModel::invalidateEntries(const std::function<bool(const BoxplotEntry&)>& concerned) {
  for (const auto& entry : entries_) {
    if (concerned(*entry)) entry->invalidate();
  }
}
