/*
 * Keeps a list widget and the project's list of spectrum models in step, in both directions. A
 * model that appears gets a row holding its pointer, the model's signals redraw that row, and the
 * row goes when the model is destroyed. User actions change the models: ticking sets visibility,
 * selecting a row sets the current model, and a typed number assigns a spot. Rows are looked up by
 * model pointer, because row order and list order differ. Spots count from 0 inside and from 1 on
 * screen.
 */
#include "src/ModelControl/SpotControl.h"

#include <QAction>
#include <QColorDialog>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QStringList>
#include <QToolButton>

#include <algorithm>
#include <vector>

#include "Common/ActionDelegate.h"
#include "Common/IconTheme.h"
#include "Common/notificationmanager/NotificationManager.h"
#include "Common/prompts/Prompts.h"
#include "src/Model/ModelList.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/SpectrumModel.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpotList.h"
#include "ui_SpotControl.h"

/// Row delegate whose editor takes only spot numbers and starts empty.
class SpotControlDelegate : public ActionDelegate {
public:
  using ActionDelegate::ActionDelegate;

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QWidget* editor = ActionDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
      // Digits only, every one kept: a number too large is refused on Enter with the range,
      // not cut to another spot's number while typing.
      line->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), line));
      const QString placeholder = "Enter Spectrum ID";
      line->setPlaceholderText(placeholder);
      line->setMinimumWidth(QFontMetrics(option.font).horizontalAdvance(placeholder) + 12);
      // A list row shares one text between display and editing, and the view loads it into the
      // editor after this call. Emptying it here keeps a label such as "Spectrum 5" out of the
      // field; onEditFinished puts the label back through updateItem.
      const_cast<QAbstractItemModel*>(index.model())->setData(index, QString(), Qt::EditRole);
    }
    return editor;
  }
};

namespace {

constexpr int kSpotControlWarningSeconds = 6;

// Gives null for a null item or a row without a spectrum model, so callers can pass on whatever
// the list returned and test only the result.
SpectrumModel* spotControlModelOf(const QListWidgetItem* item) {
  return item ? qobject_cast<SpectrumModel*>(item->data(Qt::UserRole).value<QObject*>()) : nullptr;
}

// Walks depth first, parent before children, and leaves a branch at the first region without the
// spot. This relies on sub-regions holding no spot their parent lacks, and the binary search on
// spots being in ascending order. The region must not be null.
void spotControlRegionNames(const std::shared_ptr<tavri::ms::Region>& region, tavri::ms::Spot spot,
                            QStringList& names) {
  const tavri::ms::SpotList spots = region->getSpots();
  if (!std::binary_search(spots.begin(), spots.end(), spot)) return;
  names << QString::fromStdString(region->getName().toString());
  for (const auto& sub : region->getSubRegions()) spotControlRegionNames(sub, spot, names);
}

}  // namespace

SpotControl::SpotControl(QWidget* parent, TavriLabModel* model)
    : ModelControlBase(parent), ui_(std::make_unique<Ui::SpotControl>()) {
  ui_->setupUi(getContentWidget());
  // setupUi matches slots by name only on the widget it is given, here the content widget, so the
  // on_ slots of this class need these explicit connections.
  connect(ui_->listWidget, &QListWidget::currentItemChanged, this, &SpotControl::on_listWidget_currentItemChanged);
  connect(ui_->colorButton, &QToolButton::clicked, this, &SpotControl::on_colorButton_clicked);
  connect(ui_->clearButton, &QToolButton::clicked, this, &SpotControl::on_clearButton_clicked);
  connect(ui_->addButton, &QToolButton::clicked, this, &SpotControl::on_addButton_clicked);
  connect(ui_->makeInvisibleButton, &QToolButton::clicked, this, &SpotControl::on_makeInvisibleButton_clicked);
  connect(ui_->makeVisibleButton, &QToolButton::clicked, this, &SpotControl::on_makeVisibleButton_clicked);

  setTitle("Current Spectrum: None");
  setIcon(QPixmap(":/StorageObjects/Spectrum"));
  setObjectComboBoxVisible(false);
  delegate_ = new SpotControlDelegate(this);
  ui_->listWidget->setItemDelegate(delegate_);
  // Needs the form and delegate_ to exist already, since setModel fills the list and connects to
  // the delegate.
  setModel(model);
  setToolTipText(QString());
  connect(ui_->listWidget, &QListWidget::itemChanged, this, &SpotControl::onItemChanged);
  auto* remove = new QAction(IconTheme::icon(":/Toolbars/ClearText"), "Remove Spectrum", this);
  connect(remove, &QAction::triggered, this, &SpotControl::onRemoveSpotTriggered);
  delegate_->addAction(remove);
  setDefaultHeight(80);
}

