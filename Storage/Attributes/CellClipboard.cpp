/*
 * Moves a rectangular block of tree cells to and from tab-separated text. The constructor tidies
 * the selection into few ranges, derives from it the sorted row paths and columns, and then reads
 * the clipboard to match them. Copying walks those rows and columns. Pasting may first widen a
 * single cell, then checks the shape, and runs the clear and write steps dry before running them
 * for real, so that refusals and questions come before the first change. Rows are kept as paths
 * and turned into indexes when a cell is needed.
 */
#include "Storage/Attributes/CellClipboard.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QPersistentModelIndex>
#include <QTreeView>

#include <algorithm>
#include <climits>
#include <map>
#include <set>
#include <utility>

#include "Common/prompts/Prompts.h"
#include "Storage/RegionTree/RegionTreeModel.h"

namespace {

constexpr int CellClipboardMaxConflicts = 10;

// Rows first, then a row before its descendants; columns decide between equal rows.
bool cellClipboardBefore(const RegionTreeModelPath& a, const RegionTreeModelPath& b) {
  // The last element of a path is the column, so only the elements before it are compared as rows.
  // For example {1, 0} comes before its child {1, 0, 0}: the shared row 1 is equal and the shorter
  // path wins. Both paths must hold at least one element, or the unsigned subtraction wraps.
  const std::size_t rows = std::min(a.size(), b.size()) - 1;
  for (std::size_t i = 0; i < rows; ++i) {
    if (a[i] != b[i]) return a[i] < b[i];
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a.back() < b.back();
}

// A top-level cell has the path {row, column}, so size 2 is depth 0, and each further ancestor
// adds one.
int cellClipboardDepth(const RegionTreeModelPath& path) { return static_cast<int>(path.size()) - 2; }

// The ranges of a selection by the parent of their top-left cell, in Qt's index order.
std::map<QModelIndex, QList<QItemSelectionRange>> cellClipboardGroups(const QItemSelection& selection) {
  std::map<QModelIndex, QList<QItemSelectionRange>> groups;
  for (const QItemSelectionRange& range : selection) groups[range.topLeft().parent()].append(range);
  return groups;
}

// The edit batch of the region tree model behind the view's proxies, while it exists; nothing
// for other models.
class CellClipboardEditBatch {
public:
  explicit CellClipboardEditBatch(QAbstractItemModel* model) {
    while (auto* proxy = qobject_cast<QAbstractProxyModel*>(model)) model = proxy->sourceModel();
    regions_ = qobject_cast<RegionTreeModel*>(model);
    if (regions_) regions_->beginEditBatch();
  }
  ~CellClipboardEditBatch() {
    if (regions_) regions_->endEditBatch();
  }
  CellClipboardEditBatch(const CellClipboardEditBatch&) = delete;
  CellClipboardEditBatch& operator=(const CellClipboardEditBatch&) = delete;

private:
  RegionTreeModel* regions_ = nullptr;
};

}  // namespace

CellClipboard::CellClipboard(QTreeView* view) : view_(view), model_(view->model()) {
  selection_ = view_->selectionModel() ? view_->selectionModel()->selection() : QItemSelection();
  if (!selection_.isEmpty()) {
    normalize();
    analyse();
  }
  // This comes last because a single clipboard value is repeated over rows_ and columns_, which
  // analyse() fills.
  readClipboard();
}

// Merges the ranges under each parent where they add up to full blocks, by comparing the number of
// selected cells with the area they span. Ranges that leave gaps in their rows are kept as they
// are, for isAdjacent() to judge.
void CellClipboard::normalize() {
  QItemSelection normalized;
  for (const auto& [parent, ranges] : cellClipboardGroups(selection_)) {
    if (ranges.size() == 1) {
      normalized.append(ranges.first());
      continue;
    }
    int r0 = ranges.first().top(), r1 = ranges.first().bottom();
    int c0 = ranges.first().left(), c1 = ranges.first().right();
    std::set<int> columns;
    int cells = 0;
    for (const QItemSelectionRange& range : ranges) {
      r0 = std::min(r0, range.top());
      r1 = std::max(r1, range.bottom());
      c0 = std::min(c0, range.left());
      c1 = std::max(c1, range.right());
      for (int c = range.left(); c <= range.right(); ++c) columns.insert(c);
      cells += range.height() * range.width();
    }
    const int height = r1 - r0 + 1;
    // The cells fill the whole bounding box, so one range replaces them all.
    if (height * (c1 - c0 + 1) == cells) {
      normalized.append(QItemSelectionRange(model_->index(r0, c0, parent), model_->index(r1, c1, parent)));
    } else if (height * static_cast<int>(columns.size()) == cells) {
      // One range per run of neighbouring columns.
      auto run = columns.begin();
      // Rows 0 to 1 with columns 1, 2 and 4 hold 6 cells: the bounding box would need 8, but 2
      // rows times 3 distinct columns match. The runs then become columns 1 to 2 and column 4.
      while (run != columns.end()) {
        int last = *run;
        auto next = std::next(run);
        while (next != columns.end() && *next == last + 1) last = *next++;
        normalized.append(QItemSelectionRange(model_->index(r0, *run, parent), model_->index(r1, last, parent)));
        run = next;
      }
    } else {
      for (const QItemSelectionRange& range : ranges) normalized.append(range);
    }
  }
  selection_ = normalized;
}

// Derives rows_ in view order and columns_ in on-screen order from the selection. It has to run
// again whenever selection_ changes, since copying, clearing and writing go by these two lists.
void CellClipboard::analyse() {
  rows_.clear();
  columns_.clear();
  for (const QModelIndex& cell : selection_.indexes()) {
    // Taking the path at column 0 gives the cells of one row the same path, so the row is listed
    // once.
    const RegionTreeModelPath path = regionTreeModelPathFromIndex(cell.sibling(cell.row(), 0));
    if (std::find(rows_.begin(), rows_.end(), path) == rows_.end()) rows_.push_back(path);
  }
  std::sort(rows_.begin(), rows_.end(), cellClipboardBefore);
  const auto groups = cellClipboardGroups(selection_);
  if (groups.empty()) return;
  // The first parent's columns stand for the whole block. isAdjacent() turns down a selection in
  // which another parent has different columns.
  for (const QItemSelectionRange& range : groups.begin()->second) {
    for (int c = range.left(); c <= range.right(); ++c) {
      if (!columns_.contains(c)) columns_.append(c);
    }
  }
  const QHeaderView* header = view_->header();
  // Columns can be dragged into another order, so the visual index decides which value comes first
  // in a line.
  std::sort(columns_.begin(), columns_.end(),
            [header](int a, int b) { return header->visualIndex(a) < header->visualIndex(b); });
}

void CellClipboard::readClipboard() {
  clipboardCells_.clear();
  QStringList lines = QApplication::clipboard()->text(QClipboard::Clipboard).split('\n');
  // copy() ends each line with a newline, which split() turns into one extra empty line at the
  // end.
  if (lines.size() > 1 && lines.last().isEmpty()) lines.removeLast();
  for (const QString& line : lines) clipboardCells_.append(line.split('\t'));
  // One value fills the whole selection: "x" with 2 rows and 3 columns selected becomes 2 lines of
  // 3 "x". With nothing selected no lines remain.
  if (clipboardCells_.size() == 1 && clipboardCells_.first().size() == 1) {
    const QString value = clipboardCells_.first().first();
    const int rowCount = static_cast<int>(rows_.size());
    clipboardCells_.clear();
    for (int i = 0; i < rowCount; ++i) {
      QStringList line;
      for (int j = 0; j < columns_.size(); ++j) line << value;
      clipboardCells_.append(line);
    }
  }
}

// Tests the shape in two stages: first that each parent's ranges cover the same rows and the same
// unbroken run of visible columns, then that the row blocks of different depths connect.
bool CellClipboard::isAdjacent() const {
  if (selection_.isEmpty()) return false;
  const auto groups = cellClipboardGroups(selection_);
  const QHeaderView* header = view_->header();
  int width = -1;
  int firstVisual = INT_MAX, lastVisual = INT_MIN;
  std::vector<RegionTreeModelPath> corners;
  for (const auto& [parent, ranges] : groups) {
    const int height = ranges.first().height();
    int top = ranges.first().top(), bottom = ranges.first().bottom();
    int columns = 0;
    for (const QItemSelectionRange& range : ranges) {
      if (range.height() != height) return false;
      top = std::min(top, range.top());
      bottom = std::max(bottom, range.bottom());
      columns += range.width();
      for (int c = range.left(); c <= range.right(); ++c) {
        firstVisual = std::min(firstVisual, header->visualIndex(c));
        lastVisual = std::max(lastVisual, header->visualIndex(c));
      }
    }
    // Equal heights are not enough: two ranges of height 1 in rows 0 and 2 span 3 rows and are
    // refused here.
    if (bottom - top + 1 != height) return false;
    if (width >= 0 && columns != width) return false;
    width = columns;
    // The ranges of this parent all cover the same rows by now, so the corners of the first one
    // describe its row block.
    corners.push_back(regionTreeModelPathFromIndex(ranges.first().topLeft()));
    corners.push_back(regionTreeModelPathFromIndex(ranges.first().bottomRight()));
  }
  // Two columns at visual positions 2 and 4 have width 2 but span 3, so a gap on screen is refused
  // even when the logical columns are neighbours.
  if (width != lastVisual - firstVisual + 1) return false;

  std::sort(corners.begin(), corners.end(), cellClipboardBefore);
  for (std::size_t k = 1; k < corners.size(); ++k) {
    const RegionTreeModelPath& previous = corners[k - 1];
    const RegionTreeModelPath& current = corners[k];
    // The sorted corners are walked in pairs, and d tells how many levels the step goes down
    // (positive) or up (negative).
    const int d = cellClipboardDepth(current) - cellClipboardDepth(previous);
    if (d > 1) return false;
    const QModelIndex c = regionTreeModelIndexFromPath(current, model_);
    if (d == 1) {
      const QModelIndex parentRow = c.parent();
      const auto group = groups.find(parentRow.parent());
      if (group == groups.end()) return false;
      const QItemSelectionRange& range = group->second.first();
      // Going down one level is allowed only from a selected row. The parent index lies in column
      // 0, which may be outside the selection, so the row is tested in the range's own left
      // column.
      if (!range.contains(model_->index(parentRow.row(), range.left(), parentRow.parent()))) return false;
    } else if (d < 0) {
      // Going up, each level that is left behind must end at its last row, and the next block must
      // start right after the ancestor. From depth 2 to depth 0, d is -2: the loop runs once,
      // checks that the depth 1 parent is the last child, and then the depth 0 ancestor in row 3
      // must be followed by row 4.
      QModelIndex a = regionTreeModelIndexFromPath(previous, model_).parent();
      for (int step = 0; step < -d - 1; ++step) {
        if (a.row() + 1 != model_->rowCount(a.parent())) return false;
        a = a.parent();
      }
      if (c.row() != a.row() + 1) return false;
    }
  }
  return true;
}

QModelIndex CellClipboard::cellAt(const RegionTreeModelPath& row, int column) const {
  // The row's path differs from the cell's only in its last element, the column.
  RegionTreeModelPath path = row;
  path.back() = column;
  return regionTreeModelIndexFromPath(path, model_);
}

void CellClipboard::warn(const QString& text) const {
  prompts().warning(view_, QObject::tr("Warning"), text, QMessageBox::Ok);
}

void CellClipboard::copy(int role) {
  if (!isAdjacent()) {
    warn(QObject::tr("Can only copy adjacent cells to clipboard."));
    return;
  }
  QString text;
  for (const RegionTreeModelPath& row : rows_) {
    for (const int column : columns_) text += cellAt(row, column).data(role).toString() + '\t';
    // The tab after the last column becomes the line end, so a line holds no trailing empty cell.
    if (!text.isEmpty()) text[text.size() - 1] = '\n';
  }
  if (!text.isEmpty()) QApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

// Grows the single selected cell to the size of the clipboard text, going down the rows as the
// view shows them and right along the visual columns. If a cell does not exist it returns false
// and leaves selection_ unchanged.
bool CellClipboard::widen() {
  const QModelIndex start = selection_.first().topLeft();
  const QHeaderView* header = view_->header();
  const int visual = header->visualIndex(start.column());
  int r = start.row();
  QModelIndex parent = start.parent();
  QItemSelection widened;
  for (const QStringList& line : clipboardCells_) {
    QModelIndex row = model_->index(r, 0, parent);
    // Past the last child, the walk goes on with the row after the parent, climbing as many levels
    // as needed.
    while (!row.isValid() && parent.isValid()) {
      r = parent.row() + 1;
      parent = parent.parent();
      row = model_->index(r, 0, parent);
    }
    for (int k = 0; k < line.size(); ++k) {
      const QModelIndex cell = model_->index(r, header->logicalIndex(visual + k), parent);
      if (!cell.isValid()) return false;
      widened.select(cell, cell);
    }
    ++r;
    // An expanded row is followed on screen by its first child, so the next line goes there.
    // Children of a collapsed row are passed over.
    if (row.isValid() && view_->isExpanded(row) && model_->hasChildren(row)) {
      parent = row;
      r = 0;
    }
  }
  selection_ = widened;
  view_->selectionModel()->select(selection_, QItemSelectionModel::ClearAndSelect);
  // The cells were selected one by one; normalize() joins them into blocks again, and analyse()
  // then refreshes rows_ and columns_.
  normalize();
  analyse();
  return true;
}

void CellClipboard::paste(int readRole, int writeRole) {
  if (selection_.isEmpty()) {
    warn(QObject::tr("Select at least one cell to paste content from clipboard."));
    return;
  }
  // The result is not needed here: after a failed widening one cell remains selected, and the size
  // check below reports the mismatch.
  if (rows_.size() == 1 && columns_.size() == 1) widen();
  if (!isAdjacent()) {
    warn(QObject::tr("Can only paste content from clipboard in adjacent cells."));
    return;
  }
  bool fits = clipboardCells_.size() == static_cast<int>(rows_.size());
  for (const QStringList& line : clipboardCells_) fits = fits && line.size() == columns_.size();
  if (!fits) {
    warn(QObject::tr("Number of selected cells does not match content from clipboard."));
    return;
  }
  if (clearCells(true, readRole, writeRole)) {
    const auto answer = prompts().question(view_, QObject::tr("Question"),
                                              QObject::tr("Selected cells or their sub-items already contain values.") +
                                                  "\n\n" + QObject::tr("Do you want to overwrite those values?"),
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
    if (answer != QMessageBox::Yes) return;
  }
  // The dry run finds the conflicts while the model is still untouched, so returning below leaves
  // no half-finished paste.
  const QStringList conflicts = writeCells(true, readRole, writeRole);
  if (!conflicts.isEmpty()) {
    QString entries = conflicts.join(QString());
    if (conflicts.size() == CellClipboardMaxConflicts) entries += "<li>...</li>";
    prompts().ask(nullptr, {QMessageBox::Warning, QObject::tr("Warning"),
                            QObject::tr("Could not paste content in the following cells:") + "<br>" +
                                QString("<ul><li>%1</li></ul>").arg(entries),
                            QMessageBox::Ok, QMessageBox::NoButton, {}, Qt::RichText});
    return;
  }
  {
    // The project takes the whole paste as one change: its observers hear of it once.
    const CellClipboardEditBatch batch(model_);
    // Clearing has to come first; done afterwards it would empty the cells just written.
    clearCells(false, readRole, writeRole);
    writeCells(false, readRole, writeRole);
  }
  view_->selectionModel()->select(selection_, QItemSelectionModel::ClearAndSelect);
}

// Empties the editable cells of the block, and the sub-items under cells that are neither editable
// nor filled. Cells that hold a value but are not editable are left alone; writeCells() reports
// them if they are to receive a text.
bool CellClipboard::clearCells(bool dryRun, int readRole, int writeRole) {
  const bool singleCell = selection_.indexes().size() == 1;
  for (const RegionTreeModelPath& row : rows_) {
    for (const int column : columns_) {
      const QModelIndex cell = cellAt(row, column);
      const bool editable = cell.flags().testFlag(Qt::ItemIsEditable);
      const bool empty = cell.data(readRole).toString().isEmpty();
      if (editable && !empty) {
        // Replacing the value of one single cell needs no question.
        if (dryRun) return !singleCell;
        model_->setData(cell, QString(), writeRole);
      } else if (!editable && empty) {
        // The question is asked without looking at whether the sub-items really hold values.
        if (dryRun) return true;
        clearSubItems(cell, writeRole);
      }
    }
  }
  return false;
}

void CellClipboard::clearSubItems(const QModelIndex& cell, int writeRole) {
  const QModelIndex row = cell.sibling(cell.row(), 0);
  // setData() runs inside the loop and may change the model's structure, so the row is held by a
  // persistent index and its row count is read anew each time.
  const QPersistentModelIndex rowKept(row);
  for (int r = 0; r < model_->rowCount(rowKept); ++r) {
    const QModelIndex child = model_->index(r, cell.column(), rowKept);
    if (child.flags().testFlag(Qt::ItemIsEditable)) {
      model_->setData(child, QString(), writeRole);
    } else {
      clearSubItems(child, writeRole);
    }
  }
}

// Goes through the block from top to bottom and remembers for each column the last value given and
// its depth. Deeper rows that follow are covered by that value: they need no write of their own,
// and a different text there is a conflict. clipboardCells_ must already match rows_ and columns_
// in size.
QStringList CellClipboard::writeCells(bool dryRun, int readRole, int writeRole) {
  QStringList conflicts;
  std::map<int, std::pair<int, QString>> given;
  std::vector<std::pair<QPersistentModelIndex, QString>> writes;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const RegionTreeModelPath& row = rows_[i];
    const int depth = cellClipboardDepth(row);
    for (int j = 0; j < columns_.size(); ++j) {
      const int column = columns_[j];
      const QModelIndex cell = cellAt(row, column);
      const QString& text = clipboardCells_[static_cast<int>(i)][j];
      auto entry = given.find(column);
      // A row at the same or a higher level ends the reach of the remembered value. After "5" at
      // depth 0, a child with "5" is skipped and one with "6" conflicts, while the next row at
      // depth 0 starts afresh.
      if (entry != given.end() && entry->second.first >= depth) {
        given.erase(entry);
        entry = given.end();
      }
      if (text.isEmpty()) continue;
      const auto conflict = [&] {
        // The message is shown as rich text, so all three texts are escaped. Passing them in one
        // arg() call keeps a "%2" inside a value from being replaced in turn.
        conflicts << QObject::tr("<li>Value %1 to attribute \"%2\" of region \"%3\"</li>")
                         .arg(text.toHtmlEscaped(),
                              model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().toHtmlEscaped(),
                              cellAt(row, 0).data(readRole).toString().toHtmlEscaped());
      };
      if (entry != given.end()) {
        if (entry->second.second != text) conflict();
      } else if (!cell.flags().testFlag(Qt::ItemIsEditable) && !cell.data(readRole).toString().isEmpty()) {
        conflict();
      } else {
        // Writes are collected and done after the loop, so that the checks on later cells do not
        // see the effect of earlier writes.
        writes.emplace_back(cell, text);
        given[column] = {depth, text};
      }
      // Stopping at the limit is what lets paste() take a full list as a sign to add the "..."
      // entry.
      if (dryRun && conflicts.size() >= CellClipboardMaxConflicts) return conflicts;
    }
  }
  if (!dryRun) {
    for (const auto& [cell, text] : writes) model_->setData(cell, text, writeRole);
  }
  return conflicts;
}
