#pragma once

#include <QList>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

class QAction;

/// Draws a strip of action buttons at the right edge of every enabled row (small dots while
/// the mouse is elsewhere) and triggers an action when its button is clicked.
class ActionDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  explicit ActionDelegate(QObject* parent = nullptr);

  /// Not owned; the strip grows to the left.
  void addAction(QAction* action);
  /// The row whose button was clicked last; invalid once that row has gone away.
  const QPersistentModelIndex& clickedIndex() const;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
  // Where the strip begins in viewport coordinates; known after the last paint.
  mutable int iconsLeft_ = 0;
  QList<QAction*> actions_;
  QPersistentModelIndex clickedIndex_;
};
