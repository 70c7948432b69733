/*
 * Keeps a column of rows in step with the spectra group's list of m/z image models. Buttons, keys
 * and row clicks change the list, and its signals come back to the onModel slots, which insert,
 * swap or highlight the rows; a row goes when its model reports its destruction. items_ ties a
 * model to its row and currentItem_ points to the current one. List index 0 is the bottom row, so
 * a higher index stands further up. Removing the last image or clearing the list adds a fresh one.
 */
#include "src/ModelControl/MzImageControl.h"

#include <QChar>
#include <QEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "Common/prompts/Prompts.h"
#include "Common/showErrorBox.h"
#include "Storage/SaveDialog/saveMzIntervals.h"
#include "src/Model/MzImageModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/ModelControl/LegendItems/MzImageLegendItem.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MzIntervals.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/Quantity.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "ui_MzImageControl.h"

namespace {

constexpr int kMzImageControlDefaultHeight = 128;
// The button row's margins around the add button.
constexpr int kMzImageControlButtonRowMargin = 11;

// Style sheet rules that test a dynamic property are not evaluated again when it changes; dropping
// and reapplying the style makes them count.
void mzImageControlRepolish(QWidget* section, QWidget* item) {
  section->style()->unpolish(item);
  section->style()->polish(item);
}

}  // namespace

MzImageControl::MzImageControl(QWidget* parent, SpectraGroupModel* model)
    : ModelControlBase(parent), ui_(std::make_unique<Ui::MzImageControl>()) {
  ui_->setupUi(getContentWidget());
  // setupUi matches slots by name on the widget it is given, here the content widget, so the on_
  // slots of this class have to be connected by hand.
  connect(ui_->addButton, &QToolButton::clicked, this, &MzImageControl::on_addButton_clicked);
  connect(ui_->clearButton, &QToolButton::clicked, this, &MzImageControl::on_clearButton_clicked);
  connect(ui_->removeButton, &QToolButton::clicked, this, &MzImageControl::on_removeButton_clicked);
  connect(ui_->upButton, &QToolButton::clicked, this, &MzImageControl::on_upButton_clicked);
  connect(ui_->downButton, &QToolButton::clicked, this, &MzImageControl::on_downButton_clicked);
  connect(ui_->saveMzRangeButton, &QToolButton::clicked, this, &MzImageControl::on_saveMzRangeButton_clicked);
  connect(ui_->makeInvisibleButton, &QToolButton::clicked, this, &MzImageControl::on_makeInvisibleButton_clicked);
  connect(ui_->makeVisibleButton, &QToolButton::clicked, this, &MzImageControl::on_makeVisibleButton_clicked);
  setSpectraGroupModel(model);
  // The base constructor has already installed this filter; Qt moves an existing filter to the
  // front instead of calling it twice per event.
  installEventFilter(this);
  setTitle(tr("m/z Images:"));
  setIcon(QPixmap(":/StorageObjects/SpectraGroup"));
  setObjectComboBoxVisible(false);
  ui_->controlLayout->insertStretch(0);
  setDefaultHeight(kMzImageControlDefaultHeight);
}

MzImageControl::~MzImageControl() = default;

void MzImageControl::setSpectraGroupModel(SpectraGroupModel* model) {
  // The list and the single image models are cut off as well, since a later destroyed signal from
  // the old group would otherwise still arrive here.
  if (spectraGroupModel_) {
    spectraGroupModel_->disconnect(this);
    ModelList<MzImageModel>& images = spectraGroupModel_->getMzImageModels();
    images.disconnect(this);
    for (std::size_t i = 0; i < images.size(); ++i) images.at(static_cast<int>(i))->disconnect(this);
  }
  // Rows of the previous list would stand for models this section no longer follows.
  removeAllItems();
  spectraGroupModel_ = model;
  if (!model) return;
  ModelControlBase::setModel(model->getModel());
  ModelList<MzImageModel>& images = model->getMzImageModels();
  // The rows are filled through the slot that serves the added signal, with spectraGroupModel_
  // already set because the slot reads it. Ascending order leaves index 0 at the bottom.
  for (std::size_t i = 0; i < images.size(); ++i) onModelMzImageModelAdded(static_cast<int>(i));
  onModelCurrentMzImageModelChanged();
  onModelSpectraGroupChanged();
  connect(model, &SpectraGroupModel::spectraGroupChanged, this, &MzImageControl::onModelSpectraGroupChanged);
  connect(&images, &ModelListBase::added, this, &MzImageControl::onModelMzImageModelAdded);
  connect(&images, &ModelListBase::currentChanged, this, &MzImageControl::onModelCurrentMzImageModelChanged);
  connect(&images, &ModelListBase::swapped, this, &MzImageControl::onModelMzImageModelMoved);
  connect(&images, &ModelListBase::beginBulkChangeSignal, this, &MzImageControl::onBeginRemoveMzImageModels);
  connect(&images, &ModelListBase::endBulkChangeSignal, this, &MzImageControl::onEndRemoveMzImageModels);
}

