#include "src/ViewManager/Views/AnimationRecordingDialog.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QSpinBox>

#include "Common/FileDialogs.h"
#include "Common/NumberFieldGuard.h"
#include "Common/WindowFlags.h"
#include "ui_AnimationRecordingDialog.h"

AnimationRecordingDialog::AnimationRecordingDialog(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::AnimationRecordingDialog>()) {
  // The form connects OK to accept before the slot that opens the save dialog: the options close first.
  // The AVI writer here has one codec and nothing to choose: the form offers no compression options.
  ui_->setupUi(this);
  NumberFieldGuard::guardAll(this, {ui_->buttonBox->button(QDialogButtonBox::Ok)});
  setWindowFlags(withoutContextHelpButton(windowFlags()));
}

AnimationRecordingDialog::~AnimationRecordingDialog() = default;

int AnimationRecordingDialog::getDegrees() const { return ui_->degreeSpinBox->value(); }

int AnimationRecordingDialog::getSeconds() const { return ui_->timeSpinBox->value(); }

bool AnimationRecordingDialog::isCompressionPromptChecked() const { return ui_->compressionCheckBox->isChecked(); }

void AnimationRecordingDialog::on_buttonBox_accepted() {
  if (ui_->hdRadioButton->isChecked()) {
    width_ = 1280;
    height_ = 720;
  } else if (ui_->fullHdRadioButton->isChecked()) {
    width_ = 1920;
    height_ = 1080;
  } else if (ui_->six40RadioButton->isChecked()) {
    width_ = 640;
    height_ = 480;
  } else if (ui_->eightHundredRadioButton->isChecked()) {
    width_ = 800;
    height_ = 600;
  } else if (ui_->customRadioButton->isChecked()) {
    width_ = std::uint64_t(ui_->widthSpinBox->value());
    height_ = std::uint64_t(ui_->heightSpinBox->value());
  } else {
    width_ = 0;
    height_ = 0;
  }
  if (ui_->verticalRadioButton->isChecked())
    rotationMode_ = VERTICAL;
  else if (ui_->horVerRadioButton->isChecked())
    rotationMode_ = HORIZONTAL_AND_VERTICAL;
  else if (ui_->spinRadioButton->isChecked())
    rotationMode_ = SPIN;
  else
    rotationMode_ = HORIZONTAL;
  fileType_ = ui_->ogvRadioButton->isChecked() ? OGG_THEORA : ui_->gifRadioButton->isChecked() ? GIF : AVI;

  const QString filters[] = {tr("AVI (*.avi)"), tr("Ogg Theora (*.ogv)"), tr("GIF (*.gif)")};
  fileName_ = getSaveFileNameWithLastDir(this, tr("Save to..."), QString(), QString(), filters[fileType_]);
  accept();
}

void AnimationRecordingDialog::on_buttonBox_rejected() {
  reject();
}

void AnimationRecordingDialog::on_aviRadioButton_toggled(bool) {
  // Only AVI writers could offer options; the one here has none to offer.
  ui_->compressionCheckBox->setEnabled(false);
}
