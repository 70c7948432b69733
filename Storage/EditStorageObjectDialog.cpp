#include "Storage/EditStorageObjectDialog.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSortFilterProxyModel>
#include <QSpacerItem>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <exception>
#include <utility>

#include "Common/ColorIcons.h"
#include "Common/WindowFlags.h"
#include "Common/prompts/Prompts.h"
#include "Common/showErrorBox.h"
#include "Storage/MetaInformationTreeModel.h"
#include "Storage/StorageDictionaryAccess.h"
#include "Storage/StorageObjectDescription.h"
#include "Tagging/TagLineEdit.h"
#include "tavri/DuplicatedAttributeException.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/utils/Logger.h"
#include "tavri/utils/tagging/StorageDictionary.h"

namespace {

const tavri::utils::Logger editStorageObjectDialogLog("EditStorageObjectDialog");

QString editDialogText(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

EditStorageObjectDialog::EditStorageObjectDialog(tavri::ms::StorageObjectPtr object, QWidget* parent)
    : QDialog(parent), object_(std::move(object)) {
  buildForm();
  tabWidget_->setCurrentIndex(0);
  nameLineEdit_->setText(editDialogText(object_->getName().toString()));

  if (const auto region = std::dynamic_pointer_cast<tavri::ms::AbstractRegion>(object_)) {
    storageColor_->setEnabled(true);
    color_ = region->getColor();
    storageColor_->setIcon(createColorIcon(14, 14, QColor(editDialogText(color_))));
    connect(storageColor_, &QToolButton::clicked, this, &EditStorageObjectDialog::onColorButtonClicked);
    tagLabel_->hide();
    tagEditor_->hide();
  }
  typeLabel_->setText(editDialogText(object_->getType()));
  idLabel_->setText(editDialogText(object_->getId()));

  metaModel_ = new MetaInformationTreeModel(object_, this);
  metaProxy_ = new QSortFilterProxyModel(this);
  metaProxy_->setSourceModel(metaModel_);
  metaProxy_->setSortCaseSensitivity(Qt::CaseInsensitive);
  metaProxy_->setDynamicSortFilter(true);
  treeView_->setModel(metaProxy_);
  treeView_->sortByColumn(0, Qt::AscendingOrder);
  treeView_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  connect(treeView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &EditStorageObjectDialog::onTreeViewSelectionChanged);

  dictionary_ = loadStorageDictionary(object_->getStorage(), this);
  tagEditor_->setDictionary(dictionary_);
  if (dictionary_) tagEditor_->setSelectedTags(getTagsOrNone(*dictionary_, *object_));
  infoLabel_->setText(StorageObjectDescription(object_, dictionary_.get(), -1).toHtml());
  commentsTextEdit_->setPlainText(editDialogText(object_->getMetaValue("Comments")));

  setWindowFlags(withoutContextHelpButton(windowFlags()));
  if (parent) {
    const QWidget* window = parent->window();
    move(window->rect().center() + window->frameGeometry().topLeft() - QPoint(width() / 2, height() / 2));
  }
  editStorageObjectDialogLog.info() << "Opened Edit Dialog for object " << object_->getName();
}

EditStorageObjectDialog::~EditStorageObjectDialog() { editStorageObjectDialogLog.info() << "Close edit dialog"; }

void EditStorageObjectDialog::buildForm() {
  setObjectName("EditStorageObjectDialog");
  resize(469, 652);
  setMinimumSize(400, 400);
  setWindowTitle(tr("Edit"));
  auto* gridLayout = new QGridLayout(this);
  gridLayout->setObjectName("gridLayout");
  gridLayout->setHorizontalSpacing(0);
  gridLayout->setVerticalSpacing(6);

  auto* label = new QLabel(tr("Name"), this);
  label->setObjectName("label");
  nameLineEdit_ = new QLineEdit(this);
  nameLineEdit_->setObjectName("nameLineEdit");
  storageColor_ = new QToolButton(this);
  storageColor_->setObjectName("storageColor");
  storageColor_->setEnabled(false);
  tagLabel_ = new QLabel(tr("Tags"), this);
  tagLabel_->setObjectName("tagLabel");
  tagEditor_ = new TagLineEdit(this);
  tagEditor_->setObjectName("tagEditor");
  tabWidget_ = new QTabWidget(this);
  tabWidget_->setObjectName("tabWidget");
  auto* buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttonBox->setObjectName("buttonBox");
  connect(buttonBox, &QDialogButtonBox::accepted, this, &EditStorageObjectDialog::accept);
  connect(buttonBox, &QDialogButtonBox::rejected, this, &EditStorageObjectDialog::reject);
  gridLayout->addWidget(label, 0, 0);
  gridLayout->addWidget(nameLineEdit_, 0, 1);
  gridLayout->addWidget(storageColor_, 0, 2);
  gridLayout->addWidget(tagLabel_, 2, 0);
  gridLayout->addWidget(tagEditor_, 2, 1, 1, 2);
  gridLayout->addWidget(tabWidget_, 3, 0, 1, 3);
  gridLayout->addWidget(buttonBox, 7, 0, 1, 3);

  auto* informationTab = new QWidget();
  informationTab->setObjectName("informationTab");
  informationTab->setMinimumHeight(200);
  auto* verticalLayout4 = new QVBoxLayout(informationTab);
  verticalLayout4->setObjectName("verticalLayout_4");
  verticalLayout4->setSpacing(5);
  verticalLayout4->setContentsMargins(0, 0, 0, 0);
  auto* scrollArea = new QScrollArea(informationTab);
  scrollArea->setObjectName("scrollArea");
  scrollArea->setMinimumHeight(60);
  scrollArea->setWidgetResizable(true);
  auto* scrollAreaWidgetContents = new QWidget();
  scrollAreaWidgetContents->setObjectName("scrollAreaWidgetContents");
  auto* verticalLayout2 = new QVBoxLayout(scrollAreaWidgetContents);
  verticalLayout2->setObjectName("verticalLayout_2");
  verticalLayout2->setContentsMargins(0, 0, 0, 0);
  infoLabel_ = new QLabel(tr("infoText"), scrollAreaWidgetContents);
  infoLabel_->setObjectName("infoLabel");
  QSizePolicy infoPolicy = infoLabel_->sizePolicy();
  infoPolicy.setVerticalStretch(10);
  infoLabel_->setSizePolicy(infoPolicy);
  infoLabel_->setTextFormat(Qt::RichText);
  infoLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  infoLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
  verticalLayout2->addWidget(infoLabel_);
  verticalLayout2->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
  scrollArea->setWidget(scrollAreaWidgetContents);
  verticalLayout4->addWidget(scrollArea);
  auto* label5 = new QLabel(tr("Comments"), informationTab);
  label5->setObjectName("label_5");
  verticalLayout4->addWidget(label5);
  commentsTextEdit_ = new QPlainTextEdit(informationTab);
  commentsTextEdit_->setObjectName("commentsTextEdit");
  commentsTextEdit_->setMaximumHeight(60);
  commentsTextEdit_->setStyleSheet("border: 1px solid grey");
  commentsTextEdit_->setFrameShape(QFrame::StyledPanel);
  verticalLayout4->addWidget(commentsTextEdit_);
  tabWidget_->addTab(informationTab, tr("Information"));

  auto* devTab = new QWidget();
  devTab->setObjectName("devTab");
  auto* formLayout = new QFormLayout(devTab);
  formLayout->setObjectName("formLayout");
  formLayout->setContentsMargins(0, 0, 0, 0);
  auto* label2 = new QLabel(tr("Type:"), devTab);
  label2->setObjectName("label_2");
  typeLabel_ = new QLabel(tr("Type"), devTab);
  typeLabel_->setObjectName("typeLabel");
  formLayout->addRow(label2, typeLabel_);
  auto* label3 = new QLabel(tr("ID:"), devTab);
  label3->setObjectName("label_3");
  idLabel_ = new QLabel(tr("ID"), devTab);
  idLabel_->setObjectName("idLabel");
  idLabel_->setWordWrap(true);
  idLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
  formLayout->addRow(label3, idLabel_);
  auto* miLabel = new QLabel(tr("Meta Information:"), devTab);
  miLabel->setObjectName("miLabel");
  formLayout->addRow(miLabel);
  auto* miFrame = new QFrame(devTab);
  miFrame->setObjectName("miFrame");
  miFrame->setStyleSheet("background-color: #FFFFFF");
  miFrame->setFrameShape(QFrame::StyledPanel);
  miFrame->setFrameShadow(QFrame::Sunken);
  QSizePolicy framePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  framePolicy.setHorizontalStretch(100);
  framePolicy.setVerticalStretch(100);
  miFrame->setSizePolicy(framePolicy);
  auto* frameLayout = new QVBoxLayout(miFrame);
  frameLayout->setSpacing(0);
  frameLayout->setContentsMargins(0, 0, 0, 0);
  treeView_ = new QTreeView(miFrame);
  treeView_->setObjectName("treeView");
  treeView_->setFrameShape(QFrame::NoFrame);
  treeView_->setAlternatingRowColors(true);
  treeView_->setUniformRowHeights(true);
  treeView_->setSortingEnabled(true);
  treeView_->header()->setCascadingSectionResizes(true);
  frameLayout->addWidget(treeView_);
  auto* buttonRow = new QHBoxLayout();
  buttonRow->setSpacing(0);
  addKeyButton_ = new QToolButton(miFrame);
  addKeyButton_->setObjectName("addKeyButton");
  addKeyButton_->setIcon(QIcon(":/Toolbars/Plus"));
  addKeyButton_->setText("+");
  removeKeyButton_ = new QToolButton(miFrame);
  removeKeyButton_->setObjectName("removeKeyButton");
  removeKeyButton_->setIcon(QIcon(":/Toolbars/Minus"));
  removeKeyButton_->setText("-");
  removeKeyButton_->setEnabled(false);
  buttonRow->addWidget(addKeyButton_);
  buttonRow->addWidget(removeKeyButton_);
  buttonRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  frameLayout->addLayout(buttonRow);
  formLayout->addRow(miFrame);
  tabWidget_->addTab(devTab, tr("Developer"));

  connect(addKeyButton_, &QToolButton::clicked, this, &EditStorageObjectDialog::on_addKeyButton_clicked);
  connect(removeKeyButton_, &QToolButton::clicked, this, &EditStorageObjectDialog::on_removeKeyButton_clicked);
}

void EditStorageObjectDialog::focusNameEdit() { nameLineEdit_->setFocus(Qt::OtherFocusReason); }

void EditStorageObjectDialog::onTreeViewSelectionChanged() {
  removeKeyButton_->setEnabled(false);
  const QModelIndexList rows = treeView_->selectionModel()->selectedRows(0);
  if (rows.size() != 1) return;
  const QModelIndex parentRow = rows.front().parent();
  removeKeyButton_->setEnabled(parentRow.isValid() && parentRow.data().toString() == "User" &&
                               !parentRow.parent().isValid());
}

void EditStorageObjectDialog::on_addKeyButton_clicked() {
  std::string key;
  for (int n = 0;; ++n) {
    key = "New Key " + std::to_string(n);
    if (!metaModel_->hasUserKey(key)) break;
  }
  editStorageObjectDialogLog.info() << "Addded new User Metainformation Key";
  metaModel_->addUserValue(key, "New Value");
}

void EditStorageObjectDialog::on_removeKeyButton_clicked() {
  const QModelIndexList rows = treeView_->selectionModel()->selectedRows(0);
  if (rows.isEmpty()) return;
  const std::string key = rows.front().data().toString().toStdString();
  editStorageObjectDialogLog.info() << "Removing User Metainformation Key: " << key;
  metaModel_->removeUserKey(key);
  onTreeViewSelectionChanged();
}

void EditStorageObjectDialog::onColorButtonClicked() {
  const auto region = std::dynamic_pointer_cast<tavri::ms::AbstractRegion>(object_);
  const QColor start(region ? editDialogText(region->getColor()) : QString());
  const QColor chosen = prompts().getColor(start, this);
  if (!chosen.isValid()) return;
  storageColor_->setIcon(createColorIcon(14, 14, chosen));
  color_ = chosen.name().toStdString();
}

bool EditStorageObjectDialog::isValidName(std::string name) {
  if (std::dynamic_pointer_cast<tavri::ms::AttributeRegion>(object_) && tavri::ms::ObjectName::isValid(name)) {
    const auto storage = object_->getStorage();
    if (storage && storage->hasAttributeRegion(tavri::ms::ObjectName(name), object_->getId())) return false;
  }
  return tavri::ms::ObjectName::isValid(name);
}

void EditStorageObjectDialog::accept() {
  const QString name = nameLineEdit_->text().trimmed();
  if (name.isEmpty()) {
    prompts().information(this, tr("Error"), tr("Please provide a non-empty name."));
    return;
  }
  if (!isValidName(name.toStdString())) {
    prompts().information(this, tr("Warning"),
                             tr("The provided name <i>%1</i> is either invalid or already used.").arg(name.toHtmlEscaped()));
    return;
  }
  try {
    writeChanges(name.toStdString());
  } catch (const std::exception& e) {
    // The dialog stays open: the user may try again or cancel.
    editStorageObjectDialogLog.error() << "Saving the changes failed: " << e.what();
    showErrorBox(this, QMessageBox::Critical, tr("Error"),
                 tr("The changes could not be saved: %1").arg(editDialogText(e.what())));
    return;
  }
  QDialog::accept();
}

void EditStorageObjectDialog::writeChanges(const std::string& name) {
  editStorageObjectDialogLog.info() << "Saving MetaInfo";
  metaModel_->applyToObject();
  editStorageObjectDialogLog.info() << "Saving Dictionary";
  if (dictionary_) {
    dictionary_->setTags(*object_, tagEditor_->getSelectedTags());
    dictionary_->save();
  }
  editStorageObjectDialogLog.info() << "Saving Comments";
  object_->setMetaValue("Comments", commentsTextEdit_->toPlainText().toStdString());
  if (tavri::ms::ObjectName(name) != object_->getName()) {
    editStorageObjectDialogLog.info() << "Renaming item to " << name;
    try {
      object_->setName(name);
    } catch (const tavri::DuplicatedAttributeException&) {
      prompts().warning(this, tr("Unable to rename"),
                           tr("The name %1 is already used.").arg(editDialogText(name).toHtmlEscaped()));
    }
  }
  if (storageColor_->isEnabled()) object_->setMetaValue("Color", color_);
}
