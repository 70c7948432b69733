/*
 * Takes the path of an image file through a file dialog, opened by the button or by a mouse press
 * in the path field. The asterisk in the field's name makes the wizard wait for a path, and
 * validatePage then lets the user go on only if ImageLoader can read the file.
 */
#include "Registration/SelectImageFilePage.h"

#include <QEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QToolButton>

#include "Common/FileDialogs.h"
#include "Common/ImageLoader.h"
#include "Common/prompts/Prompts.h"
#include "ui_SelectImageFilePage.h"

SelectImageFilePage::SelectImageFilePage(QWidget* parent)
    : QWizardPage(parent), ui_(std::make_unique<Ui::SelectImageFilePage>()) {
  ui_->setupUi(this);
  ui_->fileNameLineEdit->installEventFilter(this);
  registerField("FileName*", ui_->fileNameLineEdit);
}

SelectImageFilePage::~SelectImageFilePage() = default;

bool SelectImageFilePage::validatePage() {
  if (ImageLoader(ui_->fileNameLineEdit->text(), nullptr).canRead()) return true;
  prompts().information(this, tr("Invalid Image File"), tr("The selected file is not a valid image file"));
  return false;
}

bool SelectImageFilePage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui_->fileNameLineEdit && event->type() == QEvent::MouseButtonPress) {
    on_openFileButton_clicked();
    // Returning true consumes the press, so the line edit itself does not handle it.
    return true;
  }
  return QWizardPage::eventFilter(watched, event);
}

void SelectImageFilePage::on_openFileButton_clicked() {
  ui_->fileNameLineEdit->setText(
      getOpenFileNameWithLastDir(this, tr("Select Image File"), QString(), tr("All files (*.*)")));
}
