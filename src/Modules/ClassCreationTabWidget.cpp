/*
 * Keeps one tab per class in the order fixed classes, closable classes, then an optional "+" page,
 * and the class index is the tab index. Each check change in a tab leads to onCheckStateChanged,
 * which hands every class the regions checked in the others, so no region can be picked twice.
 * Code that adds or removes tabs runs under a guard on rearranging_, because the tab bar reports a
 * new current tab in the middle of such changes. After a removal the caller has to renumber the
 * tabs and refresh the exclusions.
 */
#include "src/Modules/ClassCreationTabWidget.h"

#include <QFont>
#include <QTabBar>

#include <vector>

#include "Common/ModelItemDataFilter.h"
#include "Storage/Attributes/ViewAttributeSync.h"
#include "Storage/RegionTree/RegionTreeModel.h"
#include "Storage/RegionTree/RegionTreeView.h"
#include "Storage/StorageObjectItemRole.h"
#include "src/Model/TavriLabModel.h"
#include "src/Modules/ChosenObject.h"
#include "src/Modules/ClassDataWidget.h"
#include "Storage/RegionTree/RegionMetaTypes.h"
#include "tavri/ms/AbstractRegion.h"
#include "ui_ClassCreationTabWidget.h"

namespace {

// Holds back the tab bar's current-tab notification while the tabs are rearranged in code: a
// removal or insertion may pass the current tab to "+", which must not add a class.
class ClassCreationTabGuard {
public:
  // Saves the earlier value instead of assuming false, so that a guard inside another one does not
  // end the outer one's protection.
  explicit ClassCreationTabGuard(bool& busy) : busy_(busy), was_(busy) { busy_ = true; }
  ~ClassCreationTabGuard() { busy_ = was_; }
  ClassCreationTabGuard(const ClassCreationTabGuard&) = delete;
  ClassCreationTabGuard& operator=(const ClassCreationTabGuard&) = delete;

private:
  bool& busy_;
  bool was_;
};

}  // namespace

ClassCreationTabWidget::ClassCreationTabWidget(TavriLabModel* model, QWidget* parent)
    : QTabWidget(parent), ui_(std::make_unique<Ui::ClassCreationTabWidget>()), model_(model) {
  ui_->setupUi(this);
  setTabsClosable(true);
  // "+" comes first and the fixed classes are inserted before it. The tab bar is connected only
  // after the set-up, so building the tabs cannot add a class.
  setAddClassTabEnabled(true);
  setNumberOfFixedClasses(2);
  setCurrentIndex(0);
  connect(tabBar(), &QTabBar::currentChanged, this, &ClassCreationTabWidget::onMyCurrentTabChanged);
  connect(tabBar(), &QTabBar::tabCloseRequested, this, &ClassCreationTabWidget::onTabCloseRequest);
}

ClassCreationTabWidget::~ClassCreationTabWidget() = default;

int ClassCreationTabWidget::getNumberOfClasses() const { return addClassTab_ ? count() - 1 : count(); }

ClassDataWidget* ClassCreationTabWidget::getClassWidget(int index) const {
  // The upper bound also shuts out "+", which sits at index getNumberOfClasses() while it exists.
  if (index < 0 || index >= getNumberOfClasses()) return nullptr;
  return qobject_cast<ClassDataWidget*>(widget(index));
}

QString ClassCreationTabWidget::getClassName(int index) const {
  const ClassDataWidget* tab = getClassWidget(index);
  return tab ? tab->getName() : QString();
}

QString ClassCreationTabWidget::getClassColor(int index) const {
  const ClassDataWidget* tab = getClassWidget(index);
  return tab ? tab->getColor() : QString();
}

tavri::ms::AbstractRegionPtrList ClassCreationTabWidget::getClassRegions(int index) const {
  const ClassDataWidget* tab = getClassWidget(index);
  return tab ? tab->getCheckedRegions() : tavri::ms::AbstractRegionPtrList();
}

std::vector<ChosenObject> ClassCreationTabWidget::getChosenClassRegions(int index) const {
  std::vector<ChosenObject> chosen;
  const ClassDataWidget* tab = getClassWidget(index);
  if (!tab) return chosen;
  const RegionTreeModel& rows = *tab->getRegionModel();
  for (const auto& region : tab->getCheckedRegions()) {
    // The row keeps the name of a region deleted meanwhile; the refusal tells it.
    chosen.emplace_back(region, rows.data(rows.indexOfRegion(region), Qt::DisplayRole).toString().toStdString());
  }
  return chosen;
}

void ClassCreationTabWidget::setClassName(int index, const QString& name) {
  if (ClassDataWidget* tab = getClassWidget(index)) tab->setName(name);
}

