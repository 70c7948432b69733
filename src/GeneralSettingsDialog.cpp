/*
 * Loads the stored settings and the attribute definitions into widgets and writes them back
 * together. loadValues() and saveValues() mirror each other and must cover the same keys. Two
 * values live outside the plain input widgets: the highlight colour, kept in a member because its
 * button only shows an icon, and the attributes, kept in a model that each load replaces. Clicks
 * on the attributes' colour swatches are caught by an event filter on the table, and those changes
 * too stay in memory until saveValues().
 */
#include "src/GeneralSettingsDialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QLayout>

#include <algorithm>

#include "Common/ColorIcons.h"
#include "Common/NumberFieldGuard.h"
#include "Common/WindowFlags.h"
#include "Common/prompts/Prompts.h"
#include "Storage/Attributes/AttributeValueTypeComboBoxDelegate.h"
#include "Storage/Attributes/GlobalAttributeListModel.h"
#include "Storage/Attributes/GlobalAttributeSettings.h"
#include "src/GeneralSettings.h"
#include "src/ModelControl/DeleteItemDelegate.h"
#include "ui_GeneralSettingsDialog.h"

GeneralSettingsDialog::GeneralSettingsDialog(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::GeneralSettingsDialog>()) {
  ui_->setupUi(this);
  setWindowFlags(withoutContextHelpButton(windowFlags()));
  NumberFieldGuard::guardAll(this, {ui_->buttonBox->button(QDialogButtonBox::Save)});
  // The texts that do not wrap need their whole width, which the fixed minimum does not know:
  // never cut them off. With larger fonts the wrapped texts need more than the initial height.
  setMinimumWidth(std::max(minimumWidth(), layout()->minimumSize().width()));
  // The height of wrapped text depends on the width, so the final width is settled first and the
  // height is then asked for at that width.
  const int wide = std::max(width(), minimumWidth());
  resize(wide, std::max(height(), layout()->totalHeightForWidth(wide)));
  // Must exist before loadValues() reads from it. The dialog is its parent and deletes it.
  settings_ = new GeneralSettings(this);
  ui_->attributeView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  // The view does not take ownership of a column delegate, hence the view as parent. The delegates
  // must be set before loadValues(), since opening a persistent editor asks the column's delegate
  // to create it.
  ui_->attributeView->setItemDelegateForColumn(1, new AttributeValueTypeComboBoxDelegate(ui_->attributeView));
  ui_->attributeView->setItemDelegateForColumn(2, new DeleteItemDelegate(ui_->attributeView));
  loadValues();
  // Mouse events over the cells go to the viewport, others to the view itself. Both are watched,
  // and eventFilter() brings the positions into one coordinate system.
  ui_->attributeView->installEventFilter(this);
  ui_->attributeView->viewport()->installEventFilter(this);
}

GeneralSettingsDialog::~GeneralSettingsDialog() = default;

void GeneralSettingsDialog::loadValues() {
  ui_->topQuantileDoubleSpinBox->setValue(settings_->getValue(GeneralSettings::TopQuantile).toDouble());
  ui_->lowQuantileDoubleSpinBox->setValue(settings_->getValue(GeneralSettings::LowQuantile).toDouble());
  // Exactly the stored text, else none.
  ui_->backgroundComboBox->setCurrentIndex(
      ui_->backgroundComboBox->findText(settings_->getValue(GeneralSettings::Background).toString(), Qt::MatchExactly |
                                                                                                   Qt::MatchCaseSensitive));
  ui_->turnRateSpinBox->setValue(settings_->getValue(GeneralSettings::TurnRate).toInt());
  ui_->regionLineWidthSpinBox->setValue(settings_->getValue(GeneralSettings::RegionLineWidth).toDouble());
  ui_->svLinearInterpolationCheckBox->setChecked(settings_->getValue(GeneralSettings::LinearInterpolation).toBool());
  ui_->bookmarkCheckbox->setChecked(settings_->getValue(GeneralSettings::SaveBookmark).toBool());
  highlightColor_ = settings_->getValue(GeneralSettings::HighlightColor).value<QColor>();
  setButtonColorIcon(highlightColor_, ui_->highlightColorButton);
  ui_->plotterLineWidthBox->setValue(settings_->getValue(GeneralSettings::PlotterLineWidth).toInt());
  ui_->plotterFontSizeBox->setValue(settings_->getValue(GeneralSettings::PlotterFontSize).toInt());

  // The view gets the new model before the old one is deleted, so it does not point to a deleted
  // model in between. setModel() takes no ownership; without the delete, each reload would leave
  // another model alive until the dialog is destroyed.
  GlobalAttributeListModel* previous = attributeModel_;
  attributeModel_ = new GlobalAttributeListModel(GlobalAttributeSettings().read(), this);
  ui_->attributeView->setModel(attributeModel_);
  delete previous;
  // Persistent editors keep the controls of columns 1 and 2 visible without the user having to
  // start editing a cell. They belong to the rows of this model, so each load has to open them
  // again.
  for (int row = 0; row < attributeModel_->rowCount(); ++row) {
    ui_->attributeView->openPersistentEditor(attributeModel_->index(row, 1));
    ui_->attributeView->openPersistentEditor(attributeModel_->index(row, 2));
  }
}

