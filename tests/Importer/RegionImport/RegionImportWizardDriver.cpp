/*
 * Puts known content into a grid project and operates the import wizard through its own pages and
 * widgets. A test fills the project, constructs the driver, opens a file, moves to the target
 * page, chooses the target and then runs the import. The driver owns the wizard, so the widgets it
 * hands out live no longer than the driver.
 */
#include "tests/Importer/RegionImport/RegionImportWizardDriver.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QTreeWidget>

#include "Importer/RegionImport/RegionImportSelectFilePage.h"
#include "Storage/RegionTree/RegionTreeWidget.h"
#include "tavri/ms/ObjectName.h"
#include "tests/Importer/RegionImport/RegionImportProject.h"

namespace tavri::test {

std::shared_ptr<ms::OpticalImage> addRegionImportPicture(const std::shared_ptr<ms::IStorage>& storage) {
  // The transform lays the 100 × 100 pixels over the root outline: world (-5, 95) is pixel (0, 0)
  // and (95, -5) is (100, 100).
  return storage->addOpticalImage(ms::ObjectName("Picture"), regionImportPng(regionImportPicture(100, 100)),
                                  ms::TransformMatrix(), regionImportWorldToPixel(5, 95),
                                  storage->getRootRegion()->getSpots().toVector());
}

void addRegionImportRegions(const std::shared_ptr<ms::IStorage>& storage) {
  const auto root = storage->getRootRegion();
  // Spots and outline take the same bounds so that they agree; A1's cells lie within A's.
  const auto a = root->createSubRegionWithPolygons("A", regionImportGridSpots(2, 4, 0, 3), regionImportCells(2, 4, 0, 3));
  a->setColor("#00ff00");
  a->createSubRegionWithPolygons("A1", regionImportGridSpots(2, 3, 0, 1), regionImportCells(2, 3, 0, 1));
  root->createSubRegionWithPolygons("B", regionImportGridSpots(6, 9, 6, 9), regionImportCells(6, 9, 6, 9));
}

RegionImportWizardDriver::RegionImportWizardDriver(std::shared_ptr<ms::IStorage> storage)
    : wizard_(std::make_unique<RegionImportWizard>(std::move(storage), nullptr)) {
  // Showing a QWizard starts it on its first page, so the current page is valid from here on.
  wizard_->show();
  QApplication::processEvents();
}

RegionImportWizardDriver::~RegionImportWizardDriver() = default;

bool RegionImportWizardDriver::openFile(const std::string& fileName) {
  return wizard_->findChild<RegionImportSelectFilePage*>()->openFile(QString::fromStdString(fileName));
}

QTreeWidget* RegionImportWizardDriver::regionTree() const {
  // The target page's tree has the same object name, so the search starts at the page, not at the
  // wizard.
  return wizard_->page(RegionImportWizard::SelectRegions)->findChild<QTreeWidget*>("treeWidget");
}

RegionTreeWidget* RegionImportWizardDriver::targetTree() const {
  return wizard_->page(RegionImportWizard::Target)->findChild<RegionTreeWidget*>("treeWidget");
}

void RegionImportWizardDriver::chooseTarget(const std::shared_ptr<ms::Region>& target, bool createNewRegion,
                                            const QString& name) {
  QWizardPage* page = wizard_->page(RegionImportWizard::Target);
  page->findChild<QCheckBox*>("createRegionCheckBox")->setChecked(createNewRegion);
  page->findChild<QLineEdit*>("regionNameLineEdit")->setText(name);
  targetTree()->setSelected({target});
}

bool RegionImportWizardDriver::importAndWait() {
  // The spy must exist before next(), or a page change during that call would go unrecorded.
  QSignalSpy pages(wizard_.get(), &QWizard::currentIdChanged);
  wizard_->next();
  // The import starts from a timer and ends by turning to the summary: an upper bound only.
  while (wizard_->currentId() != RegionImportWizard::Summary) {
    // Waiting runs the event loop, which the import's timer needs. The 60 seconds start anew after
    // each page change.
    if (!pages.wait(60000)) return false;
  }
  return true;
}

QString RegionImportWizardDriver::summaryText() const {
  return wizard_->findChild<QTextBrowser*>("webView")->toPlainText();
}

}  // namespace tavri::test
