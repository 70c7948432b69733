/*
 * Lets the user pick the project region that receives the import and, if wanted, name a new region
 * to hold it. The tree selection controls whether the wizard can go on, and leaving the page
 * writes the name, the choice and the target into the model for the importer. It needs the root
 * that the region selection has already put there.
 */
#include "Importer/RegionImport/TargetPage.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QWizard>

#include <utility>

#include "Importer/RegionImport/RegionImportModel.h"
#include "Storage/RegionTree/RegionMetaTypes.h"
#include "Storage/RegionTree/RegionTreeWidget.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/io/ImportedRegion.h"
#include "ui_TargetPage.h"

namespace {

// Only ordinary regions take sub-regions; attribute rows do not.
std::shared_ptr<tavri::ms::Region> targetPageRegion(const tavri::ms::AbstractRegionPtrList& selected) {
  if (selected.size() != 1) return nullptr;
  return std::dynamic_pointer_cast<tavri::ms::Region>(selected.front());
}

}  // namespace

TargetPage::TargetPage(std::shared_ptr<RegionImportModel> model, QWidget* parent)
    : QWizardPage(parent), ui_(std::make_unique<Ui::TargetPage>()), model_(std::move(model)) {
  ui_->setupUi(this);
  ui_->treeWidget->setRootRegion(model_->getStorage()->getRootRegion());
  ui_->treeWidget->setRegionsCheckable(false);
  // The wizard asks isComplete again only on this signal; without it the button would not follow
  // the selection.
  connect(ui_->treeWidget, &RegionTreeWidget::selectionChanged, this, &TargetPage::completeChanged);
}

TargetPage::~TargetPage() = default;

void TargetPage::on_createRegionCheckBox_toggled(bool checked) {
  ui_->regionNameWidget->setEnabled(checked);
}

void TargetPage::initializePage() {
  // Set through the page, so the text applies here only and other pages keep their own.
  setButtonText(QWizard::NextButton, tr("Import"));
}

bool TargetPage::isComplete() const {
  return targetPageRegion(ui_->treeWidget->getSelectedRegions()) != nullptr;
}

bool TargetPage::validatePage() {
  const bool createNewRegion = ui_->createRegionCheckBox->isChecked();
  // An invalid name matters only when a new region is wanted, since the importer otherwise passes
  // over the root and never reads its name.
  const std::string name = ui_->regionNameLineEdit->text().toStdString();
  // The new region needs a name a region can have.
  if (createNewRegion && !tavri::ms::ObjectName::isValid(name)) return false;
  const auto target = targetPageRegion(ui_->treeWidget->getSelectedRegions());
  if (!target) return false;
  const tavri::ms::io::ImportedRegion& root = model_->getRoot();
  tavri::ms::MetaInformation meta = root.getMetaInformation();
  meta.setValue("name", name);
  // The root is held as read-only, so it is rebuilt with the extended meta information, and the
  // outline, values and sub-regions are carried over unchanged.
  model_->setRoot(tavri::ms::io::ImportedRegion(root.getPolygons(), std::move(meta), root.getAttributeValues(),
                                                root.getSubRegions()));
  model_->setCreateNewRegion(createNewRegion);
  model_->setTargetRegion(target);
  return true;
}
