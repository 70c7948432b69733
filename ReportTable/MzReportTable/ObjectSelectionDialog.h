#pragma once

#include <QDialog>
#include <QString>
#include <memory>

#include "Storage/StorageObjectMetaTypes.h"  // lists of stored objects in the interface

class StandardObjectColumnWidget;
class StorageObjectListWidget;

namespace Ui {
class ObjectSelectionDialog;
}

/// Chooses result objects of one kind and, through an added column widget, their quantities.
class ObjectSelectionDialog : public QDialog {
  Q_OBJECT

 public:
  /// The label names the kind, as in "'Find Peaks'".
  ObjectSelectionDialog(const QString& label, QWidget* parent = nullptr);
  ~ObjectSelectionDialog() override;

  void setObjects(const tavri::ms::StorageObjectPtrList& objects);
  void addColumnWidget(StandardObjectColumnWidget* widget);
  StandardObjectColumnWidget* getColumnWidget() const { return columnWidget_; }
  /// In the list's order.
  tavri::ms::StorageObjectPtrList getCheckedObjects() const;
  StorageObjectListWidget* getObjectWidget() const;

 public Q_SLOTS:
  void on_searchLineEdit_textChanged(const QString& filter);
  /// Stays open without a checked object or without a checked column.
  void accept() override;

 private:
  std::unique_ptr<Ui::ObjectSelectionDialog> ui_;
  QString label_;
  StandardObjectColumnWidget* columnWidget_ = nullptr;
};
