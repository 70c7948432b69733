/*
 * Presents a vector of stored objects as a table of names and dates. The model only points to the
 * vector and keeps a parallel list of rows that hold what the cells show, so whoever changes the
 * vector directly must call update with an empty id afterwards. Check marks are also kept by
 * object id, apart from the rows, which lets them survive a rebuild or a new order of the objects.
 */
#include "Storage/StorageObjectListModel.h"

#include <algorithm>
#include <utility>

namespace {

/// The key of a row's check mark: its object's id, "" for the null entry.
std::string storageObjectListModelMarkKey(const tavri::ms::StorageObjectPtr& object) {
  return object ? object->getId() : std::string();
}

}  // namespace

StorageObjectListModel::StorageObjectListModel(std::vector<tavri::ms::StorageObjectPtr>* objects, bool buildNow,
                                               QObject* parent)
    : QAbstractTableModel(parent), objects_(objects), nullptrName_(" < None >") {
  // Without buildNow the rows stay empty until the first full update, and data returns empty
  // values until then.
  if (buildNow) update(std::string());
}

int StorageObjectListModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return static_cast<int>(objects_->size());
}

int StorageObjectListModel::columnCount(const QModelIndex&) const { return 2; }

QVariant StorageObjectListModel::data(const QModelIndex& index, int role) const {
  // The bound is the number of built rows, not the size of the vector, because the two can differ
  // until the next update.
  if (!index.isValid() || index.parent().isValid() || index.row() >= static_cast<int>(rows_.size())) {
    return QVariant();
  }
  return rows_[static_cast<std::size_t>(index.row())].data(index, role);
}

bool StorageObjectListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return false;
  auto& row = rows_[static_cast<std::size_t>(index.row())];
  if (!row.setData(index, value, role)) return false;
  if (role == Qt::CheckStateRole) {
    // The mark follows the state the row has after the change, not the value that was passed in.
    const std::string key = storageObjectListModelMarkKey(row.getObject());
    if (row.isChecked()) {
      marks_.insert(key);
    } else {
      marks_.erase(key);
    }
  }
  Q_EMIT dataChanged(index, index);
  return true;
}

QVariant StorageObjectListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
  return section == 0 ? tr("Name") : tr("Date");
}

Qt::ItemFlags StorageObjectListModel::flags(const QModelIndex& index) const {
  // The empty area below the rows, and an empty list, still accept drops.
  if (objects_->empty() || !index.isValid()) return Qt::ItemIsDropEnabled;
  Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
  if (checkable_ && index.column() == 0) flags |= Qt::ItemIsUserCheckable;
  return flags;
}

bool StorageObjectListModel::removeRows(int row, int count, const QModelIndex& parent) {
  if (parent.isValid() || row < 0 || count <= 0 || row + count > static_cast<int>(objects_->size())) return false;
  beginRemoveRows(parent, row, row + count - 1);
  // This also removes the objects from the vector the model was given, not just from the view.
  objects_->erase(objects_->begin() + row, objects_->begin() + row + count);
  if (row < static_cast<int>(rows_.size())) {
    // The end is capped in case fewer rows are built than the vector has objects: removing 3 from
    // row 2 with 4 rows built erases rows 2 and 3.
    rows_.erase(rows_.begin() + row, rows_.begin() + std::min(row + count, static_cast<int>(rows_.size())));
  }
  endRemoveRows();
  return true;
}

void StorageObjectListModel::update(const std::string& id) {
  // An empty id asks for a full rebuild. Because this is a model reset, views drop their selection
  // and current index.
  if (id.empty()) {
    beginResetModel();
    rows_.resize(objects_->size());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      auto& row = rows_[i];
      const auto& object = (*objects_)[i];
      row.setObject(object);
      row.setNullptrName(nullptrName_);
      row.setDictionary(dictionary_);
      row.setChecked(marks_.count(storageObjectListModelMarkKey(object)) != 0);
      row.refresh();
    }
    endResetModel();
    return;
  }
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const auto& object = rows_[i].getObject();
    if (!object || object->getId() != id) continue;
    // Views are told only when the refresh reports a change.
    if (rows_[i].refresh()) {
      const QModelIndex changed = index(static_cast<int>(i), 0);
      Q_EMIT dataChanged(changed, changed);
    }
    return;
  }
}

void StorageObjectListModel::setNullptrName(const QString& name) {
  nullptrName_ = name;
  update(std::string());
}

void StorageObjectListModel::setDictionary(std::shared_ptr<StorageDictionary> dictionary) {
  // Rows receive the new dictionary at the next full update, so a caller has to follow with one.
  dictionary_ = std::move(dictionary);
}

void StorageObjectListModel::setCheckable(bool checkable) { checkable_ = checkable; }

tavri::ms::StorageObjectPtr StorageObjectListModel::getObject(const QModelIndex& index) const {
  if (!index.isValid() || index.row() >= static_cast<int>(objects_->size())) return nullptr;
  // Read from the vector, so this works even before the rows are built.
  return (*objects_)[static_cast<std::size_t>(index.row())];
}

std::vector<tavri::ms::StorageObjectPtr> StorageObjectListModel::getCheckedObjects() const {
  std::vector<tavri::ms::StorageObjectPtr> checked;
  for (const auto& row : rows_) {
    // The result keeps the row order, and a checked null entry appears in it as a null pointer.
    if (row.isChecked()) checked.push_back(row.getObject());
  }
  return checked;
}
