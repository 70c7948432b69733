/*
 * Presents meta information as a two-column tree and holds edits back until applyToObject().
 * record_ is a copy with a current path that the reading methods move, so each one sets the path
 * before it reads and none may rely on where the last call left it. Model indexes carry pointers
 * into items_, which therefore must not move its elements as it grows. Edits change record_ at
 * once; the old paths of removed and renamed keys also go to removedKeys_, so that the object can
 * drop them.
 */
#include "Storage/MetaInformationTreeModel.h"

#include <QMessageBox>

#include <algorithm>
#include <utility>

#include "Common/prompts/Prompts.h"

namespace {

const char kMetaInformationTreeUserGroup[] = "User";

QString metaInformationTreeText(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

MetaInformationTreeModel::MetaInformationTreeModel(const tavri::ms::MetaInformation& metaInformation, QObject* parent)
    : QAbstractItemModel(parent), record_(metaInformation) {}

// record_ is initialised from object_, not from the moved parameter, so the class has to declare
// object_ before record_. The object must not be null.
MetaInformationTreeModel::MetaInformationTreeModel(tavri::ms::StorageObjectPtr object, QObject* parent)
    : QAbstractItemModel(parent), object_(std::move(object)), record_(object_->getMetaInformation()) {}

MetaInformationTreeItem* MetaInformationTreeModel::itemOf(const QModelIndex& index) const {
  return static_cast<MetaInformationTreeItem*>(index.internalPointer());
}

MetaInformationTreeItem* MetaInformationTreeModel::cacheItem(const std::string& cacheKey, bool isValue,
                                                             const std::string& name, const std::string& path) const {
  // One item per cache key, refreshed on each call, so indexes of the same node share it. Group
  // keys end with a slash and value keys do not: the group User/A/ and the key User/A stay apart.
  auto& item = items_[cacheKey];
  item.isValue = isValue;
  item.name = name;
  item.path = path;
  return &item;
}

QModelIndex MetaInformationTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column < 0 || column >= 2) return QModelIndex();
  if (parent.isValid() && (parent.column() != 0 || itemOf(parent)->isValue)) return QModelIndex();
  record_.setPath(parent.isValid() ? itemOf(parent)->path : std::string());
  // Copied before enterGroup() moves the path. Groups come before keys: with 2 groups and 3 keys,
  // row 3 is keys[1], and row 5 gives keyRow 3, which is past the end.
  const auto groups = record_.getGroups();
  const auto keys = record_.getKeys();
  if (static_cast<std::size_t>(row) < groups.size()) {
    record_.enterGroup(groups[static_cast<std::size_t>(row)]);
    const std::string path = record_.getPath();
    return createIndex(row, column, cacheItem(path, false, record_.getGroupName(), path));
  }
  const std::size_t keyRow = static_cast<std::size_t>(row) - groups.size();
  if (keyRow >= keys.size()) return QModelIndex();
  const std::string path = record_.getPath();
  return createIndex(row, column, cacheItem(path + keys[keyRow], true, keys[keyRow], path));
}

QModelIndex MetaInformationTreeModel::parent(const QModelIndex& index) const {
  if (!index.isValid()) return QModelIndex();
  const MetaInformationTreeItem* item = itemOf(index);
  record_.setPath(item->path);
  // A group's path is its own: the group holding it is one level up.
  if (!item->isValue) record_.leaveGroup();
  // The path now names the parent group; an empty name is the root, whose children have no parent
  // index.
  const std::string name = record_.getGroupName();
  if (name.empty()) return QModelIndex();
  const std::string path = record_.getPath();
  MetaInformationTreeItem* parentItem = cacheItem(path, false, name, path);
  // Goes up one more level to find the parent's row among its siblings. For a key in User/Sub/
  // this looks up Sub in the groups of User/. The position is also the row, because index() lists
  // groups first.
  record_.leaveGroup();
  const auto& groups = record_.getGroups();
  const auto found = std::find(groups.begin(), groups.end(), name);
  if (found == groups.end()) return QModelIndex();
  return createIndex(static_cast<int>(found - groups.begin()), 0, parentItem);
}

int MetaInformationTreeModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) {
    // Only the name column holds children, as views expect of a tree.
    if (parent.column() != 0 || itemOf(parent)->isValue) return 0;
    record_.setPath(itemOf(parent)->path);
  } else {
    record_.setPath(std::string());
  }
  return static_cast<int>(record_.getGroups().size() + record_.getKeys().size());
}

int MetaInformationTreeModel::columnCount(const QModelIndex&) const { return 2; }

QVariant MetaInformationTreeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole) return QVariant();
  const MetaInformationTreeItem* item = itemOf(index);
  if (index.column() == 0) return metaInformationTreeText(item->name);
  if (!item->isValue) return QVariant();
  record_.setPath(item->path);
  return metaInformationTreeText(record_.getValue(item->name));
}

bool MetaInformationTreeModel::setData(const QModelIndex& index, const QVariant& value, int) {
  if (!index.isValid()) return false;
  MetaInformationTreeItem* item = itemOf(index);
  // Groups have no value, and renaming one would only write a stray key.
  if (!item->isValue) return false;
  const QString text = value.toString();
  if (text.isEmpty()) {
    prompts().critical(nullptr, tr("Error"), tr("Keys and values may not be empty"), QMessageBox::Ok);
    return false;
  }
  // A slash separates groups in a path, so in a key name it would change where the key lives.
  // Values may contain it.
  if (index.column() == 0 && text.contains('/')) {
    prompts().critical(nullptr, tr("Error"), tr("Key may not contain \"/\" characters"), QMessageBox::Ok);
    return false;
  }
  record_.setPath(item->path);
  if (index.column() == 1) {
    record_.setValue(item->name, text.toStdString());
    Q_EMIT dataChanged(index, index);
    return true;
  }
  const std::string newName = text.toStdString();
  // Refuses a name already present in the group, because the rename would overwrite that key's
  // value. This covers the unchanged name too, where the removal below would delete the key
  // itself.
  if (record_.hasValue(newName)) return false;
  // The key moves among its siblings: the rows are laid out anew.
  beginResetModel();
  const std::string oldName = item->name;
  record_.setValue(newName, record_.getValue(oldName));
  record_.removeValue(oldName);
  removedKeys_.push_back(item->path + oldName);
  endResetModel();
  return true;
}

QVariant MetaInformationTreeModel::headerData(int section, Qt::Orientation, int role) const {
  if (role != Qt::DisplayRole) return QVariant();
  return section == 0 ? tr("Key") : tr("Value");
}

Qt::ItemFlags MetaInformationTreeModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags result = Qt::NoItemFlags;
  const QModelIndex parentIndex = index.parent();
  // Rows directly below the top-level User group can be selected and edited; rows deeper inside it
  // cannot.
  if (parentIndex.isValid() && !parentIndex.parent().isValid() &&
      data(parentIndex).toString() == kMetaInformationTreeUserGroup) {
    result |= Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
  }
  if (data(index).toString() == kMetaInformationTreeUserGroup) result |= Qt::ItemIsEnabled;
  return result;
}

bool MetaInformationTreeModel::hasUserKey(const std::string& key) const {
  record_.setPath(std::string(kMetaInformationTreeUserGroup) + "/");
  return record_.hasValue(key);
}

void MetaInformationTreeModel::addUserValue(const std::string& key, const std::string& value) {
  // A reset instead of a row insertion, because the new key's row depends on the order in which
  // record_ lists its keys.
  beginResetModel();
  record_.setPath(std::string(kMetaInformationTreeUserGroup) + "/");
  record_.setValue(key, value);
  endResetModel();
}

void MetaInformationTreeModel::removeUserKey(const std::string& key) {
  beginResetModel();
  record_.setPath(std::string(kMetaInformationTreeUserGroup) + "/");
  record_.removeValue(key);
  removedKeys_.push_back(std::string(kMetaInformationTreeUserGroup) + "/" + key);
  endResetModel();
}

void MetaInformationTreeModel::applyToObject() {
  if (!object_) return;
  // Removals go first. A key that was removed and then added again is still in removedKeys_: it is
  // deleted here and comes back with the record below. The other way round it would be lost.
  for (const auto& key : removedKeys_) object_->removeMetaValue(key);
  record_.setPath(std::string());
  object_->setMetaInformation(record_);
}
