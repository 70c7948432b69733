/*
 * Finds a cell's source column by mapping the row of the same number: if sorted row 0 is source
 * row 2, column 0 reads source column 2.
 */
#include "src/ViewManager/Views/MzCorrelationPlot/MySortProxy.h"

QModelIndex MySortProxy::mapToSource(const QModelIndex& proxyIndex) const {
  if (!proxyIndex.isValid() || !sourceModel()) return QModelIndex();
  const int row = QSortFilterProxyModel::mapToSource(proxyIndex).row();
  const int column = QSortFilterProxyModel::mapToSource(index(proxyIndex.column(), 0)).row();
  return sourceModel()->index(row, column);
}