SpotControl::~SpotControl() = default;

// Cuts the signals of the previous project first, then shows the current state before listening
// for changes. Models already in the list go through the same slot as later ones, in ascending
// index, so they too end up newest on top.
void SpotControl::setModel(QObject* model) {
  if (tavriModel_) {
    tavriModel_->disconnect(this);
    tavriModel_->getSpectra().disconnect(this);
  }
  tavriModel_ = qobject_cast<TavriLabModel*>(model);
  if (!tavriModel_) return;
  ModelControlBase::setModel(model);
  onModelSpotChanged(tavriModel_->getActiveSpot());
  connect(tavriModel_, &TavriLabModel::activeSpotChanged, this, &SpotControl::onModelSpotChanged);
  connect(tavriModel_, &TavriLabModel::storageUpdated, this, &SpotControl::onStorageUpdated);
  ModelList<SpectrumModel>& spectra = tavriModel_->getSpectra();
  connect(&spectra, &ModelListBase::added, this, &SpotControl::onSpectrumModelAdded);
  for (std::size_t i = 0; i < spectra.size(); ++i) onSpectrumModelAdded(static_cast<int>(i));
  // The delegate outlives a change of model, so the unique connection stops a second setModel from
  // making onEditFinished run twice for one edit.
  connect(delegate_, &QAbstractItemDelegate::closeEditor, this, &SpotControl::onEditFinished, Qt::UniqueConnection);
}

// Room for all rows plus the button bar: with a font height of 14, 3 rows and a 24 pixel button
// this gives 3 * 16 + 24 + 14 = 86.
QSize SpotControl::expandedSizeHint() {
  const int rowHeight = ui_->listWidget->fontMetrics().height() + 2;
  return QSize(width(), ui_->listWidget->count() * rowHeight + ui_->colorButton->height() + 14);
}

void SpotControl::onCurrentObjectChanged(tavri::ms::StorageObjectPtr) {}

void SpotControl::onModelSpotChanged(tavri::ms::Spot spot) {
  if (!tavriModel_ || !tavriModel_->getStorage()) return;
  // Remembered for onStorageUpdated, which rebuilds the title from it, and for
  // on_addButton_clicked, which gives it to a new spectrum.
  currentSpot_ = spot;
  if (spot == tavri::ms::NO_SPOT) {
    setTitle("Current Spectrum: None");
    return;
  }
  QStringList names;
  if (const auto root = tavriModel_->getStorage()->getRootRegion()) spotControlRegionNames(root, spot, names);
  setTitle(QString("Current Spectrum: %0 (%1)").replace("%0", QString::number(spot + 1)).replace("%1", names.join(", ")));
}

void SpotControl::onStorageUpdated(std::string, std::string type, TavriLabModel::StorageUpdateType ut) {
  // A change to regions can alter the names in the title even though the active spot stays the
  // same.
  if (ut == TavriLabModel::GLOBAL || type == "Region") onModelSpotChanged(currentSpot_);
}

