/*
 * Places a delete button in a view's cell as its editor. A click does not touch the model
 * directly: it emits commitData, the view answers by calling setModelData, and that removes the
 * row.
 */
#include "src/ModelControl/DeleteItemDelegate.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QPushButton>

DeleteItemDelegate::DeleteItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QWidget* DeleteItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
  auto* button = new QPushButton(QIcon(":/Menus/Delete"), QString(), parent);
  button->setStyleSheet("background-color: rgba(255, 255, 255, 0); border: none;");
  // Checked marks the press for setModelData, which the commit below runs.
  button->setCheckable(true);
  connect(button, &QPushButton::clicked, this, &DeleteItemDelegate::onDeleteTriggered);
  return button;
}

// Left empty because the base version would write the cell's value into the button's checked
// state, which here stands for a click.
void DeleteItemDelegate::setEditorData(QWidget*, const QModelIndex&) const {}

void DeleteItemDelegate::onDeleteTriggered(bool) {
  if (auto* button = qobject_cast<QWidget*>(sender())) Q_EMIT commitData(button);
}

void DeleteItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  auto* button = qobject_cast<QPushButton*>(editor);
  // A view may also commit an editor that was not clicked, for example when it loses focus; the
  // unchecked button then removes nothing.
  if (index.isValid() && button && button->isChecked()) model->removeRows(index.row(), 1);
}
