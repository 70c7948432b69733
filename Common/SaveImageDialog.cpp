#include "Common/SaveImageDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "Common/WindowFlags.h"

namespace {

QSpinBox* saveImageDialogBox(const QString& name, int value) {
  auto* box = new QSpinBox;
  box->setObjectName(name);
  box->setSuffix("px");
  box->setRange(50, 10000);
  box->setSingleStep(100);
  box->setValue(value);
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  policy.setHorizontalStretch(50);
  box->setSizePolicy(policy);
  return box;
}

}  // namespace

SaveImageDialog::SaveImageDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("SaveImageDialog");
  setWindowTitle("Select Image Resolution");
  setWindowFlags(withoutContextHelpButton(windowFlags()));
  resize(400, 92);
  auto* layout = new QVBoxLayout(this);
  layout->setObjectName("verticalLayout");
  auto* row = new QHBoxLayout;
  row->setObjectName("horizontalLayout");
  auto* label = new QLabel("Resolution");
  label->setObjectName("label");
  widthBox_ = saveImageDialogBox("widthBox", 1024);
  auto* times = new QLabel("x");
  times->setObjectName("label_2");
  heightBox_ = saveImageDialogBox("heightBox", 768);
  row->addWidget(label);
  row->addWidget(widthBox_);
  row->addWidget(times);
  row->addWidget(heightBox_);
  layout->addLayout(row);
  checkBox_ = new QCheckBox("Keep Aspect Ratio");
  checkBox_->setObjectName("checkBox");
  layout->addWidget(checkBox_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, Qt::Horizontal);
  buttons->setObjectName("buttonBox");
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(checkBox_, &QCheckBox::toggled, this, &SaveImageDialog::on_checkBox_toggled);
  connect(widthBox_, &QSpinBox::editingFinished, this, &SaveImageDialog::on_widthBox_editingFinished);
  connect(heightBox_, &QSpinBox::editingFinished, this, &SaveImageDialog::on_heightBox_editingFinished);
}

void SaveImageDialog::setResolution(int width, int height) {
  aspectRatio_ = double(width) / double(height);
  widthBox_->setValue(width);
  heightBox_->setValue(height);
}

void SaveImageDialog::setMaximumResolution(int width, int height) {
  maximumWidth_ = width;
  maximumHeight_ = height;
  widthBox_->setMaximum(width);
  heightBox_->setMaximum(height);
}

int SaveImageDialog::getWidth() const {
  return widthBox_->value();
}

int SaveImageDialog::getHeight() const {
  return heightBox_->value();
}

void SaveImageDialog::on_checkBox_toggled(bool checked) {
  if (!checked) {
    widthBox_->setMaximum(maximumWidth_);
    heightBox_->setMaximum(maximumHeight_);
    return;
  }
  widthBox_->setMaximum(std::min(int(maximumHeight_ * aspectRatio_), maximumWidth_));
  heightBox_->setMaximum(std::min(int(maximumWidth_ / aspectRatio_), maximumHeight_));
  on_widthBox_editingFinished();
}

void SaveImageDialog::on_widthBox_editingFinished() {
  if (!checkBox_->isChecked()) return;
  const int height = int(widthBox_->value() / aspectRatio_);
  if (height > heightBox_->maximum()) {
    heightBox_->setValue(heightBox_->maximum());
    widthBox_->setValue(int(heightBox_->maximum() * aspectRatio_));
  } else {
    heightBox_->setValue(height);
  }
}

void SaveImageDialog::on_heightBox_editingFinished() {
  if (!checkBox_->isChecked()) return;
  const int width = int(heightBox_->value() * aspectRatio_);
  if (width > widthBox_->maximum()) {
    widthBox_->setValue(widthBox_->maximum());
    heightBox_->setValue(int(widthBox_->maximum() / aspectRatio_));
  } else {
    widthBox_->setValue(width);
  }
}
