/*
 * Shows a summary of the planned import, runs it into a file the user picks and turns the page
 * into a report. The wizard's finish button leads to validatePage(), which calls startImport() and
 * keeps the page open; a second press after success lets the wizard accept. startImport() checks
 * the target, runs the model's import under the progress panel and a disk space watch, then sorts
 * out how the run ended. The summary, the final page and the plain text stored in the project are
 * built from the same line lists. initializePage() must come first, as it collects the source
 * summaries and clears the state of an earlier run.
 */
#include "Importer/ProgressPage.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QMessageBox>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QTime>
#include <QWizard>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "Common/FileDialogs.h"
#include "Common/QTimeSpan.h"
#include "Common/prompts/Prompts.h"
#include "ProgressReporting/ProgressReportWidget.h"
#include "tavri/AggregateCallback.h"
#include "tavri/CheckDiskSpaceCallback.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/importproject/ImportProjectEnumerations.h"
#include "tavri/platform/WholeFileLock.h"
#include "tavri/utils/ByteSize.h"
#include "tavri/utils/DiskSpace.h"
#include "tavri/utils/LocalClock.h"
#include "tavri/utils/Logger.h"
#include "ui_ProgressPage.h"

namespace {

namespace importproject = tavri::ms::importproject;

// The logger is created on first use, so it doesn't depend on the order in which static objects of
// other files are set up.
const tavri::utils::Logger& progressPageLog() {
  static const tavri::utils::Logger logger("ProgressPage");
  return logger;
}

QString progressPageHead(const QString& heading) {
  return "<html><head/><body style=\" font-family:'MS Shell Dlg 2'; font-weight:400; font-style:normal;\">"
         "<p align=\"center\"><span style=\" font-size:14pt; font-weight:600;\">" +
         heading + "</span></p>";
}

QDateTime progressPageNow() {
  const std::tm now = tavri::utils::LocalClock::now();
  // std::tm counts years from 1900 and months from 0, so tm_year 125 with tm_mon 0 is January
  // 2025. The result has whole seconds.
  return QDateTime(QDate(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday),
                   QTime(now.tm_hour, now.tm_min, now.tm_sec));
}

std::string progressPageSize(std::uint64_t bytes) { return tavri::utils::formatByteSize(bytes); }

// Paths may hold "<" or "&": the box shows its text as written, never as markup.
void progressPageWarning(QWidget* parent, const QString& title, const QString& text) {
  prompts().ask(parent, {QMessageBox::Warning, title, text, QMessageBox::Ok, QMessageBox::NoButton, {},
                        Qt::PlainText});
}

}  // namespace

ProgressPage::ProgressPage(std::shared_ptr<ImporterModel> model, QWidget* parent)
    : QWizardPage(parent),
      ui_(std::make_unique<Ui::ProgressPage>()),
      model_(std::move(model)),
      freeSpace_(&tavri::utils::getFreeDiskSpace) {
  ui_->setupUi(this);
  // Taken after setupUi(), which gives the page its subtitle; startImport() overwrites it and
  // validatePage() puts it back when a run fails.
  summarySubTitle_ = subTitle();
  ui_->forceUncompressedCheckBox->show();
  diskSpaceWatch_ = [](const std::string& path, std::uint64_t minimum) {
    return std::make_unique<tavri::CheckDiskSpaceCallback>(path, minimum);
  };
}

ProgressPage::~ProgressPage() = default;

void ProgressPage::setFreeSpaceProvider(FreeSpaceProvider provider) { freeSpace_ = std::move(provider); }

void ProgressPage::setDiskSpaceWatchFactory(DiskSpaceWatchFactory factory) { diskSpaceWatch_ = std::move(factory); }

void ProgressPage::setWizardButtonVisible(int which, bool visible) {
  // A page has no wizard until it is added to one, so the button helpers do nothing then.
  if (!wizard()) return;
  if (QAbstractButton* button = wizard()->button(static_cast<QWizard::WizardButton>(which))) button->setVisible(visible);
}

void ProgressPage::setNavigationEnabled(bool enabled) {
  if (!wizard()) return;
  for (const auto which : {QWizard::BackButton, QWizard::NextButton, QWizard::FinishButton, QWizard::CancelButton}) {
    if (QAbstractButton* button = wizard()->button(which)) button->setEnabled(enabled);
  }
}

