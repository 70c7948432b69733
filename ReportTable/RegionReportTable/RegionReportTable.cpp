/*
 * Links the region tree, the table model and the sorting proxy into one widget. Checking regions
 * in the tree adds or removes model rows, the menu actions open dialogs and add the columns chosen
 * there, and the view shows the model through the proxy. setContext supplies the storage, m/z
 * intervals and attributes these dialogs work on, so the label and m/z actions do nothing before
 * it has delivered a storage. New columns are built from the model's current regions, so columns
 * can join before or after the rows.
 */
#include "ReportTable/RegionReportTable/RegionReportTable.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFont>
#include <QHeaderView>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <QTableView>
#include <QToolButton>
#include <set>
#include <utility>

#include "Common/ModelItemDataFilter.h"
#include "Common/MzIntervalDisplay.h"
#include "Common/prompts/Prompts.h"
#include "ReportTable/RegionReportTable/GeneralInformationDialog.h"
#include "ReportTable/RegionReportTable/LabelTableColumn.h"
#include "ReportTable/RegionReportTable/LabelsColumnsDialog.h"
#include "ReportTable/RegionReportTable/MzColumnsDialog.h"
#include "ReportTable/RegionReportTable/MzRangeTableColumn.h"
#include "ReportTable/RegionReportTable/RegionPropertiesColumnDialog.h"
#include "ReportTable/RegionReportTable/RegionPropertyTableColumn.h"
#include "ReportTable/RegionReportTable/RegionTableModel.h"
#include "ReportTable/RegionReportTable/SpotTableColumn.h"
#include "ReportTable/ReportTableContext.h"
#include "Storage/Attributes/ViewAttributeSync.h"
#include "Storage/RegionTree/RegionTreeModel.h"
#include "Storage/RegionTree/RegionTreeView.h"
#include "Storage/RegionTree/RegionTreeWidget.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Labels.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpectraGroup.h"
#include "ui_RegionReportTable.h"

RegionReportTable::RegionReportTable(QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::RegionReportTable>()),
      model_(new RegionTableModel(this)),
      proxy_(new QSortFilterProxyModel(this)),
      addMenu_(new QMenu(this)) {
  // setupUi also connects slots such as on_addButton_clicked by their names, so renaming a slot or
  // its button cuts the link.
  ui_->setupUi(this);
  proxy_->setSourceModel(model_);
  proxy_->setSortCaseSensitivity(Qt::CaseInsensitive);
  // Sorting reads Qt::UserRole, not the shown text, so a column can offer a raw number to sort by,
  // as SpotTableColumn does for the area.
  proxy_->setSortRole(Qt::UserRole);
  proxy_->setDynamicSortFilter(true);
  ui_->tableView->setModel(proxy_);
  ui_->tableView->horizontalHeader()->setDefaultSectionSize(110);
  ui_->tableView->horizontalHeader()->setSectionsMovable(true);
  ui_->tableView->sortByColumn(0, Qt::AscendingOrder);

  ui_->regionTreeWidget->setAlternatingRowColors(true);
  connect(ui_->regionTreeWidget, &RegionTreeWidget::checkStateChanged, this,
          &RegionReportTable::onRegionCheckStateChanged);
  connect(ui_->regionTreeWidget, &RegionTreeWidget::uncheckedAll, this, &RegionReportTable::onUncheckedAll);

  connect(addMenu_->addAction(QIcon(":/StorageObjects/Spot"), tr("Add general information")), &QAction::triggered, this,
          &RegionReportTable::onAddSpotColumn);
  addMenu_->addSeparator();
  labelsAction_ = addMenu_->addAction(QIcon(":/StorageObjects/Labels"), tr("Add 'Labels' result"));
  connect(labelsAction_, &QAction::triggered, this, &RegionReportTable::onAddLabelsColumns);
  addMenu_->addSeparator();
  mzAction_ = addMenu_->addAction(QIcon(":/StorageObjects/SpectraGroup"), tr("Add m/z data"));
  connect(mzAction_, &QAction::triggered, this, &RegionReportTable::onAddMzColumns);
  addMenu_->addSeparator();
  connect(addMenu_->addAction(QIcon(":/StorageObjects/Region"), tr("Add 'Region Attribute' data")), &QAction::triggered,
          this, &RegionReportTable::onAddRegionPropertiesColumns);
}

RegionReportTable::~RegionReportTable() = default;

