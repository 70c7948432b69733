/*
 * Shows a region tree with a search box, check boxes and context menus, and keeps checks,
 * selection and filter in step. Indexes from the view belong to the sorting proxy while the model
 * takes its own, so they are translated at each crossing; paths given out or taken in are in model
 * rows. Check changes come back from the model through onCheckStateChanged, which may spread a
 * user's toggle over the selected rows. Selection changes run through onSelectionChanged, which
 * either restores a remembered selection or reports the new one. Bulk changes are bracketed by a
 * depth counter so that listeners get one begin and one end.
 */
#include "Storage/RegionTree/RegionTreeWidget.h"

#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStyleOption>

#include <algorithm>

#include "ProgressReporting/ProgressReportDialog.h"
#include "Storage/RegionTree/RegionTreeModel.h"
#include "Storage/RegionTree/RegionTreeSortProxy.h"
#include "Storage/RegionTree/RegionTreeView.h"
#include "Storage/StorageObjectItemRole.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/IStorage.h"
#include "ui_RegionTreeWidget.h"

RegionTreeWidget::RegionTreeWidget(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::RegionTreeWidget>()) {
  registerRegionMetaTypes();
  ui_->setupUi(this);
  proxy_ = new RegionTreeSortProxy(this);
  contextMenuTexts_ = {{CheckSubRegions, tr("Check enabled sub regions")},
                       {CheckSubRegionsRecursively, tr("Check enabled sub regions recursively")},
                       {UncheckAllRegions, tr("Uncheck all regions")},
                       {SelectCheckedRegions, tr("Select all checked regions")},
                       {DeselectAllRegions, tr("Deselect all regions")}};
  // True from this predicate drops a region. The default drops none, so the search text alone
  // decides.
  filter_ = [](const tavri::ms::AbstractRegionPtr&) { return false; };

  // Only a template for the settings: copyModelFrom works on a copy, so this local model may go
  // out of scope.
  RegionTreeModel initial;
  initial.setRegionsCheckable(true);
  initial.setItemsRecursiveCheckable(true);
  copyModelFrom(initial);

  ui_->treeView->setModel(proxy_);
  ui_->treeView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  ui_->treeView->header()->setMinimumSectionSize(30);
  ui_->treeView->header()->setContextMenuPolicy(Qt::CustomContextMenu);
  ui_->treeView->setContextMenuPolicy(Qt::CustomContextMenu);

  connect(ui_->treeView->header(), &QHeaderView::sectionMoved, this, &RegionTreeWidget::onHeaderSectionMoved);
  connect(ui_->treeView->header(), &QHeaderView::sortIndicatorChanged, this, &RegionTreeWidget::sortOrderChanged);
  connect(ui_->treeView, &RegionTreeView::clickIdentityEvent, this, &RegionTreeWidget::onClickIdentityEvent);
  connect(ui_->treeView->header(), &QWidget::customContextMenuRequested, this,
          &RegionTreeWidget::showHeaderContextMenu);
  connect(ui_->treeView, &QWidget::customContextMenuRequested, this, &RegionTreeWidget::showContextMenu);
  connect(ui_->treeView, &QTreeView::collapsed, this, &RegionTreeWidget::onCollapsed);
  connect(ui_->treeView, &QTreeView::expanded, this, &RegionTreeWidget::onExpanded);
  connect(ui_->treeView->verticalScrollBar(), &QScrollBar::valueChanged, this,
          &RegionTreeWidget::verticalScrollIndexChanged);
  // The selection model exists only once setModel has run, so this connection must come after it.
  // Later model swaps change the proxy's source and not the view's model, which keeps this
  // selection model and its connection in place.
  connect(ui_->treeView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &RegionTreeWidget::onSelectionChanged);
}

RegionTreeWidget::~RegionTreeWidget() = default;

RegionTreeView* RegionTreeWidget::getTreeView() const { return ui_->treeView; }

QModelIndex RegionTreeWidget::mapToSource(const QModelIndex& index) const { return proxy_->mapToSource(index); }

QString RegionTreeWidget::getSearchString() const { return ui_->searchBox->text(); }