// The dialog has no field for "#RecentFiles", so saving leaves that key alone, whereas a reset
// sets it back to 6.
void GeneralSettingsDialog::saveValues() {
  settings_->setValue(GeneralSettings::TopQuantile, ui_->topQuantileDoubleSpinBox->value());
  settings_->setValue(GeneralSettings::LowQuantile, ui_->lowQuantileDoubleSpinBox->value());
  settings_->setValue(GeneralSettings::Background, ui_->backgroundComboBox->currentText());
  settings_->setValue(GeneralSettings::RegionLineWidth, ui_->regionLineWidthSpinBox->value());
  settings_->setValue(GeneralSettings::TurnRate, ui_->turnRateSpinBox->value());
  settings_->setValue(GeneralSettings::HighlightColor, highlightColor_);
  settings_->setValue(GeneralSettings::LinearInterpolation, ui_->svLinearInterpolationCheckBox->isChecked());
  settings_->setValue(GeneralSettings::SaveBookmark, ui_->bookmarkCheckbox->isChecked());
  settings_->setValue(GeneralSettings::PlotterLineWidth, ui_->plotterLineWidthBox->value());
  settings_->setValue(GeneralSettings::PlotterFontSize, ui_->plotterFontSizeBox->value());
  GlobalAttributeSettings().write(attributeModel_->getAttributes());
}

void GeneralSettingsDialog::accept() {
  // Saved before the base class emits accepted(), so a receiver of that signal already reads the
  // new values.
  saveValues();
  QDialog::accept();
}

void GeneralSettingsDialog::reject() {
  // Puts the stored values back into the widgets, so that abandoned edits do not reappear if the
  // same dialog object is shown again. Escape and the window's close button end up here as well.
  loadValues();
  QDialog::reject();
}

// Handles only a mouse release on the swatch in column 0. Every other event, including a click
// beside the swatch in the same cell, goes on to the base class, so the table keeps its normal
// behaviour.
bool GeneralSettingsDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::MouseButtonRelease) return QDialog::eventFilter(watched, event);
  auto* mouse = static_cast<QMouseEvent*>(event);
  // Index rectangles are in viewport coordinates.
  QPoint position = mouse->pos();
  // Positions from the view count its frame and headers, so they are shifted. Those from the
  // viewport already fit.
  if (watched == ui_->attributeView) position = ui_->attributeView->viewport()->mapFrom(ui_->attributeView, position);
  const QModelIndex index = ui_->attributeView->indexAt(position);
  if (!index.isValid() || index.column() != 0) return QDialog::eventFilter(watched, event);
  const QPixmap swatch = qvariant_cast<QPixmap>(index.data(Qt::DecorationRole));
  if (swatch.isNull()) return QDialog::eventFilter(watched, event);
  // The offset has to match the place where the swatch is painted in the cell. For a cell at (0,
  // 30) and a swatch of 16 by 16, clicks count from x 3 to 18 and y 39 to 54.
  const QRect swatchRect(ui_->attributeView->visualRect(index).topLeft() + QPoint(3, 9), swatch.size());
  if (!swatchRect.contains(position)) return QDialog::eventFilter(watched, event);
  QColorDialog dialog(index.data(Qt::UserRole).value<GlobalAttribute>().color, this);
  if (prompts().exec(dialog) == QDialog::Accepted && dialog.selectedColor().isValid()) {
    // The role is used differently in each direction: reading gives the whole GlobalAttribute,
    // writing takes just the colour.
    attributeModel_->setData(index, dialog.selectedColor(), Qt::UserRole);
    // The model announces no change: repaint the swatch.
    ui_->attributeView->viewport()->update();
  }
  // The click is consumed even when the colour dialog was cancelled, so the table does not act on
  // it as well.
  return true;
}

void GeneralSettingsDialog::on_resetButton_clicked() {
  QMessageBox box(QMessageBox::Question, tr("Information"), tr("This will set ALL settings to their default state."),
                  QMessageBox::NoButton, this);
  QPushButton* continueButton = box.addButton(tr("Continue"), QMessageBox::AcceptRole);
  QPushButton* cancelButton = box.addButton(QMessageBox::Cancel);
  // Enter continues and Escape cancels. The clicked button is compared afterwards, so closing the
  // box in another way than by Continue changes nothing.
  box.setDefaultButton(continueButton);
  box.setEscapeButton(cancelButton);
  prompts().exec(box);
  if (box.clickedButton() != continueButton) return;
  settings_->resetToDefaults();
  GlobalAttributeSettings().write({});
  // The widgets still show the old values at this point. Without the reload, a following Save
  // would write them over the defaults.
  loadValues();
}

void GeneralSettingsDialog::on_highlightColorButton_clicked() {
  QColorDialog dialog(this);
  // Changes only the member; the store follows in saveValues(). After a cancel the icon is redrawn
  // with the unchanged colour.
  if (prompts().exec(dialog) == QDialog::Accepted && dialog.selectedColor().isValid()) highlightColor_ = dialog.selectedColor();
  setButtonColorIcon(highlightColor_, ui_->highlightColorButton);
}

void GeneralSettingsDialog::on_lowQuantileDoubleSpinBox_valueChanged(double value) {
  // With the low quantile at 20 the top box starts at 20.1, and a smaller top value is raised to
  // that by the box itself. The slot below then sets the low box's maximum to 20, which leaves its
  // value alone, so the two slots do not call each other endlessly.
  ui_->topQuantileDoubleSpinBox->setMinimum(value + 0.1);
}

void GeneralSettingsDialog::on_topQuantileDoubleSpinBox_valueChanged(double value) {
  ui_->lowQuantileDoubleSpinBox->setMaximum(value - 0.1);
}
