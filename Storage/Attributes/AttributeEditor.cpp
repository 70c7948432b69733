/*
 * Wires a table view to an attribute list model and steers what the model cannot do alone: the
 * always-open editors of the type column, the click on a colour swatch and the state of the delete
 * button. Cell edits go from the delegates into the model, while a new attribute is created in the
 * synchroniser, whose signal brings the row into the model. The type editors are tied to cells, so
 * they are opened at the start, for an added row and again after a drop.
 */
#include "Storage/Attributes/AttributeEditor.h"

#include <QColorDialog>
#include <QHeaderView>
#include <QIcon>
#include <QKeySequence>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include <exception>

#include "Common/CheckBoxDelegate.h"
#include "Common/WindowFlags.h"
#include "Common/prompts/Prompts.h"
#include "Common/showErrorBox.h"
#include "Storage/Attributes/AttributeListModel.h"
#include "Storage/Attributes/AttributeValueTypeComboBoxDelegate.h"
#include "Storage/Attributes/GlobalAttributeCompleter.h"
#include "Storage/Attributes/ViewAttributeSync.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeRegionFlag.h"
#include "ui_AttributeEditor.h"

namespace {
// The two roles and the type column must match the numbers AttributeListModel answers to, which
// are defined separately there.
constexpr int AttributeEditorColorRole = Qt::UserRole + 1;
constexpr int AttributeEditorDefinitionsRole = Qt::UserRole + 2;
constexpr int AttributeEditorTypeColumn = 3;
}  // namespace

AttributeEditor::AttributeEditor(ViewAttributeSync* sync, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::AttributeEditor>()), model_(nullptr), sync_(sync) {
  ui_->setupUi(this);
  setWindowFlags(withoutContextHelpButton(windowFlags()));
  model_ = new AttributeListModel(sync, this);
  QTableView* table = ui_->tableView;
  table->setModel(model_);
  // A view does not own its delegates, so the table is made their parent.
  table->setItemDelegateForColumn(
      0, new GlobalAttributeCompleter(AttributeEditorDefinitionsRole, AttributeEditorDefinitionsRole, table));
  table->setAcceptDrops(true);
  table->setDragEnabled(true);
  // Overwrite mode keeps the view from removing the dragged row once the move is done; the model
  // reorders the rows by itself.
  table->setDragDropOverwriteMode(true);
  table->setDragDropMode(QAbstractItemView::InternalMove);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setDropIndicatorShown(true);
  table->setDefaultDropAction(Qt::MoveAction);
  connect(model_, &AttributeListModel::itemDropped, this, &AttributeEditor::onItemDropped);
  table->setItemDelegateForColumn(AttributeEditorTypeColumn, new AttributeValueTypeComboBoxDelegate(table));
  for (int row = 0; row < model_->rowCount(); ++row) {
    table->openPersistentEditor(model_->index(row, AttributeEditorTypeColumn));
  }
  auto* checkBoxes = new CheckBoxDelegate(table);
  checkBoxes->setAlignment(Qt::AlignCenter);
  table->setItemDelegateForColumn(1, checkBoxes);
  table->setItemDelegateForColumn(2, checkBoxes);
  table->resizeColumnsToContents();
  // Mouse events over cells arrive at the viewport, so it needs the filter as well as the table.
  table->installEventFilter(this);
  table->viewport()->installEventFilter(this);
  table->horizontalHeader()->setHighlightSections(false);
  ui_->deleteAttributeButton->setEnabled(false);
  connect(model_, &QAbstractItemModel::dataChanged, this, &AttributeEditor::onDataChanged);
  connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &AttributeEditor::onSelectionChanged);
}

AttributeEditor::~AttributeEditor() = default;

// Opens the colour dialog when the mouse is released on the swatch of a name cell. Anything else,
// including a cell without a pixmap, goes to the base class, so that selecting and editing still
// work.
bool AttributeEditor::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::MouseButtonRelease) return QDialog::eventFilter(watched, event);
  auto* mouse = static_cast<QMouseEvent*>(event);
  // indexAt() and visualRect() work in viewport coordinates, while the table's own also span the
  // headers, so those are mapped first.
  const QPoint position = watched == ui_->tableView ? ui_->tableView->viewport()->mapFrom(ui_->tableView, mouse->pos())
                                                   : mouse->pos();
  const QModelIndex index = ui_->tableView->indexAt(position);
  if (!index.isValid() || index.column() != 0) return QDialog::eventFilter(watched, event);
  const QVariant decoration = index.data(Qt::DecorationRole);
  if (decoration.userType() != QMetaType::QPixmap) return QDialog::eventFilter(watched, event);
  const QPixmap swatch = decoration.value<QPixmap>();
  if (swatch.width() == 0 || swatch.height() == 0) return QDialog::eventFilter(watched, event);
  const QRect cell = ui_->tableView->visualRect(index);
  // Both corners are inclusive: a 12 by 12 swatch in a cell at (0, 0) covers x 3 to 14 and y 9 to
  // 20, again 12 pixels each way.
  const QRect area(QPoint(cell.x() + 3, cell.y() + 9), QPoint(cell.x() + swatch.width() + 2, cell.y() + swatch.height() + 8));
  if (!area.contains(position)) return QDialog::eventFilter(watched, event);
  chooseColor(index);
  return true;
}

