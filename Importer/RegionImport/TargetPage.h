#pragma once

#include <QWizardPage>

#include <memory>

class RegionImportModel;

namespace Ui {
class TargetPage;
}

/// Page 3 of the region import wizard: the region of the project that takes the imported
/// regions, and whether they go below a new region of their own, named here.
class TargetPage : public QWizardPage {
  Q_OBJECT

public:
  TargetPage(std::shared_ptr<RegionImportModel> model, QWidget* parent);
  ~TargetPage() override;

  /// Next reads "Import" here.
  void initializePage() override;
  /// Exactly one region of the project is selected.
  bool isComplete() const override;
  /// Refuses a new region without name; stores the target, the mode and the name in the model.
  bool validatePage() override;

public Q_SLOTS:
  void on_createRegionCheckBox_toggled(bool checked);

private:

  std::unique_ptr<Ui::TargetPage> ui_;
  std::shared_ptr<RegionImportModel> model_;
};
