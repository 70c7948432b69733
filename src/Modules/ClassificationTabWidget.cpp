/*
 * Brings together the training classes, the validation classes and the tree of regions to
 * classify. The training classes lead: their number, names and colours are copied to the
 * validation classes whenever a tab other than the first is shown, and again in validate. Class i
 * therefore means the same class in both sets once that copy has run. Region models and roots go
 * to all three trees together, followed by the emphasis.
 */
#include "src/Modules/ClassificationTabWidget.h"

#include <QFormLayout>
#include <QTabBar>

#include "Storage/Attributes/ViewAttributeSync.h"
#include "Storage/RegionTree/RegionMetaTypes.h"
#include "Storage/RegionTree/RegionTreeModel.h"
#include "Storage/RegionTree/RegionTreeView.h"
#include "Storage/RegionTree/RegionTreeWidget.h"
#include "src/Model/TavriLabModel.h"
#include "src/Modules/ClassCreationTabWidget.h"
#include "tavri/Callback.h"
#include "tavri/ms/AbstractRegion.h"
#include "ui_ClassificationTabWidget.h"

ClassificationTabWidget::ClassificationTabWidget(TavriLabModel* model, QWidget* parent)
    : QTabWidget(parent),
      ui_(std::make_unique<Ui::ClassificationTabWidget>()),
      training_(nullptr),
      validation_(nullptr),
      model_(model) {
  ui_->setupUi(this);
  training_ = new ClassCreationTabWidget(model, ui_->trainingTab);
  ui_->trainingLayout->setWidget(0, QFormLayout::FieldRole, training_);
  validation_ = new ClassCreationTabWidget(model, ui_->validatioTab);
  // Locked names also switch off automatic naming in these tabs, so checking a validation region
  // cannot overwrite the name copied from training.
  validation_->setNamesEditable(false);
  // The number of validation classes follows training alone, so the user gets no "+" here.
  validation_->setAddClassTabEnabled(false);
  ui_->validationLayout->setWidget(0, QFormLayout::FieldRole, validation_);
  setCurrentIndex(0);
  connect(tabBar(), &QTabBar::currentChanged, this, &ClassificationTabWidget::updateStatusValidationClassificationTab);
}

ClassificationTabWidget::~ClassificationTabWidget() = default;

QString ClassificationTabWidget::getClassName(int i) const { return training_->getClassName(i); }

QString ClassificationTabWidget::getClassColor(int i) const { return training_->getClassColor(i); }

std::vector<std::vector<std::shared_ptr<tavri::ms::AbstractRegion>>> ClassificationTabWidget::getTrainingRegions()
    const {
  std::vector<std::vector<std::shared_ptr<tavri::ms::AbstractRegion>>> regions;
  // Classes without checked regions give an empty list and are not skipped, so the position in the
  // result stays the class index.
  for (int i = 0; i < training_->getNumberOfClasses(); ++i) regions.push_back(training_->getClassRegions(i));
  return regions;
}

std::vector<std::vector<std::shared_ptr<tavri::ms::AbstractRegion>>> ClassificationTabWidget::getValidationRegions()
    const {
  std::vector<std::vector<std::shared_ptr<tavri::ms::AbstractRegion>>> regions;
  for (int i = 0; i < validation_->getNumberOfClasses(); ++i) regions.push_back(validation_->getClassRegions(i));
  return regions;
}

std::vector<std::shared_ptr<tavri::ms::AbstractRegion>> ClassificationTabWidget::getClassificationRegions() const {
  return ui_->classificationTree->getCheckedRegions();
}

RegionTreeWidget& ClassificationTabWidget::getClassificationTree() const { return *ui_->classificationTree; }

void ClassificationTabWidget::updateStatusValidationClassificationTab(int index) {
  // The first tab is where the training classes are edited, so nothing is copied while the user
  // goes there.
  if (index == 0) return;
  const int classes = training_->getNumberOfClasses();
  // Comes before names and colours are set, because setting them for an index without a class does
  // nothing.
  validation_->setNumberOfFixedClasses(classes);
  bool everyClassHasRegions = true;
  for (int i = 0; i < classes; ++i) {
    validation_->setClassName(i, training_->getClassName(i));
    validation_->setClassColor(i, training_->getClassColor(i));
    if (training_->getClassRegions(i).empty()) everyClassHasRegions = false;
  }
  // Validation and classification stay disabled until every training class has at least one
  // region.
  validation_->setEnabled(everyClassHasRegions);
  ui_->classificationTree->setEnabled(everyClassHasRegions);
}

bool ClassificationTabWidget::validate(tavri::Callback& reporter) {
  // Any index but 0 forces the copy, so the check also holds when the user never left the first
  // tab.
  updateStatusValidationClassificationTab(1);
  const int classes = training_->getNumberOfClasses();
  bool someWith = false;
  bool someWithout = false;
  for (int i = 0; i < classes; ++i) {
    // Classes are checked in order and the first problem ends the check, so at most one error is
    // reported.
    if (training_->getClassName(i).isEmpty()) {
      reporter.error(tr("Class %0 has no name").arg(i + 1).toStdString());
      return false;
    }
    if (training_->getClassRegions(i).empty()) {
      reporter.error(tr("Class %0 has no training data").arg(i + 1).toStdString());
      return false;
    }
    // Validation regions are needed for all classes or for none. If class 1 has some and class 2
    // has none, the second round finds someWith set and fails; with none anywhere, only
    // someWithout is set and the check passes.
    const bool with = !validation_->getClassRegions(i).empty();
    if ((with && someWithout) || (!with && someWith)) {
      // Shows the validation tab, where the missing regions have to be checked.
      setCurrentIndex(1);
      reporter.error(tr("Select validation regions for each Class").toStdString());
      return false;
    }
    (with ? someWith : someWithout) = true;
  }
  // Reached only when every class has passed; the failing paths report an error instead.
  reporter.finished();
  return true;
}

void ClassificationTabWidget::setRegionModel(QAbstractItemModel* model,
                                             const std::vector<std::shared_ptr<tavri::ms::AbstractRegion>>& bold) {
  const auto* regions = qobject_cast<const RegionTreeModel*>(model);
  root_ = regions && regions->rowCount() > 0 ? regions->getRegion(regions->index(0, 0)) : nullptr;
  bold_ = bold;
  training_->setRegionModel(model, bold);
  validation_->setRegionModel(model, bold);
  // For a model of another type the classification tree keeps the rows it has.
  if (regions) ui_->classificationTree->copyModelFrom(*regions);
  emphasize();
}

void ClassificationTabWidget::setRootRegion(const std::shared_ptr<tavri::ms::AbstractRegion>& root,
                                            const std::vector<std::shared_ptr<tavri::ms::AbstractRegion>>& bold) {
  root_ = root;
  bold_ = bold;
  training_->setRootRegion(root, bold);
  validation_->setRootRegion(root, bold);
  ui_->classificationTree->setRootRegion(root);
  // Has to follow the new root, because the bold filters are set on the model the tree holds at
  // that moment.
  emphasize();
}

void ClassificationTabWidget::emphasize() {
  RegionTreeWidget& tree = *ui_->classificationTree;
  // The tree widget itself is the owner of the filters, so they stay apart from those of the class
  // tabs.
  ClassCreationTabWidget::emphasizeRegions(tree, tree.getModel(), bold_);
  // Without a central model there are no shared attribute columns to register the view with.
  if (model_) model_->getViewAttributeSync().addView(tree.getTreeView(), ByFlag, ByFlag);
}
