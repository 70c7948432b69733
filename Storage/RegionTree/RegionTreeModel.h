#pragma once

#include <QAbstractItemModel>
#include <QModelIndexList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

#include "Storage/RegionTree/IRegionTreeModelItem.h"
#include "Storage/RegionTree/RegionMetaTypes.h"
#include "Storage/StorageObjectMetaTypes.h"

namespace tavri::ms {
class AttributeRegion;
class AttributeValueRegion;
class IStorage;
}  // namespace tavri::ms
class RegionTreeModelItem;
class RegionTreeModelGroupItem;

/// The item model of every region tree: one row per place a region takes in the region graph,
/// the group "Attributes" for attributes shown as regions, column 0 "Name" and one column per
/// region attribute. Carries the regions' check boxes, filters by a region predicate and writes
/// the user's edits of names and attribute values into the project. It never reads the project
/// on its own: its users call setRootRegion and the update and column operations.
class RegionTreeModel : public QAbstractItemModel {
  Q_OBJECT

public:
  using Predicate = IRegionTreeModelItem::Predicate;

  explicit RegionTreeModel(QObject* parent = nullptr);
  /// A model without parent holding copies of the other's nodes, flags and columns.
  RegionTreeModel(const RegionTreeModel& other);
  RegionTreeModel& operator=(const RegionTreeModel&) = delete;
  ~RegionTreeModel() override;

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& index) const override;
  /// 0 below a checked region unless checked regions keep showing their sub-regions.
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  /// Whether rows and columns exist below the parent, without reading them.
  bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  /// The check box (check-state role), region and value names (column 0) and attribute values.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  void setRegionsCheckable(bool checkable) { regionsCheckable_ = checkable; }
  void setItemsEditable(bool editable) { itemsEditable_ = editable; }
  /// Whether a checked region keeps showing its sub-regions.
  void setItemsRecursiveCheckable(bool recursive) { itemsRecursiveCheckable_ = recursive; }
  /// Whether regions that fail the filter lose every item flag.
  void setDisableFiltered(bool disable) { disableFiltered_ = disable; }
  bool isDisableFiltered() const { return disableFiltered_; }

  /// A region becomes a top-level row; an attribute becomes a member of "Attributes".
  void setRootRegion(const tavri::ms::AbstractRegionPtr& region);
  /// A region (no attribute) becomes the first top-level row, before any group already shown.
  void prependRootRegion(const tavri::ms::AbstractRegionPtr& region);
  void removeRootRegion(const tavri::ms::StorageObjectPtr& object);
  /// Unchecks everything (uncheckedAll) and empties the model; nothing for an empty model.
  void clear();
  /// Drops the columns of vanished attributes and brings every node in step with the graph.
  void updateTree();
  void updateSubTree(const tavri::ms::AbstractRegionPtr& region);
  /// Re-reads every row of the object; the regions carrying a shown attribute's value too.
  void updateItem(const tavri::ms::StorageObjectPtr& object, bool recursive);
  void updateAttribute(const tavri::ms::AbstractRegionPtr& region,
                       const std::shared_ptr<tavri::ms::AttributeRegion>& attribute, bool recursive);
  void updateAttributeOfRegions(const std::vector<tavri::ms::AbstractRegionPtr>& regions,
                                const std::shared_ptr<tavri::ms::AttributeRegion>& attribute);
  void addAttributeColumn(const std::shared_ptr<tavri::ms::AttributeRegion>& attribute);
  void removeAttributeColumn(const tavri::ms::AttributeRegion* attribute);
  void setAttributeColumnItalic(int column, bool italic);

  /// Null for group rows and invalid indexes.
  tavri::ms::AbstractRegionPtr getRegion(const QModelIndex& index) const;
  /// Column 0 of the first row (top level first, depth first) showing the object.
  QModelIndex indexOfRegion(const tavri::ms::StorageObjectPtr& object) const;
  QModelIndexList indexesOfRegion(const tavri::ms::StorageObjectPtr& object) const;
  bool isFiltered(const QModelIndex& index) const;
  /// Without repeated regions; the order carries no meaning.
  std::vector<tavri::ms::AbstractRegionPtr> getCheckedRegions() const;
  std::vector<tavri::ms::AbstractRegionPtr> getUncheckedRegions() const;
  /// Each row's region followed by its ancestors as long as they are ordinary regions.
  std::vector<tavri::ms::AbstractRegionPtr> getRegionsWithAncestors(const QModelIndexList& indexes) const;

  /// The predicate answers true for a region that does not match; with hideFiltered, rows
  /// that do not match, are unchecked and have no visible sub-rows leave the tree.
  void setFilter(const Predicate& predicate, bool hideFiltered);
  /// Matches regions with any cell containing the text, in any letter case.
  void setFilterText(const QString& text, bool hideFiltered);
  /// Every reachable region row, without checkStateChanged.
  void setAllChecked(bool checked);
  void uncheckAll();

  /// Opens a batch of cell writes (a paste): the project takes them as one bulk change, so its
  /// observers hear of them once, when the outermost batch ends. Rows stay up to date write by
  /// write. Batches nest; each begin wants its end. The outermost end flushes the project; a
  /// failure there is shown, not thrown.
  void beginEditBatch();
  void endEditBatch();
  /// Writes one attribute cell of a region; false when nothing could be written.
  bool setAttributeValue(const QModelIndex& index, RegionTreeModelItem* node, const QVariant& value);
  /// Writes one value into many attribute cells (the attribute editor's bulk edit).
  void setAttributeValues(const QModelIndexList& indexes, const QVariant& value);
  /// Gives the regions the value, or takes it from them for an empty text.
  void setValueOfRegions(const QVariant& value, const std::shared_ptr<tavri::ms::AttributeRegion>& attribute,
                         const std::vector<tavri::ms::AbstractRegionPtr>& regions);
  void clearValueOfRegions(const std::vector<tavri::ms::AbstractRegionPtr>& regions,
                           const std::shared_ptr<tavri::ms::AttributeRegion>& attribute);
  /// Removes from the project every value that carries no region any more.
  void removeEmptyValues(const std::vector<std::shared_ptr<tavri::ms::AttributeValueRegion>>& values);

  // For the nodes: each begin answers whether views know the node's rows (for columns: and
  // have read them), and only then was the change started and must be ended.
  bool beginInsertChildRows(IRegionTreeModelItem* node, int first, int last);
  void endInsertChildRows();
  bool beginRemoveChildRows(IRegionTreeModelItem* node, int first, int last);
  void endRemoveChildRows();
  bool beginInsertChildColumns(IRegionTreeModelItem* node, int first, int last);
  void endInsertChildColumns();
  bool beginRemoveChildColumns(IRegionTreeModelItem* node, int first, int last);
  void endRemoveChildColumns();
  /// dataChanged over the node's whole row, when views know the row.
  void emitItemDataChanged(IRegionTreeModelItem* node);

