#include "Storage/RegionTree/RegionTreeWidget.h"

#include <QAction>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStyleOption>
#include <QVBoxLayout>

#include <algorithm>

#include "ProgressReporting/ProgressReportDialog.h"
#include "Storage/RegionTree/RegionTreeModel.h"
#include "Storage/RegionTree/RegionTreeView.h"
#include "Storage/StorageObjectItemRole.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/IStorage.h"

RegionTreeWidget::RegionTreeWidget(QWidget* parent) : QWidget(parent) {
  registerRegionMetaTypes();
  buildForm();
  proxy_ = new QSortFilterProxyModel(this);
  proxy_->setSortCaseSensitivity(Qt::CaseInsensitive);
  proxy_->setSortRole(SortKeyRole);
  contextMenuTexts_ = {{CheckSubRegions, tr("Check enabled sub regions")},
                       {CheckSubRegionsRecursively, tr("Check enabled sub regions recursively")},
                       {UncheckAllRegions, tr("Uncheck all regions")},
                       {SelectCheckedRegions, tr("Select all checked regions")},
                       {DeselectAllRegions, tr("Deselect all regions")}};
  filter_ = [](const tavri::ms::AbstractRegionPtr&) { return false; };

  RegionTreeModel initial;
  initial.setRegionsCheckable(true);
  initial.setItemsRecursiveCheckable(true);
  copyModelFrom(initial);

  view_->setModel(proxy_);
  view_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  view_->header()->setMinimumSectionSize(30);
  view_->header()->setContextMenuPolicy(Qt::CustomContextMenu);
  view_->setContextMenuPolicy(Qt::CustomContextMenu);

  connect(view_->header(), &QHeaderView::sectionMoved, this, &RegionTreeWidget::onHeaderSectionMoved);
  connect(view_->header(), &QHeaderView::sortIndicatorChanged, this, &RegionTreeWidget::sortOrderChanged);
  connect(view_, &RegionTreeView::clickIdentityEvent, this, &RegionTreeWidget::onClickIdentityEvent);
  connect(view_->header(), &QWidget::customContextMenuRequested, this, &RegionTreeWidget::showHeaderContextMenu);
  connect(view_, &QWidget::customContextMenuRequested, this, &RegionTreeWidget::showContextMenu);
  connect(view_, &QTreeView::collapsed, this, &RegionTreeWidget::onCollapsed);
  connect(view_, &QTreeView::expanded, this, &RegionTreeWidget::onExpanded);
  connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this, &RegionTreeWidget::verticalScrollIndexChanged);
  connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &RegionTreeWidget::onSelectionChanged);
  connect(searchBox_, &QLineEdit::textChanged, this, &RegionTreeWidget::on_searchBox_textChanged);
  connect(view_, &QTreeView::doubleClicked, this, &RegionTreeWidget::on_treeView_doubleClicked);
}

RegionTreeWidget::~RegionTreeWidget() = default;

