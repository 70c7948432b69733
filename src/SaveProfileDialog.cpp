/*
 * Collects a profile's name and content flags; the caller reads both getters once the dialog was
 * accepted, as only accept() checks the name.
 */
#include "src/SaveProfileDialog.h"

#include <QCheckBox>
#include <QLineEdit>

#include "Common/WindowFlags.h"
#include "Common/prompts/Prompts.h"
#include "ui_SaveProfileDialog.h"

SaveProfileDialog::SaveProfileDialog(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::SaveProfileDialog>()) {
  ui_->setupUi(this);
  setWindowFlags(withoutContextHelpButton(windowFlags()));
}

SaveProfileDialog::~SaveProfileDialog() = default;

void SaveProfileDialog::accept() {
  if (!getProfileName().isEmpty()) {
    QDialog::accept();
    return;
  }
  // The base class's accept() is not called on this path, so the dialog stays open for another
  // try.
  prompts().critical(this, tr("Error"), tr("Specify a profile name first"), QMessageBox::Ok);
}

QString SaveProfileDialog::getProfileName() const { return ui_->profileNameLineEdit->text(); }

QFlags<ProfileContent> SaveProfileDialog::getProfileContent() const {
  // With only the intervals ticked the flags are 1 | 8 | 2 = 11.
  QFlags<ProfileContent> content = ProfileContent::MzImageCount | ProfileContent::ColorMaps;
  if (ui_->saveMzRangeCheckBox->isChecked()) content |= ProfileContent::MzRanges;
  if (ui_->saveMzTransparencyCheckBox->isChecked()) content |= ProfileContent::MzTransparency;
  return content;
}
