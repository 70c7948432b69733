#pragma once

#include <Qt>

/// Item-data roles of stored-object rows, shared by every model that shows stored objects.
enum StorageObjectItemRole : int {
  /// The object's id as text; empty for the null entry.
  ObjectIdRole = Qt::UserRole + 1,
  /// The texts offered when editing an attribute value.
  ValueChoicesRole = Qt::UserRole + 2,
  /// Sort and search key of the cell.
  SortKeyRole = Qt::UserRole + 3,
  /// Whether the attribute value of the cell may be edited on this row.
  ValueEditableRole = Qt::UserRole + 4,
  /// A region's path name ("Root/Tissue/Tumour") in column 0.
  RegionPathRole = Qt::UserRole + 5,
};