void SpotControl::updateItem(QListWidgetItem* item) {
  SpectrumModel* model = spotControlModelOf(item);
  if (!model) return;
  // Each setter below would emit itemChanged, and onItemChanged would write the row's old check
  // state back to the model. When a hidden model turns visible, setForeground alone would hide it
  // again before setCheckState is reached.
  const QSignalBlocker blocker(ui_->listWidget);
  item->setForeground(model->getColor());
  const tavri::ms::Spot spot = model->getSpot();
  if (spot == tavri::ms::NO_SPOT) {
    item->setText("No Spectrum");
  } else {
    double size = 0;
    if (tavriModel_) {
      const std::vector<double> spotSize = tavriModel_->getSpotSize(spot);
      if (!spotSize.empty()) size = spotSize.front();
    }
    // Spot 4 with a size of 50 reads "Spectrum 5 (50µm)"; an empty size list shows as 0.
    item->setText(QString("Spectrum %0 (%1%2m)")
                      .replace("%0", QString::number(spot + 1))
                      .replace("%1", QString::number(size, 'g', 6))
                      .replace("%2", QString(QChar(181))));
  }
  item->setCheckState(model->isVisible() ? Qt::Checked : Qt::Unchecked);
}

void SpotControl::onSpectrumModelAdded(int idx) {
  if (!tavriModel_) return;
  SpectrumModel* model = tavriModel_->getSpectra().at(idx);
  if (!model) return;
  connect(model, &QObject::destroyed, this, &SpotControl::onSpectrumModelDestroyed);
  connect(model, &SpectrumModel::dataChanged, this, &SpotControl::onSpectrumDataChanged);
  connect(model, &SpectrumModel::nameChanged, this, &SpotControl::onSpectrumDataChanged);
  connect(model, &ColorAndVisibilityModel::visibleChanged, this, &SpotControl::onSpectrumDataChanged);
  auto* item = new QListWidgetItem();
  item->setData(Qt::UserRole, QVariant::fromValue<QObject*>(model));
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
  {
    const QSignalBlocker blocker(ui_->listWidget);
    // The index in the model list is not the row: after adding models 0, 1 and 2, row 0 shows
    // model 2.
    ui_->listWidget->insertItem(0, item);
  }
  updateItem(item);
}

void SpotControl::onSpectrumModelDestroyed(QObject* obj) {
  if (!obj) return;
  for (int row = 0; row < ui_->listWidget->count(); ++row) {
    // Compares plain QObject pointers because the derived part is already gone when destroyed is
    // emitted, so a cast to SpectrumModel would fail. Without this removal the row would keep a
    // dangling pointer.
    if (ui_->listWidget->item(row)->data(Qt::UserRole).value<QObject*>() == obj) {
      // takeItem hands the item's ownership to the caller, hence the delete.
      delete ui_->listWidget->takeItem(row);
      return;
    }
  }
}

void SpotControl::onSpectrumDataChanged() {
  // Must be reached through a signal; sender() is null on a direct call and nothing is updated.
  QObject* model = sender();
  if (!model) return;
  for (int row = 0; row < ui_->listWidget->count(); ++row) {
    if (ui_->listWidget->item(row)->data(Qt::UserRole).value<QObject*>() == model) {
      updateItem(ui_->listWidget->item(row));
      return;
    }
  }
}

void SpotControl::onItemChanged(QListWidgetItem* item) {
  if (SpectrumModel* model = spotControlModelOf(item)) model->setVisible(item->checkState() == Qt::Checked);
}

void SpotControl::setAllChecked(bool checked) {
  for (int row = 0; row < ui_->listWidget->count(); ++row) {
    // Each real change emits itemChanged, and onItemChanged passes it on to the model.
    ui_->listWidget->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  }
}

void SpotControl::on_makeVisibleButton_clicked() { setAllChecked(true); }

void SpotControl::on_makeInvisibleButton_clicked() { setAllChecked(false); }

void SpotControl::on_listWidget_currentItemChanged(QListWidgetItem* current, QListWidgetItem*) {
  if (!current || !tavriModel_) return;
  const int index = tavriModel_->getSpectra().indexOf(spotControlModelOf(current));
  tavriModel_->getSpectra().setCurrentIndex(index < 0 ? 0 : static_cast<std::size_t>(index));
}

void SpotControl::on_addButton_clicked() {
  if (!tavriModel_) return;
  ModelList<SpectrumModel>& spectra = tavriModel_->getSpectra();
  SpectrumModel* model = spectra.add();
  spectra.setCurrent(model);
  if (currentSpot_ != tavri::ms::NO_SPOT) model->setSpectrum(currentSpot_);
}

