#pragma once

#include <QStyledItemDelegate>

/// Edits an attribute's value type with a combo box of the four types. The model gives the
/// type's text in the edit role and takes the type's number in it.
class AttributeValueTypeComboBoxDelegate : public QStyledItemDelegate {
  Q_OBJECT

public:
  explicit AttributeValueTypeComboBoxDelegate(QObject* parent);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};
