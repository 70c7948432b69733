/*
 * Shows the regions in a tree view through a sort proxy over the region model, while the shared
 * attribute synchroniser supplies the columns. An edit passes through two model signals: the one
 * before the change snapshots the selected cells, the one after it copies the new value into them.
 * The spreading_ flag keeps those follow-up writes, and the writes of a paste, from starting
 * another round. View indexes belong to the proxy and must be mapped to the source before they are
 * used with model_.
 */
#include "Storage/Attributes/RegionAttributeEditor.h"

#include <QAction>
#include <QFont>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QToolButton>

#include <exception>
#include <utility>

#include "Common/AutoCompleterActionDelegate.h"
#include "Common/ExcelLikeTreeView.h"
#include "Common/ModelItemDataFilter.h"
#include "Common/WindowFlags.h"
#include "Common/prompts/Prompts.h"
#include "Common/showErrorBox.h"
#include "Storage/Attributes/AttributeEditor.h"
#include "Storage/Attributes/CellClipboard.h"
#include "Storage/Attributes/CreateAttributeDialog.h"
#include "Storage/Attributes/ViewAttributeSync.h"
#include "Storage/RegionTree/RegionTreeModel.h"
#include "Storage/RegionTree/SortedRegionTreeModel.h"
#include "Storage/StorageObjectItemRole.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/Region.h"
#include "ui_RegionAttributeEditor.h"

// model_ is taken from proxy_, so proxy_ must stay declared before it in the class: members are
// initialised in declaration order. Both storage and sync are dereferenced here and must not be
// null.
RegionAttributeEditor::RegionAttributeEditor(std::shared_ptr<tavri::ms::IStorage> storage, ViewAttributeSync* sync,
                                             tavri::ms::AbstractRegionPtrList regions, QWidget* parent)
    : QDialog(parent),
      storage_(std::move(storage)),
      proxy_(new SortedRegionTreeModel(this)),
      model_(proxy_->getRegionModel()),
      ui_(std::make_unique<Ui::RegionAttributeEditor>()),
      sync_(sync) {
  // setupUi connects the on_..._... slots by object and signal name, so renaming a widget or a
  // slot breaks the link without a compile error.
  ui_->setupUi(this);
  ExcelLikeTreeView* view = ui_->treeView;
  view->setModel(proxy_);
  view->sortByColumn(0, Qt::AscendingOrder);
  view->header()->setMinimumSectionSize(20);
  view->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  view->header()->setStretchLastSection(true);

  // The root goes in before expandAll, which only reaches rows that are already there.
  model_->setRootRegion(storage_->getRootRegion());
  view->expandAll();

  view->installEventFilter(this);
  installEventFilter(this);
  connect(model_, &RegionTreeModel::propertyValueChanged, this, &RegionAttributeEditor::onPropertyValueChanged);
  connect(model_, &RegionTreeModel::beforePropertyValueChanged, this,
          &RegionAttributeEditor::onBeforePropertyValueChanged);
  connect(view, &QWidget::customContextMenuRequested, this, &RegionAttributeEditor::showContextMenu);
  setWindowFlags(withoutContextHelpButton(windowFlags()) | Qt::WindowMaximizeButtonHint);

  // addView ignores a view that has no region model behind a sort proxy, so this must follow
  // setModel above.
  sync_->addView(view, AllShown, NoneShown);
  view->setItemDelegate(
      new AutoCompleterActionDelegate(ValueChoicesRole, Qt::EditRole, view));

  QFont bold;
  bold.setWeight(QFont::Bold);
  for (const auto& region : regions) {
    if (!region) continue;
    // The bold stays for the dialog's lifetime: nothing is restored.
    auto* filter = new ModelItemDataFilter(this, false);
    filter->setModel(model_);
    filter->setFilter(ObjectIdRole, QString::fromStdString(region->getId()), Qt::FontRole, bold, 0);
  }
}

// Defined here because the unique_ptr needs the complete Ui class, which the header only
// forward-declares.
RegionAttributeEditor::~RegionAttributeEditor() = default;