void MzImageControl::removeAllItems() {
  for (auto& entry : items_) delete entry.second.data();
  items_.clear();
  currentItem_ = nullptr;
}

// Null when the model has no row, or when the row is gone but its entry is still in the map, so
// callers have to test the result.
MzImageLegendItem* MzImageControl::itemOf(QObject* model) const {
  const auto found = items_.find(model);
  return found == items_.end() ? nullptr : found->second.data();
}

void MzImageControl::setActive(MzImageLegendItem* item, bool active) {
  item->setProperty("activeLegendItem", active);
  mzImageControlRepolish(this, item);
}

void MzImageControl::onModelMzImageModelAdded(int idx) {
  if (!spectraGroupModel_) return;
  MzImageModel* model = spectraGroupModel_->getMzImageModels().at(idx);
  connect(model, &QObject::destroyed, this, &MzImageControl::onModelMzImageModelDestroyed);
  auto* item = new MzImageLegendItem(model);
  connect(item, &LegendItem::mouseClicked, this, &MzImageControl::onControlMouseClicked);
  ui_->controlLayout->insertWidget(0, item);
  items_[model] = item;
  updateInformation();
  updateAlternation();
  enableButtons();
  // The current image can be highlighted only once its row exists, so it is looked up again after
  // the insertion.
  onModelCurrentMzImageModelChanged();
}

void MzImageControl::onModelMzImageModelDestroyed(QObject* model) {
  // The destroyed signal is sent from the QObject destructor, when the image model part no longer
  // exists, so the pointer serves as a map key and nothing more.
  const auto found = items_.find(model);
  if (found != items_.end()) {
    delete found->second.data();
    items_.erase(found);
  }
  // During a bulk change the refresh waits for onEndRemoveMzImageModels, which does it once.
  if (bulkChange_) return;
  updateInformation();
  updateAlternation();
  enableButtons();
}

void MzImageControl::onBeginRemoveMzImageModels() { bulkChange_ = true; }

void MzImageControl::onEndRemoveMzImageModels() {
  bulkChange_ = false;
  currentItem_ = spectraGroupModel_ ? itemOf(spectraGroupModel_->getMzImageModels().getCurrent()) : nullptr;
  enableButtons();
  updateInformation();
  updateAlternation();
}

void MzImageControl::onModelCurrentMzImageModelChanged() {
  if (currentItem_) setActive(currentItem_, false);
  currentItem_ = spectraGroupModel_ ? itemOf(spectraGroupModel_->getMzImageModels().getCurrent()) : nullptr;
  if (currentItem_) setActive(currentItem_, true);
  enableButtons();
}

void MzImageControl::onModelMzImageModelMoved(int fromIdx, int toIdx) {
  if (!spectraGroupModel_) return;
  ModelList<MzImageModel>& images = spectraGroupModel_->getMzImageModels();
  MzImageLegendItem* first = itemOf(images.at(fromIdx));
  MzImageLegendItem* second = itemOf(images.at(toIdx));
  if (first && second) {
    int firstPosition = ui_->controlLayout->indexOf(first);
    int secondPosition = ui_->controlLayout->indexOf(second);
    // The upper row must be put back first, or the lower position would be counted in a column
    // that is one short. With rows A B C D E and positions 1 and 3, taking out B and D leaves A C
    // E; D at 1 gives A D C E, then B at 3 gives A D C B E.
    if (firstPosition > secondPosition) {
      std::swap(first, second);
      std::swap(firstPosition, secondPosition);
    }
    ui_->controlLayout->removeWidget(first);
    ui_->controlLayout->removeWidget(second);
    ui_->controlLayout->insertWidget(firstPosition, second);
    ui_->controlLayout->insertWidget(secondPosition, first);
  }
  updateAlternation();
  enableButtons();
}

void MzImageControl::onControlMouseClicked() {
  if (!spectraGroupModel_) return;
  for (const auto& entry : items_) {
    // The sender tells which row was clicked. The row is not marked here; that is left to
    // onModelCurrentMzImageModelChanged.
    if (entry.second.data() != sender()) continue;
    ModelList<MzImageModel>& images = spectraGroupModel_->getMzImageModels();
    const int index = images.indexOf(entry.first);
    if (index >= 0) images.setCurrentIndex(static_cast<std::size_t>(index));
    return;
  }
}

void MzImageControl::onCurrentObjectChanged(tavri::ms::StorageObjectPtr) {}