void SpotControl::onRemoveSpotTriggered() {
  if (!tavriModel_ || ui_->listWidget->count() == 0) return;
  // An invalid clicked index has row -1, for which item() returns null. The row itself is taken
  // out later, by onSpectrumModelDestroyed.
  QListWidgetItem* item = ui_->listWidget->item(delegate_->clickedIndex().row());
  const int index = tavriModel_->getSpectra().indexOf(spotControlModelOf(item));
  if (index >= 0) tavriModel_->getSpectra().removeAt(index);
}

void SpotControl::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Delete || !tavriModel_) {
    ModelControlBase::keyPressEvent(event);
    return;
  }
  ModelList<SpectrumModel>& spectra = tavriModel_->getSpectra();
  // Collected before any removal, since rows vanish along with their models. The QPointers turn
  // null if a model dies meanwhile, and each index is looked up afresh because removing index 1
  // makes the old index 2 the new 1.
  std::vector<QPointer<SpectrumModel>> selected;
  for (QListWidgetItem* item : ui_->listWidget->selectedItems()) selected.emplace_back(spotControlModelOf(item));
  spectra.beginBulkChange();
  for (const QPointer<SpectrumModel>& model : selected) {
    const int index = model ? spectra.indexOf(model) : -1;
    if (index >= 0) spectra.removeAt(index);
  }
  spectra.endBulkChange();
}

void SpotControl::on_clearButton_clicked() {
  if (!tavriModel_) return;
  const auto answer = prompts().ask(this, {QMessageBox::Question, "Confirm", "Do you really want to clear all spectra?",
                                           QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Yes});
  // The project is tested again because it can be destroyed while the question is open.
  if (answer != QMessageBox::Yes || !tavriModel_) return;
  ModelList<SpectrumModel>& spectra = tavriModel_->getSpectra();
  spectra.clear();
  // Leaves one fresh, current spectrum instead of an empty list.
  spectra.setCurrent(spectra.add());
}

void SpotControl::on_colorButton_clicked() {
  QListWidgetItem* current = ui_->listWidget->currentItem();
  if (!current || !tavriModel_) return;
  ModelList<SpectrumModel>& spectra = tavriModel_->getSpectra();
  SpectrumModel* model = spotControlModelOf(current);
  // Only picks the dialog's starting colour; the chosen colour goes to the selected rows, not just
  // the current one.
  if (spectra.indexOf(model) < 0) model = spectra.isEmpty() ? nullptr : spectra.at(0);
  QColorDialog dialog(model ? model->getColor() : QColor(), this);
  if (prompts().exec(dialog) != QDialog::Accepted || !tavriModel_) return;
  const QColor color = dialog.selectedColor();
  spectra.beginBulkChange();
  for (QListWidgetItem* item : ui_->listWidget->selectedItems()) {
    SpectrumModel* selected = spotControlModelOf(item);
    for (std::size_t i = 0; i < spectra.size(); ++i) {
      // Only a model found in the list is recoloured.
      if (spectra.at(static_cast<int>(i)) == selected) selected->setColor(color);
    }
    item->setForeground(QBrush(color));
  }
  spectra.endBulkChange();
}

void SpotControl::onEditFinished() {
  QListWidgetItem* item = ui_->listWidget->currentItem();
  if (!item || !tavriModel_) return;
  bool ok = false;
  // On Enter the delegate commits before it closes the editor, so the row already holds the typed
  // text. With 100 spots, "57" selects spot 56, while "0", "101", an empty text and a number too
  // large for 64 bits are refused.
  const qulonglong typed = item->text().toULongLong(&ok);
  const std::size_t count = tavriModel_->getSpectraGroupModel().getSpotList().size();
  if (ok && typed >= 1 && typed <= count) {
    // Relies on on_listWidget_currentItemChanged having made the edited row's model the current
    // one.
    if (SpectrumModel* model = tavriModel_->getSpectra().getCurrentModel()) model->setSpectrum(typed - 1);
  } else {
    NotificationManager::instance().postWarning(
        tr("Please enter an ID between 1 and %0.").replace("%0", QString::number(static_cast<qulonglong>(count))),
        kSpotControlWarningSeconds);
  }
  // Replaces the typed text with the normal label, whether the number was accepted or refused.
  updateItem(item);
}
