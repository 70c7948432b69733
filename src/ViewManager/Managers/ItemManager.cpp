/*
 * Holds the items the views show and keeps them in step with the application model: m/z images,
 * regions and their previews, component images, the labels and the optical image. setModel() wires
 * the model's signals to the slots here, which build, swap or remove items and pass the news on as
 * this class's own signals. Items of images and regions go when their model is destroyed, while
 * the labels and optical items are replaced on each change. Display settings are stored as well as
 * applied, so that the items they concern can start with them when made later.
 */
#include "src/ViewManager/Managers/ItemManager.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <optional>

#include "ProgressReporting/ProgressReportDialog.h"
#include "src/Model/ComponentAnalysisModel.h"
#include "src/Model/LabelsModel.h"
#include "src/Model/OpticalImageModel.h"
#include "src/Model/RegionModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/Model/TemporaryRegionModel.h"
#include "src/ViewManager/ViewItems/ComponentAnalysisViewItem.h"
#include "src/ViewManager/ViewItems/DenoiseableViewItem.h"
#include "src/ViewManager/ViewItems/InterpolateableViewItem.h"
#include "src/ViewManager/ViewItems/LabelsViewItem.h"
#include "src/ViewManager/ViewItems/MzViewItem.h"
#include "src/ViewManager/ViewItems/RegionViewItem.h"
#include "src/ViewManager/ViewItems/RegisteredImageViewItem.h"
#include "tavri/NoCallback.h"
#include "tavri/utils/Logger.h"

namespace {

const tavri::utils::Logger itemManagerLog("ItemManager");

}  // namespace

ItemManager::ItemManager(QObject* parent) : QObject(parent) {}

ItemManager::~ItemManager() = default;

void ItemManager::setModel(TavriLabModel* model) {
  // Every connection goes, those to the lists and models inside the model too: unbound, no
  // change of the old model may reach this manager.
  for (const auto& connection : modelConnections_) disconnect(connection);
  modelConnections_.clear();
  model_ = model;
  if (model_ == nullptr) return;
  // Connects and stores the handle in one step, for the next call to cut.
  const auto follow = [this](const auto* sender, auto signal, auto slot) {
    modelConnections_.push_back(connect(sender, signal, this, slot));
  };
  auto& mzImages = model_->getSpectraGroupModel().getMzImageModels();
  follow(&mzImages, &ModelListBase::added, &ItemManager::onMzImageModelAdded);
  follow(&mzImages, &ModelListBase::beginBulkChangeSignal, &ItemManager::startBulkChange);
  follow(&mzImages, &ModelListBase::endBulkChangeSignal, &ItemManager::stopBulkChange);
  follow(&mzImages, &ModelListBase::swapped, &ItemManager::onMzImageModelMoved);
  follow(&mzImages, &ModelListBase::currentChanged, &ItemManager::onMzImageModelSelectionChanged);
  follow(&model_->getOpticalImageModel(), &OpticalImageModel::opticalImageChanged, &ItemManager::onOpticalImageChanged);
  follow(&model_->getComponentAnalysisModel(), &ComponentAnalysisModel::componentAnalysisChanged,
         &ItemManager::onComponentAnalysisChanged);
  follow(&model_->getLabelsModel(), &LabelsModel::labelsChanged, &ItemManager::onLabelsChanged);
  auto& regions = model_->getRegions();
  follow(&regions, &ModelListBase::added, &ItemManager::onRegionModelAdded);
  follow(&regions, &ModelListBase::beginBulkChangeSignal, &ItemManager::startBulkChange);
  follow(&regions, &ModelListBase::endBulkChangeSignal, &ItemManager::stopBulkChange);
  auto& previews = model_->getSelectedRegions();
  follow(&previews, &ModelListBase::added, &ItemManager::onPreviewRegionModelAdded);
  follow(&previews, &ModelListBase::beginBulkChangeSignal, &ItemManager::startBulkChange);
  follow(&previews, &ModelListBase::endBulkChangeSignal, &ItemManager::stopBulkChange);
  follow(model_, &TavriLabModel::interpolationChanged, &ItemManager::onInterpolationChanged);
  // Images already in the list will not send added again, so the slot is run by hand for each,
  // after everything is connected.
  for (std::size_t i = 0; i < mzImages.size(); ++i) onMzImageModelAdded(static_cast<int>(i));
}

void ItemManager::addItem(std::unique_ptr<AbstractViewItem> item) {
  items_.push_back(std::move(item));
  // Being stable, the sort leaves items of one type in the order they came: types 2, 5, 5 and a
  // new 2 end as 2, 2, 5, 5. The swap of m/z images counts on this.
  std::stable_sort(items_.begin(), items_.end(),
                   [](const auto& a, const auto& b) { return a->itemType() < b->itemType(); });
  Q_EMIT itemAdded();
}

