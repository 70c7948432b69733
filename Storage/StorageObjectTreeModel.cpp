/*
 * Shows a flat list of stored objects as a tree of two levels, with a row for each group of kinds
 * that has objects and the objects below it. Each group has a list model of its own, to which cell
 * reads, edits, flags and check marks are passed on. An index tells its level by its internal
 * pointer: null for a group row, the group's list model for an object row. update with an empty id
 * rebuilds the groups from the owner's list within a model reset, which replaces the list models.
 */
#include "Storage/StorageObjectTreeModel.h"

#include <QCoreApplication>

#include <functional>
#include <utility>

#include "tavri/ms/Bookmark.h"
#include "tavri/ms/ComponentAnalysis.h"
#include "tavri/ms/Labels.h"
#include "tavri/ms/LdaModel.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/OpticalImage.h"
#include "tavri/ms/StructuralSvmModel.h"
#include "tavri/ms/SvmModel.h"

namespace {

using StorageObjectTreeKind = std::function<bool(const tavri::ms::StorageObjectPtr&)>;

template <typename Kind>
StorageObjectTreeKind storageObjectTreeKind() {
  return [](const tavri::ms::StorageObjectPtr& object) {
    return static_cast<bool>(std::dynamic_pointer_cast<Kind>(object));
  };
}

struct StorageObjectTreeGroupKind {
  const char* label;
  const char* icon;
  /// Within a group, all objects of the first kind come first, and so on.
  std::vector<StorageObjectTreeKind> kinds;
};

const std::vector<StorageObjectTreeGroupKind>& storageObjectTreeGroupKinds() {
  // The order of the entries is the order of the group rows. Entry g fills kindLists_[g], so there
  // must not be more entries than kGroupCount. The labels are only marked for translation here;
  // update translates them under the same context name.
  static const std::vector<StorageObjectTreeGroupKind> kinds = {
      {QT_TRANSLATE_NOOP("StorageObjectTreeModel", "m/z Intervals"), ":/StorageObjects/MzRange",
       {storageObjectTreeKind<tavri::ms::MzRange>()}},
      {QT_TRANSLATE_NOOP("StorageObjectTreeModel", "Component Analysis"), ":/StorageObjects/ComponentAnalysis",
       {storageObjectTreeKind<tavri::ms::ComponentAnalysis>()}},
      {QT_TRANSLATE_NOOP("StorageObjectTreeModel", "Classification Models"), ":/StorageObjects/ClassificationModel",
       {storageObjectTreeKind<tavri::ms::LdaModel>(), storageObjectTreeKind<tavri::ms::StructuralSvmModel>(),
        storageObjectTreeKind<tavri::ms::SvmModel>()}},
      {QT_TRANSLATE_NOOP("StorageObjectTreeModel", "Labels"), ":/StorageObjects/Labels",
       {storageObjectTreeKind<tavri::ms::Labels>()}},
      {QT_TRANSLATE_NOOP("StorageObjectTreeModel", "Optical Images"), ":/StorageObjects/OpticalImage",
       {storageObjectTreeKind<tavri::ms::OpticalImage>()}},
      {QT_TRANSLATE_NOOP("StorageObjectTreeModel", "Bookmarks"), ":/StorageObjects/Bookmark",
       {storageObjectTreeKind<tavri::ms::Bookmark>()}},
  };
  return kinds;
}

}  // namespace

// The list must not be null and must outlive the model, as update reads it without a test. This
// first build has no dictionary yet: after setDictionary, the groups need another update with an
// empty id.
StorageObjectTreeModel::StorageObjectTreeModel(std::vector<tavri::ms::StorageObjectPtr>* objects, QObject* parent)
    : QAbstractItemModel(parent), objects_(objects) {
  update(std::string());
}

StorageObjectTreeModel::~StorageObjectTreeModel() = default;

// Compares addresses and never follows the pointer. A group row, which carries null, gives -1 just
// as a pointer of no current group does, so data also looks at the pointer itself to tell them
// apart.
int StorageObjectTreeModel::groupOf(const QModelIndex& index) const {
  const void* model = index.internalPointer();
  if (!model) return -1;
  for (std::size_t g = 0; g < groups_.size(); ++g) {
    if (groups_[g].model.get() == model) return static_cast<int>(g);
  }
  return -1;
}

QModelIndex StorageObjectTreeModel::index(int row, int column, const QModelIndex& parent) const {
  // rowCount gives 0 for object rows and for group cells outside column 0, so the subscript below
  // is reached only with a group row as parent.
  if (row < 0 || column < 0 || row >= rowCount(parent) || column >= columnCount(parent)) return QModelIndex();
  if (!parent.isValid()) return createIndex(row, column, nullptr);
  return createIndex(row, column, groups_[static_cast<std::size_t>(parent.row())].model.get());
}

QModelIndex StorageObjectTreeModel::parent(const QModelIndex& index) const {
  if (!index.isValid()) return QModelIndex();
  const int group = groupOf(index);
  if (group < 0) return QModelIndex();
  // The row is the position in groups_, where empty groups are missing: with only labels and
  // bookmarks present, the parent of a bookmark is row 1, not 5.
  return createIndex(group, 0, nullptr);
}

int StorageObjectTreeModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return static_cast<int>(groups_.size());
  if (parent.internalPointer() || parent.column() != 0) return 0;
  return groups_[static_cast<std::size_t>(parent.row())].model->rowCount();
}

