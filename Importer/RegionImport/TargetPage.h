#pragma once

#include <QWizardPage>

#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class RegionImportModel;
class RegionTreeWidget;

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
  void setupUi();

  std::shared_ptr<RegionImportModel> model_;
  QCheckBox* createRegionCheckBox_;
  QFrame* line_;
  QWidget* regionNameWidget_;
  QLabel* label_;
  QLineEdit* regionNameLineEdit_;
  RegionTreeWidget* treeWidget_;
};
