/*
 * Opens a line edit with a completion popup for a cell and moves text between it and the model.
 * The suggestions come from one role, the initial text from Qt::EditRole, and the result goes to a
 * role chosen at construction, so the model has to serve all three.
 */
#include "Common/AutocompleteDelegate.h"

#include <QCompleter>
#include <QLineEdit>

AutocompleteDelegate::AutocompleteDelegate(int completionRole, int editRole, QObject* parent)
    : QStyledItemDelegate(parent), completionRole_(completionRole), editRole_(editRole) {}

QWidget* AutocompleteDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                            const QModelIndex& index) const {
  auto* editor = new QLineEdit(parent);
  // The list is read once, when the editor opens; without data under the role it is empty and
  // nothing is suggested. The editor owns the completer.
  auto* completer = new QCompleter(index.data(completionRole_).toStringList(), editor);
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  completer->setCompletionMode(QCompleter::PopupCompletion);
  editor->setCompleter(completer);
  connect(editor, &QLineEdit::editingFinished, this, &AutocompleteDelegate::commitAndCloseEditor);
  return editor;
}

void AutocompleteDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  if (auto* edit = qobject_cast<QLineEdit*>(editor)) edit->setText(index.data(Qt::EditRole).toString());
}

void AutocompleteDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  if (auto* edit = qobject_cast<QLineEdit*>(editor)) model->setData(index, edit->text(), editRole_);
}

void AutocompleteDelegate::commitAndCloseEditor() {
  auto* editor = qobject_cast<QLineEdit*>(sender());
  // Commit comes before close, as the text must be read while the editor still exists.
  Q_EMIT commitData(editor);
  Q_EMIT closeEditor(editor);
}
