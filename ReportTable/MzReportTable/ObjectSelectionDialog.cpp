/*
 * Lets the user tick stored results in a searchable list and confirm them. The caller fills the
 * list with setObjects and may add one column widget; accept then checks both before closing. The
 * label is worked into the window title and the message about a missing result.
 */
#include "ReportTable/MzReportTable/ObjectSelectionDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

#include "Common/WindowFlags.h"
#include "Common/prompts/Prompts.h"
#include "ReportTable/MzReportTable/StandardObjectColumnWidget.h"
#include "Storage/StorageObjectListWidget.h"
#include "ui_ObjectSelectionDialog.h"

ObjectSelectionDialog::ObjectSelectionDialog(const QString& label, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::ObjectSelectionDialog>()), label_(label) {
  ui_->setupUi(this);
  setWindowFlags(withoutContextHelpButton(windowFlags()));
  ui_->storageObjectWidget->showTagComboBox();
  ui_->storageObjectWidget->setCheckable(true);
  setWindowTitle("Select " + label_ + " result");
}

ObjectSelectionDialog::~ObjectSelectionDialog() = default;

void ObjectSelectionDialog::setObjects(const tavri::ms::StorageObjectPtrList& objects) {
  ui_->storageObjectWidget->setObjects(objects);
}

void ObjectSelectionDialog::addColumnWidget(StandardObjectColumnWidget* widget) {
  ui_->columnLayout->addWidget(widget);
  // Only the widget added last is remembered, so accept checks that one alone.
  columnWidget_ = widget;
}

tavri::ms::StorageObjectPtrList ObjectSelectionDialog::getCheckedObjects() const {
  return ui_->storageObjectWidget->getCheckedObjects();
}

StorageObjectListWidget* ObjectSelectionDialog::getObjectWidget() const { return ui_->storageObjectWidget; }

void ObjectSelectionDialog::on_searchLineEdit_textChanged(const QString& filter) {
  ui_->storageObjectWidget->setFilterString(filter);
}

void ObjectSelectionDialog::accept() {
  if (getCheckedObjects().empty()) {
    prompts().information(this, tr("Information"), tr("Select at least one ") + label_ + " result", QMessageBox::Ok);
    return;
  }
  // Without a column widget there is nothing to tick, so checked objects alone are enough to close
  // the dialog.
  if (columnWidget_ && !columnWidget_->anyChecked()) {
    prompts().information(this, tr("Information"), tr("Select at least one column"), QMessageBox::Ok);
    return;
  }
  QDialog::accept();
}
