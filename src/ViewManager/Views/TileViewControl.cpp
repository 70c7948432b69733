/*
 * Passes edits of the column, row and page boxes on as signals and lets its owner set the boxes
 * without an echo.
 */
#include "src/ViewManager/Views/TileViewControl.h"

#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

#include "Common/NumberFieldGuard.h"
#include "ui_TileViewControl.h"

TileViewControl::TileViewControl(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::TileViewControl>()) {
  ui_->setupUi(this);
  NumberFieldGuard::guardAll(this);
  connect(ui_->fitToScreenButton, &QToolButton::clicked, this, &TileViewControl::fitToScreen);
}

TileViewControl::~TileViewControl() = default;

void TileViewControl::setMaxPages(size_t mp) {
  // A page beyond the new count is clamped by the box and comes back as a page edit.
  ui_->pageSpinBox->setMaximum(static_cast<int>(mp));
  ui_->pageSpinBox->setSuffix(QStringLiteral("/") + QString::number(mp));
}

void TileViewControl::setValues(size_t colCount, size_t rowCount, size_t page) {
  // Blocks this widget's signals, not those of the boxes: their slots below still run, but what
  // they emit is dropped. A page above the box's maximum is clamped, so `setMaxPages` has to come
  // first.
  const QSignalBlocker blocker(this);
  ui_->columnSpinBox->setValue(static_cast<int>(colCount));
  ui_->rowSpinBox->setValue(static_cast<int>(rowCount));
  ui_->pageSpinBox->setValue(static_cast<int>(page));
}

// Qt connects this slot and the two below by their names, which must match the boxes' object
// names.
void TileViewControl::on_columnSpinBox_valueChanged(int value) {
  Q_EMIT columnChanged(value);
}

void TileViewControl::on_rowSpinBox_valueChanged(int value) {
  Q_EMIT rowChanged(value);
}

void TileViewControl::on_pageSpinBox_valueChanged(int value) {
  Q_EMIT pageChanged(value);
}
