#pragma once

#include <QSortFilterProxyModel>

/// Keeps a row when it or any of its descendants matches the filter, so that matches stay
/// visible with the rows that lead to them.
class RecursiveFilterProxyModel : public QSortFilterProxyModel {
  Q_OBJECT
public:
  explicit RecursiveFilterProxyModel(QObject* parent = nullptr);

protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};