template <typename Item, typename Predicate>
bool ItemManager::removeFirst(Predicate predicate) {
  // The cast selects the type before the predicate runs, so a predicate that just returns true
  // removes the first item of its type.
  const auto found = std::find_if(items_.begin(), items_.end(), [&](const auto& item) {
    auto* typed = dynamic_cast<Item*>(item.get());
    return typed != nullptr && predicate(*typed);
  });
  if (found == items_.end()) return false;
  // Out of the list before it goes, so that nothing its destruction triggers finds it there.
  std::unique_ptr<AbstractViewItem> removed = std::move(*found);
  // The entry is a null pointer by now, so erasing it destroys no item; that happens when the
  // local goes on return.
  items_.erase(found);
  return true;
}

void ItemManager::setThreeDEnabled(bool enabled) {
  threeD_ = enabled;
  for (const auto& item : items_) item->setThreeDEnabled(enabled);
}

int ItemManager::countDenoiseableItems() const {
  return static_cast<int>(std::count_if(items_.begin(), items_.end(), [](const auto& item) {
    return dynamic_cast<DenoiseableViewItem*>(item.get()) != nullptr;
  }));
}

bool ItemManager::hasRegisteredImageItem() const {
  return std::any_of(items_.begin(), items_.end(),
                     [](const auto& item) { return dynamic_cast<RegisteredImageViewItem*>(item.get()) != nullptr; });
}

void ItemManager::setDenoising(const QString& name) {
  if (name == denoising_) return;
  startBulkChange();
  // Stored before the loop, so that an item made by the events below starts with the new option.
  denoising_ = name;
  // A dialog that is made at all shows itself with the first events; only a long run gets one.
  std::optional<ProgressReportDialog> dialog;
  tavri::NoCallback silent;
  tavri::Callback* callback = &silent;
  // The fifth denoiseable item brings up the dialog. Below that the silent callback takes the same
  // calls, so the loop need not ask which one it has.
  if (countDenoiseableItems() > 4) {
    dialog.emplace(nullptr);
    dialog->disableCancel();
    dialog->show();
    callback = &dialog->getCallback();
  }
  callback->status(0, 0, "Set new denoising option");
  const std::size_t count = items_.size();
  // The events processed between items may remove items: the list is read afresh each time.
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (auto* denoiseable = dynamic_cast<DenoiseableViewItem*>(items_[i].get())) denoiseable->setDenoising(name);
    // Measured over all items, not just the denoiseable ones: eight items report 0, 12.5 and so on
    // up to 87.5. With no items the loop body never runs, so count cannot be a zero divisor.
    callback->progress(100.0 / static_cast<double>(count) * static_cast<double>(i));
    // Clicks and keys stay queued, so the user cannot start another change in the middle of this
    // one, while painting and other events are handled for up to 30 ms.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 30);
  }
  callback->finished();
  stopBulkChange();
}

void ItemManager::onMzImageModelAdded(int idx) {
  MzImageModel* image = model_->getSpectraGroupModel().getMzImageModels().at(idx);
  itemManagerLog.info() << "Added m/z image slot";
  auto item = std::make_unique<MzViewItem>(image, model_, threeD_);
  item->setInterpolation(interpolation_);
  item->setDenoising(denoising_);
  connect(image, &MzImageModel::mzRangeChanged, this, &ItemManager::onMzImageModelChanged);
  connect(image, &QObject::destroyed, this, &ItemManager::onMzImageModelDestroyed);
  addItem(std::move(item));
}

void ItemManager::onMzImageModelDestroyed(QObject* model) {
  // The image is only a QObject by the time it sends destroyed, so the match is made by address
  // and nothing of the image is read.
  removeFirst<MzViewItem>([model](MzViewItem& item) { return static_cast<QObject*>(item.getMzImageModel()) == model; });
  // During a bulk change the views collect everything at its end.
  if (!inBulkChange_) Q_EMIT itemRemoved();
}

// The range may have changed in any image, yet it is the current image's item that is announced.
void ItemManager::onMzImageModelChanged() { onMzImageModelSelectionChanged(); }

void ItemManager::onMzImageModelSelectionChanged() {
  MzImageModel* current = model_->getSpectraGroupModel().getMzImageModels().getCurrentModel();
  if (current == nullptr) return;
  for (const auto& item : items_) {
    auto* mz = dynamic_cast<MzViewItem*>(item.get());
    if (mz != nullptr && mz->getMzImageModel() == current) {
      Q_EMIT currentMzItemChanged(mz);
      return;
    }
  }
}

void ItemManager::onMzImageModelMoved(int from, int to) {
  // The m/z items follow the optical image's item directly, in the order of their list.
  const int offset = hasRegisteredImageItem() ? 1 : 0;
  const auto first = static_cast<std::size_t>(from + offset);
  const auto second = static_cast<std::size_t>(to + offset);
  // With an optical item at the front, images 1 and 2 are items 2 and 3. A negative index has to
  // be refused by itself: -1 plus the offset gives 0, a valid place that holds the optical item.
  if (from >= 0 && to >= 0 && first < items_.size() && second < items_.size()) {
    std::swap(items_[first], items_[second]);
  }
  Q_EMIT itemOrderChanged();
}

