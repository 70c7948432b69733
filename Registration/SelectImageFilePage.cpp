#include "Registration/SelectImageFilePage.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QMessageBox>
#include <QSizePolicy>
#include <QToolButton>

#include "Common/FileDialogs.h"
#include "Common/ImageLoader.h"
#include "Common/prompts/Prompts.h"

SelectImageFilePage::SelectImageFilePage(QWidget* parent) : QWizardPage(parent) {
  setObjectName("SelectImageFilePage");
  resize(800, 600);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHorizontalStretch(100);
  setSizePolicy(policy);
  setTitle(tr("Select Image"));
  setSubTitle(tr("Select the image file for co-registration"));
  auto* row = new QHBoxLayout(this);
  row->setObjectName("horizontalLayout");
  fileNameLineEdit_ = new QLineEdit(this);
  fileNameLineEdit_->setObjectName("fileNameLineEdit");
  fileNameLineEdit_->setReadOnly(true);
  fileNameLineEdit_->setPlaceholderText(tr("Select an image file"));
  row->addWidget(fileNameLineEdit_);
  openFileButton_ = new QToolButton(this);
  openFileButton_->setObjectName("openFileButton");
  openFileButton_->setIcon(QIcon(":/Menus/Open"));
  openFileButton_->setText("...");
  openFileButton_->setToolTip(tr("Select image to co-register"));
  row->addWidget(openFileButton_);
  fileNameLineEdit_->installEventFilter(this);
  registerField("FileName*", fileNameLineEdit_);
  QMetaObject::connectSlotsByName(this);
}

bool SelectImageFilePage::validatePage() {
  if (ImageLoader(fileNameLineEdit_->text(), nullptr).canRead()) return true;
  prompts().information(this, tr("Invalid Image File"), tr("The selected file is not a valid image file"));
  return false;
}

bool SelectImageFilePage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == fileNameLineEdit_ && event->type() == QEvent::MouseButtonPress) {
    on_openFileButton_clicked();
    return true;
  }
  return QWizardPage::eventFilter(watched, event);
}

void SelectImageFilePage::on_openFileButton_clicked() {
  fileNameLineEdit_->setText(getOpenFileNameWithLastDir(this, tr("Select Image File"), QString(), tr("All files (*.*)")));
}
