/*
 * Couples a region tree with a class name and colour that follow the checked regions while editing
 * is allowed. A check change is first passed on as classDataChanged and then handled here to
 * update name and colour. The trees of several tabs are tied together by signal links held in
 * links_, with each later tab linked to the first one. A tree needs its model before it is linked,
 * because linking also copies the open rows.
 */
#include "src/Modules/ClassDataWidget.h"

#include <QColor>
#include <QColorDialog>
#include <QHeaderView>
#include <QPixmap>

#include <string>
#include <unordered_set>

#include "Common/ColorIcons.h"
#include "Common/SignalBlocker.h"
#include "Common/prompts/Prompts.h"
#include "Storage/RegionTree/RegionTreeModel.h"
#include "Storage/RegionTree/RegionTreeModelPath.h"
#include "Storage/RegionTree/RegionTreeView.h"
#include "Storage/RegionTree/RegionTreeWidget.h"
#include "Storage/RegionTree/RegionMetaTypes.h"
#include "tavri/ms/AbstractRegion.h"
#include "ui_ClassDataWidget.h"

ClassDataWidget::ClassDataWidget(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::ClassDataWidget>()) {
  ui_->setupUi(this);
  ui_->regionTree->setItemsRecursiveCheckable(false);
  ui_->regionTree->setFilterMode(false);
  // Listeners of classDataChanged see the check before the automatic name follows it.
  connect(ui_->regionTree, &RegionTreeWidget::checkStateChanged, this, &ClassDataWidget::classDataChanged);
  connect(ui_->regionTree, &RegionTreeWidget::checkStateChanged, this, &ClassDataWidget::onCheckStateChanged);
  connect(ui_->colorButton, &QToolButton::clicked, this, &ClassDataWidget::onColorButtonClicked);
}

ClassDataWidget::~ClassDataWidget() = default;

QString ClassDataWidget::getName() const { return ui_->classNameLineEdit->text(); }

tavri::ms::AbstractRegionPtrList ClassDataWidget::getCheckedRegions() const {
  return ui_->regionTree->getCheckedRegions();
}

void ClassDataWidget::setName(const QString& name) { ui_->classNameLineEdit->setText(name); }

void ClassDataWidget::setColor(const QString& colorName) {
  // The icon is only a picture of the colour; color_ keeps the text exactly as given, and getColor
  // returns that.
  ui_->selectedColor->setPixmap(createColorIcon(10, 10, QColor(colorName)).pixmap(10, 10));
  color_ = colorName;
}

void ClassDataWidget::setEditable(bool editable) {
  // onCheckStateChanged reads this enabled state, so locking the field also stops automatic
  // naming.
  ui_->classNameLineEdit->setEnabled(editable);
  ui_->colorButton->setEnabled(editable);
}

void ClassDataWidget::setPropertiesVisible(bool visible) {
  ui_->classNameLabel->setVisible(visible);
  ui_->classNameLineEdit->setVisible(visible);
  ui_->selectedColor->setVisible(visible);
  ui_->colorButton->setVisible(visible);
}

void ClassDataWidget::setExcludedRegions(const tavri::ms::AbstractRegionPtrList& regions) {
  // A set: every tab asks this of every row on each check change.
  std::unordered_set<std::string> ids;
  for (const auto& region : regions) {
    if (region) ids.insert(region->getId());
  }
  // The filter owns its set of ids, so it does not depend on the caller's list. True marks a row
  // as excluded, and a row without a region counts as excluded too.
  ui_->regionTree->setFilter([ids = std::move(ids)](const tavri::ms::AbstractRegionPtr& region) {
    return !region || ids.count(region->getId()) > 0;
  });
}

void ClassDataWidget::setRegionModel(QAbstractItemModel* model) {
  auto* regions = qobject_cast<RegionTreeModel*>(model);
  // A model of another type is ignored and the present tree stays.
  if (!regions) return;
  root_ = regions->rowCount() > 0 ? regions->getRegion(regions->index(0, 0)) : nullptr;
  ui_->regionTree->copyModelFrom(*regions);
  ui_->regionTree->setItemsRecursiveCheckable(false);
  ui_->regionTree->setFilterMode(false);
  // Any check marks the copy brings are dropped, since the same region must not be checked in two
  // classes.
  ui_->regionTree->uncheckAll();
}

