#pragma once

#include <QStyledItemDelegate>

/// Edits a cell in a line edit that offers the completions the model holds under the
/// completion role; the text is written back under the edit role.
class AutocompleteDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  AutocompleteDelegate(int completionRole, int editRole, QObject* parent = nullptr);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  /// Fills the editor from the standard edit role.
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private Q_SLOTS:
  void commitAndCloseEditor();

private:
  int completionRole_;
  int editRole_;
};
