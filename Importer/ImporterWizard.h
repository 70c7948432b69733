#pragma once

#include <QString>
#include <QStringList>
#include <QWizard>

#include <memory>

class BaselineRemovalPage;
class BinningPage;
class ImporterModel;
class ProgressPage;
class ProjectTypeWizardPage;
class QCloseEvent;
class QEvent;
class SourcesPage;

/// The data-set import wizard: instrument type, data sets, common m/z axis, baseline removal,
/// then the import into a new project. Its pages share one model of the import.
class ImporterWizard : public QWizard {
  Q_OBJECT

public:
  /// The files the sources page adds when it starts; may be empty.
  ImporterWizard(const QStringList& files, QWidget* parent);
  ~ImporterWizard() override;

  bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
  /// The user asks to open the project the import wrote.
  void openImportedDatasetButtonClicked(QString fileName);

public Q_SLOTS:
  void onPageIdChanged(int id);
  void onOpenImportedDatasetButtonClicked();

protected:
  /// Refused while an import runs.
  void closeEvent(QCloseEvent* event) override;

private:
  std::shared_ptr<ImporterModel> model_;
  int previousPageId_ = 0;
  ProjectTypeWizardPage* projectTypePage_;
  SourcesPage* sourcesPage_;
  BinningPage* binningPage_;
  BaselineRemovalPage* baselineRemovalPage_;
  ProgressPage* progressPage_;
};
