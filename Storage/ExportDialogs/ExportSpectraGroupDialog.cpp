/*
 * Collects the options for exporting spectra, checks them and runs the matching writer. The
 * constructor fills the boxes from the spectra group's storage and shows the controls that fit
 * mode_. accept() settles the objects, intervals and normalisation before it asks for a path; then
 * clearTargets() removes old files and the writer runs last. Failures before the writer starts
 * leave the dialog open, while an error or cancellation during the run closes it as rejected.
 * setIntervalWidth() takes effect only when called before accept() reads the width.
 */
#include "Storage/ExportDialogs/ExportSpectraGroupDialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <boost/numeric/interval.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <exception>
#include <limits>
#include <utility>

#include "Common/FileDialogs.h"
#include "Common/WindowFlags.h"
#include "Common/prompts/Prompts.h"
#include "Common/showErrorBox.h"
#include "ProgressReporting/ProgressReportDialog.h"
#include "Storage/StorageObjectComboBox.h"
#include "Storage/StorageObjectMetaTypes.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/MzIntervals.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/SpatialStorageObject.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/exporter/ExporterCSV.h"
#include "tavri/ms/exporter/imzml/ExporterImzml.h"
#include "tavri/platform/WholeFileLock.h"
#include "ui_ExportSpectraGroupDialog.h"

namespace {

// An open project holds a whole-file lock, whether this process opened it or another one did:
// such a file must not be unlinked under its owner.
bool exportSpectraGroupDialogIsLocked(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  // Tries read and write access first and falls back to reading for files this user may not write.
  // A file that cannot be opened at all counts as not locked, and QFile::remove() in
  // clearTargets() then decides.
  int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
  if (fd < 0) fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // A nonzero result means the lock was not granted. When it is granted, the probe holds it itself
  // and gives it back at once.
  const bool locked = tavri::platform::lockWholeFile(fd) != 0;
  if (!locked) tavri::platform::unlockWholeFile(fd);
  ::close(fd);
  return locked;
}

}  // namespace

ExportSpectraGroupDialog::ExportSpectraGroupDialog(int mode, tavri::ms::StorageObjectPtr spectraGroup,
                                                   tavri::ms::StorageObjectPtr object,
                                                   tavri::ms::StorageObjectPtr normalization,
                                                   const std::string& mzRangeId, const std::string& suggestedName,
                                                   QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::ExportSpectraGroupDialog>()),
      mode_(mode),
      spectraGroup_(std::move(spectraGroup)),
      object_(std::move(object)),
      suggestedName_(suggestedName) {
  ui_->setupUi(this);
  // Without a spectra group there is no storage: nothing is offered from a project, and accept()
  // later refuses to export.
  const auto storage = spectraGroup_ ? spectraGroup_->getStorage() : nullptr;
  tavri::ms::StorageObjectPtrList ranges;
  tavri::ms::StorageObjectPtrList normalizations;
  std::string spectraType;
  // Any value but Positive, an empty one included, preselects negative mode below.
  std::string polarity;
  if (storage) {
    for (const auto& range : storage->getMzRanges()) ranges.push_back(range);
    for (const auto& candidate : storage->getNormalizations()) normalizations.push_back(candidate);
    const auto global = storage->getGlobalMetaInformation();
    spectraType = global.getValue("SpectraType");
    polarity = global.getValue("Polarity");
  }
  // A null entry stands for the complete spectra. METASPACE gets it only for Peaks data; otherwise
  // a range is required, and with none in the project the dialog ends itself.
  if (spectraType == "Peaks" || mode_ != METASPACE) {
    ranges.push_back(nullptr);
    ui_->mzRangeBox->setNullptrName(tr("Use complete spectra"));
  } else if (ranges.empty()) {
    prompts().information(this, tr("Error"), tr("METASPACE export for FT Raw data needs an m/z range."));
    // reject() alone would not last, as the caller's exec() shows the dialog again.
    reject();
    // Ends the caller's exec() as soon as it starts.
    QCoreApplication::postEvent(this, new QCloseEvent);
  }
  ui_->mzRangeBox->setObjects(ranges, nullptr);
  ui_->mzRangeBox->setCurrentObjectById(mzRangeId);
  normalizations.push_back(nullptr);
  ui_->normalizationBox->setNullptrName(tr("No normalization"));
  ui_->normalizationBox->setObjects(normalizations, nullptr);
  ui_->normalizationBox->setCurrentObject(normalization);

  ui_->spectraInRowsCheckBox->setVisible(mode_ == CSV);
  ui_->spectraInColsCheckBox->setVisible(mode_ == CSV);
  ui_->scanPolarityLabel->setVisible(mode_ == METASPACE);
  ui_->positiveModeRadioButton->setVisible(mode_ == METASPACE);
  ui_->negativeModeRadioButton->setVisible(mode_ == METASPACE);
  (polarity == "Positive" ? ui_->positiveModeRadioButton : ui_->negativeModeRadioButton)->setChecked(true);
  setWindowFlags(withoutContextHelpButton(windowFlags()));
}

