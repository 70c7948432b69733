/*
 * Two number boxes hold the size, and a check box ties them to the ratio last given to
 * setResolution. While it is checked, finishing an edit in one box recomputes the other, and both
 * maxima are narrowed so that the partner value fits too. The on_... slots are connected by name
 * in setupUi, so renaming a slot or its widget cuts that link.
 */
#include "Common/SaveImageDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QLabel>
#include <QSpinBox>

#include <algorithm>

#include "Common/NumberFieldGuard.h"
#include "Common/WindowFlags.h"
#include "ui_SaveImageDialog.h"

SaveImageDialog::SaveImageDialog(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::SaveImageDialog>()) {
  ui_->setupUi(this);
  NumberFieldGuard::guardAll(this, {ui_->buttonBox->button(QDialogButtonBox::Save)});
  setWindowFlags(withoutContextHelpButton(windowFlags()));
}

SaveImageDialog::~SaveImageDialog() = default;

void SaveImageDialog::setResolution(int width, int height) {
  // Taken from the arguments, not from the boxes, which may clamp the values set next; height must
  // not be zero.
  aspectRatio_ = double(width) / double(height);
  ui_->widthBox->setValue(width);
  ui_->heightBox->setValue(height);
}

void SaveImageDialog::setMaximumResolution(int width, int height) {
  maximumWidth_ = width;
  maximumHeight_ = height;
  ui_->widthBox->setMaximum(width);
  ui_->heightBox->setMaximum(height);
}

int SaveImageDialog::getWidth() const {
  return ui_->widthBox->value();
}

int SaveImageDialog::getHeight() const {
  return ui_->heightBox->value();
}

void SaveImageDialog::on_checkBox_toggled(bool checked) {
  if (!checked) {
    ui_->widthBox->setMaximum(maximumWidth_);
    ui_->heightBox->setMaximum(maximumHeight_);
    return;
  }
  // Each maximum is cut to what the other side allows: with limits of 10000 by 10000 and a ratio
  // of 2, the width may reach 10000 but the height only 5000.
  ui_->widthBox->setMaximum(std::min(int(maximumHeight_ * aspectRatio_), maximumWidth_));
  ui_->heightBox->setMaximum(std::min(int(maximumWidth_ / aspectRatio_), maximumHeight_));
  // The width leads when the lock is switched on: the height is recomputed from it.
  on_widthBox_editingFinished();
}

void SaveImageDialog::on_widthBox_editingFinished() {
  if (!ui_->checkBox->isChecked()) return;
  // Truncates to whole pixels: a width of 1001 at ratio 2 gives a height of 500, and the width
  // stays 1001.
  const int height = int(ui_->widthBox->value() / aspectRatio_);
  if (height > ui_->heightBox->maximum()) {
    ui_->heightBox->setValue(ui_->heightBox->maximum());
    ui_->widthBox->setValue(int(ui_->heightBox->maximum() * aspectRatio_));
  } else {
    ui_->heightBox->setValue(height);
  }
}

void SaveImageDialog::on_heightBox_editingFinished() {
  if (!ui_->checkBox->isChecked()) return;
  const int width = int(ui_->heightBox->value() * aspectRatio_);
  if (width > ui_->widthBox->maximum()) {
    ui_->widthBox->setValue(ui_->widthBox->maximum());
    ui_->heightBox->setValue(int(ui_->widthBox->maximum() / aspectRatio_));
  } else {
    ui_->widthBox->setValue(width);
  }
}
