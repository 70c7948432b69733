#include "src/ModelControl/TransparencyControl.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QSignalBlocker>
#include <QToolButton>

#include "Common/IconTheme.h"
#include "Common/SlidableSpinBox.h"
#include "src/Model/TransparencyModel.h"

TransparencyControl::TransparencyControl(TransparencyModel* model, QWidget* parent) : QWidget(parent) {
  setObjectName("TransparencyControl");
  setWindowTitle("Form");
  resize(400, 26);
  auto* layout = new QHBoxLayout(this);
  layout->setObjectName("horizontalLayout");
  layout->setContentsMargins(0, 0, 0, 0);
  slider_ = new SlidableSpinBox(this);
  slider_->setObjectName("slider");
  layout->addWidget(slider_);
  linearTransparencyButton_ = new QToolButton(this);
  linearTransparencyButton_->setObjectName("linearTransparencyButton");
  linearTransparencyButton_->setCheckable(true);
  linearTransparencyButton_->setEnabled(false);
  linearTransparencyButton_->setText("LT");
  linearTransparencyButton_->setToolTip("Toggle linear transparency");
  const QIcon icon = IconTheme::icon(":/SpatialView/LinearTransparencyDisabled", ":/SpatialView/LinearTransparencyEnabled");
  linearTransparencyButton_->setIcon(icon);
  layout->addWidget(linearTransparencyButton_);

  slider_->setDecimals(0);
  slider_->setAccelerated(true);
  slider_->setPrefix("Transparency: ");
  slider_->setSuffix("%");
  slider_->setStyleSheet("background-color: #FFFFFF; border: 1px solid gray");
  slider_->setRange(0, 100);
  connect(slider_, QOverload<double>::of(&SlidableSpinBox::valueChanged), this,
          &TransparencyControl::onSliderValueChanged);
  connect(linearTransparencyButton_, &QToolButton::toggled, this,
          &TransparencyControl::on_linearTransparencyButton_toggled);
  setModel(model);
}

TransparencyControl::~TransparencyControl() = default;

void TransparencyControl::setModel(TransparencyModel* model) {
  if (model_) model_->disconnect(this);
  model_ = model;
  if (!model) return;
  onModelTransparencyChanged(model->getTransparency());
  onModelLinearTransparencyChanged(model->isLinearTransparency());
  connect(model, &TransparencyModel::transparencyChanged, this, &TransparencyControl::onModelTransparencyChanged);
  connect(model, &TransparencyModel::linearTransparencyChanged, this,
          &TransparencyControl::onModelLinearTransparencyChanged);
}

void TransparencyControl::setLinearTransparencyEnabled(bool enabled) { linearTransparencyButton_->setEnabled(enabled); }

void TransparencyControl::onModelTransparencyChanged(float value) {
  const QSignalBlocker blocker(slider_);
  slider_->setValue(value);
}

void TransparencyControl::onModelLinearTransparencyChanged(bool on) {
  const QSignalBlocker blocker(linearTransparencyButton_);
  linearTransparencyButton_->setChecked(on);
}

void TransparencyControl::onSliderValueChanged(double value) {
  if (model_) model_->setTransparency(static_cast<float>(value));
}

void TransparencyControl::on_linearTransparencyButton_toggled(bool checked) {
  if (model_) model_->setLinearTransparency(checked);
}
