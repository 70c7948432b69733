#include "Storage/RegionTree/RegionTreeSortProxy.h"

#include <QRegExp>
#include <QRegularExpression>

#include "Storage/RegionTree/RegionTreeModel.h"
#include "Storage/StorageObjectItemRole.h"

RegionTreeSortProxy::RegionTreeSortProxy(QObject* parent) : QSortFilterProxyModel(parent) {
  setSortRole(SortKeyRole);
  setSortCaseSensitivity(Qt::CaseInsensitive);
}

bool RegionTreeSortProxy::hasChildren(const QModelIndex& parent) const {
  const auto* source = qobject_cast<const RegionTreeModel*>(sourceModel());
  // With a filter, rows may be left out: only the sorted rows can tell.
  if (source == nullptr || !filterRegularExpression().pattern().isEmpty() || !filterRegExp().isEmpty()) {
    return QSortFilterProxyModel::hasChildren(parent);
  }
  const QModelIndex sourceParent = mapToSource(parent);
  if (parent.isValid() && !sourceParent.isValid()) return false;
  // Every source row and column is a proxy row and column here; the region tree answers
  // whether it has both without its rows being read.
  return source->hasChildren(sourceParent);
}
