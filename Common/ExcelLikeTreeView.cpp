/*
 * Maps keys onto cell moves in a tree view. keyPressEvent() turns Return and Enter into arrow keys
 * for the base class, while moveCursor() sends sideways moves to searchEditable(), which looks
 * along the row with nextEditableColumn() and then goes row by row. The search moves the current
 * index as it goes, because the base class and nextEditableColumn() both start from it.
 */
#include "Common/ExcelLikeTreeView.h"

#include <QHeaderView>
#include <QKeyEvent>

ExcelLikeTreeView::ExcelLikeTreeView(QWidget* parent) : QTreeView(parent) {}

void ExcelLikeTreeView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    const bool up = event->modifiers() & Qt::ShiftModifier;
    const int key = up ? Qt::Key_Up : Qt::Key_Down;
    // The arrow key carries no modifiers: Shift only picks the direction here and could otherwise
    // extend the selection.
    QKeyEvent move(QEvent::KeyPress, key, Qt::NoModifier, QKeySequence(key).toString(QKeySequence::PortableText),
                   false, 1);
    QTreeView::keyPressEvent(&move);
    return;
  }
  QTreeView::keyPressEvent(event);
}

int ExcelLikeTreeView::nextEditableColumn(int column, int step) const {
  const QModelIndex current = currentIndex();
  const int count = header()->count();
  // Steps run in visual order, so moved columns are met as the user sees them; the result is a
  // logical index.
  int visual = header()->visualIndex(column) + step;
  while (visual >= 0 && visual < count) {
    const int candidate = header()->logicalIndex(visual);
    if (model()->flags(model()->index(current.row(), candidate, current.parent())) & Qt::ItemIsEditable) {
      return candidate;
    }
    visual += step;
  }
  return -1;
}

QModelIndex ExcelLikeTreeView::searchEditable(int step, int wrapColumn, Qt::KeyboardModifiers modifiers) {
  const QModelIndex start = currentIndex();
  int column = nextEditableColumn(start.column(), step);
  if (column >= 0) return model()->index(start.row(), column, start.parent());
  const CursorAction along = step > 0 ? MoveNext : MovePrevious;
  QModelIndex row = start;
  while (column < 0) {
    // With columns 0 to 2 and only 1 editable, a step forward from 1 finds nothing, parks on
    // column 0, goes one row down and finds 1 there.
    setCurrentIndex(model()->index(row.row(), wrapColumn, row.parent()));
    const QModelIndex next = QTreeView::moveCursor(along, modifiers);
    // The base class stays put when no row follows, so the search ends and the original cell
    // becomes current again.
    if (next == currentIndex()) {
      setCurrentIndex(start);
      return start;
    }
    row = next;
    if (model()->flags(model()->index(next.row(), wrapColumn, next.parent())) & Qt::ItemIsEditable) {
      column = wrapColumn;
    } else {
      setCurrentIndex(next);
      column = nextEditableColumn(wrapColumn, step);
    }
  }
  return model()->index(row.row(), column, row.parent());
}

QModelIndex ExcelLikeTreeView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
  if (!currentIndex().isValid()) return currentIndex();
  switch (cursorAction) {
    case MoveLeft:
    case MovePrevious: return searchEditable(-1, header()->logicalIndex(header()->count() - 1), modifiers);
    case MoveRight:
    case MoveNext: return searchEditable(+1, 0, modifiers);
    default: return QTreeView::moveCursor(cursorAction, modifiers);
  }
}
