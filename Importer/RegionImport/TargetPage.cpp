#include "Importer/RegionImport/TargetPage.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSizePolicy>
#include <QVBoxLayout>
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

namespace {

// Only ordinary regions take sub-regions; attribute rows do not.
std::shared_ptr<tavri::ms::Region> targetPageRegion(const tavri::ms::AbstractRegionPtrList& selected) {
  if (selected.size() != 1) return nullptr;
  return std::dynamic_pointer_cast<tavri::ms::Region>(selected.front());
}

}  // namespace

TargetPage::TargetPage(std::shared_ptr<RegionImportModel> model, QWidget* parent)
    : QWizardPage(parent), model_(std::move(model)) {
  setupUi();
  treeWidget_->setRootRegion(model_->getStorage()->getRootRegion());
  treeWidget_->setRegionsCheckable(false);
  connect(treeWidget_, &RegionTreeWidget::selectionChanged, this, &TargetPage::completeChanged);
  QMetaObject::connectSlotsByName(this);
}

TargetPage::~TargetPage() = default;

void TargetPage::setupUi() {
  setObjectName("TargetPage");
  resize(744, 520);
  setWindowTitle("WizardPage");
  setTitle(tr("Add Regions"));
  setSubTitle(tr("Select a Region to store the imported regions"));
  auto* column = new QVBoxLayout(this);
  column->setObjectName("verticalLayout");
  auto* row = new QHBoxLayout();
  row->setObjectName("horizontalLayout");
  createRegionCheckBox_ = new QCheckBox(tr("Create new region"), this);
  createRegionCheckBox_->setObjectName("createRegionCheckBox");
  row->addWidget(createRegionCheckBox_);
  line_ = new QFrame(this);
  line_->setObjectName("line");
  line_->setFrameShape(QFrame::VLine);
  line_->setFrameShadow(QFrame::Sunken);
  row->addWidget(line_);
  regionNameWidget_ = new QWidget(this);
  regionNameWidget_->setObjectName("regionNameWidget");
  regionNameWidget_->setEnabled(false);
  regionNameWidget_->setMinimumWidth(100);
  auto* nameRow = new QHBoxLayout(regionNameWidget_);
  nameRow->setObjectName("horizontalLayout_2");
  nameRow->setSpacing(6);
  nameRow->setContentsMargins(0, 0, 0, 0);
  label_ = new QLabel(tr("Main Region"), regionNameWidget_);
  label_->setObjectName("label");
  nameRow->addWidget(label_);
  regionNameLineEdit_ = new QLineEdit(regionNameWidget_);
  regionNameLineEdit_->setObjectName("regionNameLineEdit");
  nameRow->addWidget(regionNameLineEdit_);
  row->addWidget(regionNameWidget_);
  column->addLayout(row);
  treeWidget_ = new RegionTreeWidget(this);
  treeWidget_->setObjectName("treeWidget");
  treeWidget_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  column->addWidget(treeWidget_);
}

void TargetPage::on_createRegionCheckBox_toggled(bool checked) {
  regionNameWidget_->setEnabled(checked);
}

void TargetPage::initializePage() {
  setButtonText(QWizard::NextButton, tr("Import"));
}

bool TargetPage::isComplete() const {
  return targetPageRegion(treeWidget_->getSelectedRegions()) != nullptr;
}

bool TargetPage::validatePage() {
  const bool createNewRegion = createRegionCheckBox_->isChecked();
  const std::string name = regionNameLineEdit_->text().toStdString();
  // The new region needs a name a region can have.
  if (createNewRegion && !tavri::ms::ObjectName::isValid(name)) return false;
  const auto target = targetPageRegion(treeWidget_->getSelectedRegions());
  if (!target) return false;
  const tavri::ms::io::ImportedRegion& root = model_->getRoot();
  tavri::ms::MetaInformation meta = root.getMetaInformation();
  meta.setValue("name", name);
  model_->setRoot(tavri::ms::io::ImportedRegion(root.getPolygons(), std::move(meta), root.getAttributeValues(),
                                                root.getSubRegions()));
  model_->setCreateNewRegion(createNewRegion);
  model_->setTargetRegion(target);
  return true;
}