void MzImageControl::enableButtons() {
  if (!spectraGroupModel_) return;
  ModelList<MzImageModel>& images = spectraGroupModel_->getMzImageModels();
  if (!images.getCurrent()) return;
  const int n = static_cast<int>(images.size());
  const int i = images.indexOf(images.getCurrent());
  // The top row has the highest index and cannot go up, index 0 cannot go down. Of three images,
  // index 2 has up off and down on, index 0 the reverse, and index 1 both on.
  ui_->upButton->setEnabled(n >= 2 && i != n - 1);
  ui_->downButton->setEnabled(n > 1 && i > 0);
  ui_->removeButton->setEnabled(n > 1);
}

void MzImageControl::on_addButton_clicked() {
  if (!spectraGroupModel_) return;
  ModelList<MzImageModel>& images = spectraGroupModel_->getMzImageModels();
  images.setCurrent(images.add());
}

void MzImageControl::on_removeButton_clicked() {
  if (!spectraGroupModel_) return;
  ModelList<MzImageModel>& images = spectraGroupModel_->getMzImageModels();
  if (!images.getCurrent()) return;
  images.remove(images.getCurrent());
  // The button is disabled for a single image, but the Delete key calls this slot directly, so the
  // last image can go and is replaced at once.
  if (images.isEmpty()) images.setCurrent(images.add());
}

void MzImageControl::on_upButton_clicked() {
  if (!spectraGroupModel_) return;
  ModelList<MzImageModel>& images = spectraGroupModel_->getMzImageModels();
  const int index = images.indexOf(images.getCurrent());
  if (index >= 0) images.swap(index, index + 1);
}

void MzImageControl::on_downButton_clicked() {
  if (!spectraGroupModel_) return;
  ModelList<MzImageModel>& images = spectraGroupModel_->getMzImageModels();
  const int index = images.indexOf(images.getCurrent());
  if (index >= 0) images.swap(index, index - 1);
}

void MzImageControl::on_makeVisibleButton_clicked() {
  if (spectraGroupModel_) spectraGroupModel_->setVisible(true);
}

void MzImageControl::on_makeInvisibleButton_clicked() {
  if (spectraGroupModel_) spectraGroupModel_->setVisible(false);
}

void MzImageControl::on_clearButton_clicked() {
  if (!spectraGroupModel_) return;
  const auto answer = prompts().question(this, tr("Confirm"), tr("Do you really want to clear all m/z images?"),
                                            QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Yes);
  // The group model may be destroyed while the prompt is open, so the pointer is tested again.
  if (answer != QMessageBox::Yes || !spectraGroupModel_) return;
  ModelList<MzImageModel>& images = spectraGroupModel_->getMzImageModels();
  images.clear();
  images.setCurrent(images.add());
}

bool MzImageControl::eventFilter(QObject* watched, QEvent* event) {
  const bool result = ModelControlBase::eventFilter(watched, event);
  if (watched != this || event->type() != QEvent::KeyRelease || !spectraGroupModel_) return result;
  ModelList<MzImageModel>& images = spectraGroupModel_->getMzImageModels();
  MzImageModel* current = images.getCurrentModel();
  if (!current) return result;
  const auto* key = static_cast<QKeyEvent*>(event);
  const int index = images.indexOf(current);
  const int last = static_cast<int>(images.size()) - 1;
  const bool control = key->modifiers().testFlag(Qt::ControlModifier);
  switch (key->key()) {
    case Qt::Key_Delete: {
      const MzImageLegendItem* item = itemOf(current);
      // While a row is being edited, Delete belongs to the editor and must not remove the image.
      if (!item || !item->isEditing()) on_removeButton_clicked();
      break;
    }
    // The newest image stands on top: moving down in the display lowers the index.
    case Qt::Key_Down:
      if (control) {
        on_upButton_clicked();
      } else {
        images.setCurrentIndex(static_cast<std::size_t>(std::max(index - 1, 0)));
      }
      break;
    case Qt::Key_Up:
      if (control) {
        on_downButton_clicked();
      } else {
        // Clamped at the ends: of three images, index 2 stays at 2 here, and a plain Key_Down
        // holds index 0 at 0.
        images.setCurrentIndex(static_cast<std::size_t>(std::min(index + 1, last)));
      }
      break;
    default:
      break;
  }
  return result;
}

QString MzImageControl::rasterText() const {
  if (!spectraGroupModel_ || spectraGroupModel_->getSpotList().empty()) return QString();
  TavriLabModel* application = spectraGroupModel_->getModel();
  if (!application) return QString();
  const std::vector<double> size = application->getSpotSize(spectraGroupModel_->getSpotList().front());
  if (size.size() < 2) return QString();
  // A first spot sized 50 by 40 gives "Smallest Raster: 50µm x 40µm".
  return tr("Smallest Raster: %0%2m x %1%2m")
      .replace("%0", QString::number(size[0]))
      .replace("%1", QString::number(size[1]))
      .replace("%2", QString(QChar(0x00B5)));
}