int StorageObjectTreeModel::columnCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return 2;
  if (parent.internalPointer()) return 0;
  return groups_[static_cast<std::size_t>(parent.row())].model->columnCount();
}

QVariant StorageObjectTreeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return QVariant();
  const int group = groupOf(index);
  if (group < 0) {
    if (index.internalPointer() || index.column() != 0) return QVariant();
    const auto& row = groups_[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole) return row.label;
    if (role == Qt::DecorationRole) return row.icon;
    return QVariant();
  }
  const auto& model = *groups_[static_cast<std::size_t>(group)].model;
  // The list model needs an index of its own. Row and column are the same in both models; only the
  // owner and the pointer differ.
  return model.data(model.index(index.row(), index.column()), role);
}

bool StorageObjectTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  const int group = groupOf(index);
  if (!index.isValid() || group < 0) return false;
  auto& model = *groups_[static_cast<std::size_t>(group)].model;
  // The group model's dataChanged reaches the views as this model's (see update).
  return model.setData(model.index(index.row(), index.column()), value, role);
}

QVariant StorageObjectTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
  if (section == 0) return tr("Name");
  if (section == 1) return tr("Date");
  return QVariant();
}

Qt::ItemFlags StorageObjectTreeModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  const int group = groupOf(index);
  if (group < 0) return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  const auto& model = *groups_[static_cast<std::size_t>(group)].model;
  return model.flags(model.index(index.row(), index.column()));
}

void StorageObjectTreeModel::update(const std::string& id) {
  // Refreshing one object keeps the grouping. An object added to or removed from the owner's list
  // shows up only after an update with an empty id.
  if (!id.empty()) {
    for (const auto& group : groups_) group.model->update(id);
    return;
  }
  beginResetModel();
  // Marks of objects that are not grouped now are kept for their return.
  std::set<std::string> grouped;
  // kindLists_ still holds the objects of the last build here. With marks_ {a, b} and only a among
  // them, b is carried over from marks_, while a stays marked only if a group model reports it.
  // The models must therefore be asked before groups_ is cleared.
  for (const auto& list : kindLists_) {
    for (const auto& object : list) grouped.insert(object->getId());
  }
  std::set<std::string> marks;
  for (const auto& mark : marks_) {
    if (!grouped.count(mark)) marks.insert(mark);
  }
  for (const auto& group : groups_) marks.insert(group.model->getMarkedIds().begin(), group.model->getMarkedIds().end());
  marks_ = std::move(marks);
  // The models point into kindLists_, so they are let go before the lists are cleared and refilled
  // below.
  groups_.clear();

  const auto& kinds = storageObjectTreeGroupKinds();
  for (std::size_t g = 0; g < kinds.size(); ++g) {
    auto& list = kindLists_[g];
    list.clear();
    for (const auto& isKind : kinds[g].kinds) {
      // Going through the kinds outside and the objects inside sorts by kind: an SVM model s
      // listed before an LDA model l gives l, s. Within a kind the owner's order stays.
      for (const auto& object : *objects_) {
        if (object && isKind(object)) list.push_back(object);
      }
    }
    if (list.empty()) continue;
    auto model = std::make_shared<StorageObjectListModel>(&list, false, nullptr);
    model->setDictionary(dictionary_);
    model->setCheckable(checkable_);
    model->setMarkedIds(marks_);
    const auto* source = model.get();
    // Rows and columns carry over as they are, and the sender's pointer makes the indexes object
    // rows of its group. The lambda holds a raw pointer because a shared one, stored in the
    // model's own connection, would keep the model alive for good. The connection ends with the
    // model.
    connect(source, &QAbstractItemModel::dataChanged, this,
            [this, source](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles) {
              Q_EMIT dataChanged(createIndex(topLeft.row(), topLeft.column(), const_cast<StorageObjectListModel*>(source)),
                                 createIndex(bottomRight.row(), bottomRight.column(),
                                             const_cast<StorageObjectListModel*>(source)),
                                 roles);
            });
    groups_.push_back({QCoreApplication::translate("StorageObjectTreeModel", kinds[g].label), model,
                       QPixmap(kinds[g].icon)});
  }
  // Done when groups_ is complete but before the reset ends, so that views read a finished tree.
  for (const auto& group : groups_) group.model->update(std::string());
  endResetModel();
}

void StorageObjectTreeModel::setDictionary(std::shared_ptr<StorageDictionary> dictionary) {
  dictionary_ = std::move(dictionary);
}

void StorageObjectTreeModel::setCheckable(bool checkable) {
  checkable_ = checkable;
  for (const auto& group : groups_) group.model->setCheckable(checkable);
}

tavri::ms::StorageObjectPtr StorageObjectTreeModel::getObject(const QModelIndex& index) const {
  const int group = groupOf(index);
  if (!index.isValid() || group < 0) return nullptr;
  const auto& model = *groups_[static_cast<std::size_t>(group)].model;
  return model.getObject(model.index(index.row(), 0));
}

std::vector<tavri::ms::StorageObjectPtr> StorageObjectTreeModel::getCheckedObjects() const {
  std::vector<tavri::ms::StorageObjectPtr> checked;
  for (const auto& group : groups_) {
    const auto objects = group.model->getCheckedObjects();
    checked.insert(checked.end(), objects.begin(), objects.end());
  }
  return checked;
}
