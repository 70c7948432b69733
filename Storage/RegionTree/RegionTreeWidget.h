#pragma once

#include <QModelIndex>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Storage/RegionTree/RegionMetaTypes.h"
#include "Storage/RegionTree/RegionTreeModelPath.h"
#include "Storage/StorageObjectMetaTypes.h"

namespace tavri::ms {
class AttributeRegion;
class IStorage;
}  // namespace tavri::ms
class QAbstractItemDelegate;
class RegionTreeModel;
class RegionTreeSortProxy;
class RegionTreeView;

namespace Ui {
class RegionTreeWidget;
}

/// The one reusable region tree: a search box over a sorted RegionTreeView of a
/// RegionTreeModel, with check and selection operations by region, a bulk-change bracket
/// around many check changes, the spreading of one check-box click over the selected rows, a
/// search combined with the caller's filter, expansion by model path and a row context menu.
/// It stores no settings; its state signals pair with slots of the same meaning, so that
/// several trees can be kept in step.
class RegionTreeWidget : public QWidget {
  Q_OBJECT

public:
  /// Context-menu entries, offered in the order 1, 2, 8, 4, 16.
  enum ContextMenuEntry : int {
    CheckSubRegions = 1,
    CheckSubRegionsRecursively = 2,
    UncheckAllRegions = 4,
    SelectCheckedRegions = 8,
    DeselectAllRegions = 16,
  };
  /// Answers true for a region the caller wants left out.
  using RegionPredicate = std::function<bool(const tavri::ms::AbstractRegionPtr&)>;

  explicit RegionTreeWidget(QWidget* parent = nullptr);
  ~RegionTreeWidget() override;

  /// The model's index of a view index.
  virtual QModelIndex mapToSource(const QModelIndex& index) const;
  virtual QString getSearchString() const;

