/*
 * Joins two delegates into one, since a view takes a single delegate for a given cell. Painting
 * and mouse events go to the ActionDelegate, while creating, filling and reading the editor go to
 * the AutocompleteDelegate. No state is kept here beyond the two pointers; whatever is not
 * forwarded, such as size hints, keeps the QStyledItemDelegate behaviour.
 */
#include "Common/AutoCompleterActionDelegate.h"

#include "Common/ActionDelegate.h"
#include "Common/AutocompleteDelegate.h"

AutoCompleterActionDelegate::AutoCompleterActionDelegate(int completionRole, int editRole, QObject* parent)
    : QStyledItemDelegate(parent),
      autocomplete_(new AutocompleteDelegate(completionRole, editRole, this)),
      actions_(new ActionDelegate(this)) {}

void AutoCompleterActionDelegate::addAction(QAction* action) {
  actions_->addAction(action);
}

// The reference points into the inner ActionDelegate, so it must not outlive this object.
const QPersistentModelIndex& AutoCompleterActionDelegate::clickedIndex() const {
  return actions_->clickedIndex();
}

void AutoCompleterActionDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
  actions_->paint(painter, option, index);
}

QWidget* AutoCompleterActionDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                                   const QModelIndex& index) const {
  return autocomplete_->createEditor(parent, option, index);
}

void AutoCompleterActionDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  autocomplete_->setEditorData(editor, index);
}

void AutoCompleterActionDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                               const QModelIndex& index) const {
  autocomplete_->setModelData(editor, model, index);
}

// Must go to the same object as paint(), which records the strip position that clicks are measured
// against.
bool AutoCompleterActionDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                              const QStyleOptionViewItem& option, const QModelIndex& index) {
  return actions_->editorEvent(event, model, option, index);
}
