#pragma once

#include <QWizardPage>

#include <memory>

#include "Importer/ImporterModel.h"

namespace Ui {
class ProjectTypeWizardPage;
}

/// The import wizard's first page: the kind of mass analyzer (TOF or FT-ICR), which fixes the
/// project type, or a saved import project to continue with.
class ProjectTypeWizardPage : public QWizardPage {
  Q_OBJECT

public:
  ProjectTypeWizardPage(std::shared_ptr<ImporterModel> model, QWidget* parent);
  ~ProjectTypeWizardPage() override;

  /// Every opening of the wizard starts with TOF.
  void initializePage() override;
  /// Asks before a change drops the data sets; loads an import project when that is chosen.
  bool validatePage() override;

Q_SIGNALS:
  /// The sources page is to drop its data sets.
  void resetToDefaults();

public Q_SLOTS:
  void on_projectTypeChange();

private:
  bool isTypeChanged() const;
  bool confirmClearSources();
  bool loadImportProject();

  std::unique_ptr<Ui::ProjectTypeWizardPage> ui_;
  std::shared_ptr<ImporterModel> model_;
};
