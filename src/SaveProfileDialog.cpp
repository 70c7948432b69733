#include "src/SaveProfileDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

#include "Common/WindowFlags.h"

SaveProfileDialog::SaveProfileDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("SaveProfileDialog");
  setWindowTitle(tr("Save Profile"));
  resize(400, 162);
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(tr("A profile stores the number of m/z images together with the corresponding colormaps. "
                              "Check the boxes below to store additional information:"),
                           this);
  label->setObjectName("label");
  label->setWordWrap(true);
  layout->addWidget(label);
  saveMzRangeCheckBox_ = new QCheckBox(tr("m/z values for the m/z image slots"), this);
  saveMzRangeCheckBox_->setObjectName("saveMzRangeCheckBox");
  layout->addWidget(saveMzRangeCheckBox_);
  saveMzTransparencyCheckBox_ = new QCheckBox(tr("Transparency settings for the m/z image slots"), this);
  saveMzTransparencyCheckBox_->setObjectName("saveMzTransparencyCheckBox");
  layout->addWidget(saveMzTransparencyCheckBox_);
  auto* nameRow = new QHBoxLayout;
  auto* nameLabel = new QLabel(tr("Profile name"), this);
  nameLabel->setObjectName("label_2");
  nameRow->addWidget(nameLabel);
  profileNameLineEdit_ = new QLineEdit(this);
  profileNameLineEdit_->setObjectName("profileNameLineEdit");
  nameRow->addWidget(profileNameLineEdit_);
  layout->addLayout(nameRow);
  buttonBox_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
  buttonBox_->setObjectName("buttonBox");
  layout->addWidget(buttonBox_);
  connect(buttonBox_, &QDialogButtonBox::accepted, this, &SaveProfileDialog::accept);
  connect(buttonBox_, &QDialogButtonBox::rejected, this, &SaveProfileDialog::reject);
  setWindowFlags(withoutContextHelpButton(windowFlags()));
}

SaveProfileDialog::~SaveProfileDialog() = default;

void SaveProfileDialog::accept() {
  if (!getProfileName().isEmpty()) {
    QDialog::accept();
    return;
  }
  QMessageBox::critical(this, tr("Error"), tr("Specify a profile name first"), QMessageBox::Ok);
}

QString SaveProfileDialog::getProfileName() const { return profileNameLineEdit_->text(); }

QFlags<ProfileContent> SaveProfileDialog::getProfileContent() const {
  QFlags<ProfileContent> content = ProfileContent::MzImageCount | ProfileContent::ColorMaps;
  if (saveMzRangeCheckBox_->isChecked()) content |= ProfileContent::MzRanges;
  if (saveMzTransparencyCheckBox_->isChecked()) content |= ProfileContent::MzTransparency;
  return content;
}
