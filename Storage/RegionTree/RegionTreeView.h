#pragma once

#include <QItemSelection>
#include <QModelIndex>
#include <QTreeView>

/// The tree view of the region tree widget: tells which part of a row a mouse press hit (check
/// box 0, colour icon 1, text 2) and offers selection shortcuts on a click with Ctrl+Alt and on
/// expanding a node with Ctrl, Ctrl+Shift or Shift.
class RegionTreeView : public QTreeView {
  Q_OBJECT

public:
  explicit RegionTreeView(QWidget* parent = nullptr);

  /// Expands the node and everything below it and adds every descendant row to the selection.
  void expandRecursively(const QModelIndex& index, QItemSelection& selection);

Q_SIGNALS:
  /// Emitted before the press is handled as usual.
  void clickIdentityEvent(QModelIndex index, int clickIdentity);

public Q_SLOTS:
  void onClicked(const QModelIndex& index);
  void onExpanded(const QModelIndex& index);

protected:
  void mousePressEvent(QMouseEvent* event) override;

private:
  /// Set while expandRecursively runs: the nodes it expands need no shortcut of their own.
  bool expandingRecursively_ = false;
};
