#pragma once

#include <QModelIndex>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWizardPage>

#include <memory>
#include <optional>

#include "Importer/SourceIdMetaType.h"
#include "tavri/ms/importer/Importer.h"
#include "tavri/ms/importer/Source.h"

class ActionDelegate;
class ImporterModel;
class ProgressReportDialog;
class ProjectTreeModel;
class QMenu;
class SequenceView;

/// True when the suffix of any of the names is "qsx", exactly.
bool containsQsxFile(const QStringList& fileNames);

namespace Ui {
class SourcesPage;
}

/// Page 1 of the data-set import wizard: collects the data sets (sequences, project files,
/// imzML files), arranges them in the sequence view, picks their regions in a tree, edits
/// their properties and saves the import project. While shown it keeps the sources in an
/// importer of its own and hands them to the shared model whenever it is left.
class SourcesPage : public QWizardPage {
  Q_OBJECT

public:
  using SourceId = tavri::ms::importer::SourceId;

  SourcesPage(std::shared_ptr<ImporterModel> model, QWidget* parent);
  ~SourcesPage() override;

  /// Files added when the page is first shown with an empty import.
  void setInitialFiles(const QStringList& fileNames) { initialFiles_ = fileNames; }

  void initializePage() override;
  void cleanupPage() override;
  bool validatePage() override;
  bool isComplete() const override;

  /// Creates, checks and adds the source of one file; none after a refusal, which the user
  /// has been told about.
  std::optional<SourceId> createSource(const QString& fileName, int preference);
  /// The sequence files in the folders below the folder, breadth first: a folder holding
  /// sequence files is not descended into, and the folder itself is not searched.
  void addSequencesBelow(const QString& folder);
  /// The count of the warnings, the first five and "..." for more, in an information box.
  void showWarningBox(const QString& fileName, QStringList warnings);

  int getSourcePreference() const { return sourcePreference_; }
  tavri::ms::importer::Importer& getImporter() { return *importer_; }
  ProjectTreeModel& getTreeModel() const { return *treeModel_; }
  SequenceView& getSequenceView() const;

public Q_SLOTS:
  void clearSources();
  void onCustomContextMenuRequested(QPoint point);
  void onActionDeselectSubregionsClicked();
  void onActionDeselectSubregionsRecursivelyClicked();
  void onActionSelectSubregionsClicked();
  void onActionSelectSubregionsRecursivelyClicked();
  void on_deleteItemButton_clicked();
  void onCurrentSourceChanged(QModelIndex current, QModelIndex previous);
  void onRegionCheckStateChanged(QModelIndex index);
  void on_saveProjectButton_clicked();
  void onSequenceViewItemChanged(tavri::ms::importer::SourceId sid);
  void on_moveUpButton_clicked();
  void on_moveDownButton_clicked();
  void on_openAllQsxFromDirButton_clicked();
  void addSource();
  void addSource(QStringList fileNames);
  void onDelegateEditActionTriggered();
  void on_treeView_doubleClicked(QModelIndex index);

private:
  void setWizardButtonsEnabled(bool enabled);
  void checkOutSources();
  void checkInSources();
  void displaySource(SourceId id);
  std::unique_ptr<tavri::ms::importer::Source> createImzmlSource(const QString& fileName, ProgressReportDialog& dialog);
  void showOpenWarnings(const QString& fileName, ProgressReportDialog& dialog);
  bool checkSpectraKind(const tavri::ms::importer::Source& source);
  /// Acceptance checks of a new source; false after the refusal was shown.
  bool acceptSource(const QString& fileName, const tavri::ms::importer::Source& source);
  void setChildrenCheckState(const QModelIndex& parent, Qt::CheckState state, bool recursive);
  void moveCurrentSource(int offset);
  /// Delete for a data-set row, the moves where they are possible.
  void updateButtons(const QModelIndex& current);
  /// The properties dialog of the row.
  void editRow(const QModelIndex& index);
  SourceId sourceOf(const QModelIndex& index) const;

  std::unique_ptr<Ui::SourcesPage> ui_;
  ProjectTreeModel* treeModel_;
  std::shared_ptr<ImporterModel> model_;
  int sourcePreference_ = 7;
  ActionDelegate* delegate_;
  QMenu* contextMenu_;
  QModelIndex contextIndex_;
  QStringList initialFiles_;
  std::unique_ptr<tavri::ms::importer::Importer> importer_;
};
