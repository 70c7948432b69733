#pragma once

#include <QSortFilterProxyModel>

class QObject;

/// The proxy between a RegionTreeModel and its views: sorts every parent's rows by the sort
/// key of the sorted column, in any letter case, and filters nothing by itself. A parent's rows
/// are sorted only when a view asks for them, not when a view merely asks whether there are
/// any: a region tree holds thousands of rows under parents nobody opens.
class RegionTreeSortProxy : public QSortFilterProxyModel {
  Q_OBJECT

public:
  explicit RegionTreeSortProxy(QObject* parent);

  /// Answered from the source model while nothing is filtered out (the base class sorts the
  /// parent's rows to answer it).
  bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
};
