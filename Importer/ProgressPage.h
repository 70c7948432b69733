#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWizardPage>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Importer/ImporterModel.h"

namespace tavri {
class CheckDiskSpaceCallback;
}
namespace tavri::ms {
class IStorage;
}

namespace Ui {
class ProgressPage;
}

/// The wizard's last page: a summary of the import, the run into a chosen project file with a
/// progress panel, Cancel and a free-space watch, then the import report, also stored in the
/// new project.
class ProgressPage : public QWizardPage {
  Q_OBJECT

public:
  /// Bytes available on the volume of a path.
  using FreeSpaceProvider = std::function<std::uint64_t(const std::string& path)>;
  /// Makes the watch of the target's volume for one run (path, minimum free bytes).
  using DiskSpaceWatchFactory =
      std::function<std::unique_ptr<tavri::CheckDiskSpaceCallback>(const std::string& path, std::uint64_t minimum)>;

  /// The import stops when less than this stays free on the target's volume (1 GiB).
  static constexpr std::uint64_t MinimumFreeSpace = 1073741824;

  ProgressPage(std::shared_ptr<ImporterModel> model, QWidget* parent);
  ~ProgressPage() override;

  void initializePage() override;
  /// Runs the import (the page stays, showing the report); after a successful run, accepts.
  bool validatePage() override;

  bool isRunning() const { return running_; }
  QString getTargetFileName() const { return targetFileName_; }
  /// Writes the plain-text report as the project's "Comment".
  void storePlainTextReport(const std::shared_ptr<tavri::ms::IStorage>& storage) const;

  QStringList getSettingsLines() const;
  QStringList getTimingLines() const;
  QStringList getWarningLines() const;
  /// The first line as a heading in the colour, the others below it; lines are escaped.
  static QString sectionToHtml(const QStringList& lines, const QColor& color);
  static QString dataSetsToHtml(const std::vector<QStringList>& summaries);

  /// Other ways to measure free space (tests, other media); the volume's own by default.
  void setFreeSpaceProvider(FreeSpaceProvider provider);
  void setDiskSpaceWatchFactory(DiskSpaceWatchFactory factory);

private:
  bool startImport();
  bool isTargetInUse(const QString& fileName) const;
  void removeTargetFiles() const;
  void showLowDiskSpaceMessage(const tavri::CheckDiskSpaceCallback& watch);
  void showFinishedReport();
  void setNavigationEnabled(bool enabled);
  void setWizardButtonVisible(int which, bool visible);

  std::unique_ptr<Ui::ProgressPage> ui_;
  std::shared_ptr<ImporterModel> model_;
  /// The summary's header, shown again when a run did not happen or did not succeed.
  QString summarySubTitle_;
  QString targetFileName_;
  bool compression_ = false;
  bool importDone_ = false;
  bool running_ = false;
  std::vector<QStringList> summaries_;
  std::uint64_t spaceBeforeImport_ = 0;
  FreeSpaceProvider freeSpace_;
  DiskSpaceWatchFactory diskSpaceWatch_;
};