void ProgressPage::initializePage() {
  setWizardButtonVisible(QWizard::CustomButton1, false);
  setWizardButtonVisible(QWizard::BackButton, true);
  ui_->stackedWidget->setCurrentIndex(0);
  // Without this reset, a page entered again after a finished import would accept at once instead
  // of running a new one.
  importDone_ = false;
  // This value feeds the summary, the report and the log; the mode handed to the import is set in
  // startImport() from the check box.
  compression_ = model_->isCompressionRecommended();
  progressPageLog().info() << (compression_ ? "Compression enabled" : "Compression disabled");
  // Kept for the final report, so it lists the data sets just as the summary did.
  summaries_ = model_->getSourceSummaries();
  ui_->webView->setHtml(progressPageHead("Import summary") + sectionToHtml(getSettingsLines(), Qt::black) +
                    dataSetsToHtml(summaries_) + "</body></html>");
}

// The first line is the heading: sectionToHtml() sets it apart from the rest, and the plain text
// report joins all lines as they are.
QStringList ProgressPage::getSettingsLines() const {
  const auto& axis = model_->getMassAxisDefinition();
  auto& removal = model_->getBaselineRemoval();
  QStringList lines;
  lines << "Import settings:";
  lines << QString("Project Type: ") + (axis.getType() == tavri::ms::algorithms::SQUARE
                                            ? "Fourier transform ion cyclotron resonance (FT-ICR)"
                                            : "Time-of-flight (TOF)");
  // Adding 0.5 before floor() rounds to the nearest whole number: 99.6 becomes 100 and 1500.4
  // becomes 1500. The 'g' format with 6 digits writes values from a million up with an exponent.
  lines << "Mass range: " + QString::number(std::floor(axis.getMinMz() + 0.5), 'g', 6) + " m/z - " +
               QString::number(std::floor(axis.getMaxMz() + 0.5), 'g', 6) + " m/z";
  lines << "Data points: " + QString::number(axis.getDataPoints());
  lines << "Resample method: " +
               QString::fromStdString(importproject::toString(model_->getStorageSettings().getRebinningType()));
  QString baseline = "Baseline removal: " + QString::fromStdString(importproject::toString(removal.getType()));
  // The defaults are those the import's baseline removal falls back on.
  if (removal.getType() == importproject::BaselineRemovalType::Convolution) {
    baseline += " (Width: " + QString::number(removal.getParameters()->getDouble("sigma").value_or(20), 'g', 6) + ")";
  } else if (removal.getType() == importproject::BaselineRemovalType::TopHat) {
    baseline += " (Width: " + QString::number(removal.getParameters()->getInt("filtersize").value_or(200)) + ")";
  }
  lines << baseline;
  lines << QString("Compression: ") + (compression_ ? "Enabled" : "Disabled");
  return lines;
}

QStringList ProgressPage::getTimingLines() const {
  const QString format = "yyyy-MM-dd hh:mm:ss";
  QString duration = QTimeSpan(model_->startTime.msecsTo(model_->endTime))
                         .toApproximateString(3, Qt::Seconds | Qt::Minutes | Qt::Hours | Qt::Days | Qt::Weeks);
  // Start and end have whole seconds, so a short run can span 0 ms. An empty duration text is
  // shown as one second instead of a blank.
  if (duration.isEmpty()) duration = "1 second";
  return {"Import timing:", "Start time: " + model_->startTime.toString(format),
          "End time: " + model_->endTime.toString(format), "Duration: " + duration};
}

QStringList ProgressPage::getWarningLines() const {
  // An empty list, without even the heading, makes sectionToHtml() leave the whole section out.
  if (model_->warnings.isEmpty()) return {};
  return QStringList("Warnings:") + model_->warnings;
}

QString ProgressPage::sectionToHtml(const QStringList& lines, const QColor& color) {
  if (lines.isEmpty()) return {};
  QString html = "<span style=\"font-size:12pt; font-weight:600; color:" + color.name() + ";\">" +
                 lines.first().toHtmlEscaped() + "</span>" +
                 "<p style=\"font-size:10pt; color:#000000; padding-left:3em;\">";
  for (int i = 1; i < lines.size(); ++i) html += lines[i].toHtmlEscaped() + "<br>";
  return html + "</p>";
}