RegionTreeWidget* RegionReportTable::getRegionTree() const { return ui_->regionTreeWidget; }
QTableView* RegionReportTable::getTableView() const { return ui_->tableView; }

void RegionReportTable::setContext(const ReportTableContext& context) {
  storage_ = context.getStorage();
  intervalWidth_ = context.getIntervalWidth();
  displayPrecision_ = static_cast<unsigned>(context.getDisplayPrecision());
  mzImageIntervals_ = context.getMzImageIntervals();
  attributeRegions_ = context.getAttributeRegions();
  // The tree is emptied and the rest skipped, because the code below reads the root region and the
  // labels from the storage.
  if (!storage_) {
    ui_->regionTreeWidget->setRootRegion(nullptr);
    return;
  }
  ui_->regionTreeWidget->setRootRegion(storage_->getRootRegion());
  if (auto* sync = context.getViewAttributeSync()) {
    sync->addView(ui_->regionTreeWidget->getTreeView(), ByFlag, ByFlag);
  }
  QFont bold;
  bold.setWeight(75);
  // Each region gets its own filter, which pairs its id under Qt::UserRole + 1 with the bold font
  // under Qt::FontRole.
  for (const auto& region : context.getRegions()) {
    if (!region) continue;
    ModelItemDataFilter filter(nullptr, false);
    filter.setModel(ui_->regionTreeWidget->getModel());
    filter.setFilter(Qt::UserRole + 1, QString::fromStdString(region->getId()), Qt::FontRole, bold, 0);
  }
  labelsAction_->setEnabled(!storage_->getLabels().empty());
  mzAction_->setEnabled(!mzImageIntervals_.empty());
  if (context.getLabels()) addLabelsColumns(context.getLabels());
  for (const auto& region : context.getPreselectedRegions()) {
    ui_->regionTreeWidget->checkRegion(region);
    // Adding does no harm if checking the region has already brought its row in through
    // checkStateChanged, as the model ignores an id it already has.
    model_->addRegion(region);
  }
}

// Adds kNoLabel last whether or not the set contains it: a set of 1, 2 and kNoLabel gives the
// columns 1, 2, kNoLabel, and so does a set of 1 and 2. The labels are loaded before their set is
// read.
void RegionReportTable::addLabelsColumns(const std::shared_ptr<tavri::ms::Labels>& labels) {
  if (!labels) return;
  labels->load();
  for (const auto value : labels->getLabelSet()) {
    // The unlabelled spectra get their own column at the end.
    if (value == tavri::ms::Labels::kNoLabel) continue;
    model_->addColumn(new LabelTableColumn(model_->getRegions(), labels, value, model_));
  }
  model_->addColumn(new LabelTableColumn(model_->getRegions(), labels, tavri::ms::Labels::kNoLabel, model_));
}

void RegionReportTable::onRegionCheckStateChanged(tavri::ms::StorageObjectPtr object, bool checked) {
  const auto region = std::dynamic_pointer_cast<tavri::ms::Region>(object);
  if (region) {
    if (checked) {
      model_->addRegion(region);
    } else {
      model_->removeRegion(region);
    }
    return;
  }
  // Any other object, such as null or a region that is not a plain Region, rebuilds all rows from
  // the tree's checked regions; the columns stay and compute their values anew.
  model_->clear();
  for (const auto& checkedRegion : ui_->regionTreeWidget->getCheckedRegions()) model_->addRegion(checkedRegion);
}

void RegionReportTable::onUncheckedAll() { model_->clear(); }

// popup returns at once; the chosen entry runs later through its triggered signal.
void RegionReportTable::on_addButton_clicked() { addMenu_->popup(mapToGlobal(ui_->addButton->pos())); }

void RegionReportTable::on_removeButton_clicked() {
  // The set reduces many selected cells of a column to one entry and keeps the numbers sorted. The
  // proxy changes only the row order, so its column numbers are also the model's.
  std::set<int> columns;
  bool regionsColumn = false;
  for (const auto& index : ui_->tableView->selectionModel()->selectedIndexes()) {
    if (index.column() >= 1) columns.insert(index.column());
    if (index.column() == 0) regionsColumn = true;
  }
  if (regionsColumn) {
    prompts().information(ui_->tableView, tr("Information"), tr("Regions column cannot be removed."),
                             QMessageBox::Ok);
  }
  // Highest first, since each removal moves the later columns down by one: with 2 and 4 selected,
  // removing 2 first would make 4 mean the former column 5. This runs even after the message about
  // column 0.
  for (auto it = columns.rbegin(); it != columns.rend(); ++it) model_->removeColumn(*it);
}

