/*
 * Keeps the list of view items in step with the application model: one item for each m/z image,
 * and one for the optical image when there is one. Model signals arrive in the slots, which build,
 * swap or remove items and then tell the views through this class's own signals. The 3-D,
 * interpolation and denoising settings are stored as well as applied, so that m/z items made later
 * start with them. Items stay sorted by type, and the swap of two m/z images counts on that order.
 */
#include "src/ViewManager/ItemManager.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <optional>

#include "ProgressReporting/ProgressReportDialog.h"
#include "src/Model/TavriLabModel.h"
#include "src/ViewManager/ViewItems/DenoiseableViewItem.h"
#include "src/ViewManager/ViewItems/InterpolateableViewItem.h"
#include "src/ViewManager/ViewItems/MzViewItem.h"
#include "src/ViewManager/ViewItems/RegisteredImageViewItem.h"
#include "tavri/NoCallback.h"
#include "tavri/utils/Logger.h"

namespace {

const tavri::utils::Logger itemManagerLog("ItemManager");

}  // namespace

ItemManager::ItemManager(QObject* parent) : QObject(parent) {}

ItemManager::~ItemManager() = default;

void ItemManager::setModel(TavriLabModel* model) {
  if (model_ != nullptr) disconnect(model_, nullptr, this, nullptr);
  model_ = model;
  if (model_ == nullptr) return;
  auto& mzImages = model_->getSpectraGroupModel().getMzImageModels();
  connect(&mzImages, &ModelListBase::added, this, &ItemManager::onMzImageModelAdded);
  connect(&mzImages, &ModelListBase::beginBulkChangeSignal, this, &ItemManager::startBulkChange);
  connect(&mzImages, &ModelListBase::endBulkChangeSignal, this, &ItemManager::stopBulkChange);
  connect(&mzImages, &ModelListBase::swapped, this, &ItemManager::onMzImageModelMoved);
  connect(&mzImages, &ModelListBase::currentChanged, this, &ItemManager::onMzImageModelSelectionChanged);
  connect(&model_->getOpticalImageModel(), &OpticalImageModel::opticalImageChanged, this,
          &ItemManager::onOpticalImageChanged);
  connect(model_, &TavriLabModel::interpolationChanged, this, &ItemManager::onInterpolationChanged);
  // Images already in the list will not send added again, so the slot is run by hand for each.
  for (std::size_t i = 0; i < mzImages.size(); ++i) onMzImageModelAdded(static_cast<int>(i));
}

void ItemManager::addItem(std::unique_ptr<AbstractViewItem> item) {
  items_.push_back(std::move(item));
  // The stable sort keeps items of one type in the order they came: types 1, 3, 3 and a new 1
  // become 1, 1, 3, 3, with the new item second. An unstable sort could shuffle the m/z items out
  // of the order of their list.
  std::stable_sort(items_.begin(), items_.end(),
                   [](const auto& a, const auto& b) { return a->itemType() < b->itemType(); });
  Q_EMIT itemAdded();
}

template <typename Predicate>
bool ItemManager::removeFirst(Predicate predicate) {
  const auto found = std::find_if(items_.begin(), items_.end(), [&](const auto& item) { return predicate(*item); });
  if (found == items_.end()) return false;
  // Out of the list before it goes, so that nothing its destruction triggers finds it there.
  std::unique_ptr<AbstractViewItem> removed = std::move(*found);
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
  return std::any_of(items_.begin(), items_.end(), [](const auto& item) {
    return dynamic_cast<RegisteredImageViewItem*>(item.get()) != nullptr;
  });
}

void ItemManager::setDenoising(const QString& name) {
  if (name == denoising_) return;
  startBulkChange();
  // Stored before the loop, so that an m/z item added by the events below is made with the new
  // option.
  denoising_ = name;
  // A dialog that is made at all shows itself with the first events; only a long run gets one.
  std::optional<ProgressReportDialog> dialog;
  tavri::NoCallback silent;
  tavri::Callback* callback = &silent;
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
    // The share is taken over all items, denoiseable or not: five items report 0, 20, 40, 60 and
    // 80. An empty list never enters the loop, so count is not zero here.
    callback->progress(100.0 / static_cast<double>(count) * static_cast<double>(i));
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
  // Comes last because it emits itemAdded: listeners find the item set up and its image already
  // followed.
  addItem(std::move(item));
}

// When destroyed is sent, the image is no more than a QObject. The item is therefore found by
// comparing addresses, and nothing of the image is read.
void ItemManager::onMzImageModelDestroyed(QObject* model) {
  removeFirst([model](AbstractViewItem& item) {
    auto* mz = dynamic_cast<MzViewItem*>(&item);
    return mz != nullptr && static_cast<QObject*>(mz->getMzImageModel()) == model;
  });
  // During a bulk change the views collect everything at its end.
  if (!inBulkChange_) Q_EMIT itemRemoved();
}

// A new range in any image announces the current image's item, whichever image changed.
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
  // With an optical item, images 0 and 2 are items 1 and 3. The tests on from and to are needed
  // beside the size checks: -1 plus the offset would be 0, the place of the optical item itself.
  if (from >= 0 && to >= 0 && first < items_.size() && second < items_.size()) {
    std::swap(items_[first], items_[second]);
  }
  Q_EMIT itemOrderChanged();
}

void ItemManager::onOpticalImageChanged() {
  // The item is replaced, not updated: the old one goes and is announced first, and a null image
  // adds no new one.
  if (removeFirst([](AbstractViewItem& item) { return dynamic_cast<RegisteredImageViewItem*>(&item) != nullptr; })) {
    Q_EMIT itemRemoved();
  }
  OpticalImageModel& optical = model_->getOpticalImageModel();
  if (!optical.isNull()) addItem(std::make_unique<RegisteredImageViewItem>(&optical, model_));
}

void ItemManager::onInterpolationChanged(bool b) {
  interpolation_ = b;
  for (const auto& item : items_) {
    if (auto* interpolateable = dynamic_cast<InterpolateableViewItem*>(item.get())) interpolateable->setInterpolation(b);
  }
}

void ItemManager::startBulkChange() {
  inBulkChange_ = true;
  Q_EMIT itemBulkChangeStart();
}

void ItemManager::stopBulkChange() {
  inBulkChange_ = false;
  Q_EMIT itemBulkChangeEnd();
}