  tavri::ms::AbstractRegionPtrList getCheckedRegions() const;
  tavri::ms::AbstractRegionPtrList getUncheckedRegions() const;
  /// Null for invalid view indexes and group rows.
  tavri::ms::AbstractRegionPtr getRegion(const QModelIndex& index) const;
  tavri::ms::AbstractRegionPtr getCurrentRegion() const;
  /// The regions of the selected rows in the selection's order, group rows skipped.
  tavri::ms::AbstractRegionPtrList getSelectedRegions() const;
  /// Whether one selected row lies below another.
  bool hasNestedSelection() const;
  RegionTreeView* getTreeView() const;
  RegionTreeModel* getModel() const { return model_; }
  void clearSelection();
  /// Extended selection, or single selection (the default).
  void setMultiSelection(bool multi);
  /// Every region row gets the state, without checkStateChanged.
  void setAllChecked(bool checked);
  void setFilter(const RegionPredicate& filter);
  /// True: filtered, unchecked regions without visible sub-regions leave the tree; false:
  /// they stay, drawn grey.
  void setFilterMode(bool hideFiltered);
  /// Offers or withdraws an entry; a non-empty text replaces its text.
  void setContextMenuEntry(int flag, const QString& text, bool enabled);
  /// Shows a copy of the other model instead of the current one.
  void copyModelFrom(const RegionTreeModel& other);

Q_SIGNALS:
  void uncheckedAll();
  void checkStateChanged(tavri::ms::StorageObjectPtr object, bool checked);
  void searchStringChanged(QString search);
  void sortOrderChanged(int column, Qt::SortOrder order);
  void selectionChanged(tavri::ms::AbstractRegionPtrList regions);
  void beginBulkChangeSignal();
  void endBulkChangeSignal();
  void regionDoubleClicked(tavri::ms::AbstractRegionPtr region);
  void expanded(RegionTreeModelPath path);
  void collapsed(RegionTreeModelPath path);
  void verticalScrollIndexChanged(int index);
  void clickIdentityEvent(QModelIndex index, int clickIdentity);
  void regionHeaderContextMenuRequested(QPoint pos);

public Q_SLOTS:
  void checkRegion(tavri::ms::AbstractRegionPtr region);
  void uncheckRegion(tavri::ms::AbstractRegionPtr region);
  /// Checks the sub-regions of a view row that the filter admits, under a progress dialog.
  void checkFilteredSubRegions(QModelIndex index, bool recursive);
  void checkFilteredSubRegions(tavri::ms::AbstractRegionPtr region, bool recursive);
  void checkFilteredSubRegionsRecursion(QModelIndex index, bool recursive);
  void uncheckAll();
  /// Shows the region's tree; a null region empties the tree and forgets the project.
  void setRootRegion(tavri::ms::AbstractRegionPtr region);
  /// Shows the region's tree as the first row, expanded as setRootRegion shows it, keeping the
  /// attribute groups and columns already there (a tree built after its project was bound).
  void showRootRegionFirst(tavri::ms::AbstractRegionPtr region);
  void setItemDelegate(QAbstractItemDelegate* delegate);
  void setItemsRecursiveCheckable(bool recursive);
  void setRegionsCheckable(bool checkable);
  void setItemsEditable(bool editable);
  void setExpandsOnDoubleClick(bool expands);
  void setAlternatingRowColors(bool alternating);
  void updateTree();
  void updateSubTree(tavri::ms::AbstractRegionPtr region);
  void updateItem(tavri::ms::AbstractRegionPtr region);
  void updateItem(std::string region);
  void updateAttribute(tavri::ms::AbstractRegionPtr region, std::shared_ptr<tavri::ms::AttributeRegion> attribute,
                       bool recursive);
  void setSortOrder(int column, Qt::SortOrder order);
  /// Changes the search box only when the text differs, so that mirrored trees settle.
  void setSearchString(QString str);
  void setDisableFiltered(bool disable);
  void expand(RegionTreeModelPath path);
  void collapse(RegionTreeModelPath path);
  bool isExpanded(RegionTreeModelPath path);
  void setVerticalScrollIndex(int index);
  void setSelected(tavri::ms::AbstractRegionPtrList regions);
  /// Checks exactly these regions, inside one bulk change; nothing when they are the checked
  /// regions already, in the same order.
  void setChecked(tavri::ms::AbstractRegionPtrList regions);
  void on_searchBox_textChanged(QString str);
  void on_treeView_doubleClicked(QModelIndex index);
  void onCheckStateChanged(tavri::ms::StorageObjectPtr object, bool checked, QModelIndex index);
  void onSelectionChanged();
  /// Selects the checked regions below the first top-level row and expands their ancestors.
  void selectAllVisibleRegions();
  void onClickIdentityEvent(QModelIndex index, int val);
  void onHeaderSectionMoved(int logicalIndex, int oldVisualIndex, int newVisualIndex);
  virtual void showContextMenu(QPoint pos);
  void showHeaderContextMenu(QPoint pos);
  void onExpand(QModelIndex index);
  void onExpanded(QModelIndex index);
  void onCollapsed(QModelIndex index);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  void beginBulkChange();
  void endBulkChange();
  void applyFilter();
  bool matchesSearch(const tavri::ms::AbstractRegionPtr& region) const;
  void sizeColumns();
  void setCheckStateOfRows(const tavri::ms::AbstractRegionPtr& region, bool checked);
  bool selectCheckedBelow(const QModelIndex& index);
  void deselectDescendants(const QModelIndex& index);

  std::unique_ptr<Ui::RegionTreeWidget> ui_;
  RegionTreeSortProxy* proxy_ = nullptr;
  RegionTreeModel* model_ = nullptr;
  std::shared_ptr<tavri::ms::IStorage> storage_;
  RegionPredicate filter_;
  bool filterMode_ = true;
  std::uint64_t bulkChangeDepth_ = 0;
  bool programmaticCheck_ = false;
  tavri::ms::AbstractRegionPtrList pendingSelection_;
  tavri::ms::AbstractRegionPtrList decorationClickSelection_;
  std::int32_t contextMenuEntries_ = CheckSubRegions | CheckSubRegionsRecursively | UncheckAllRegions;
  std::map<int, QString> contextMenuTexts_;
};