void ClassCreationTabWidget::setClassColor(int index, const QString& colorName) {
  if (ClassDataWidget* tab = getClassWidget(index)) tab->setColor(colorName);
}

void ClassCreationTabWidget::setNamesEditable(bool editable) {
  // Remembered as well as applied, because addClassTab gives the same setting to tabs made later.
  namesEditable_ = editable;
  for (int i = 0; i < getNumberOfClasses(); ++i) getClassWidget(i)->setEditable(editable);
}

void ClassCreationTabWidget::setClassPropertiesVisible(bool visible) {
  propertiesVisible_ = visible;
  for (int i = 0; i < getNumberOfClasses(); ++i) getClassWidget(i)->setPropertiesVisible(visible);
}

void ClassCreationTabWidget::setNumberOfFixedClasses(int count) {
  bool removed = false;
  // Fixed classes fill the indices 0 to fixedClasses_ - 1. Going from 4 to 2 removes index 3, then
  // index 2, and the closable tabs behind them move up.
  while (fixedClasses_ > count) {
    removeClassTab(fixedClasses_ - 1);
    --fixedClasses_;
    removed = true;
  }
  while (fixedClasses_ < count) {
    // Inserts at fixedClasses_, so the counter may go up only afterwards.
    addClassTab(true);
    ++fixedClasses_;
  }
  renumber();
  // The regions of the removed classes have to become available in the remaining ones.
  if (removed) onCheckStateChanged();
}

void ClassCreationTabWidget::setAddClassTabEnabled(bool enabled) {
  if (enabled == addClassTab_) return;
  ClassCreationTabGuard guard(rearranging_);
  if (!enabled) {
    // Asked before the loop changes the count. With 2 fixed classes, 1 closable one and "+",
    // count() is 4, which exceeds 2 + 1.
    const bool hadClosable = count() > fixedClasses_ + 1;
    while (count() > fixedClasses_ + 1) removeClassTab(fixedClasses_);
    QWidget* plus = widget(count() - 1);
    if (currentIndex() == count() - 1 && count() > 1) setCurrentIndex(count() - 2);
    removeTab(count() - 1);
    // QTabWidget::removeTab only takes the page out and does not delete it.
    delete plus;
    // Must be cleared before the exclusions are refreshed: while it is set, getNumberOfClasses
    // subtracts one tab for "+".
    addClassTab_ = false;
    if (hadClosable) onCheckStateChanged();
    return;
  }
  const int plus = addTab(new QWidget(this), QStringLiteral("+"));
  // The style decides on which side the close button sits, so both sides are cleared.
  tabBar()->setTabButton(plus, QTabBar::LeftSide, nullptr);
  tabBar()->setTabButton(plus, QTabBar::RightSide, nullptr);
  addClassTab_ = true;
}

void ClassCreationTabWidget::setRootRegion(const tavri::ms::AbstractRegionPtr& root,
                                           const tavri::ms::AbstractRegionPtrList& bold) {
  root_ = root;
  bold_ = bold;
  if (ClassDataWidget* first = getClassWidget(0)) {
    first->setRootRegion(root);
    emphasize(*first);
    // The other tabs copy the first tab's model instead of building their own from the root.
    for (int i = 1; i < getNumberOfClasses(); ++i) {
      getClassWidget(i)->setRegionModel(first->getRegionModel());
      emphasize(*getClassWidget(i));
    }
  }
  registerTreeViews();
  onCheckStateChanged();
}

void ClassCreationTabWidget::setRegionModel(QAbstractItemModel* model, const tavri::ms::AbstractRegionPtrList& bold) {
  const auto* regions = qobject_cast<const RegionTreeModel*>(model);
  // The root is the region of the first top-level row; an empty model or one of another type gives
  // null.
  root_ = regions && regions->rowCount() > 0 ? regions->getRegion(regions->index(0, 0)) : nullptr;
  bold_ = bold;
  for (int i = 0; i < getNumberOfClasses(); ++i) {
    getClassWidget(i)->setRegionModel(model);
    emphasize(*getClassWidget(i));
  }
  registerTreeViews();
  onCheckStateChanged();
}

void ClassCreationTabWidget::onMyCurrentTabChanged(int index) {
  // "+" is the last tab while it exists, so other indices are ordinary class tabs.
  if (rearranging_ || !addClassTab_ || index != count() - 1) return;
  addClassTab(false);
  {
    ClassCreationTabGuard guard(rearranging_);
    // With two classes and "+", choosing index 2 puts the new class at 2 and moves "+" to 3;
    // count() is then 4, and index 2 is shown.
    setCurrentIndex(count() - 2);
  }
  registerTreeViews();
}

