#pragma once

#include <QItemSelection>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

#include "Storage/RegionTree/RegionTreeModelPath.h"

class QAbstractItemModel;
class QTreeView;

/// Copies a block of a tree view's cells to the clipboard as tab-separated lines, and pastes
/// such text back into a block. A block may span rows of several depths as long as they follow
/// each other in the view's order. Made for one copy or one paste: it takes the view's
/// selection and the clipboard text when it is made.
class CellClipboard {
public:
  explicit CellClipboard(QTreeView* view);

  /// Copies the block, reading the cells with the role; refuses cells that are not adjacent.
  void copy(int role);
  /// Pastes the clipboard into the block (widened from a single cell to the text's size),
  /// reading existing cells with one role and writing with the other. Asks before values are
  /// overwritten; changes nothing when a cell cannot take its value.
  void paste(int readRole, int writeRole);

private:
  void normalize();
  void analyse();
  void readClipboard();
  bool isAdjacent() const;
  bool widen();
  // Dry run: whether values would be overwritten. For real: clears the block.
  bool clearCells(bool dryRun, int readRole, int writeRole);
  void clearSubItems(const QModelIndex& cell, int writeRole);
  // The conflict entries; for real, also writes the cells that take their value.
  QStringList writeCells(bool dryRun, int readRole, int writeRole);
  QModelIndex cellAt(const RegionTreeModelPath& row, int column) const;
  void warn(const QString& text) const;

  QItemSelection selection_;
  QTreeView* view_;
  QAbstractItemModel* model_;
  QList<QStringList> clipboardCells_;
  QList<int> columns_;
  std::vector<RegionTreeModelPath> rows_;
};
