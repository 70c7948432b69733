/*
 * Edits a name with suggestions taken from the cell's own list of definitions. One completer
 * serves all editors of the delegate: each createEditor() call gives it a new pop-up and model,
 * and setModelData() asks it whether the final text is one of the suggestions. Finishing the edit
 * goes through commitAndCloseEditor(), which leads the view back to setModelData().
 */
#include "Storage/Attributes/GlobalAttributeCompleter.h"

#include <QCompleter>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>

#include "Storage/Attributes/GlobalAttributeListModel.h"

namespace {
constexpr int GlobalAttributeCompleterRowHeight = 17;
constexpr int GlobalAttributeCompleterVisibleItems = 5;
}  // namespace

GlobalAttributeCompleter::GlobalAttributeCompleter(int listRole, int commitRole, QObject* parent)
    : QStyledItemDelegate(parent), listRole(listRole), commitRole(commitRole), completer(new QCompleter(this)) {}

QWidget* GlobalAttributeCompleter::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                const QModelIndex& index) const {
  auto* edit = new QLineEdit(parent);
  QList<GlobalAttribute> offered;
  // A cell without such a list gives an empty one, and the editor then works as a plain line edit.
  for (const QVariant& element : index.data(listRole).toList()) offered.append(element.value<GlobalAttribute>());
  auto* model = new GlobalAttributeListModel(offered, parent);
  // The pop-up displays the type's text beside the name, so that definitions with equal names can
  // be told apart.
  model->setShowTypeText(true);
  model->setThirdColumn(false);
  auto* popup = new QTableView(edit);
  popup->setSelectionBehavior(QAbstractItemView::SelectRows);
  popup->horizontalHeader()->hide();
  popup->verticalHeader()->hide();
  popup->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  popup->verticalHeader()->setDefaultSectionSize(GlobalAttributeCompleterRowHeight);
  // The pop-up first, then the model: QCompleter hands its model to the pop-up it has.
  completer->setPopup(popup);
  completer->setModel(model);
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  completer->setMaxVisibleItems(GlobalAttributeCompleterVisibleItems);
  edit->setCompleter(completer);
  connect(edit, &QLineEdit::editingFinished, this, &GlobalAttributeCompleter::commitAndCloseEditor);
  return edit;
}

void GlobalAttributeCompleter::setEditorData(QWidget* editor, const QModelIndex& index) const {
  if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
    edit->setText(index.data(Qt::EditRole).toString());
    return;
  }
  QStyledItemDelegate::setEditorData(editor, index);
}

void GlobalAttributeCompleter::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  auto* edit = qobject_cast<QLineEdit*>(editor);
  if (!edit) {
    QStyledItemDelegate::setModelData(editor, model, index);
    return;
  }
  QVariant value = edit->text();
  // Suggestions ignore case but this comparison does not: typing "area" for a definition named
  // "Area" stores the plain text, while "Area" stores the whole definition.
  if (edit->completer() == completer && edit->text() == completer->currentCompletion()) {
    value = completer->currentIndex().data(Qt::UserRole);
  }
  model->setData(index, value, commitRole);
}

void GlobalAttributeCompleter::commitAndCloseEditor() {
  // Relies on being called by a line edit's signal; a direct call has no sender and does nothing.
  auto* edit = qobject_cast<QLineEdit*>(sender());
  if (!edit) return;
  // The commit must precede the close, because the view fetches the value from the editor, which
  // closing gives up.
  Q_EMIT commitData(edit);
  Q_EMIT closeEditor(edit);
}