QString ProgressPage::dataSetsToHtml(const std::vector<QStringList>& summaries) {
  if (summaries.empty()) return {};
  QString html = "<span style=\"font-size:12pt; font-weight:600; color:#000000;\">Data sets:</span>"
                 "<p style=\"font-size:10pt; color:#000000; padding-left:3em;\">";
  for (const QStringList& summary : summaries) {
    // first() needs at least one line, so a data set without any is passed over.
    if (summary.isEmpty()) continue;
    html += "<p style=\"font-size:10pt; padding-left:3em;\">"
            "<span style=\"font-size:10pt; font-weight:600; color:#000000;\">" +
            summary.first().toHtmlEscaped() + ":<br></span>";
    for (int i = 1; i < summary.size(); ++i) html += summary[i].toHtmlEscaped() + "<br>";
    html += "</p>";
  }
  return html + "</p>";
}

// Returning false keeps the wizard on this page, which is wanted both after a failure and after a
// success, whose report is to be read. After a success importDone_ is set, so the next press
// returns true and the wizard closes as accepted.
bool ProgressPage::validatePage() {
  if (importDone_) return true;
  // Set for the whole of startImport(), dialogs included, and cleared on both outcomes below;
  // ImporterWizard::closeEvent reads it to refuse closing.
  running_ = true;
  if (startImport()) {
    showFinishedReport();
    setSubTitle(tr("Import finished"));
    importDone_ = true;
    if (wizard()) wizard()->setButtonText(QWizard::FinishButton, "Finish");
    setWizardButtonVisible(QWizard::CancelButton, false);
    setWizardButtonVisible(QWizard::BackButton, false);
    setWizardButtonVisible(QWizard::CustomButton1, true);
  } else {
    // Back on the summary, ready for another try: the header no longer tells of a run.
    ui_->stackedWidget->setCurrentIndex(0);
    setSubTitle(summarySubTitle_);
  }
  running_ = false;
  return false;
}

bool ProgressPage::isTargetInUse(const QString& fileName) const {
  // Removing a file on Linux succeeds while others have it open: ask its lock instead. Every
  // open project holds one (this process's through its lock table, other processes' alike).
  const int fd = ::open(fileName.toStdString().c_str(), O_RDWR | O_CLOEXEC);
  // A missing file, or one that can't be opened for lack of rights or on a read-only volume, is
  // not in use; the removal in startImport() then reports whether it can be replaced. Other errors
  // count as in use: a directory of that name gives EISDIR and is refused.
  if (fd < 0) return errno != ENOENT && errno != EACCES && errno != EPERM && errno != EROFS;
  // The lock is a probe: 0 means it was granted, so nobody else holds the file, and it is given
  // back at once. Any other result means the project is open somewhere.
  const int refused = tavri::platform::lockWholeFile(fd);
  if (refused == 0) tavri::platform::unlockWholeFile(fd);
  ::close(fd);
  return refused != 0;
}

void ProgressPage::removeTargetFiles() const {
  std::error_code ignored;
  // With an error_code these calls report failures there instead of throwing. Cleanup does its
  // best: a file that is already gone is no reason to stop.
  std::filesystem::remove(targetFileName_.toStdString(), ignored);
  // remove_all also copes with a directory of that name and its contents.
  std::filesystem::remove_all(targetFileName_.toStdString() + ".tmp", ignored);
}

