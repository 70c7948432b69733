#pragma once

#include <QWizard>

#include <memory>

namespace tavri::ms {
class IStorage;
}
class QCloseEvent;
class RegionImportModel;

namespace Ui {
class RegionImportWizard;
}

/// Imports regions from a region exchange file into the open project: choose the file, align
/// its image onto one of the project's optical images unless the project holds that very image,
/// choose the regions and the target region, import in the background, read the summary.
class RegionImportWizard : public QWizard {
  Q_OBJECT

public:
  enum PageId { SelectFile = 0, CoRegistration = 1, SelectRegions = 2, Target = 3, Import = 4, Summary = 5 };

  RegionImportWizard(std::shared_ptr<tavri::ms::IStorage> storage, QWidget* parent);
  ~RegionImportWizard() override;

  const std::shared_ptr<RegionImportModel>& getModel() const { return model_; }

  /// Refused while the import runs.
  void reject() override;

protected:
  /// Refused while the import runs.
  void closeEvent(QCloseEvent* event) override;

private:
  /// Tells the user when the import page is current, and says so.
  bool refuseClosing();

  std::unique_ptr<Ui::RegionImportWizard> ui_;
  std::shared_ptr<RegionImportModel> model_;
};
