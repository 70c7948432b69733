/*
 * Builds the start window: buttons for the first actions, up to six recent files and one button
 * that shows the state of the update check. The constructor starts the check, the answer arrives
 * in onCheckedForUpdates(), and updateAvailable_ carries it on to a click on the update button.
 * The on_..._clicked slots are connected by setupUi() through their names, so a slot and its
 * widget must be renamed together. Apart from the web pages and the plain exit, a click closes the
 * dialog and emits a signal for the receiver to act on.
 */
#include "src/StartDialog.h"

#include <QCommandLinkButton>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QSettings>
#include <QStringList>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

#include "Common/IconTheme.h"
#include "Common/updatechecker/UpdateChecker.h"
#include "ui_StartDialog.h"

namespace {

const QString StartDialogHomePage = QStringLiteral("https://www.tavri.org");
const QString StartDialogResourceCenter = QStringLiteral("https://www.tavri.org/mediacenter/");
const int StartDialogMaxRecentFiles = 6;
const int StartDialogMaxFolderLength = 60;

}  // namespace

StartDialog::StartDialog(const QString& updateFeedUrl, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      ui_(std::make_unique<Ui::StartDialog>()),
      updateFeedUrl_(updateFeedUrl),
      updateChecker_(new UpdateChecker(this)) {
  ui_->setupUi(this);
  setWindowModality(Qt::ApplicationModal);
  addRecentFiles();
  // Drops the first six characters: the name "Tavri Lab" leaves "Lab".
  ui_->welcomeLabel->setText(QCoreApplication::applicationName().mid(6));
  if (updateFeedUrl_.isEmpty()) {
    showNoUpdateFeed();
  } else {
    connect(updateChecker_, &UpdateChecker::done, this, &StartDialog::onCheckedForUpdates);
    updateChecker_->checkForUpdates(updateFeedUrl_);
    // The colour 237, 28, 36 becomes "color:#ed1c24;". The "No Connection" case sets no colour of
    // its own and so keeps this red.
    ui_->updateLinkButton->setStyleSheet("color:" + fetchingColor_.name() + ";");
  }
  setWindowTitle(QCoreApplication::applicationName());
}

StartDialog::~StartDialog() = default;

void StartDialog::addRecentFiles() {
  // Only the top-level key counts, not the general settings' one of the same name.
  QSettings settings;
  // The setting can lower the limit of six but not raise it: 10 gives 6, 3 gives 3. A 0, or text
  // that is no number, gives no buttons.
  const int limit = std::min(settings.value(QStringLiteral("#RecentFiles"), StartDialogMaxRecentFiles).toInt(),
                             StartDialogMaxRecentFiles);
  const QStringList files = settings.value(QStringLiteral("recentFileList")).toStringList();
  // Missing files still count towards the limit. Each button goes directly below the heading,
  // so going backwards leaves them in list order.
  for (int i = std::min(static_cast<int>(files.size()), limit) - 1; i >= 0; --i) {
    const QFileInfo file(files[i]);
    if (!file.exists()) continue;
    QString folder = file.absolutePath();
    // Only the shown text is cut: a folder of 75 characters appears as its first 60 and "...".
    if (folder.size() > StartDialogMaxFolderLength) folder = folder.left(StartDialogMaxFolderLength) + "...";
    auto* button = new QCommandLinkButton(file.fileName(), folder, this);
    // onOpenRecent() takes the file to open from the tool tip, so this must stay the whole stored
    // path and not a text for display.
    button->setToolTip(files[i]);
    button->setIcon(QIcon(QStringLiteral(":/TreeView/BranchClosed")));
    button->setIconSize(QSize(24, 36));
    QFont font = button->font();
    font.setPointSize(12);
    button->setFont(font);
    button->setStyleSheet(QStringLiteral("color:#4d4d4d;"));
    ui_->rightVerticalLayout->insertWidget(1, button);
    connect(button, &QCommandLinkButton::clicked, this, &StartDialog::onOpenRecent);
  }
}

void StartDialog::onOpenRecent() {
  auto* button = qobject_cast<QCommandLinkButton*>(sender());
  close();
  if (button) Q_EMIT openRecentChosen(button->toolTip());
}

void StartDialog::onCheckedForUpdates(bool updateAvailable) {
  updateAvailable_ = updateAvailable;
  auto* button = ui_->updateLinkButton;
  if (updateAvailable) {
    button->setStyleSheet(QStringLiteral(
        "QCommandLinkButton{background-color: #2484c6;color: #ffffff;border: 1px solid #ffffff;} "
        "QCommandLinkButton:hover{border: 1px solid #e9e9e9;}"));
    button->setText(tr("New update available"));
    // The description is plain text: markup in the feed's version shows as it is.
    button->setDescription(tr("Update to version ") + updateChecker_->getVersion());
    button->setIcon(IconTheme::icon(QStringLiteral(":/Menus/About")));
  } else if (updateChecker_->hasReply()) {
    // The checker has an answer, and it offers nothing newer. A failed request also arrives as
    // false; hasReply() is what tells the two apart.
    button->setText(tr("Up to date"));
    button->setDescription(tr("No update available"));
    button->setStyleSheet(QStringLiteral("color:#9d9d9d;"));
    button->setIcon(IconTheme::icon(QStringLiteral(":/Menus/Check")));
    button->setEnabled(false);
  } else {
    // This case leaves the button enabled, but a click does nothing, as updateAvailable_ is false.
    button->setText(tr("No Connection"));
    button->setDescription(tr("Unable to connect to the update server"));
    button->setIcon(IconTheme::icon(QStringLiteral(":/SpatialView/Warning")));
  }
}

void StartDialog::showNoUpdateFeed() {
  // A build without a release feed has nothing to ask: no red "No Connection" for that.
  auto* button = ui_->updateLinkButton;
  button->setText(tr("No update check"));
  button->setDescription(tr("Updates are not looked up in this build"));
  button->setStyleSheet(QStringLiteral("color:#9d9d9d;"));
  button->setIcon(IconTheme::icon(QStringLiteral(":/Menus/About")));
  button->setEnabled(false);
}

void StartDialog::on_openLinkButton_clicked() {
  close();
  Q_EMIT openChosen();
}

void StartDialog::on_importLinkButton_clicked() {
  close();
  Q_EMIT importChosen();
}

void StartDialog::on_batchImportLinkButton_clicked() {
  close();
  Q_EMIT batchImportChosen();
}

// Emits no signal, so whoever runs the dialog just goes on; on_closeLinkButton_clicked() is the
// one that asks for the application to end.
void StartDialog::on_exitLinkButton_clicked() {
  close();
}

// Leaves the dialog open, unlike the resource centre's button, which closes it after opening the
// page.
void StartDialog::on_tavriLinkButton_clicked() {
  QDesktopServices::openUrl(QUrl(StartDialogHomePage));
}

void StartDialog::on_helpLinkButton_clicked() {
  close();
  Q_EMIT helpChosen();
}

void StartDialog::on_resourceLinkButton_clicked() {
  QDesktopServices::openUrl(QUrl(StartDialogResourceCenter));
  close();
}

void StartDialog::on_updateLinkButton_clicked() {
  if (!updateAvailable_) return;
  close();
  Q_EMIT updateChosen();
}

void StartDialog::on_closeLinkButton_clicked() {
  close();
  Q_EMIT closeApplication();
}
