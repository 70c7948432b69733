#pragma once

#include <QSortFilterProxyModel>

/// Sorts the rows of a square table and puts its columns into the same order, so that a
/// symmetric matrix stays symmetric (and the column headers follow their columns).
class MySortProxy : public QSortFilterProxyModel {
public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

  /// Row as sorted; column c as the sorted row c.
  QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
};
