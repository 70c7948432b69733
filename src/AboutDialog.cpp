/*
 * Fills the generated form once, at construction, from the application's name and version and from
 * build-time macros; setupUi connects the button slots by their names, so a slot and its button
 * must be renamed together.
 */
#include "src/AboutDialog.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "Common/WindowFlags.h"
#include "Common/platform/UpdateFramework.h"
#include "src/UpdateNotice.h"
#include "ui_AboutDialog.h"

namespace {

// The toolkit's legal notice, directly after its version.
const char* const AboutDialogQtNotice = " - used under the terms of the GNU Lesser General Public License version 3";

}  // namespace

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::AboutDialog>()) {
  ui_->setupUi(this);
  // The logo is a drawing: rendered at the label's size, not scaled from its own.
  ui_->IconLabel->setPixmap(QIcon(QStringLiteral(":/Common/Logo")).pixmap(150, 150));
  const QString name = QCoreApplication::applicationName();
  setWindowTitle(tr("About ") + name);
  ui_->updateButton->show();
  ui_->applicationNameLabel->setText(name);
  ui_->versionLabel->setText(tr("Version %0").arg(QCoreApplication::applicationVersion()));
  // Both macros give the time this file was compiled: a build that leaves it untouched keeps the
  // older date.
  ui_->buildDateLabel->setText(tr("%0 %1").arg(QStringLiteral(__DATE__), QStringLiteral(__TIME__)));
  // The Qt version compiled against, not the one loaded at run time.
  ui_->qtVersionLabel->setText(QStringLiteral(QT_VERSION_STR) + tr(AboutDialogQtNotice));
  setWindowFlags(withoutContextHelpButton(windowFlags()));
}

// Defined here because unique_ptr's deleter needs the complete Ui::AboutDialog, which the header
// only declares.
AboutDialog::~AboutDialog() = default;

void AboutDialog::on_updateButton_clicked() {
  UpdateFramework::checkUpdateWithUi();
  UpdateNotice::show(this, UpdateFramework::getAppcastUrl());
}

void AboutDialog::on_qtLicenseButton_clicked() {
  QApplication::aboutQt();
}
