/*
 * Adds hit testing and modifier-key shortcuts to a tree view. A press is sorted into check box,
 * icon or text by measuring from the left edge of the cell, reported by signal and then passed to
 * the base class. The click and expand shortcuts read the keyboard state at the moment their slot
 * runs and replace the selection in one step.
 */
#include "Storage/RegionTree/RegionTreeView.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPixmap>
#include <QStyle>

RegionTreeView::RegionTreeView(QWidget* parent) : QTreeView(parent) {
  connect(this, &QTreeView::clicked, this, &RegionTreeView::onClicked);
  connect(this, &QTreeView::expanded, this, &RegionTreeView::onExpanded);
}

void RegionTreeView::mousePressEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->pos());
  // A press beside the rows does not reach the base class, so the selection and the current row
  // stay as they are.
  if (!index.isValid()) return;
  const QRect rect = visualRect(index);
  int offset = 0;
  if (index.column() == 0) {
    const int checkWidth =
        style()->pixelMetric(QStyle::PM_IndicatorWidth) + style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    // With the cell starting at x = 40 and a width of 20, presses from 40 to 59 count as the box.
    // The signal goes out before the base class runs, so its receivers still see the selection
    // from before the press.
    if (QRect(rect.left(), rect.top(), checkWidth, rect.height()).contains(event->pos())) {
      Q_EMIT clickIdentityEvent(index, 0);
      QTreeView::mousePressEvent(event);
      return;
    }
    offset = checkWidth;
  }
  const QPixmap icon = index.data(Qt::DecorationRole).value<QPixmap>();
  // Without a pixmap the width is 0 and the text part begins where the check box ends, or at the
  // cell's edge in other columns.
  if (icon.width() != 0) {
    if (QRect(rect.left() + offset, rect.top(), icon.width(), rect.height()).contains(event->pos())) {
      Q_EMIT clickIdentityEvent(index, 1);
      QTreeView::mousePressEvent(event);
      return;
    }
    offset += icon.width();
  }
  if (QRect(QPoint(rect.left() + offset, rect.top()), rect.bottomRight()).contains(event->pos())) {
    Q_EMIT clickIdentityEvent(index, 2);
  }
  QTreeView::mousePressEvent(event);
}

void RegionTreeView::onClicked(const QModelIndex& index) {
  if (!index.isValid() || !selectionModel()) return;
  const Qt::KeyboardModifiers modifiers = QApplication::keyboardModifiers();
  if (!(modifiers & Qt::ControlModifier) || !(modifiers & Qt::AltModifier) || (modifiers & Qt::ShiftModifier)) return;
  // Keeps only the selected rows below the clicked node.
  QItemSelection selection;
  // The walk starts at the row's parent, so the clicked node itself is dropped from the selection
  // even if it was selected.
  for (const QModelIndex& row : selectionModel()->selectedRows()) {
    for (QModelIndex ancestor = row.parent(); ancestor.isValid(); ancestor = ancestor.parent()) {
      if (ancestor == index) {
        selection.select(row, row);
        break;
      }
    }
  }
  selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void RegionTreeView::onExpanded(const QModelIndex& index) {
  // Each expand() in the recursion emits expanded and lands here again with the keys still held
  // down; the flag stops every node from starting a walk of its own.
  if (!index.isValid() || !selectionModel() || expandingRecursively_) return;
  const Qt::KeyboardModifiers modifiers = QApplication::keyboardModifiers();
  const bool control = modifiers & Qt::ControlModifier;
  const bool alt = modifiers & Qt::AltModifier;
  const bool shift = modifiers & Qt::ShiftModifier;
  if (control && !alt) {
    QItemSelection selection;
    expandingRecursively_ = true;
    expandRecursively(index, selection);
    expandingRecursively_ = false;
    // Selected once after the walk, so there is one selection change; it holds the descendants but
    // not the expanded node.
    if (shift) selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  } else if (shift && !control && !alt) {
    // Shift alone takes the direct children only and expands nothing further.
    QItemSelection selection;
    for (int row = 0; row < model()->rowCount(index); ++row) {
      const QModelIndex child = model()->index(row, index.column(), index);
      selection.select(child, child);
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
}

void RegionTreeView::expandRecursively(const QModelIndex& index, QItemSelection& selection) {
  // Nodes without rows are not expanded, which ends the recursion at the leaves.
  const int rows = model() ? model()->rowCount(index) : 0;
  if (rows > 0) expand(index);
  for (int row = 0; row < rows; ++row) {
    const QModelIndex child = model()->index(row, index.column(), index);
    selection.select(child, child);
    expandRecursively(child, selection);
  }
}