void RegionReportTable::onAddSpotColumn() {
  GeneralInformationDialog dialog(this);
  if (prompts().exec(dialog) != QDialog::Accepted) return;
  // The position of a box is the kind passed to SpotTableColumn: 0 spectra, 1 area, 2 raster, 3
  // parents.
  const QCheckBox* boxes[] = {dialog.getSpectraCheckBox(), dialog.getAreaCheckBox(), dialog.getRasterCheckBox(),
                              dialog.getParentCheckBox()};
  for (int kind = 0; kind < 4; ++kind) {
    if (boxes[kind]->isChecked()) model_->addColumn(new SpotTableColumn(model_->getRegions(), kind, model_));
  }
}

void RegionReportTable::onAddLabelsColumns() {
  if (!storage_) return;
  LabelsColumnsDialog dialog(storage_, this);
  if (prompts().exec(dialog) != QDialog::Accepted) return;
  // A selection that is not Labels casts to null, which addLabelsColumns ignores.
  addLabelsColumns(std::dynamic_pointer_cast<tavri::ms::Labels>(dialog.getCurrentObject()));
}

void RegionReportTable::onAddMzColumns() {
  if (!storage_) return;
  MzColumnsDialog dialog(mzImageIntervals_, storage_, intervalWidth_, static_cast<int>(displayPrecision_), this);
  if (prompts().exec(dialog) != QDialog::Accepted) return;
  const auto normalization = dialog.getNormalization();
  const auto spectraGroup = storage_->getSpectraGroups();
  // Each checked index points into mzImageIntervals_, the list given to the dialog. With both
  // boxes checked, two images give four columns: mean and maximum of the first, then of the
  // second; both columns of an image receive the same title.
  for (const int index : dialog.getCheckedIndexes()) {
    if (index < 0 || static_cast<std::size_t>(index) >= mzImageIntervals_.size()) continue;
    const auto& intervals = mzImageIntervals_[static_cast<std::size_t>(index)];
    const QString title =
        MzIntervalDisplay(intervals, intervalWidth_.getUnit(), static_cast<int>(displayPrecision_)).toString();
    if (dialog.getMeanCheckBox()->isChecked()) {
      model_->addColumn(
          new MzRangeTableColumn(model_->getRegions(), intervals, normalization, spectraGroup, 0, title, model_));
    }
    if (dialog.getSkylineCheckBox()->isChecked()) {
      model_->addColumn(
          new MzRangeTableColumn(model_->getRegions(), intervals, normalization, spectraGroup, 1, title, model_));
    }
  }
}

void RegionReportTable::onAddRegionPropertiesColumns() {
  RegionPropertiesColumnDialog dialog(attributeRegions_, this);
  if (prompts().exec(dialog) != QDialog::Accepted) return;
  for (const auto& attribute : dialog.getCheckedAttributes()) {
    model_->addColumn(new RegionPropertyTableColumn(model_->getRegions(), attribute, model_));
  }
}

QString RegionReportTable::tableText() const {
  const auto* header = ui_->tableView->horizontalHeader();
  const int columns = proxy_->columnCount();
  // Columns may be dragged, so visual positions are translated to model columns once: with three
  // columns and the last dragged to the front, logical is 2, 0, 1.
  std::vector<int> logical;
  for (int visual = 0; visual < columns; ++visual) logical.push_back(header->logicalIndex(visual));
  QStringList cells;
  for (const int column : logical) cells << proxy_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
  QString text = cells.join("\t") + "\n";
  for (int row = 0; row < proxy_->rowCount(); ++row) {
    cells.clear();
    for (const int column : logical) {
      // Rows come in the proxy's sorted order, while the cell is read from the model with the
      // display role, so an area appears in mm² as on screen.
      const QModelIndex source = proxy_->mapToSource(proxy_->index(row, column));
      cells << model_->data(source, Qt::DisplayRole).toString();
    }
    text += cells.join("\t") + "\n";
  }
  return text;
}

void RegionReportTable::on_copyToClipboardButton_clicked() {
  QApplication::clipboard()->setText(tableText(), QClipboard::Clipboard);
}
