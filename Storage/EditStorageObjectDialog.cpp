/*
 * Fills a form from one stored object and writes it back when OK is pressed. Until then edits live
 * in the widgets, in color_ and in the meta information model's own copy, so Cancel has nothing to
 * undo. accept() checks the name first and then calls writeChanges(), whose order matters because
 * several steps write to the same object. An exception from there keeps the dialog open, and the
 * next OK runs all steps again.
 */
#include "Storage/EditStorageObjectDialog.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSortFilterProxyModel>
#include <QToolButton>
#include <QTreeView>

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
#include "ui_EditStorageObjectDialog.h"

namespace {

const tavri::utils::Logger editStorageObjectDialogLog("EditStorageObjectDialog");

QString editDialogText(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

EditStorageObjectDialog::EditStorageObjectDialog(tavri::ms::StorageObjectPtr object, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::EditStorageObjectDialog>()), object_(std::move(object)) {
  ui_->setupUi(this);
  ui_->tabWidget->setCurrentIndex(0);
  ui_->nameLineEdit->setText(editDialogText(object_->getName().toString()));

  // Regions get the colour button and lose the tag row. color_ starts with the stored colour, so
  // OK without a new choice writes the same value back.
  if (const auto region = std::dynamic_pointer_cast<tavri::ms::AbstractRegion>(object_)) {
    ui_->storageColor->setEnabled(true);
    color_ = region->getColor();
    ui_->storageColor->setIcon(createColorIcon(14, 14, QColor(editDialogText(color_))));
    connect(ui_->storageColor, &QToolButton::clicked, this, &EditStorageObjectDialog::onColorButtonClicked);
    ui_->tagLabel->hide();
    ui_->tagEditor->hide();
  }
  ui_->typeLabel->setText(editDialogText(object_->getType()));
  ui_->idLabel->setText(editDialogText(object_->getId()));

  // The dialog owns both models as their parent. The proxy only sorts the view; metaModel_ is
  // addressed by key names, so the slots need no mapping from proxy rows to source rows.
  metaModel_ = new MetaInformationTreeModel(object_, this);
  metaProxy_ = new QSortFilterProxyModel(this);
  metaProxy_->setSourceModel(metaModel_);
  metaProxy_->setSortCaseSensitivity(Qt::CaseInsensitive);
  metaProxy_->setDynamicSortFilter(true);
  ui_->treeView->setModel(metaProxy_);
  ui_->treeView->sortByColumn(0, Qt::AscendingOrder);
  ui_->treeView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // setModel() gives the view a new selection model, so this connection has to come after it.
  connect(ui_->treeView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &EditStorageObjectDialog::onTreeViewSelectionChanged);

  dictionary_ = loadStorageDictionary(object_->getStorage(), this);
  ui_->tagEditor->setDictionary(dictionary_);
  if (dictionary_) ui_->tagEditor->setSelectedTags(getTagsOrNone(*dictionary_, *object_));
  ui_->infoLabel->setText(StorageObjectDescription(object_, dictionary_.get(), -1).toHtml());
  ui_->commentsTextEdit->setPlainText(editDialogText(object_->getMetaValue("Comments")));

  setWindowFlags(withoutContextHelpButton(windowFlags()));
  if (parent) {
    const QWidget* window = parent->window();
    // Centres the dialog on the parent's window. With the window's frame at (100, 100), a client
    // area of 800 x 600 and a dialog of 400 x 300, rect().center() is (399, 299) and the dialog
    // goes to (299, 249).
    move(window->rect().center() + window->frameGeometry().topLeft() - QPoint(width() / 2, height() / 2));
  }
  editStorageObjectDialogLog.info() << "Opened Edit Dialog for object " << object_->getName();
}

EditStorageObjectDialog::~EditStorageObjectDialog() { editStorageObjectDialogLog.info() << "Close edit dialog"; }

void EditStorageObjectDialog::focusNameEdit() { ui_->nameLineEdit->setFocus(Qt::OtherFocusReason); }

void EditStorageObjectDialog::onTreeViewSelectionChanged() {
  ui_->removeKeyButton->setEnabled(false);
  const QModelIndexList rows = ui_->treeView->selectionModel()->selectedRows(0);
  if (rows.size() != 1) return;
  const QModelIndex parentRow = rows.front().parent();
  // The button works for direct children of the top-level User group: User/A enables it, while
  // User/Sub/A has the parent Sub, and a User group inside another group fails the last test.
  ui_->removeKeyButton->setEnabled(parentRow.isValid() && parentRow.data().toString() == "User" &&
                               !parentRow.parent().isValid());
}

// setupUi() connects this slot by its name, as it does on_removeKeyButton_clicked(): renaming the
// slot or the button drops the connection without a compile error.
void EditStorageObjectDialog::on_addKeyButton_clicked() {
  std::string key;
  // Takes the lowest free number: with New Key 0 and New Key 2 present, the new key is New Key 1.
  for (int n = 0;; ++n) {
    key = "New Key " + std::to_string(n);
    if (!metaModel_->hasUserKey(key)) break;
  }
  editStorageObjectDialogLog.info() << "Addded new User Metainformation Key";
  metaModel_->addUserValue(key, "New Value");
}

void EditStorageObjectDialog::on_removeKeyButton_clicked() {
  const QModelIndexList rows = ui_->treeView->selectionModel()->selectedRows(0);
  if (rows.isEmpty()) return;
  const std::string key = rows.front().data().toString().toStdString();
  editStorageObjectDialogLog.info() << "Removing User Metainformation Key: " << key;
  metaModel_->removeUserKey(key);
  // The model reset clears the selection without a selectionChanged signal, so the button's state
  // is refreshed by hand.
  onTreeViewSelectionChanged();
}

void EditStorageObjectDialog::onColorButtonClicked() {
  const auto region = std::dynamic_pointer_cast<tavri::ms::AbstractRegion>(object_);
  const QColor start(region ? editDialogText(region->getColor()) : QString());
  const QColor chosen = prompts().getColor(start, this);
  if (!chosen.isValid()) return;
  ui_->storageColor->setIcon(createColorIcon(14, 14, chosen));
  // name() gives the form #rrggbb, for example #ff0000 for red. The object receives it only in
  // writeChanges().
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
  const QString name = ui_->nameLineEdit->text().trimmed();
  if (name.isEmpty()) {
    prompts().information(this, tr("Error"), tr("Please provide a non-empty name."));
    return;
  }
  if (!isValidName(name.toStdString())) {
    prompts().information(
        this, tr("Warning"),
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
  // Has to come first: the model's record is a copy taken when the dialog opened, so writing it
  // after the later steps could put old comments or an old colour back.
  metaModel_->applyToObject();
  editStorageObjectDialogLog.info() << "Saving Dictionary";
  if (dictionary_) {
    dictionary_->setTags(*object_, ui_->tagEditor->getSelectedTags());
    dictionary_->save();
  }
  editStorageObjectDialogLog.info() << "Saving Comments";
  object_->setMetaValue("Comments", ui_->commentsTextEdit->toPlainText().toStdString());
  if (tavri::ms::ObjectName(name) != object_->getName()) {
    editStorageObjectDialogLog.info() << "Renaming item to " << name;
    try {
      object_->setName(name);
    } catch (const tavri::DuplicatedAttributeException&) {
      // A duplicate name found only here does not end the save: after the warning the colour is
      // still written and accept() closes the dialog.
      prompts().warning(this, tr("Unable to rename"),
                           tr("The name %1 is already used.").arg(editDialogText(name).toHtmlEscaped()));
    }
  }
  // The constructor enables the button for regions, so its state tells whether color_ holds a
  // loaded colour.
  if (ui_->storageColor->isEnabled()) object_->setMetaValue("Color", color_);
}
