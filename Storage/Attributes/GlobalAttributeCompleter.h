#pragma once

#include <QStyledItemDelegate>

class QCompleter;

/// Edits an attribute's name in a line edit whose completion pop-up offers global attribute
/// definitions (the model's list role gives them). A picked definition is written whole under
/// the commit role, any other text as text.
class GlobalAttributeCompleter : public QStyledItemDelegate {
  Q_OBJECT

public:
  GlobalAttributeCompleter(int listRole, int commitRole, QObject* parent);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private Q_SLOTS:
  void commitAndCloseEditor();

private:
  int listRole;
  int commitRole;
  QCompleter* completer;
};
