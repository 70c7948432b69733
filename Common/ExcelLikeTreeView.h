#pragma once

#include <QTreeView>

/// A tree view whose keys behave like a spreadsheet's: Return moves down, Shift+Return up, and
/// left and right moves jump to the previous or next editable cell, continuing in the
/// neighbouring row.
class ExcelLikeTreeView : public QTreeView {
public:
  explicit ExcelLikeTreeView(QWidget* parent = nullptr);

protected:
  void keyPressEvent(QKeyEvent* event) override;
  QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

private:
  /// -1 when no editable column follows in that direction.
  int nextEditableColumn(int column, int step) const;
  QModelIndex searchEditable(int step, int wrapColumn, Qt::KeyboardModifiers modifiers);
};
