/*
 * Searches the source model depth first: a row's children are tested before its own text, and the
 * first match ends the search.
 */
#include "Common/RecursiveFilterProxyModel.h"

RecursiveFilterProxyModel::RecursiveFilterProxyModel(QObject* parent) : QSortFilterProxyModel(parent) {}

bool RecursiveFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
  const QRegExp expression = filterRegExp();
  if (expression.isEmpty()) return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
  const QModelIndex index = sourceModel()->index(sourceRow, filterKeyColumn(), sourceParent);
  // A key column of -1 (all columns) gives no valid index, so the base class tests the row alone,
  // without its descendants.
  if (!index.isValid()) return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
  const int children = sourceModel()->rowCount(index);
  for (int i = 0; i < children; ++i) {
    if (filterAcceptsRow(i, index)) return true;
  }
  return index.data(filterRole()).toString().contains(expression);
}
