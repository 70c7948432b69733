/*
 * Binds a slider and a toggle button to a transparency model. User edits are written to the model,
 * and model changes are shown with the widgets' signals blocked, so they are not sent back.
 */
#include "src/ModelControl/TransparencyControl.h"

#include <QIcon>
#include <QSignalBlocker>
#include <QToolButton>

#include "Common/IconTheme.h"
#include "Common/NumberFieldGuard.h"
#include "Common/SlidableSpinBox.h"
#include "src/Model/TransparencyModel.h"
#include "ui_TransparencyControl.h"

TransparencyControl::TransparencyControl(TransparencyModel* model, QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TransparencyControl>()) {
  ui_->setupUi(this);
  NumberFieldGuard::guardAll(this);
  // One picture per check state, each from the theme where it has one: beyond what a form holds.
  ui_->linearTransparencyButton->setIcon(
      IconTheme::icon(":/SpatialView/LinearTransparencyDisabled", ":/SpatialView/LinearTransparencyEnabled"));
  connect(ui_->slider, QOverload<double>::of(&SlidableSpinBox::valueChanged), this,
          &TransparencyControl::onSliderValueChanged);
  setModel(model);
}

TransparencyControl::~TransparencyControl() = default;

// Disconnects the old model before taking the new one, then copies its values into the widgets.
// With null the widgets keep their last values and edits go nowhere.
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

void TransparencyControl::setLinearTransparencyEnabled(bool enabled) {
  ui_->linearTransparencyButton->setEnabled(enabled);
}

void TransparencyControl::onModelTransparencyChanged(float value) {
  // Without the blocker the slider would report the value through onSliderValueChanged and write
  // it to the model a second time.
  const QSignalBlocker blocker(ui_->slider);
  ui_->slider->setValue(value);
}

void TransparencyControl::onModelLinearTransparencyChanged(bool on) {
  const QSignalBlocker blocker(ui_->linearTransparencyButton);
  ui_->linearTransparencyButton->setChecked(on);
}

void TransparencyControl::onSliderValueChanged(double value) {
  if (model_) model_->setTransparency(static_cast<float>(value));
}

// Connected by setupUi through its name, so renaming the slot or the button breaks the link
// without a compile error.
void TransparencyControl::on_linearTransparencyButton_toggled(bool checked) {
  if (model_) model_->setLinearTransparency(checked);
}
