/*
 * Offers tavri's value types in a combo box whose items pair a type's text with its number. The
 * text loads the cell's current choice and the number is what gets stored. Each override hands
 * over to QStyledItemDelegate when it lacks a valid index or a combo box to work on.
 */
#include "Storage/Attributes/AttributeValueTypeComboBoxDelegate.h"

#include <QComboBox>

#include "tavri/ms/AttributeRegionValueType.h"

AttributeValueTypeComboBoxDelegate::AttributeValueTypeComboBoxDelegate(QObject* parent)
    : QStyledItemDelegate(parent) {}

QWidget* AttributeValueTypeComboBoxDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                                          const QModelIndex& index) const {
  if (!index.isValid()) return QStyledItemDelegate::createEditor(parent, option, index);
  auto* box = new QComboBox(parent);
  for (const auto type : tavri::ms::getAllAttributeValueTypes()) {
    box->addItem(QString::fromStdString(tavri::ms::attributeValueTypeToString(type)), static_cast<int>(type));
  }
  // A cell that is not editable still shows its type, in a box that cannot be opened.
  box->setEnabled(index.flags().testFlag(Qt::ItemIsEditable));
  box->setStyleSheet("QComboBox{border: 0px; background: transparent;}");
  return box;
}

void AttributeValueTypeComboBoxDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* box = qobject_cast<QComboBox*>(editor);
  if (!box || !index.isValid()) {
    QStyledItemDelegate::setEditorData(editor, index);
    return;
  }
  const int found = box->findText(index.data(Qt::EditRole).toString(), Qt::MatchExactly);
  // An unknown text leaves the box as it is, which for a new one is the first type.
  if (found >= 0) box->setCurrentIndex(found);
}

void AttributeValueTypeComboBoxDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                                      const QModelIndex& index) const {
  auto* box = qobject_cast<QComboBox*>(editor);
  if (!box) {
    QStyledItemDelegate::setModelData(editor, model, index);
    return;
  }
  model->setData(index, box->currentData(Qt::UserRole), Qt::EditRole);
}
