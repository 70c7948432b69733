#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Storage/StorageObjectModelItem.h"
#include "tavri/ms/StorageObject.h"

class StorageDictionary;

/// A flat table (name, date) over a list of stored objects that the owner keeps and changes;
/// the owner calls update after a change. A null entry in the list stands for no object.
/// Check marks belong to objects, not rows: a rebuild marks the rows of the marked ids, also of
/// objects that were left out of the list for a while.
class StorageObjectListModel : public QAbstractTableModel {
  Q_OBJECT

public:
  /// The list is not owned; with buildNow the rows are built at once.
  StorageObjectListModel(std::vector<tavri::ms::StorageObjectPtr>* objects, bool buildNow, QObject* parent);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  /// Also erases the entries from the owner's list.
  bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

  /// An empty id rebuilds every row; an object's id refreshes its first row.
  void update(const std::string& id);
  /// Stores the name and rebuilds.
  void setNullptrName(const QString& name);
  /// Rows take it at the next rebuild.
  void setDictionary(std::shared_ptr<StorageDictionary> dictionary);
  void setCheckable(bool checkable);

  /// Ids of the marked objects ("" for the null entry), also of objects not listed now.
  const std::set<std::string>& getMarkedIds() const { return marks_; }
  /// Marks exactly these ids at the next rebuild.
  void setMarkedIds(std::set<std::string> ids) { marks_ = std::move(ids); }

  tavri::ms::StorageObjectPtr getObject(const QModelIndex& index) const;
  std::vector<tavri::ms::StorageObjectPtr> getCheckedObjects() const;

private:
  std::vector<tavri::ms::StorageObjectPtr>* objects_;
  QString nullptrName_;
  std::vector<StorageObjectModelItem> rows_;
  bool checkable_ = false;
  std::shared_ptr<StorageDictionary> dictionary_;
  /// Ids of the marked objects ("" for the null entry).
  std::set<std::string> marks_;
};