void RegionTreeWidget::buildForm() {
  setObjectName("RegionTreeWidget");
  resize(400, 300);
  setWindowTitle(tr("Regions"));
  auto* verticalLayout = new QVBoxLayout(this);
  verticalLayout->setObjectName("verticalLayout");
  verticalLayout->setSpacing(0);
  verticalLayout->setContentsMargins(0, 0, 0, 0);
  auto* horizontalLayout2 = new QHBoxLayout();
  horizontalLayout2->setObjectName("horizontalLayout_2");
  horizontalLayout2->setSpacing(0);
  QMargins margins = horizontalLayout2->contentsMargins();
  margins.setRight(0);
  horizontalLayout2->setContentsMargins(margins);
  auto* searchFrame = new QFrame(this);
  searchFrame->setObjectName("searchFrame");
  searchFrame->setFrameShape(QFrame::StyledPanel);
  searchFrame->setFrameShadow(QFrame::Plain);
  QSizePolicy framePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  framePolicy.setHorizontalStretch(50);
  searchFrame->setSizePolicy(framePolicy);
  searchFrame->setStyleSheet("QFrame{ background-color: #FFFFFF}");
  auto* horizontalLayout3 = new QHBoxLayout(searchFrame);
  horizontalLayout3->setObjectName("horizontalLayout_3");
  horizontalLayout3->setSpacing(0);
  horizontalLayout3->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel(searchFrame);
  label->setObjectName("label_2");
  label->setStyleSheet("background-color:#ffffff;");
  label->setPixmap(QPixmap(":/Toolbars/Search"));
  label->setMargin(2);
  searchBox_ = new QLineEdit(searchFrame);
  searchBox_->setObjectName("searchBox");
  QSizePolicy boxPolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  boxPolicy.setHorizontalStretch(33);
  searchBox_->setSizePolicy(boxPolicy);
  searchBox_->setStyleSheet("border:0;");
  searchBox_->setClearButtonEnabled(true);
  searchBox_->setPlaceholderText(tr("Search"));
  horizontalLayout3->addWidget(label);
  horizontalLayout3->addWidget(searchBox_);
  horizontalLayout2->addWidget(searchFrame);
  verticalLayout->addLayout(horizontalLayout2);
  view_ = new RegionTreeView(this);
  view_->setObjectName("treeView");
  view_->setStyleSheet(
      "QTreeView#treeView{ border-bottom: 1px solid grey; border-left: 1px solid grey; "
      "border-right: 1px solid grey; border-top: none; }");
  view_->setAlternatingRowColors(true);
  view_->setUniformRowHeights(true);
  view_->setSortingEnabled(true);
  view_->header()->setVisible(true);
  view_->header()->setStretchLastSection(false);
  verticalLayout->addWidget(view_);
}

QModelIndex RegionTreeWidget::mapToSource(const QModelIndex& index) const { return proxy_->mapToSource(index); }

QString RegionTreeWidget::getSearchString() const { return searchBox_->text(); }

void RegionTreeWidget::copyModelFrom(const RegionTreeModel& other) {
  RegionTreeModel* old = model_;
  model_ = new RegionTreeModel(other);
  model_->setParent(this);
  connect(model_, &RegionTreeModel::checkStateChanged, this, &RegionTreeWidget::onCheckStateChanged);
  connect(model_, &RegionTreeModel::uncheckedAll, this, &RegionTreeWidget::uncheckedAll);
  connect(model_, &RegionTreeModel::addedAttributeGroup, this, &RegionTreeWidget::onExpand);
  proxy_->setSourceModel(model_);
  delete old;
  setSortOrder(0, Qt::AscendingOrder);
  storage_.reset();
  for (int row = 0; row < model_->rowCount(); ++row) {
    if (row == 0) view_->expandToDepth(0);
    if (const auto region = model_->getRegion(model_->index(row, 0))) {
      storage_ = region->getStorage();
      break;
    }
  }
}

void RegionTreeWidget::beginBulkChange() {
  if (bulkChangeDepth_++ == 0) Q_EMIT beginBulkChangeSignal();
}

void RegionTreeWidget::endBulkChange() {
  if (bulkChangeDepth_ == 0) return;
  if (bulkChangeDepth_-- == 1) Q_EMIT endBulkChangeSignal();
}

tavri::ms::AbstractRegionPtrList RegionTreeWidget::getCheckedRegions() const { return model_->getCheckedRegions(); }

tavri::ms::AbstractRegionPtrList RegionTreeWidget::getUncheckedRegions() const {
  return model_->getUncheckedRegions();
}

tavri::ms::AbstractRegionPtr RegionTreeWidget::getRegion(const QModelIndex& index) const {
  return index.isValid() ? model_->getRegion(mapToSource(index)) : nullptr;
}

tavri::ms::AbstractRegionPtr RegionTreeWidget::getCurrentRegion() const { return getRegion(view_->currentIndex()); }