// Returns true only when the run has delivered a project and its report is stored. Failures before
// the run leave the page's buttons untouched; those after it delete the partial files first. The
// checks after the run go in a fixed order: disk space, run error, finished project, cancel,
// unknown.
bool ProgressPage::startImport() {
  ui_->stackedWidget->setCurrentIndex(0);
  setSubTitle(tr("Importing..."));

  QString suggested;
  QString firstFolder;
  const auto ids = model_->getSourceIds();
  if (!ids.empty()) {
    suggested = model_->getSourceName(*ids.begin());
    // A source named "brain" is suggested as "brain.tvl", while "brain.tvl" stays as it is.
    if (!suggested.endsWith(".tvl")) suggested += ".tvl";
    firstFolder = QFileInfo(model_->getSourceFileName(*ids.begin())).absolutePath();
  }
  // Before anything was saved the project goes beside its first data set by default.
  targetFileName_ = getSaveFileNameWithLastDir(this, tr("Import to..."), lastSaveDirOr(firstFolder), suggested,
                                               tr("Tavri Lab (*.tvl);;All Files (*.*)"));
  // An empty name means the dialog was cancelled, so the page returns to the summary without a
  // message.
  if (targetFileName_.isEmpty()) return false;

  // A folder typed into the save dialog is not made here: the run would fail on it with the
  // project file layer's words, so name the missing folder before anything starts.
  const QString folder = QFileInfo(targetFileName_).absolutePath();
  if (!QFileInfo(folder).isDir()) {
    progressPageLog().info() << "Target folder does not exist: " << folder.toStdString();
    progressPageWarning(this, tr("Error"),
                        tr("Cannot import to %1.\nThe folder %2 does not exist. Please choose an existing folder.")
                            .arg(targetFileName_, folder));
    return false;
  }

  const std::string target = targetFileName_.toStdString();
  std::error_code error;
  if (std::filesystem::exists(target, error)) {
    // The order matters: removing comes second because it would succeed on a project that is still
    // open. remove() returns false when it deleted nothing, which is treated like an error.
    if (isTargetInUse(targetFileName_) || !std::filesystem::remove(target, error) || error) {
      progressPageWarning(this, tr("Warning"), tr("Cannot overwrite %1. Maybe it is in use.").arg(targetFileName_));
      return false;
    }
  }
  // Clears what an earlier, interrupted run to the same name may have left behind.
  std::filesystem::remove_all(target + ".tmp", error);

  // Measured after the old project is removed, so the space it gave up counts as available and
  // does not distort the usage figure in showLowDiskSpaceMessage().
  spaceBeforeImport_ = freeSpace_(target);
  progressPageLog().info() << "Starting import to file \"" << target << "\"";
  progressPageLog().info() << "Space available before import: " << progressPageSize(spaceBeforeImport_);

  // A checked box turns compression off whatever the model recommends; otherwise AUTO leaves the
  // decision to the import.
  model_->getStorageSettings().setCompression(ui_->forceUncompressedCheckBox->isChecked()
                                                  ? importproject::CompressionMode::OFF
                                                  : importproject::CompressionMode::AUTO);
  progressPageLog().info() << "Gathering meta information";
  tavri::ms::MetaInformation producedBy;
  producedBy.setValue("Produced by",
                      (QCoreApplication::applicationName() + " Version " + QCoreApplication::applicationVersion())
                          .toStdString());
  model_->setGlobalMetaInformation(producedBy);
  model_->setDefaultMetaInformation(producedBy);

  model_->startTime = progressPageNow();
  progressPageLog().info() << "Starting import";

  // Blocks Back, Next, Finish and Cancel during the run, so the pages can't change the model that
  // the import is reading. They are enabled again as soon as run() returns.
  setNavigationEnabled(false);
  ui_->progressWidget->setTaskbarWindow(this);
  ui_->stackedWidget->setCurrentIndex(1);
  ui_->progressWidget->reset();

  // Each run asks for its own watch, so the cancel state and lowest free space of an earlier try
  // don't carry over.
  const auto watch = diskSpaceWatch_(target, MinimumFreeSpace);
  tavri::AggregateCallback callback;
  callback.add(ui_->progressWidget->getCallback());
  callback.add(*watch);

  std::shared_ptr<tavri::ms::IStorage> storage;
  const QString targetFileName = targetFileName_;
  // storage and callback are captured by reference and storage is read right after, so this relies
  // on run() returning only when the task has ended. The file name is captured as a copy, apart
  // from the member.
  ui_->progressWidget->run([this, &storage, &callback, targetFileName] {
    storage = model_->runImport(targetFileName, callback);
  });

  // Must precede the reports below: getWarningLines() takes its text from the model.
  model_->warnings = ui_->progressWidget->getMessages();
  setNavigationEnabled(true);
  for (const QString& message : model_->warnings) progressPageLog().info() << "Error Log: " << message.toStdString();

  const bool runError = ui_->progressWidget->getCallback().hasError();
  // A watch that could not measure the folder (gone, unreachable) stops the run as if the disk
  // were full; when the run's own error already said why it failed, only a shortage the watch
  // really measured is worth the low-space message.
  if (watch->isCancelled() && (!runError || watch->getLowestFreeSpace() < watch->getMinimumFreeSpace())) {
    // The project is let go before its files are deleted; the branch below does the same.
    storage.reset();
    // A partial project under the chosen name would look like a finished one.
    removeTargetFiles();
    showLowDiskSpaceMessage(*watch);
    return false;
  }
  if (runError) {
    storage.reset();
    progressPageLog().info() << "Import failed";
    removeTargetFiles();
    return false;
  }
  // A run that returns a project has written all of it: a cancel confirmed after its last
  // check came too late to stop anything, and the finished project is kept.
  if (storage) {
    // The end time has to be set before the report is stored, because getTimingLines() computes
    // the duration from it.
    model_->endTime = progressPageNow();
    storePlainTextReport(storage);
    progressPageLog().info() << "Import finished successfully";
    ui_->stackedWidget->setCurrentIndex(0);
    return true;
  }
  // Reached when there is neither a project nor a run error nor a disk space stop, so a cancel is
  // the remaining known cause.
  if (ui_->progressWidget->wasCanceled()) {
    progressPageLog().info() << "Import cancelled";
    removeTargetFiles();
    return false;
  }
  progressPageLog().info() << "Import failed for unknown reason";
  progressPageWarning(this, tr("Error"), tr("The import failed for unknown reason"));
  removeTargetFiles();
  return false;
}

