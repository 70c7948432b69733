#pragma once

#include <QObject>
#include <QPointer>

#include <climits>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/ObjectName.h"

class QAbstractItemModel;
class QHeaderView;
class QTreeView;
class RegionTreeModel;
class StorageObserver;

namespace tavri::ms {
class AttributeRegion;
class IStorage;
}  // namespace tavri::ms

/// How a registered view shows the attributes: as columns (column mode) or as groups of
/// regions under "Attributes" (group mode).
enum AttributeDisplayMode : int {
  /// Every column or group; columns switched off show their header in italics.
  AllShown = 0,
  NoneShown = 1,
  /// As the attribute's own choice.
  ByFlag = 2,
};

/// The application's one keeper of the region attributes shown in region trees: one column per
/// attribute in every registered view, one column order for all of them, stored in the project.
/// Attribute index i is column i + 1 of every registered model (column 0 is the name).
class ViewAttributeSync : public QObject {
  Q_OBJECT

public:
  /// One attribute with its two display choices and the visual position of its column (the
  /// name column counts as position 0; INT_MAX until placed).
  class AttributeInfo {
  public:
    explicit AttributeInfo(std::shared_ptr<tavri::ms::AttributeRegion> attribute);

    std::shared_ptr<tavri::ms::AttributeRegion> getAttribute() const { return attribute; }
    bool isColumnShown() const { return showColumn; }
    bool isUsedAsRegion() const { return useAsRegion; }
    int getVisualIndex() const { return visualIndex; }
    void setVisualIndex(int index) { visualIndex = index; }
    /// Also sets or clears COLUMN_VISIBLE in the attribute's flag word in the project.
    void setShowColumn(bool show);
    /// Also sets or clears REGION_VISIBLE in the attribute's flag word in the project.
    void setUseAsRegion(bool use);
    void toggleShowColumn() { setShowColumn(!showColumn); }
    /// Sets or clears the bit in the attribute's flag word, which the attribute writes to the
    /// project; the record's own fields stay.
    void setAttributeFlag(int flag, bool on);

  private:
    std::shared_ptr<tavri::ms::AttributeRegion> attribute;
    bool showColumn;
    bool useAsRegion;
    int visualIndex = INT_MAX;
  };

  struct ViewInfo {
    QPointer<QTreeView> view;
    QPointer<RegionTreeModel> model;
    int columnMode = ByFlag;
    int groupMode = ByFlag;
  };

  explicit ViewAttributeSync(QObject* parent = nullptr);
  ~ViewAttributeSync() override;

  /// Registers a region tree view (behind its sort proxy) once; gives its model the columns and
  /// brings it in line.
  void addView(QTreeView* view, int columnMode, int groupMode);
  /// Loads the attributes and their stored column order of a newly opened project.
  void setStorage(const std::shared_ptr<tavri::ms::IStorage>& storage);
  /// Writes the column positions that changed into the project; nothing when none did.
  void saveVisualOrder();
  /// Forgets the attributes and the project; the views stay registered.
  void clear();

  /// The attribute's record, appended (and announced) when it is not in the list yet.
  AttributeInfo& addAttribute(const std::shared_ptr<tavri::ms::AttributeRegion>& attribute);
  /// A new Text attribute in the project named "New Attribute" or the given name, numbered when
  /// taken; a taken name that the project refuses raises its error.
  AttributeInfo& createAttribute();
  AttributeInfo& createAttribute(const tavri::ms::ObjectName& name);
  /// The name, or the name followed by a blank and the first free number from 2; names are
  /// compared ignoring letter case. Needs an open project.
  std::string makeUniqueName(const tavri::ms::ObjectName& name) const;
  /// Attribute index of the attribute with that id; -1 when none.
  int indexOfAttribute(const std::string& id) const;
  int indexOfAttribute(const tavri::ms::AttributeRegion& attribute) const;
  std::size_t attributeCount() const { return attributes_.size(); }
  /// Attribute indexes by ascending visual index, ties by attribute index.
  std::vector<std::size_t> getVisualOrder() const;
  /// std::out_of_range outside the visual order.
  AttributeInfo& attributeAtVisual(int position);
  int logicalIndexAtVisual(int position) const;
  /// Moves one attribute's visual index from `from` to `to`, shifting the ones between.
  void moveAttribute(int index, int from, int to);
  void moveVisual(int fromPosition, int toPosition);
  void setShowColumn(int index, bool on);
  void setUseAsRegion(int index, bool on);
  void toggleShowColumn(int index);
  void setShowColumnAtVisual(int position, bool on);
  void setUseAsRegionAtVisual(int position, bool on);
  void applyToViews();
  void applyToView(const ViewInfo& info);

Q_SIGNALS:
  void attributeAdded(size_t index);
  void attributeRemoved(size_t index);

public Q_SLOTS:
  void onSectionMoved(int logical, int oldVisual, int newVisual);
  void onViewDestroyed(QObject* view);
  void onStorageObjectAdded(std::string id, std::string type);
  void onStorageObjectRemoved(std::string id, std::string type);
  void onStorageObjectChanged(std::string id, std::string type);
  void onStorageGlobalChange();

private:
  void removeAttributeAt(std::size_t index);
  // What the synchroniser asks of a registered view's region tree model.
  static bool isRegionTreeModel(const QAbstractItemModel* model);
  static void addColumnTo(const ViewInfo& view, const std::shared_ptr<tavri::ms::AttributeRegion>& attribute);
  static void removeColumnFrom(const ViewInfo& view, const tavri::ms::AttributeRegion& attribute);
  static void setColumnItalic(const ViewInfo& view, int column, bool italic);
  static bool hasGroup(const ViewInfo& view, const std::shared_ptr<tavri::ms::AttributeRegion>& attribute);
  static void addGroup(const ViewInfo& view, const std::shared_ptr<tavri::ms::AttributeRegion>& attribute);
  static void removeGroup(const ViewInfo& view, const std::shared_ptr<tavri::ms::AttributeRegion>& attribute);
  static void updateItemIn(const ViewInfo& view, const std::shared_ptr<tavri::ms::AttributeRegion>& attribute);

  std::vector<ViewInfo> views_;
  std::vector<AttributeInfo> attributes_;
  QHeaderView* updatingHeader_ = nullptr;
  std::unique_ptr<StorageObserver> observer_;
  std::shared_ptr<tavri::ms::IStorage> storage_;
  bool saving_ = false;
};