void MzImageControl::onModelSpectraGroupChanged() {
  QString text;
  if (spectraGroupModel_ && spectraGroupModel_->getSpectraGroup()) {
    text = tr("Spectra: ") + QString::number(static_cast<qulonglong>(spectraGroupModel_->getSpotList().size()));
    const QString raster = rasterText();
    if (!raster.isEmpty()) text += "\r\n" + raster;
    bool missing = false;
    ModelList<MzImageModel>& images = spectraGroupModel_->getMzImageModels();
    for (std::size_t i = 0; i < images.size(); ++i) {
      MzImageModel* model = images.at(static_cast<int>(i));
      MzImageLegendItem* item = itemOf(model);
      // An image without a range is not asked, and a false answer from showMzRanges counts as
      // missing data. The loop goes on, so the other rows still get their ranges and one warning
      // covers them.
      if (item && !model->getMzRange().empty() && !item->showMzRanges(model->getMzRange(), false)) missing = true;
    }
    if (missing) {
      prompts().warning(this, tr("Warning"), tr("One or more m/z images have no data"), QMessageBox::Ok);
    }
  }
  spectraGroupText_ = text;
  updateInformation();
}

void MzImageControl::updateInformation() {
  const std::size_t count = spectraGroupModel_ ? spectraGroupModel_->getMzImageModels().size() : 0;
  // The group text was stored by onModelSpectraGroupChanged, so adding or removing an image
  // refreshes the count without reading the spot list again.
  setToolTipText(spectraGroupText_ + "\r\n" + tr("m/z Images: ") + QString::number(static_cast<qulonglong>(count)));
}

void MzImageControl::updateAlternation() {
  if (!spectraGroupModel_) return;
  ModelList<MzImageModel>& images = spectraGroupModel_->getMzImageModels();
  std::size_t n = images.size();
  // n is the row's place from the top while i runs from the bottom: three images give n = 3, 2, 1,
  // and only the middle row gets true. A new top row shifts the places below it, so the whole
  // column is gone through again.
  for (std::size_t i = 0; i < images.size(); ++i, --n) {
    MzImageLegendItem* item = itemOf(images.at(static_cast<int>(i)));
    if (!item) continue;
    // Counted from the top row, every odd row is shaded.
    item->setAlternating(n % 2 == 0);
    mzImageControlRepolish(this, item);
  }
}

QSize MzImageControl::expandedSizeHint() {
  // The base class fits the body to this height on a double click, but not below the default. A 24
  // high button and three 40 high rows give 24 + 11 + 120 = 155, which is used; one row gives 75,
  // so 128 wins.
  int height = ui_->addButton->height() + kMzImageControlButtonRowMargin;
  if (spectraGroupModel_) {
    ModelList<MzImageModel>& images = spectraGroupModel_->getMzImageModels();
    for (std::size_t i = 0; i < images.size(); ++i) {
      if (const MzImageLegendItem* item = itemOf(images.at(static_cast<int>(i)))) height += item->height();
    }
  }
  return QSize(width(), height);
}

void MzImageControl::on_saveMzRangeButton_clicked() {
  if (!spectraGroupModel_) return;
  tavri::ms::MzRange::Range intervals;
  ModelList<MzImageModel>& images = spectraGroupModel_->getMzImageModels();
  for (std::size_t i = 0; i < images.size(); ++i) {
    const auto& range = images.at(static_cast<int>(i))->getMzRange();
    intervals.insert(intervals.end(), range.begin(), range.end());
  }
  // normalizeIntervals works in place, so a copy is kept to tell whether it altered anything.
  const tavri::ms::MzRange::Range original = intervals;
  try {
    tavri::ms::normalizeIntervals(intervals, tavri::ms::Quantity(0, tavri::ms::QuantityUnit::DALTON), true);
  } catch (const std::exception& e) {
    showErrorBox(this, QMessageBox::Critical, tr("Error"), QString::fromStdString(e.what()));
    return;
  }
  // A mere change of order raises no question. After OK the normalised intervals are saved, while
  // the images keep their own ranges.
  if (!tavri::ms::intervalsEqualIgnoringOrder(intervals, original)) {
    const auto answer = prompts().information(
        this, tr("Warning"),
        tr("The List of images contains overlapping intervals, these intervals will be changed. Do you want to "
           "proceed?"),
        QMessageBox::Ok | QMessageBox::Cancel);
    if (answer == QMessageBox::Cancel) return;
  }
  if (intervals.empty()) {
    prompts().information(this, tr("Error"), tr("No m/z intervals specified"), QMessageBox::Ok);
    return;
  }

  TavriLabModel* application = spectraGroupModel_->getModel();
  if (!application) return;
  saveMzIntervals(this, application->getStorage(), spectraGroupModel_->getSpectraGroup(), intervals);
}
