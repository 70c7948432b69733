#pragma once

#include <QMetaType>
#include <QModelIndex>

#include <vector>

class QAbstractItemModel;

/// The place of a region tree node: the rows from the top level down, then the column. The
/// index at row 2 under row 0 under top-level row 1, column 0, is [1, 0, 2, 0].
using RegionTreeModelPath = std::vector<int>;

Q_DECLARE_METATYPE(RegionTreeModelPath)

/// The path of an index of the model itself (not of a proxy); empty for an invalid index.
RegionTreeModelPath regionTreeModelPathFromIndex(const QModelIndex& index);
/// The index the path names; invalid for fewer than two entries, without a model, or where
/// one of its rows does not exist (paths of linked trees may name nodes this tree lacks).
QModelIndex regionTreeModelIndexFromPath(const RegionTreeModelPath& path, const QAbstractItemModel* model);
