/*
 * Declares a delegate that answers the view's calls by passing them to two inner delegates, one
 * for the action strip and one for text editing.
 */
#pragma once

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

class ActionDelegate;
class AutocompleteDelegate;
class QAction;

/// Paints and takes clicks like an ActionDelegate, edits like an AutocompleteDelegate.
class AutoCompleterActionDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  AutoCompleterActionDelegate(int completionRole, int editRole, QObject* parent = nullptr);

  void addAction(QAction* action);
  const QPersistentModelIndex& clickedIndex() const;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
  // Both inner delegates are created in the constructor as QObject children of this one, so they
  // are destroyed with it and need no delete.
  AutocompleteDelegate* autocomplete_;
  ActionDelegate* actions_;
};