// Reaches regions and previews alike, as both are shown by a RegionViewItem; other items are
// passed over.
void ItemManager::setLineWidth(double width) {
  lineWidth_ = width;
  for (const auto& item : items_) {
    if (auto* region = dynamic_cast<RegionViewItem*>(item.get())) region->setLineWidth(width);
  }
}

void ItemManager::setShowRegionBorder(bool show) {
  showRegionBorder_ = show;
  for (const auto& item : items_) {
    if (auto* region = dynamic_cast<RegionViewItem*>(item.get())) region->setBorderVisible(show);
  }
}

void ItemManager::setShowRegionInner(bool show) {
  showRegionInner_ = show;
  for (const auto& item : items_) {
    if (auto* region = dynamic_cast<RegionViewItem*>(item.get())) region->setInnerVisible(show);
  }
}

void ItemManager::onRegionModelAdded(int idx) { addRegionItem(model_->getRegions().at(idx), false); }

void ItemManager::onPreviewRegionModelAdded(int idx) { addRegionItem(model_->getSelectedRegions().at(idx), true); }

// Shared by regions and previews, which differ only in the flag handed to the item. The settings
// are applied before addItem(), because that emits itemAdded and listeners should find the item
// ready.
void ItemManager::addRegionItem(TemporaryRegionModel* region, bool preview) {
  connect(region, &QObject::destroyed, this, &ItemManager::onRegionModelDestroyed);
  auto item = std::make_unique<RegionViewItem>(region, threeD_, preview, model_);
  item->setBorderVisible(showRegionBorder_);
  item->setInnerVisible(showRegionInner_);
  item->setLineWidth(lineWidth_);
  addItem(std::move(item));
}

// Serves regions and previews alike, since the address alone tells which item goes.
void ItemManager::onRegionModelDestroyed(QObject* model) {
  removeFirst<RegionViewItem>(
      [model](RegionViewItem& item) { return static_cast<QObject*>(item.getRegionModel()) == model; });
  Q_EMIT itemRemoved();
}

void ItemManager::onLabelsChanged() {
  // Each change removes the old labels item before adding another, so there is never more than one
  // and the first match is the right one.
  if (removeFirst<LabelsViewItem>([](LabelsViewItem&) { return true; })) {
    Q_EMIT itemRemoved();
  }
  LabelsModel& labels = model_->getLabelsModel();
  if (!labels.isNull()) addItem(std::make_unique<LabelsViewItem>(&labels, threeD_, model_));
}

void ItemManager::onComponentAnalysisChanged() {
  // The previous analysis's items go with their image models.
  ComponentAnalysisModel& analysis = model_->getComponentAnalysisModel();
  // Needs an image model for each component, counted from 0. Three components add three items and
  // send itemAdded three times.
  for (std::size_t i = 0; i < analysis.getComponentCount(); ++i) {
    ComponentAnalysisImageModel* image = analysis.getImageModels().at(static_cast<int>(i));
    connect(image, &QObject::destroyed, this, &ItemManager::onComponentAnalysisImageDestroyed);
    auto item = std::make_unique<ComponentAnalysisViewItem>(image, threeD_, model_);
    item->setInterpolation(interpolation_);
    item->setDenoising(denoising_);
    addItem(std::move(item));
  }
}

void ItemManager::onComponentAnalysisImageDestroyed(QObject* model) {
  removeFirst<ComponentAnalysisViewItem>(
      [model](ComponentAnalysisViewItem& item) { return static_cast<QObject*>(item.getImageModel()) == model; });
  Q_EMIT itemRemoved();
}

void ItemManager::onOpticalImageChanged() {
  if (removeFirst<RegisteredImageViewItem>([](RegisteredImageViewItem&) { return true; })) {
    // Sent before a replacement is added, so listeners see the removal and the addition as two
    // steps.
    Q_EMIT itemRemoved();
  }
  OpticalImageModel& optical = model_->getOpticalImageModel();
  if (!optical.isNull()) addItem(std::make_unique<RegisteredImageViewItem>(&optical, model_));
}

void ItemManager::onInterpolationChanged(bool b) {
  interpolation_ = b;
  for (const auto& item : items_) {
    if (auto* interpolateable = dynamic_cast<InterpolateableViewItem*>(item.get()))
      interpolateable->setInterpolation(b);
  }
}

void ItemManager::startBulkChange() {
  // The flag is up before the signal goes out, so an m/z item removed by whatever a listener sets
  // off already counts as part of the change.
  inBulkChange_ = true;
  Q_EMIT itemBulkChangeStart();
}

void ItemManager::stopBulkChange() {
  // Down before the signal, so that m/z removals set off by listeners are announced one by one
  // again.
  inBulkChange_ = false;
  Q_EMIT itemBulkChangeEnd();
}
