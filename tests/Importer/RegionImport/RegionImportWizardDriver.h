// Drives the region import wizard as a user would, over projects of RegionImportProject.h: a
// picture of 100 × 100 pixels laid on the grid (pixel = (x + 5, 95 − y)) and the regions
// A (columns 2..4, rows 0..3) with A1 (columns 2..3, rows 0..1) and B (columns 6..9, rows 6..9).
#pragma once

#include <QString>

#include <memory>
#include <string>

#include "Importer/RegionImport/RegionImportWizard.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/OpticalImage.h"
#include "tavri/ms/Region.h"

class QTreeWidget;
class RegionTreeWidget;

namespace tavri::test {

/// Adds the picture as the optical image "Picture".
std::shared_ptr<ms::OpticalImage> addRegionImportPicture(const std::shared_ptr<ms::IStorage>& storage);

/// Adds A with A1 and B below the root.
void addRegionImportRegions(const std::shared_ptr<ms::IStorage>& storage);

/// The wizard, shown, over a project.
class RegionImportWizardDriver {
public:
  explicit RegionImportWizardDriver(std::shared_ptr<ms::IStorage> storage);
  ~RegionImportWizardDriver();

  RegionImportWizard& wizard() { return *wizard_; }
  /// Chooses the file on the first page, as the file dialog would hand it over.
  bool openFile(const std::string& fileName);
  QTreeWidget* regionTree() const;
  RegionTreeWidget* targetTree() const;
  /// On the target page: selects the region, sets the mode and the name.
  void chooseTarget(const std::shared_ptr<ms::Region>& target, bool createNewRegion, const QString& name);
  /// Presses Next on the target page and waits until the summary shows.
  bool importAndWait();
  QString summaryText() const;

private:
  std::unique_ptr<RegionImportWizard> wizard_;
};

}  // namespace tavri::test