bool RegionAttributeEditor::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyRelease || (watched != ui_->treeView && watched != this)) {
    return QDialog::eventFilter(watched, event);
  }
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) {
    const QModelIndex current = proxy_->mapToSource(ui_->treeView->currentIndex());
    // Column 0 holds the region's name and is not cleared; the key then goes on to the base class.
    if (current.isValid() && current.column() >= 1) {
      model_->setData(current, QString(""), Qt::EditRole);
      return true;
    }
  }
  if (key->matches(QKeySequence::Find)) {
    ui_->searchBox->setFocus();
    ui_->searchBox->selectAll();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void RegionAttributeEditor::showContextMenu(QPoint pos) {
  const QModelIndex index = ui_->treeView->indexAt(pos);
  if (!index.isValid()) return;
  QMenu menu(this);
  QAction* collapse = menu.addAction(tr("Collapse tree to this level"));
  // exec returns null when the menu is dismissed, which matches no action.
  if (menu.exec(ui_->treeView->viewport()->mapToGlobal(pos)) == collapse) collapseLevelOf(index);
}

// Collapses the row of the index and all its siblings. For a top-level row the parent is invalid,
// which addresses the top level itself.
void RegionAttributeEditor::collapseLevelOf(const QModelIndex& index) {
  const QModelIndex parent = index.parent();
  for (int row = 0; row < proxy_->rowCount(parent); ++row) ui_->treeView->collapse(proxy_->index(row, 0, parent));
}

// Runs before the new value lands. The cells are kept as source indexes because
// onPropertyValueChanged compares them with the index the source model reports.
void RegionAttributeEditor::onBeforePropertyValueChanged() {
  if (spreading_) return;
  rememberedCells_.clear();
  for (const QModelIndex& selected : ui_->treeView->selectionModel()->selectedIndexes()) {
    rememberedCells_.append(proxy_->mapToSource(selected));
  }
}

// With cells A, B and C selected and 5 typed into B, the model already holds B, so others becomes
// A and C and both receive "5". Names and read-only cells are left out.
void RegionAttributeEditor::onPropertyValueChanged(QModelIndex index) {
  if (spreading_) return;
  // Writing the other cells can raise the same signals again; the flag makes both handlers return
  // at once, so the remembered cells stay intact.
  spreading_ = true;
  const QVariant value = index.data(Qt::EditRole).toString();
  QModelIndexList others;
  for (const QModelIndex& cell : rememberedCells_) {
    if (cell != index && cell.isValid() && cell.column() >= 1 && cell.flags().testFlag(Qt::ItemIsEditable)) {
      others.append(cell);
    }
  }
  model_->setAttributeValues(others, value);
  spreading_ = false;
}

void RegionAttributeEditor::on_addAttributeButton_clicked() {
  CreateAttributeDialog dialog(this);
  if (prompts().exec(dialog) != QDialog::Accepted) return;
  std::shared_ptr<tavri::ms::AttributeRegion> created;
  try {
    // Keeps the shared pointer and not the record: the record sits in a vector and its reference
    // does not survive a change of the list.
    created = sync_->createAttribute(tavri::ms::ObjectName(dialog.getName())).getAttribute();
    created->setValueType(static_cast<tavri::ms::AttributeRegionValueType>(dialog.getType()));
    created->setColor(dialog.getColor().name().toStdString());
    const int index = sync_->indexOfAttribute(*created);
    sync_->setShowColumn(index, dialog.isShowColumnChecked());
    sync_->setUseAsRegion(index, dialog.isUseAsRegionChecked());
  } catch (const std::exception& e) {
    // A half-made attribute does not stay behind.
    if (created && created->exists()) {
      // A failure while cleaning up is swallowed so that the user sees the error that caused it.
      try {
        storage_->removeObject(*created);
      } catch (const std::exception&) {
      }
    }
    showErrorBox(this, QMessageBox::Critical, tr("Error"), QString::fromStdString(e.what()));
  }
}

void RegionAttributeEditor::on_openSettings_clicked() {
  AttributeEditor settings(sync_, this);
  prompts().exec(settings);
  model_->updateTree();
}

void RegionAttributeEditor::on_searchBox_textChanged(QString text) { model_->setFilterText(text, true); }

void RegionAttributeEditor::on_copy_clicked() {
  CellClipboard(ui_->treeView).copy(RegionPathRole);
}

void RegionAttributeEditor::on_paste_clicked() {
  // Pasted cells each get their own value; without the flag, each change could be spread over the
  // whole selection.
  spreading_ = true;
  // Resets the flag on every way out, also when the paste throws.
  struct SpreadingReset {
    bool& flag;
    ~SpreadingReset() { flag = false; }
  } reset{spreading_};
  CellClipboard(ui_->treeView).paste(RegionPathRole, Qt::EditRole);
}
