#pragma once

#include <QStyledItemDelegate>

/// An item delegate whose editor is a flat delete button: pressing it removes the row from
/// the model. Open it as a persistent editor so the button is always there.
class DeleteItemDelegate : public QStyledItemDelegate {
  Q_OBJECT

public:
  explicit DeleteItemDelegate(QObject* parent);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  /// Leaves the button unpressed: the cell's data must not press it (a checked button removes
  /// its row at the next commit, which any focus change makes).
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  /// Removes the index's row (a top-level row) when the button is pressed; never writes data.
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

public Q_SLOTS:
  void onDeleteTriggered(bool checked);
};
