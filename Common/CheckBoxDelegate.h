#pragma once

#include <QStyledItemDelegate>

/// Draws the check box of a checkable cell at a chosen alignment and toggles it on a click
/// into the box or on the space or select key; a cell under it never opens an editor.
class CheckBoxDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  explicit CheckBoxDelegate(QObject* parent = nullptr);

  void setAlignment(Qt::Alignment alignment);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
  Qt::Alignment alignment_ = Qt::AlignLeft;
};
