/*
 * Turns a model index into a list of plain numbers and back, so that a place in the tree can be
 * named without holding an index of one particular model.
 */
#include "Storage/RegionTree/RegionTreeModelPath.h"

#include <QAbstractItemModel>

#include <algorithm>

RegionTreeModelPath regionTreeModelPathFromIndex(const QModelIndex& index) {
  if (!index.isValid()) return {};
  // Collected bottom up and then reversed: for [1, 0, 2, 0] the vector grows as 0 (column), 2, 0,
  // 1.
  RegionTreeModelPath path{index.column()};
  for (QModelIndex step = index; step.isValid(); step = step.parent()) path.push_back(step.row());
  std::reverse(path.begin(), path.end());
  return path;
}

QModelIndex regionTreeModelIndexFromPath(const RegionTreeModelPath& path, const QAbstractItemModel* model) {
  if (path.size() < 2 || !model) return {};
  if (path.size() == 2) return model->index(path[0], path[1]);
  QModelIndex index = model->index(path[0], 0);
  const std::size_t last = path.size() - 2;
  // Steps above the last row go through column 0; only the last one takes the path's column.
  for (std::size_t i = 1; i <= last && index.isValid(); ++i) {
    index = model->index(path[i], i == last ? path.back() : 0, index);
  }
  return index;
}