// Starts from the model's current colour, or an invalid one if the model gives none. A cancelled
// dialog changes nothing; an accepted colour goes through the model, which also records it in the
// global definition.
void AttributeEditor::chooseColor(const QModelIndex& index) {
  const QVariant current = model_->data(index, AttributeEditorColorRole);
  QColorDialog dialog(current.userType() == QMetaType::QColor ? current.value<QColor>() : QColor(), this);
  if (prompts().exec(dialog) != QDialog::Accepted || !dialog.selectedColor().isValid()) return;
  model_->setData(index, dialog.selectedColor(), AttributeEditorColorRole);
}

void AttributeEditor::on_closeButton_clicked() { accept(); }

// Takes the row as a visual position in the synchroniser, so it relies on the model keeping its
// rows in that order. The bound rejects a row beyond the attributes the synchroniser still counts.
bool AttributeEditor::isDeletable(const QModelIndex& index) const {
  if (!index.isValid() || index.row() >= static_cast<int>(sync_->attributeCount())) return false;
  return sync_->attributeAtVisual(index.row()).getAttribute()->hasFlag(tavri::ms::DELETEABLE);
}

// Deletes one attribute per click: with several rows selected, the first deletable index wins. A
// selected row yields an index for each column, so the name is read from column 0 whichever was
// found.
void AttributeEditor::on_deleteAttributeButton_clicked() {
  QModelIndex chosen;
  for (const QModelIndex& index : ui_->tableView->selectionModel()->selectedIndexes()) {
    if (isDeletable(index)) {
      chosen = index;
      break;
    }
  }
  if (!chosen.isValid()) return;
  const QString name = model_->index(chosen.row(), 0).data(Qt::DisplayRole).toString();
  // The message is rich text, so a name such as a<b has to be escaped to appear as typed.
  const auto answer = prompts().question(this, tr("Delete attribute?"),
                                            tr("Delete attribute \"<b>%1</b>\"?").arg(name.toHtmlEscaped()),
                                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
  if (answer != QMessageBox::Yes) return;
  ui_->tableView->closePersistentEditor(chosen);
  model_->removeAttribute(chosen);
}

// A failure while creating or colouring is shown and ends the method before the views are updated.
void AttributeEditor::on_addAttributeButton_clicked() {
  try {
    ViewAttributeSync::AttributeInfo& info = sync_->createAttribute();
    info.getAttribute()->setColor("#0000FF");
  } catch (const std::exception& e) {
    showErrorBox(this, QMessageBox::Critical, tr("Error"), QString::fromStdString(e.what()));
    return;
  }
  sync_->applyToViews();
  const int last = model_->rowCount() - 1;
  if (last < 0) return;
  // The constructor opened type editors only for the rows it found, so the new last row needs its
  // own.
  ui_->tableView->openPersistentEditor(model_->index(last, model_->columnCount() - 1));
  // Moving the current cell commits and closes a name still in edit, so that this one can open.
  ui_->tableView->setCurrentIndex(model_->index(last, 0));
  ui_->tableView->edit(model_->index(last, 0));
}

// A drop reports a range that starts in column 0, so it refits the name column just as a rename
// does.
void AttributeEditor::onDataChanged(const QModelIndex& topLeft, const QModelIndex&, const QVector<int>&) {
  if (topLeft.column() == 0) ui_->tableView->resizeColumnToContents(0);
}

// One deletable row in the selection is enough to enable the button, which matches the delete slot
// picking the first such row.
void AttributeEditor::onSelectionChanged() {
  bool deletable = false;
  for (const QModelIndex& index : ui_->tableView->selectionModel()->selectedIndexes()) {
    deletable = deletable || isDeletable(index);
  }
  ui_->deleteAttributeButton->setEnabled(deletable);
}

// The model moves attributes between rows without moving the rows themselves, so an open editor
// stays in its cell. Closing and reopening builds it afresh for the attribute now shown there.
void AttributeEditor::onItemDropped(const QModelIndex& from, const QModelIndex& to) {
  const int column = model_->columnCount() - 1;
  for (int row = from.row(); row <= to.row(); ++row) {
    ui_->tableView->closePersistentEditor(model_->index(row, column));
    ui_->tableView->openPersistentEditor(model_->index(row, column));
  }
}