// Replaces the model by a copy of the other one that this widget owns. The signals are connected
// anew each time, because the connections of the old model end with it.
void RegionTreeWidget::copyModelFrom(const RegionTreeModel& other) {
  RegionTreeModel* old = model_;
  model_ = new RegionTreeModel(other);
  model_->setParent(this);
  connect(model_, &RegionTreeModel::checkStateChanged, this, &RegionTreeWidget::onCheckStateChanged);
  connect(model_, &RegionTreeModel::uncheckedAll, this, &RegionTreeWidget::uncheckedAll);
  connect(model_, &RegionTreeModel::addedAttributeGroup, this, &RegionTreeWidget::onExpand);
  proxy_->setSourceModel(model_);
  // Deleted only after the proxy has switched its source, so the proxy does not point at a
  // destroyed model.
  delete old;
  setSortOrder(0, Qt::AscendingOrder);
  // Cleared first, so that a tree without regions does not keep the storage of the previous one.
  // The first top-level row that has a region supplies the new one; rows without a region are
  // passed over.
  storage_.reset();
  for (int row = 0; row < model_->rowCount(); ++row) {
    if (row == 0) ui_->treeView->expandToDepth(0);
    if (const auto region = model_->getRegion(model_->index(row, 0))) {
      storage_ = region->getStorage();
      break;
    }
  }
}

void RegionTreeWidget::beginBulkChange() {
  // Brackets may nest and only the outermost pair is signalled: for begin, begin, end, end the
  // depth runs 1, 2, 1, 0 and the signals go out at the first and the last call.
  if (bulkChangeDepth_++ == 0) Q_EMIT beginBulkChangeSignal();
}

void RegionTreeWidget::endBulkChange() {
  // A surplus end is ignored; otherwise the depth would turn negative and the next begin would not
  // be signalled.
  if (bulkChangeDepth_ == 0) return;
  if (bulkChangeDepth_-- == 1) Q_EMIT endBulkChangeSignal();
}

tavri::ms::AbstractRegionPtrList RegionTreeWidget::getCheckedRegions() const { return model_->getCheckedRegions(); }

tavri::ms::AbstractRegionPtrList RegionTreeWidget::getUncheckedRegions() const {
  return model_->getUncheckedRegions();
}

tavri::ms::AbstractRegionPtr RegionTreeWidget::getRegion(const QModelIndex& index) const {
  // Takes an index of the view, not of the model.
  return index.isValid() ? model_->getRegion(mapToSource(index)) : nullptr;
}

tavri::ms::AbstractRegionPtr RegionTreeWidget::getCurrentRegion() const {
  return getRegion(ui_->treeView->currentIndex());
}

tavri::ms::AbstractRegionPtrList RegionTreeWidget::getSelectedRegions() const {
  tavri::ms::AbstractRegionPtrList regions;
  for (const QModelIndex& row : ui_->treeView->selectionModel()->selectedRows(0)) {
    if (auto region = getRegion(row)) regions.push_back(std::move(region));
  }
  return regions;
}

// Tells whether one selected row lies below another. Each row becomes its list of row numbers from
// the top level down, and two rows are nested when the shorter list is a prefix of the longer: [0,
// 2] and [0, 2, 5] are, [0, 2] and [0, 3] are not.
bool RegionTreeWidget::hasNestedSelection() const {
  std::vector<std::vector<int>> paths;
  for (const QModelIndex& row : ui_->treeView->selectionModel()->selectedRows(0)) {
    std::vector<int> path;
    for (QModelIndex step = row; step.isValid(); step = step.parent()) path.insert(path.begin(), step.row());
    paths.push_back(std::move(path));
  }
  for (std::size_t i = 0; i < paths.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      const std::size_t shorter = std::min(paths[i].size(), paths[j].size());
      if (std::equal(paths[i].begin(), paths[i].begin() + static_cast<std::ptrdiff_t>(shorter), paths[j].begin())) {
        return true;
      }
    }
  }
  return false;
}

// Resets the current index too, unlike setSelected with an empty list, which only empties the
// selection.
void RegionTreeWidget::clearSelection() { ui_->treeView->selectionModel()->clear(); }