Q_SIGNALS:
  void checkStateChanged(tavri::ms::StorageObjectPtr obj, bool checked, QModelIndex index);
  void propertyValueChanged(QModelIndex index);
  void beforePropertyValueChanged();
  void uncheckedAll();
  void addedAttributeGroup(QModelIndex index);

private:
  /// Sets the busy mark for a scope, however the scope is left.
  class BusyScope {
  public:
    explicit BusyScope(bool& busy) : busy_(busy) { busy_ = true; }
    ~BusyScope() { busy_ = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

  private:
    bool& busy_;
  };

  IRegionTreeModelItem* nodeOf(const QModelIndex& index) const;
  RegionTreeModelItem* regionNodeOf(const QModelIndex& index) const;
  QModelIndex indexOfNode(const IRegionTreeModelItem* node, int column = 0) const;
  /// A region node that hides its rows because it is checked.
  bool isFolded(const IRegionTreeModelItem* node) const;
  /// Whether views know the node: every step up is one of its parent's rows.
  bool isReachable(const IRegionTreeModelItem* node) const;
  /// Whether views know the node's rows.
  bool exposesRows(const IRegionTreeModelItem* node) const;
  /// The rows below the node (the top level for none), as views are told them.
  int rowsBelow(const IRegionTreeModelItem* node) const;
  /// The columns below the node (the top level for none).
  int columnsBelow(const IRegionTreeModelItem* node) const;
  /// Checks a node, announcing the rows that fold away or come back with it.
  void setNodeChecked(RegionTreeModelItem* node, bool checked);
  RegionTreeModelGroupItem* attributeGroup() const;
  void renumberTopLevel();
  /// Builds the region's subtree, then announces it as one top-level row.
  void insertRegionRow(const tavri::ms::AbstractRegionPtr& region, int row);
  std::shared_ptr<tavri::ms::AttributeRegion> attributeOfColumn(int column) const;
  bool setNameData(const QModelIndex& index, RegionTreeModelItem* node, const QVariant& value, int role);
  bool setAttributeData(const QModelIndex& index, RegionTreeModelItem* node, const QVariant& value);
  /// Shows a storage error of an edit; the edit then answers false.
  void showEditError(const QString& text) const;

  std::vector<std::unique_ptr<IRegionTreeModelItem>> topLevelItems_;
  bool regionsCheckable_ = false;
  bool itemsEditable_ = false;
  bool itemsRecursiveCheckable_ = false;
  bool disableFiltered_ = true;
  std::vector<std::shared_ptr<tavri::ms::AttributeRegion>> attributes_;
  std::vector<bool> italicHeaders_;
  bool busy_ = false;
  int editBatches_ = 0;
  std::shared_ptr<tavri::ms::IStorage> batchStorage_;
};