void ClassDataWidget::setRootRegion(const tavri::ms::AbstractRegionPtr& root) {
  root_ = root;
  // The tree's reset is its own: the other tabs do not follow it.
  for (auto& link : links_) link->block();
  ui_->regionTree->setRootRegion(root);
  for (auto& link : links_) link->unblock();
}

void ClassDataWidget::synchronizeWith(ClassDataWidget* first) {
  // Linking a tree to itself would make it answer its own signals.
  if (!first || first == this) return;
  RegionTreeWidget* mine = ui_->regionTree;
  RegionTreeWidget* theirs = first->ui_->regionTree;
  // Five links for each direction, ten in all. Every tab is linked only to the first, so a row
  // opened in the third tab reaches the second by way of the first.
  for (auto [from, to] : {std::pair{mine, theirs}, std::pair{theirs, mine}}) {
    links_.push_back(std::make_unique<SignalBlocker>(from, SIGNAL(collapsed(RegionTreeModelPath)), to,
                                                     SLOT(collapse(RegionTreeModelPath))));
    links_.push_back(std::make_unique<SignalBlocker>(from, SIGNAL(expanded(RegionTreeModelPath)), to,
                                                     SLOT(expand(RegionTreeModelPath))));
    links_.push_back(std::make_unique<SignalBlocker>(from, SIGNAL(sortOrderChanged(int, Qt::SortOrder)), to,
                                                     SLOT(setSortOrder(int, Qt::SortOrder))));
    links_.push_back(std::make_unique<SignalBlocker>(from, SIGNAL(searchStringChanged(QString)), to,
                                                     SLOT(setSearchString(QString))));
    links_.push_back(std::make_unique<SignalBlocker>(from, SIGNAL(verticalScrollIndexChanged(int)), to,
                                                     SLOT(setVerticalScrollIndex(int))));
  }
  // The links carry later changes only, so the first tree's present sort order, search text and
  // open rows are copied once here.
  const QHeaderView& header = *theirs->getTreeView()->header();
  mine->setSortOrder(header.sortIndicatorSection(), header.sortIndicatorOrder());
  mine->setSearchString(theirs->getSearchString());
  copyExpansion(*first, QModelIndex());
}

// Walks the first tree from the top and opens the same rows here. It works with paths because a
// model index is valid only in the model that made it.
void ClassDataWidget::copyExpansion(ClassDataWidget& first, const QModelIndex& parent) {
  const RegionTreeModel* model = first.getRegionModel();
  for (int row = 0; row < model->rowCount(parent); ++row) {
    const QModelIndex index = model->index(row, 0, parent);
    const RegionTreeModelPath path = regionTreeModelPathFromIndex(index);
    // A closed row ends the descent: rows opened somewhere below it are not carried over.
    if (!first.ui_->regionTree->isExpanded(path)) continue;
    ui_->regionTree->expand(path);
    copyExpansion(first, index);
  }
}

RegionTreeModel* ClassDataWidget::getRegionModel() const { return ui_->regionTree->getModel(); }

RegionTreeView* ClassDataWidget::getTreeView() const { return ui_->regionTree->getTreeView(); }

void ClassDataWidget::onCheckStateChanged() {
  // Disabling the whole tab (a parent) does not stop the name.
  if (!ui_->classNameLineEdit->isEnabledTo(this)) return;
  const auto checked = ui_->regionTree->getCheckedRegions();
  if (checked.empty()) {
    // Only the name is cleared; the colour stays as it was.
    setName(QString());
    return;
  }
  // Checking A names the class "A". Checking B as well keeps that name, because two regions are
  // checked and the name is not empty. Unchecking A leaves one region, so the class becomes "B". A
  // typed name is likewise replaced whenever exactly one region is checked.
  if (checked.size() == 1 || getName().isEmpty()) {
    const auto& region = checked.front();
    setName(QString::fromStdString(region->getName().toString()));
    setColor(QString::fromStdString(region->getColor()));
  }
}

void ClassDataWidget::onColorButtonClicked() {
  QColorDialog dialog(QColor(color_), this);
  // Cancelling leaves the colour untouched.
  if (prompts().exec(dialog) != QDialog::Accepted) return;
  setColor(dialog.selectedColor().name());
}
