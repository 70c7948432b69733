#pragma once

#include <QAbstractItemModel>
#include <QPixmap>
#include <QString>

#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Storage/StorageObjectListModel.h"
#include "tavri/ms/StorageObject.h"

class StorageDictionary;

/// The stored objects of a list grouped by kind: m/z intervals, component analyses,
/// classification models, labels, optical images and bookmarks, each group a row with the
/// group's objects below it. Other kinds and null entries are left out. The owner keeps the
/// list and calls update after a change. Check marks follow their objects' ids over rebuilds.
class StorageObjectTreeModel : public QAbstractItemModel {
  Q_OBJECT

public:
  /// The list is not owned; builds at once.
  StorageObjectTreeModel(std::vector<tavri::ms::StorageObjectPtr>* objects, QObject* parent);
  ~StorageObjectTreeModel() override;

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& index) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  /// An empty id regroups and rebuilds; an object's id refreshes its rows.
  void update(const std::string& id);
  /// Groups take it at the next rebuild.
  void setDictionary(std::shared_ptr<StorageDictionary> dictionary);
  void setCheckable(bool checkable);

  /// Null for group rows.
  tavri::ms::StorageObjectPtr getObject(const QModelIndex& index) const;
  /// Group by group, in row order.
  std::vector<tavri::ms::StorageObjectPtr> getCheckedObjects() const;

private:
  struct Group {
    QString label;
    std::shared_ptr<StorageObjectListModel> model;
    QPixmap icon;
  };
  static constexpr std::size_t kGroupCount = 6;

  /// The group whose list model the index carries, or -1.
  int groupOf(const QModelIndex& index) const;

  bool checkable_ = false;
  std::vector<Group> groups_;
  std::vector<tavri::ms::StorageObjectPtr>* objects_;
  // The groups' models point into these lists: they stay in place.
  std::array<std::vector<tavri::ms::StorageObjectPtr>, kGroupCount> kindLists_;
  std::shared_ptr<StorageDictionary> dictionary_;
  std::set<std::string> marks_;
};