void RegionTreeWidget::setMultiSelection(bool multi) {
  ui_->treeView->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void RegionTreeWidget::setAllChecked(bool checked) { model_->setAllChecked(checked); }

void RegionTreeWidget::setFilter(const RegionPredicate& filter) {
  filter_ = filter;
  applyFilter();
}

void RegionTreeWidget::setFilterMode(bool hideFiltered) {
  filterMode_ = hideFiltered;
  applyFilter();
}

void RegionTreeWidget::setContextMenuEntry(int flag, const QString& text, bool enabled) {
  if (enabled) {
    contextMenuEntries_ |= flag;
  } else {
    contextMenuEntries_ &= ~flag;
  }
  // An empty text keeps the present label, so an entry can be switched on or off without repeating
  // it.
  if (!text.isEmpty()) contextMenuTexts_[flag] = text;
}

void RegionTreeWidget::setCheckStateOfRows(const tavri::ms::AbstractRegionPtr& region, bool checked) {
  if (!region) return;
  const int wanted = checked ? Qt::Checked : Qt::Unchecked;
  // setData reports back through onCheckStateChanged; the flag keeps that slot from taking the
  // change for a user's click and spreading it over the selected rows.
  programmaticCheck_ = true;
  for (const QModelIndex& index : model_->indexesOfRegion(region)) {
    // A region can have several rows, and setting one may already have changed another, so the
    // state is read afresh and only rows that differ are set.
    if (index.data(Qt::CheckStateRole).toInt() != wanted) model_->setData(index, wanted, Qt::CheckStateRole);
  }
  programmaticCheck_ = false;
}

void RegionTreeWidget::checkRegion(tavri::ms::AbstractRegionPtr region) { setCheckStateOfRows(region, true); }

void RegionTreeWidget::uncheckRegion(tavri::ms::AbstractRegionPtr region) { setCheckStateOfRows(region, false); }

void RegionTreeWidget::checkFilteredSubRegions(QModelIndex index, bool recursive) {
  if (!index.isValid()) return;
  ProgressReportDialog dialog(this);
  dialog.disableCancel();
  dialog.show();
  dialog.getCallback().status(0, 0, "Loading Region");
  // Persistent, so that it still names the same row if a receiver of the begin signal changes or
  // re-sorts the tree.
  const QPersistentModelIndex start(index);
  beginBulkChange();
  programmaticCheck_ = true;
  checkFilteredSubRegionsRecursion(start, recursive);
  programmaticCheck_ = false;
  endBulkChange();
  dialog.getCallback().finished();
}

void RegionTreeWidget::checkFilteredSubRegions(tavri::ms::AbstractRegionPtr region, bool recursive) {
  if (!region) return;
  // Starts from the one row the model returns for the region. A region without a row gives an
  // invalid index, and the other overload then returns at once.
  checkFilteredSubRegions(proxy_->mapFromSource(model_->indexOfRegion(region)), recursive);
}

// Takes a proxy index but walks the model's rows, so the order does not depend on the sorting. The
// parent is persistent and the row count is read again on each pass, because the events processed
// in between and the checks themselves may change the tree.
void RegionTreeWidget::checkFilteredSubRegionsRecursion(QModelIndex index, bool recursive) {
  const QPersistentModelIndex parent(mapToSource(index));
  for (int row = 0; row < model_->rowCount(parent); ++row) {
    // Keeps the progress dialog painted on long checks; the user's input waits.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 30);
    const QModelIndex child = model_->index(row, 0, parent);
    // A filtered child is not checked itself, yet a recursive walk still goes on below it.
    if (!model_->isFiltered(child)) model_->setData(child, Qt::Checked, Qt::CheckStateRole);
    if (recursive) checkFilteredSubRegionsRecursion(proxy_->mapFromSource(child), recursive);
  }
}

void RegionTreeWidget::uncheckAll() {
  beginBulkChange();
  model_->uncheckAll();
  endBulkChange();
}

void RegionTreeWidget::setRootRegion(tavri::ms::AbstractRegionPtr region) {
  // Storage and rows are dropped before the region is looked at, so a null region leaves an empty
  // tree, and updateItem by name then does nothing.
  storage_.reset();
  model_->clear();
  if (region) {
    model_->setRootRegion(region);
    ui_->treeView->expandToDepth(0);
    storage_ = region->getStorage();
  }
  sizeColumns();
}

void RegionTreeWidget::showRootRegionFirst(tavri::ms::AbstractRegionPtr region) {
  if (!region) return;
  model_->prependRootRegion(region);
  // A column inserted while the proxy had no rows made it forget its sort column (Qt maps the
  // column through rows it lacks); sorted again as the header shows it, the rows come in the
  // order of a tree built while the view had rows.
  const QHeaderView* header = ui_->treeView->header();
  proxy_->sort(header->sortIndicatorSection(), header->sortIndicatorOrder());
  // The new root is row 0 of the model, but sorting may show it elsewhere, hence the mapping.
  ui_->treeView->expand(proxy_->mapFromSource(model_->index(0, 0)));
  storage_ = region->getStorage();
  sizeColumns();
}

void RegionTreeWidget::setItemDelegate(QAbstractItemDelegate* delegate) { ui_->treeView->setItemDelegate(delegate); }

void RegionTreeWidget::setItemsRecursiveCheckable(bool recursive) { model_->setItemsRecursiveCheckable(recursive); }

void RegionTreeWidget::setRegionsCheckable(bool checkable) { model_->setRegionsCheckable(checkable); }

void RegionTreeWidget::setItemsEditable(bool editable) { model_->setItemsEditable(editable); }

void RegionTreeWidget::setExpandsOnDoubleClick(bool expands) { ui_->treeView->setExpandsOnDoubleClick(expands); }

void RegionTreeWidget::setAlternatingRowColors(bool alternating) {
  ui_->treeView->setAlternatingRowColors(alternating);
}

void RegionTreeWidget::updateTree() {
  model_->updateTree();
  sizeColumns();
}

void RegionTreeWidget::updateSubTree(tavri::ms::AbstractRegionPtr region) { model_->updateSubTree(region); }

void RegionTreeWidget::updateItem(tavri::ms::AbstractRegionPtr region) { model_->updateItem(region, false); }

void RegionTreeWidget::updateItem(std::string region) {
  // The name is looked up in the storage of the shown tree; without a storage the call has no
  // effect.
  if (storage_) model_->updateItem(storage_->getObject(region), false);
}

void RegionTreeWidget::updateAttribute(tavri::ms::AbstractRegionPtr region,
                                       std::shared_ptr<tavri::ms::AttributeRegion> attribute, bool recursive) {
  model_->updateAttribute(region, attribute, recursive);
}

// Goes through the view and not straight to the proxy, so the header's sort indicator follows and
// a changed order is announced by sortOrderChanged.
void RegionTreeWidget::setSortOrder(int column, Qt::SortOrder order) { ui_->treeView->sortByColumn(column, order); }

void RegionTreeWidget::setSearchString(QString str) {
  // New text filters the tree and emits searchStringChanged. Leaving equal text alone keeps two
  // widgets linked by that signal from answering each other endlessly.
  if (ui_->searchBox->text() != str) ui_->searchBox->setText(str);
}

void RegionTreeWidget::setDisableFiltered(bool disable) { model_->setDisableFiltered(disable); }

void RegionTreeWidget::expand(RegionTreeModelPath path) {
  // A path that names no row here gives an invalid index, which the view ignores; collapse behaves
  // the same way, and isExpanded answers false.
  ui_->treeView->expand(proxy_->mapFromSource(regionTreeModelIndexFromPath(path, model_)));
}

void RegionTreeWidget::collapse(RegionTreeModelPath path) {
  ui_->treeView->collapse(proxy_->mapFromSource(regionTreeModelIndexFromPath(path, model_)));
}

bool RegionTreeWidget::isExpanded(RegionTreeModelPath path) {
  return ui_->treeView->isExpanded(proxy_->mapFromSource(regionTreeModelIndexFromPath(path, model_)));
}

void RegionTreeWidget::setVerticalScrollIndex(int index) { ui_->treeView->verticalScrollBar()->setValue(index); }

void RegionTreeWidget::setSelected(tavri::ms::AbstractRegionPtrList regions) {
  QItemSelection selection;
  for (const auto& region : regions) {
    // Null regions and regions without a row are skipped. Whatever remains replaces the old
    // selection, so an empty list deselects everything.
    if (!region) continue;
    const QModelIndex row = proxy_->mapFromSource(model_->indexOfRegion(region));
    if (row.isValid()) selection.select(row, row);
  }
  ui_->treeView->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  ui_->treeView->viewport()->update();
}

void RegionTreeWidget::setChecked(tavri::ms::AbstractRegionPtrList regions) {
  const auto checked = model_->getCheckedRegions();
  // The sizes are compared first because std::equal reads as many entries from the second list as
  // the first one has. The order counts: the same regions listed differently are not the same and
  // are applied again.
  const bool same = checked.size() == regions.size() &&
                    std::equal(checked.begin(), checked.end(), regions.begin(), [](const auto& a, const auto& b) {
                      return a && b && a->getId() == b->getId();
                    });
  if (same) return;
  beginBulkChange();
  // checkRegion only adds checks, so the old ones have to go first. The bracket presents both
  // steps to listeners as one change.
  model_->uncheckAll();
  for (const auto& region : regions) checkRegion(region);
  endBulkChange();
}

// Connected by its name when setupUi runs, as is on_treeView_doubleClicked: renaming the slot or
// the widget in the form breaks the link without a compile error.
void RegionTreeWidget::on_searchBox_textChanged(QString str) {
  applyFilter();
  Q_EMIT searchStringChanged(str);
}

void RegionTreeWidget::on_treeView_doubleClicked(QModelIndex index) {
  if (const auto region = getRegion(index)) Q_EMIT regionDoubleClicked(region);
}

void RegionTreeWidget::onCheckStateChanged(tavri::ms::StorageObjectPtr object, bool checked, QModelIndex index) {
  // Within a bulk change a report is only passed on. This also ends the recursion below: the
  // setData calls for the other selected rows come back here with the depth already raised.
  if (bulkChangeDepth_ > 0) {
    Q_EMIT checkStateChanged(object, checked);
    return;
  }
  const QModelIndexList selected = ui_->treeView->selectionModel()->selectedRows(0);
  const QModelIndex viewRow = proxy_->mapFromSource(index.siblingAtColumn(0));
  // The toggle stays with its own row unless that row is part of a selection of two or more and
  // the change did not come from code.
  if (selected.size() < 2 || !selected.contains(viewRow) || programmaticCheck_) {
    Q_EMIT checkStateChanged(object, checked);
    return;
  }
  // The user toggled one row of a multi-row selection: the whole selection follows it.
  std::vector<QPersistentModelIndex> rows;
  // Kept as persistent model indexes, since checking one row may move others while the loop runs.
  for (const QModelIndex& row : selected) rows.emplace_back(mapToSource(row));
  beginBulkChange();
  Q_EMIT checkStateChanged(object, checked);
  const int wanted = checked ? Qt::Checked : Qt::Unchecked;
  for (const QPersistentModelIndex& row : rows) {
    const auto region = model_->getRegion(row);
    // The whole selection is remembered, rows skipped below included, and onSelectionChanged puts
    // it back at the next selection change.
    pendingSelection_.push_back(region);
    // The toggled region already has its new state. It is recognised by id, so its other rows are
    // left alone too.
    if (!region || !object || region->getId() == object->getId() || !row.isValid() || row.column() != 0) continue;
    if (row.data(Qt::CheckStateRole).toInt() != wanted) model_->setData(row, wanted, Qt::CheckStateRole);
  }
  endBulkChange();
}

void RegionTreeWidget::onSelectionChanged() {
  if (!pendingSelection_.empty()) {
    auto regions = std::move(pendingSelection_);
    // Emptied before setSelected, whose own selection change enters this slot again; a list that
    // was still filled would be restored over and over. The same holds for the list below.
    pendingSelection_.clear();
    setSelected(regions);
    return;
  }
  if (!decorationClickSelection_.empty()) {
    auto regions = std::move(decorationClickSelection_);
    decorationClickSelection_.clear();
    setSelected(regions);
    return;
  }
  const auto regions = getSelectedRegions();
  // A click on a selected row starts editing only while exactly one region is selected; with
  // several, such a click must not open an editor.
  ui_->treeView->setEditTriggers(regions.size() == 1 ? QAbstractItemView::SelectedClicked
                                                     : QAbstractItemView::NoEditTriggers);
  Q_EMIT selectionChanged(regions);
}

// Adds the checked rows below the index to the selection and tells whether there were any. A child
// is expanded only when something below it was selected: with A unchecked above a checked B, B is
// selected and A is opened, while B stays closed if nothing under it is checked.
bool RegionTreeWidget::selectCheckedBelow(const QModelIndex& index) {
  bool found = false;
  for (int row = 0; row < proxy_->rowCount(index); ++row) {
    const QModelIndex child = proxy_->index(row, 0, index);
    if (child.data(Qt::CheckStateRole).toInt() == Qt::Checked) {
      ui_->treeView->selectionModel()->select(child, QItemSelectionModel::Select | QItemSelectionModel::Rows);
      found = true;
    }
    if (selectCheckedBelow(child)) {
      ui_->treeView->expand(child);
      found = true;
    }
  }
  return found;
}

void RegionTreeWidget::selectAllVisibleRegions() {
  QItemSelectionModel* selection = ui_->treeView->selectionModel();
  // Each select call would otherwise report a change of its own. With the signals blocked the view
  // is not told either, so the repaint and the single report are made by hand at the end.
  selection->blockSignals(true);
  selection->clear();
  // Only the first top-level row in sorted order and the rows below it are considered.
  const QModelIndex top = proxy_->index(0, 0);
  if (top.isValid()) {
    if (selectCheckedBelow(top)) ui_->treeView->expand(top);
    if (top.data(Qt::CheckStateRole).toInt() == Qt::Checked) {
      selection->select(top, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
  }
  selection->blockSignals(false);
  ui_->treeView->viewport()->update();
  onSelectionChanged();
}

void RegionTreeWidget::onClickIdentityEvent(QModelIndex index, int val) {
  // A click on the colour icon keeps the selection: it is put back at the next change.
  if (val == 1) decorationClickSelection_ = getSelectedRegions();
  Q_EMIT clickIdentityEvent(index, val);
}

void RegionTreeWidget::onHeaderSectionMoved(int, int, int) { sizeColumns(); }

// Stretches the column shown last and fits the others to their contents. It goes by visual
// position, so it must run again after a column is moved: with columns shown as 0, 2, 1 it is
// column 1 that stretches.
void RegionTreeWidget::sizeColumns() {
  QHeaderView* header = ui_->treeView->header();
  const int count = header->count();
  for (int visual = 0; visual < count; ++visual) {
    header->setSectionResizeMode(header->logicalIndex(visual),
                                 visual == count - 1 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
  }
}

void RegionTreeWidget::showContextMenu(QPoint pos) {
  const QModelIndex index = ui_->treeView->indexAt(pos);
  if (!index.isValid()) return;
  // The menu is opened without waiting, so its actions run after this method has returned; a
  // persistent index follows the row until then.
  const QPersistentModelIndex row(index.siblingAtColumn(0));
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const auto offer = [this, menu](int flag, const std::function<void()>& action) {
    // An entry appears only if its bit is set in contextMenuEntries_.
    if (!(contextMenuEntries_ & flag)) return;
    connect(menu->addAction(contextMenuTexts_[flag]), &QAction::triggered, this, action);
  };
  if (proxy_->rowCount(row) > 0) {
    offer(CheckSubRegions, [this, row] {
      // checkFilteredSubRegions opens a bracket of its own, which nests in this one (depth 1, 2,
      // 1, 0). The begin signal thus goes out before the progress dialog is shown, and the end
      // signal after it has closed.
      beginBulkChange();
      checkFilteredSubRegions(QModelIndex(row), false);
      endBulkChange();
    });
    offer(CheckSubRegionsRecursively, [this, row] {
      beginBulkChange();
      checkFilteredSubRegions(QModelIndex(row), true);
      endBulkChange();
    });
  }
  offer(SelectCheckedRegions, [this] { selectAllVisibleRegions(); });
  offer(UncheckAllRegions, [this] { uncheckAll(); });
  offer(DeselectAllRegions, [this] { setSelected({}); });
  menu->popup(ui_->treeView->viewport()->mapToGlobal(pos));
}

void RegionTreeWidget::showHeaderContextMenu(QPoint pos) {
  // The header position is tested against the rows of the view, so a tree without rows requests no
  // menu.
  if (ui_->treeView->indexAt(pos).isValid()) {
    Q_EMIT regionHeaderContextMenuRequested(ui_->treeView->header()->viewport()->mapToGlobal(pos));
  }
}

void RegionTreeWidget::onExpand(QModelIndex index) { ui_->treeView->expand(proxy_->mapFromSource(index)); }

void RegionTreeWidget::onExpanded(QModelIndex index) {
  // The path is given in model rows, so it does not depend on how this view is sorted.
  Q_EMIT expanded(regionTreeModelPathFromIndex(mapToSource(index)));
}

void RegionTreeWidget::deselectDescendants(const QModelIndex& index) {
  for (int row = 0; row < proxy_->rowCount(index); ++row) {
    const QModelIndex child = proxy_->index(row, 0, index);
    ui_->treeView->selectionModel()->select(child, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    deselectDescendants(child);
  }
}

// Rows hidden by the collapse must not stay selected. They are deselected at every depth with the
// signals blocked, then the remaining selection is reported once, before the collapse itself is
// announced.
void RegionTreeWidget::onCollapsed(QModelIndex index) {
  QItemSelectionModel* selection = ui_->treeView->selectionModel();
  selection->blockSignals(true);
  if (index.isValid()) deselectDescendants(index.siblingAtColumn(0));
  selection->blockSignals(false);
  ui_->treeView->viewport()->update();
  onSelectionChanged();
  Q_EMIT collapsed(regionTreeModelPathFromIndex(mapToSource(index)));
}

void RegionTreeWidget::applyFilter() {
  // The model asks which objects to filter out, so the match is negated. An object that is not a
  // region casts to null, does not match and is filtered. The search text and filter_ are read
  // when the predicate runs, not when it is set.
  model_->setFilter(
      [this](const tavri::ms::StorageObjectPtr& object) {
        return !matchesSearch(std::dynamic_pointer_cast<tavri::ms::AbstractRegion>(object));
      },
      filterMode_);
}

bool RegionTreeWidget::matchesSearch(const tavri::ms::AbstractRegionPtr& region) const {
  if (!region) return false;
  const QString search = getSearchString();
  // The texts are read from one row of the region. A region without a row has empty texts, so only
  // an empty search admits it.
  const QModelIndex first = model_->indexOfRegion(region);
  for (int column = 0; column < model_->columnCount(); ++column) {
    const QString text = first.isValid() ? first.siblingAtColumn(column).data().toString() : QString();
    // A column matches when its text contains the search, or when it shows "true" and the search
    // equals its header. For a column headed "Visible", "visible" finds the rows showing "true"
    // there, while "visi" does not match through the header.
    const bool matches =
        search.isEmpty() || text.contains(search, Qt::CaseInsensitive) ||
        (text.compare("true", Qt::CaseInsensitive) == 0 &&
         model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().compare(search, Qt::CaseInsensitive) ==
             0);
    // The caller's filter has the last word over a region the search admits.
    if (matches) return !filter_(region);
  }
  return false;
}

// A plain QWidget subclass does not draw a style sheet's background and border by itself; drawing
// PE_Widget makes them appear.
void RegionTreeWidget::paintEvent(QPaintEvent*) {
  QStyleOption option;
  option.initFrom(this);
  QPainter painter(this);
  style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
