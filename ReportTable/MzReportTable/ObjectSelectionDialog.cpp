#include "ReportTable/MzReportTable/ObjectSelectionDialog.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QVBoxLayout>

#include "Common/WindowFlags.h"
#include "Common/prompts/Prompts.h"
#include "ReportTable/MzReportTable/StandardObjectColumnWidget.h"
#include "Storage/StorageObjectListWidget.h"

ObjectSelectionDialog::ObjectSelectionDialog(const QString& label, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui>()), label_(label) {
  setupUi();
  ui_->storageObjectWidget->showTagComboBox();
  ui_->storageObjectWidget->setCheckable(true);
  setWindowTitle("Select " + label_ + " result");
}

ObjectSelectionDialog::~ObjectSelectionDialog() = default;

void ObjectSelectionDialog::setupUi() {
  setObjectName("ObjectSelectionDialog");
  resize(415, 388);
  auto* verticalLayout = new QVBoxLayout(this);
  verticalLayout->setObjectName("verticalLayout");
  ui_->searchBox = new QFrame(this);
  ui_->searchBox->setObjectName("searchBox");
  ui_->searchBox->setFrameShape(QFrame::StyledPanel);
  ui_->searchBox->setStyleSheet("QFrame{ background-color: #FFFFFF}");
  auto* searchLayout = new QHBoxLayout(ui_->searchBox);
  searchLayout->setObjectName("horizontalLayout_3");
  searchLayout->setSpacing(0);
  searchLayout->setContentsMargins(0, 0, 0, 0);
  ui_->searchIcon = new QLabel(ui_->searchBox);
  ui_->searchIcon->setObjectName("searchIcon");
  ui_->searchIcon->setStyleSheet("background-color:#ffffff;");
  ui_->searchIcon->setPixmap(QPixmap(":/Toolbars/Search"));
  ui_->searchIcon->setAlignment(Qt::AlignCenter);
  ui_->searchIcon->setTextInteractionFlags(Qt::NoTextInteraction);
  searchLayout->addWidget(ui_->searchIcon);
  ui_->searchLineEdit = new QLineEdit(ui_->searchBox);
  ui_->searchLineEdit->setObjectName("searchLineEdit");
  ui_->searchLineEdit->setStyleSheet("border:0;");
  ui_->searchLineEdit->setPlaceholderText(tr("Search"));
  searchLayout->addWidget(ui_->searchLineEdit);
  verticalLayout->addWidget(ui_->searchBox);
  ui_->storageObjectWidget = new StorageObjectListWidget(this);
  ui_->storageObjectWidget->setObjectName("storageObjectWidget");
  verticalLayout->addWidget(ui_->storageObjectWidget);
  ui_->columnGroupBox = new QGroupBox(tr("Select Columns"), this);
  ui_->columnGroupBox->setObjectName("columnGroupBox");
  ui_->columnLayout = new QVBoxLayout(ui_->columnGroupBox);
  ui_->columnLayout->setObjectName("columnLayout");
  verticalLayout->addWidget(ui_->columnGroupBox);
  ui_->buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
  ui_->buttonBox->setObjectName("buttonBox");
  verticalLayout->addWidget(ui_->buttonBox);
  connect(ui_->buttonBox, &QDialogButtonBox::accepted, this, &ObjectSelectionDialog::accept);
  connect(ui_->buttonBox, &QDialogButtonBox::rejected, this, &ObjectSelectionDialog::reject);
  QMetaObject::connectSlotsByName(this);
  setWindowFlags(withoutContextHelpButton(windowFlags()));
}

void ObjectSelectionDialog::setObjects(const tavri::ms::StorageObjectPtrList& objects) {
  ui_->storageObjectWidget->setObjects(objects);
}

void ObjectSelectionDialog::addColumnWidget(StandardObjectColumnWidget* widget) {
  ui_->columnLayout->addWidget(widget);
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
  if (columnWidget_ && !columnWidget_->anyChecked()) {
    prompts().information(this, tr("Information"), tr("Select at least one column"), QMessageBox::Ok);
    return;
  }
  QDialog::accept();
}