ExportSpectraGroupDialog::~ExportSpectraGroupDialog() = default;

bool ExportSpectraGroupDialog::clearTargets(const QString& path) {
  QStringList targets{path};
  if (mode_ != CSV) {
    // The imzML writer keeps the name's case and writes <base>.imzML beside <base>.ibd.
    const QFileInfo info(path);
    QString base = path;
    if (base.endsWith(".imzml", Qt::CaseInsensitive)) base.chop(6);
    // For /data/run.IMZML the list becomes that path, /data/run.imzML and /data/run.ibd. For
    // /data/run.imzML the first two are equal, and removeDuplicates() leaves two targets.
    targets << base + ".imzML" << info.path() + "/" + info.completeBaseName() + ".ibd";
    targets.removeDuplicates();
  }
  for (const QString& target : targets) {
    if (!QFileInfo::exists(target)) continue;
    // The lock is tested before the removal because on Unix a file that is still open can be
    // unlinked without an error.
    if (exportSpectraGroupDialogIsLocked(target) || !QFile::remove(target)) {
      prompts().warning(this, tr("Warning"), tr("Cannot overwrite %1. Maybe it is in use.").arg(target));
      return false;
    }
  }
  return true;
}

void ExportSpectraGroupDialog::accept() {
  const auto spectraGroup = std::dynamic_pointer_cast<tavri::ms::SpectraGroup>(spectraGroup_);
  const auto object = std::dynamic_pointer_cast<tavri::ms::SpatialStorageObject>(object_);
  if (!spectraGroup || !object) {
    prompts().critical(this, tr("Error"), tr("The object has no spectra to export."));
    return;
  }
  tavri::ms::MzRange::Range intervals;
  std::string rangeName;
  if (const auto range = std::dynamic_pointer_cast<tavri::ms::MzRange>(ui_->mzRangeBox->getCurrentObject())) {
    intervals = range->getIntervals();
    rangeName = range->getName().toString();
  } else {
    // lowest() and not min(): for double, min() is the smallest positive normal value, not the
    // lower end of the range.
    intervals = {{std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max()}};
    rangeName = "Complete spectra";
  }
  try {
    tavri::ms::normalizeIntervals(intervals, intervalWidth_, true);
  } catch (const std::exception& e) {
    showErrorBox(this, QMessageBox::Critical, tr("Error"), QString::fromStdString(e.what()));
    return;
  }
  // Null when the box yields no object, as for the entry without normalisation; the writers get
  // that null pointer as it is.
  const auto normalization =
      std::dynamic_pointer_cast<tavri::ms::Normalization>(ui_->normalizationBox->getCurrentObject());
  const QString suggested = QString::fromStdString(suggestedName_) + " - " + ui_->normalizationBox->getText();
  const QString path =
      getSaveFileNameWithLastDir(this, tr("Select File Name"), QString(), suggested,
                                 mode_ == CSV ? tr("csv (*.csv);;All (*.*)") : tr("ImzMl (*.imzml);;All (*.*)"));
  if (path.isEmpty()) return;
  // Deletes existing files, so the checks of the objects and intervals stand above it.
  if (!clearTargets(path)) return;

  ProgressReportDialog progress(this);
  const std::string target = path.toStdString();
  if (mode_ == CSV) {
    const bool spectraInColumns = ui_->spectraInColsCheckBox->isChecked();
    std::unique_ptr<tavri::ms::exporter::ExporterCSV> exporter;
    try {
      // Built outside run(), so that a failure to create it is caught here and leaves the dialog
      // open.
      exporter = std::make_unique<tavri::ms::exporter::ExporterCSV>(
          target, (QCoreApplication::applicationName() + " Version " + QCoreApplication::applicationVersion())
                      .toStdString());
    } catch (const std::exception& e) {
      showErrorBox(this, QMessageBox::Critical, tr("Error"), QString::fromStdString(e.what()));
      return;
    }
    // The lambda holds references to locals, so run() may return only after the work has ended;
    // the exporter is destroyed right after it.
    progress.run(
        [&] {
          exporter->writeSpectraGroup(spectraGroup, object, intervals, rangeName, normalization, spectraInColumns,
                                      progress.getCallback());
        },
        0);
    exporter.reset();
  } else {
    const bool metaspace = mode_ == METASPACE;
    if (metaspace) {
      tavri::ms::MetaInformation polarity;
      // The choice goes into the project's global meta information, from which the constructor
      // preselects the mode the next time.
      polarity.setValue("Polarity", ui_->positiveModeRadioButton->isChecked() ? "Positive" : "Negative");
      if (const auto storage = spectraGroup->getStorage()) storage->setGlobalMetaInformation(polarity);
    }
    progress.run(
        [&] {
          tavri::ms::exporter::imzml::ExporterImzml().exportSpectra(spectraGroup, object, intervals, normalization,
                                                                    target, progress.getCallback(), metaspace);
        },
        0);
  }
  // The writers leave no file behind after an error or a cancellation.
  if (progress.hasError() || progress.getCallback().isCancelled()) {
    QDialog::reject();
    return;
  }
  QDialog::accept();
}