tavri::ms::AbstractRegionPtrList RegionTreeWidget::getSelectedRegions() const {
  tavri::ms::AbstractRegionPtrList regions;
  for (const QModelIndex& row : view_->selectionModel()->selectedRows(0)) {
    if (auto region = getRegion(row)) regions.push_back(std::move(region));
  }
  return regions;
}

bool RegionTreeWidget::hasNestedSelection() const {
  std::vector<std::vector<int>> paths;
  for (const QModelIndex& row : view_->selectionModel()->selectedRows(0)) {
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

void RegionTreeWidget::clearSelection() { view_->selectionModel()->clear(); }

void RegionTreeWidget::setMultiSelection(bool multi) {
  view_->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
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
  if (!text.isEmpty()) contextMenuTexts_[flag] = text;
}

void RegionTreeWidget::setCheckStateOfRows(const tavri::ms::AbstractRegionPtr& region, bool checked) {
  if (!region) return;
  const int wanted = checked ? Qt::Checked : Qt::Unchecked;
  programmaticCheck_ = true;
  for (const QModelIndex& index : model_->indexesOfRegion(region)) {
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
  checkFilteredSubRegions(proxy_->mapFromSource(model_->indexOfRegion(region)), recursive);
}

void RegionTreeWidget::checkFilteredSubRegionsRecursion(QModelIndex index, bool recursive) {
  const QPersistentModelIndex parent(mapToSource(index));
  for (int row = 0; row < model_->rowCount(parent); ++row) {
    // Keeps the progress dialog painted on long checks; the user's input waits.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 30);
    const QModelIndex child = model_->index(row, 0, parent);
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
  storage_.reset();
  model_->clear();
  if (region) {
    model_->setRootRegion(region);
    view_->expandToDepth(0);
    storage_ = region->getStorage();
  }
  sizeColumns();
}

void RegionTreeWidget::setItemDelegate(QAbstractItemDelegate* delegate) { view_->setItemDelegate(delegate); }

void RegionTreeWidget::setItemsRecursiveCheckable(bool recursive) { model_->setItemsRecursiveCheckable(recursive); }

void RegionTreeWidget::setRegionsCheckable(bool checkable) { model_->setRegionsCheckable(checkable); }

void RegionTreeWidget::setItemsEditable(bool editable) { model_->setItemsEditable(editable); }

void RegionTreeWidget::setExpandsOnDoubleClick(bool expands) { view_->setExpandsOnDoubleClick(expands); }

void RegionTreeWidget::setAlternatingRowColors(bool alternating) { view_->setAlternatingRowColors(alternating); }

void RegionTreeWidget::updateTree() {
  model_->updateTree();
  sizeColumns();
}

void RegionTreeWidget::updateSubTree(tavri::ms::AbstractRegionPtr region) { model_->updateSubTree(region); }

void RegionTreeWidget::updateItem(tavri::ms::AbstractRegionPtr region) { model_->updateItem(region, false); }

void RegionTreeWidget::updateItem(std::string region) {
  if (storage_) model_->updateItem(storage_->getObject(region), false);
}

void RegionTreeWidget::updateAttribute(tavri::ms::AbstractRegionPtr region,
                                       std::shared_ptr<tavri::ms::AttributeRegion> attribute, bool recursive) {
  model_->updateAttribute(region, attribute, recursive);
}

void RegionTreeWidget::setSortOrder(int column, Qt::SortOrder order) { view_->sortByColumn(column, order); }

void RegionTreeWidget::setSearchString(QString str) {
  if (searchBox_->text() != str) searchBox_->setText(str);
}

void RegionTreeWidget::setDisableFiltered(bool disable) { model_->setDisableFiltered(disable); }

void RegionTreeWidget::expand(RegionTreeModelPath path) {
  view_->expand(proxy_->mapFromSource(regionTreeModelIndexFromPath(path, model_)));
}

void RegionTreeWidget::collapse(RegionTreeModelPath path) {
  view_->collapse(proxy_->mapFromSource(regionTreeModelIndexFromPath(path, model_)));
}

bool RegionTreeWidget::isExpanded(RegionTreeModelPath path) {
  return view_->isExpanded(proxy_->mapFromSource(regionTreeModelIndexFromPath(path, model_)));
}

void RegionTreeWidget::setVerticalScrollIndex(int index) { view_->verticalScrollBar()->setValue(index); }

void RegionTreeWidget::setSelected(tavri::ms::AbstractRegionPtrList regions) {
  QItemSelection selection;
  for (const auto& region : regions) {
    if (!region) continue;
    const QModelIndex row = proxy_->mapFromSource(model_->indexOfRegion(region));
    if (row.isValid()) selection.select(row, row);
  }
  view_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  view_->viewport()->update();
}

void RegionTreeWidget::setChecked(tavri::ms::AbstractRegionPtrList regions) {
  const auto checked = model_->getCheckedRegions();
  const bool same = checked.size() == regions.size() &&
                    std::equal(checked.begin(), checked.end(), regions.begin(), [](const auto& a, const auto& b) {
                      return a && b && a->getId() == b->getId();
                    });
  if (same) return;
  beginBulkChange();
  model_->uncheckAll();
  for (const auto& region : regions) checkRegion(region);
  endBulkChange();
}

void RegionTreeWidget::on_searchBox_textChanged(QString str) {
  applyFilter();
  Q_EMIT searchStringChanged(str);
}

void RegionTreeWidget::on_treeView_doubleClicked(QModelIndex index) {
  if (const auto region = getRegion(index)) Q_EMIT regionDoubleClicked(region);
}

void RegionTreeWidget::onCheckStateChanged(tavri::ms::StorageObjectPtr object, bool checked, QModelIndex index) {
  if (bulkChangeDepth_ > 0) {
    Q_EMIT checkStateChanged(object, checked);
    return;
  }
  const QModelIndexList selected = view_->selectionModel()->selectedRows(0);
  const QModelIndex viewRow = proxy_->mapFromSource(index.siblingAtColumn(0));
  if (selected.size() < 2 || !selected.contains(viewRow) || programmaticCheck_) {
    Q_EMIT checkStateChanged(object, checked);
    return;
  }
  // The user toggled one row of a multi-row selection: the whole selection follows it.
  std::vector<QPersistentModelIndex> rows;
  for (const QModelIndex& row : selected) rows.emplace_back(mapToSource(row));
  beginBulkChange();
  Q_EMIT checkStateChanged(object, checked);
  const int wanted = checked ? Qt::Checked : Qt::Unchecked;
  for (const QPersistentModelIndex& row : rows) {
    const auto region = model_->getRegion(row);
    pendingSelection_.push_back(region);
    if (!region || !object || region->getId() == object->getId() || !row.isValid() || row.column() != 0) continue;
    if (row.data(Qt::CheckStateRole).toInt() != wanted) model_->setData(row, wanted, Qt::CheckStateRole);
  }
  endBulkChange();
}

void RegionTreeWidget::onSelectionChanged() {
  if (!pendingSelection_.empty()) {
    auto regions = std::move(pendingSelection_);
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
  view_->setEditTriggers(regions.size() == 1 ? QAbstractItemView::SelectedClicked : QAbstractItemView::NoEditTriggers);
  Q_EMIT selectionChanged(regions);
}

bool RegionTreeWidget::selectCheckedBelow(const QModelIndex& index) {
  bool found = false;
  for (int row = 0; row < proxy_->rowCount(index); ++row) {
    const QModelIndex child = proxy_->index(row, 0, index);
    if (child.data(Qt::CheckStateRole).toInt() == Qt::Checked) {
      view_->selectionModel()->select(child, QItemSelectionModel::Select | QItemSelectionModel::Rows);
      found = true;
    }
    if (selectCheckedBelow(child)) {
      view_->expand(child);
      found = true;
    }
  }
  return found;
}

void RegionTreeWidget::selectAllVisibleRegions() {
  QItemSelectionModel* selection = view_->selectionModel();
  selection->blockSignals(true);
  selection->clear();
  const QModelIndex top = proxy_->index(0, 0);
  if (top.isValid()) {
    if (selectCheckedBelow(top)) view_->expand(top);
    if (top.data(Qt::CheckStateRole).toInt() == Qt::Checked) {
      selection->select(top, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
  }
  selection->blockSignals(false);
  view_->viewport()->update();
  onSelectionChanged();
}

void RegionTreeWidget::onClickIdentityEvent(QModelIndex index, int val) {
  // A click on the colour icon keeps the selection: it is put back at the next change.
  if (val == 1) decorationClickSelection_ = getSelectedRegions();
  Q_EMIT clickIdentityEvent(index, val);
}

void RegionTreeWidget::onHeaderSectionMoved(int, int, int) { sizeColumns(); }

void RegionTreeWidget::sizeColumns() {
  QHeaderView* header = view_->header();
  const int count = header->count();
  for (int visual = 0; visual < count; ++visual) {
    header->setSectionResizeMode(header->logicalIndex(visual),
                                 visual == count - 1 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
  }
}

void RegionTreeWidget::showContextMenu(QPoint pos) {
  const QModelIndex index = view_->indexAt(pos);
  if (!index.isValid()) return;
  const QPersistentModelIndex row(index.siblingAtColumn(0));
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const auto offer = [this, menu](int flag, const std::function<void()>& action) {
    if (!(contextMenuEntries_ & flag)) return;
    connect(menu->addAction(contextMenuTexts_[flag]), &QAction::triggered, this, action);
  };
  if (proxy_->rowCount(row) > 0) {
    offer(CheckSubRegions, [this, row] {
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
  menu->popup(view_->viewport()->mapToGlobal(pos));
}

void RegionTreeWidget::showHeaderContextMenu(QPoint pos) {
  if (view_->indexAt(pos).isValid()) {
    Q_EMIT regionHeaderContextMenuRequested(view_->header()->viewport()->mapToGlobal(pos));
  }
}

void RegionTreeWidget::onExpand(QModelIndex index) { view_->expand(proxy_->mapFromSource(index)); }

void RegionTreeWidget::onExpanded(QModelIndex index) {
  Q_EMIT expanded(regionTreeModelPathFromIndex(mapToSource(index)));
}

void RegionTreeWidget::deselectDescendants(const QModelIndex& index) {
  for (int row = 0; row < proxy_->rowCount(index); ++row) {
    const QModelIndex child = proxy_->index(row, 0, index);
    view_->selectionModel()->select(child, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    deselectDescendants(child);
  }
}

void RegionTreeWidget::onCollapsed(QModelIndex index) {
  QItemSelectionModel* selection = view_->selectionModel();
  selection->blockSignals(true);
  if (index.isValid()) deselectDescendants(index.siblingAtColumn(0));
  selection->blockSignals(false);
  view_->viewport()->update();
  onSelectionChanged();
  Q_EMIT collapsed(regionTreeModelPathFromIndex(mapToSource(index)));
}

void RegionTreeWidget::applyFilter() {
  model_->setFilter(
      [this](const tavri::ms::StorageObjectPtr& object) {
        return !matchesSearch(std::dynamic_pointer_cast<tavri::ms::AbstractRegion>(object));
      },
      filterMode_);
}

bool RegionTreeWidget::matchesSearch(const tavri::ms::AbstractRegionPtr& region) const {
  if (!region) return false;
  const QString search = getSearchString();
  const QModelIndex first = model_->indexOfRegion(region);
  for (int column = 0; column < model_->columnCount(); ++column) {
    const QString text = first.isValid() ? first.siblingAtColumn(column).data().toString() : QString();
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

void RegionTreeWidget::paintEvent(QPaintEvent*) {
  QStyleOption option;
  option.initFrom(this);
  QPainter painter(this);
  style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