void ProgressPage::showLowDiskSpaceMessage(const tavri::CheckDiskSpaceCallback& watch) {
  progressPageLog().info() << "Not enough space for import the dataset(s).";
  progressPageLog().info() << "Target file: " << targetFileName_.toStdString();
  // Logging the disk space may throw, for instance when the folder has vanished. The failure is
  // logged and the user still gets the message below.
  try {
    tavri::utils::logDiskSpace(targetFileName_.toStdString());
  } catch (const std::exception& e) {
    progressPageLog().info() << e.what();
  }
  const std::uint64_t lowest = watch.getLowestFreeSpace();
  // The values are unsigned, so a plain difference would wrap to a huge number if the free space
  // had grown. With 5 GiB before and a lowest of 1 GiB the result is 4 GiB; with a lowest of 6 GiB
  // it is 0.
  const std::uint64_t used = lowest < spaceBeforeImport_ ? spaceBeforeImport_ - lowest : 0;
  const QString minimum = QString::fromStdString(progressPageSize(watch.getMinimumFreeSpace()));
  const QString usedText = QString::fromStdString(progressPageSize(used));
  progressPageLog().info() << "Disk space during import: " << usedText.toStdString();
  const QString text = tr("Unfortunately, your available disk space is too low. Tavri Lab stops the import when less "
                          "than %1 remains. Please retry with more disk space. \nTavri Lab have used already %2 of "
                          "disk space during import.")
                           .arg(minimum, usedText);
  progressPageLog().info() << text.toStdString();
  progressPageWarning(this, tr("Error"), text);
}

void ProgressPage::showFinishedReport() {
  // Sections without lines yield empty strings, so a run without warnings starts directly with the
  // settings.
  ui_->webView->setHtml(progressPageHead("Import finished") + sectionToHtml(getWarningLines(), Qt::red) +
                    sectionToHtml(getSettingsLines(), Qt::black) + dataSetsToHtml(summaries_) +
                    sectionToHtml(getTimingLines(), Qt::black) + "</body></html>");
}

void ProgressPage::storePlainTextReport(const std::shared_ptr<tavri::ms::IStorage>& storage) const {
  if (!storage) {
    progressPageLog().info() << "storePlainTextReport called for nullptr";
    return;
  }
  // Lines are separated by "\r" and left unescaped, since this is plain text. Without warnings the
  // join yields an empty string, which leaves a blank line after the title.
  QString text = "Import Report\r" + getWarningLines().join("\r") + "\r" + getSettingsLines().join("\r") + "\rSources:";
  for (const QStringList& summary : summaries_) text += "\r" + summary.join("\r");
  text += "\r" + getTimingLines().join("\r");
  progressPageLog().info() << text.toStdString();
  tavri::ms::MetaInformation report;
  report.setValue("Comment", text.toStdString());
  // Stored through the project's own interface, which is why startImport() calls this while it
  // still holds the storage.
  storage->setGlobalMetaInformation(report);
}
