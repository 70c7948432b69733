#pragma once

#include <QAbstractItemModel>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Storage/MetaInformationTreeItem.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/StorageObject.h"

/// The meta information of one stored object (or of a bare record) as a tree of keys and
/// values. Only the entries directly inside the top-level group "User" can be edited. Edits go
/// to a private copy; nothing reaches the object before applyToObject.
class MetaInformationTreeModel : public QAbstractItemModel {
  Q_OBJECT

public:
  /// Over a copy of the record; applyToObject then writes nothing.
  MetaInformationTreeModel(const tavri::ms::MetaInformation& metaInformation, QObject* parent);
  /// Over a copy of the object's meta information.
  MetaInformationTreeModel(tavri::ms::StorageObjectPtr object, QObject* parent);

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& index) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  /// Column 1 sets the value, column 0 renames the key. Empty texts and keys with "/" are
  /// refused with a message box; a rename onto an existing key is refused silently.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  /// Keys below are names directly inside "User", without the group prefix.
  bool hasUserKey(const std::string& key) const;
  /// Sets the key (overwriting an existing one), creating the group when absent.
  void addUserValue(const std::string& key, const std::string& value);
  void removeUserKey(const std::string& key);
  /// Removes the removed and renamed keys from the object, then writes the whole record.
  /// Storage errors pass to the caller. Without an object nothing happens.
  void applyToObject();

  const tavri::ms::MetaInformation& getMetaInformation() const { return record_; }
  const std::vector<std::string>& getRemovedKeys() const { return removedKeys_; }

private:
  MetaInformationTreeItem* itemOf(const QModelIndex& index) const;
  /// The cached item for the key, filled with the node's description.
  MetaInformationTreeItem* cacheItem(const std::string& cacheKey, bool isValue, const std::string& name,
                                     const std::string& path) const;

  tavri::ms::StorageObjectPtr object_;
  // The current path of the record is set anew by every operation.
  mutable tavri::ms::MetaInformation record_;
  std::vector<std::string> removedKeys_;
  // Item addresses are the indexes' internal pointers: map nodes stay put, entries are never removed.
  mutable std::map<std::string, MetaInformationTreeItem> items_;
};
