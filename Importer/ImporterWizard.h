#pragma once

#include <QStringList>
#include <QWizard>

/// The data-set import wizard: turns data files into a new project. For now it shows nothing;
/// its pages arrive with the import GUI.
class ImporterWizard : public QWizard {
  Q_OBJECT

public:
  /// The files to import first; may be empty.
  ImporterWizard(const QStringList& files, QWidget* parent);
  ~ImporterWizard() override;

Q_SIGNALS:
  /// The user asks to open the project the import wrote.
  void openImportedDatasetButtonClicked(QString fileName);

private:
  QStringList files_;
};