void ClassCreationTabWidget::onTabCloseRequest(int index) {
  if (!getClassWidget(index)) return;
  removeClassTab(index);
  renumber();
  // The closed class's regions are free again in every other class at once.
  onCheckStateChanged();
  Q_EMIT classDataChanged();
}

// Reads the checks of all classes before changing any tree. If class 1 has A, class 2 has B and
// class 3 has nothing, then class 1 excludes B, class 2 excludes A and class 3 excludes both.
void ClassCreationTabWidget::onCheckStateChanged() {
  const int classes = getNumberOfClasses();
  std::vector<tavri::ms::AbstractRegionPtrList> checked;
  checked.reserve(static_cast<std::size_t>(classes));
  for (int i = 0; i < classes; ++i) checked.push_back(getClassWidget(i)->getCheckedRegions());
  for (int i = 0; i < classes; ++i) {
    tavri::ms::AbstractRegionPtrList others;
    for (int j = 0; j < classes; ++j) {
      if (j != i) others.insert(others.end(), checked[j].begin(), checked[j].end());
    }
    getClassWidget(i)->setExcludedRegions(others);
  }
}

void ClassCreationTabWidget::addClassTab(bool fixed) {
  ClassCreationTabGuard guard(rearranging_);
  // Fetched before the new tab is inserted, so it is null only when no class exists yet; the tree
  // is then built from the root, if one is set.
  ClassDataWidget* first = getClassWidget(0);
  auto* tab = new ClassDataWidget(this);
  tab->setPropertiesVisible(propertiesVisible_);
  tab->setEditable(namesEditable_);
  if (first) {
    tab->setRegionModel(first->getRegionModel());
  } else if (root_) {
    tab->setRootRegion(root_);
  }
  emphasize(*tab);
  // Connected before the exclusion update, so outside listeners hear of a check before the other
  // trees are adjusted.
  connect(tab, &ClassDataWidget::classDataChanged, this, &ClassCreationTabWidget::classDataChanged);
  connect(tab, &ClassDataWidget::classDataChanged, this, &ClassCreationTabWidget::onCheckStateChanged);
  // Comes after the model is set, since the rows to be opened must exist by then.
  if (first) tab->synchronizeWith(first);
  if (fixed) {
    const int index = insertTab(fixedClasses_, tab, QString());
    tabBar()->setTabButton(index, QTabBar::LeftSide, nullptr);
    tabBar()->setTabButton(index, QTabBar::RightSide, nullptr);
  } else {
    // The number of classes is also the index of "+", so the new class lands directly in front of
    // it.
    insertTab(getNumberOfClasses(), tab, QString());
  }
  renumber();
  onCheckStateChanged();
}

void ClassCreationTabWidget::removeClassTab(int index) {
  ClassCreationTabGuard guard(rearranging_);
  QWidget* tab = widget(index);
  // Moves away before the removal, so that the left neighbour is shown and not whichever tab the
  // tab bar would pick.
  if (index == currentIndex() && index > 0) setCurrentIndex(index - 1);
  removeTab(index);
  // Gone with its tab: a hidden class would keep links and filters alive.
  delete tab;
}

// Titles follow the position: when the third of four classes is closed, the former "Class 4"
// becomes "Class 3".
void ClassCreationTabWidget::renumber() {
  for (int i = 0; i < getNumberOfClasses(); ++i) setTabText(i, tr("Class %1").arg(i + 1));
}

void ClassCreationTabWidget::registerTreeViews() {
  if (!model_) return;
  for (int i = 0; i < getNumberOfClasses(); ++i) {
    model_->getViewAttributeSync().addView(getClassWidget(i)->getTreeView(), ByFlag, ByFlag);
  }
}

void ClassCreationTabWidget::emphasize(ClassDataWidget& tab) const { emphasizeRegions(tab, tab.getRegionModel(), bold_); }

// The filters are direct children of the owner, which is how the next call finds and deletes them.
// An owner should therefore hold no other filters of this type as direct children.
void ClassCreationTabWidget::emphasizeRegions(QObject& owner, QAbstractItemModel* model,
                                              const std::vector<std::shared_ptr<tavri::ms::AbstractRegion>>& bold) {
  // The last emphasis belongs to the rows the tree had then.
  for (auto* old : owner.findChildren<ModelItemDataFilter*>(QString(), Qt::FindDirectChildrenOnly)) delete old;
  QFont font;
  font.setWeight(75);
  for (const auto& region : bold) {
    if (!region) continue;
    // Without restoring: the bold stays when the filter goes.
    auto* filter = new ModelItemDataFilter(&owner, false);
    filter->setModel(model);
    // Rows are matched by object id, not by position, so sorting does not matter.
    filter->setFilter(ObjectIdRole, QString::fromStdString(region->getId()), Qt::FontRole, font, 0);
  }
}
