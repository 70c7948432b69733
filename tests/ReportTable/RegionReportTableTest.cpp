/*
 * Drives the region report table through its slots, tree and dialogs and checks what the model,
 * proxy and clipboard then hold. A test typically sets a context, checks regions in the tree to
 * get rows, and queues a dialog answer before calling the slot that opens that dialog and adds
 * columns. The regions, spectra and labels come from the base fixture, and a model tester watches
 * the table's model throughout. Two tests call the column classes directly, without using the
 * table.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFont>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QToolButton>
#include <boost/numeric/interval.hpp>
#include <string>
#include <vector>

#include "ReportTable/RegionReportTable/GeneralInformationDialog.h"
#include "ReportTable/RegionReportTable/LabelsColumnsDialog.h"
#include "ReportTable/RegionReportTable/MzColumnsDialog.h"
#include "ReportTable/RegionReportTable/MzRangeTableColumn.h"
#include "ReportTable/RegionReportTable/RegionPropertiesColumnDialog.h"
#include "ReportTable/RegionReportTable/RegionReportTable.h"
#include "ReportTable/RegionReportTable/RegionTableModel.h"
#include "ReportTable/RegionReportTable/SpotTableColumn.h"
#include "ReportTable/ReportTableContext.h"
#include "Storage/Attributes/ViewAttributeSync.h"
#include "Storage/RegionTree/RegionTreeModel.h"
#include "Storage/RegionTree/RegionTreeWidget.h"
#include "Storage/StorageObjectComboBox.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeValueFactory.h"
#include "tavri/ms/AttributeValueRegion.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/SpectraGroup.h"
#include "tests/ReportTable/ReportTableProject.h"

namespace {

using Interval = tavri::ms::MzRange::Interval;

class RegionReportTableTest : public tavri::test::ReportTableProject {
 protected:
  // Each call makes a new context over the same project, with B as the shown region and no labels.
  // Tests that need labels or preselected regions add them before setContext.
  ReportTableContext context() {
    ReportTableContext context(storage_, tavri::ms::Quantity(0.0, tavri::ms::QuantityUnit::DALTON),
                               storage_->getSpectraGroups()->getGlobalMassAxis(), &sync_);
    context.setRegions({b_});
    // The second entry has two overlapping intervals, which the dialog lists as Multi: bin 103
    // lies in one of them, bin 104 in both.
    context.setMzImageIntervals({{Interval(99.5, 101.5)}, {Interval(102.5, 104.5), Interval(103.5, 104.5)}});
    context.setAttributeRegions(storage_->getAttributeRegions());
    return context;
  }
  RegionTableModel& model() { return *table_.getModel(); }
  QString header(int column) { return model().headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(); }
  QString cell(int row, int column) { return model().data(model().index(row, column), Qt::DisplayRole).toString(); }
  // The user role carries the raw value behind the shown text, such as the count 15 behind "15
  // (37.50%)".
  QVariant sortValue(int row, int column) { return model().data(model().index(row, column), Qt::UserRole); }
  // Returns null when no entry has exactly this text, so a test asserts the result before using
  // it.
  QAction* menuEntry(const QString& text) {
    for (auto* action : table_.getAddMenu()->actions()) {
      if (action->text() == text) return action;
    }
    return nullptr;
  }

  // Declared before the table, because the context hands its address to the table and members are
  // destroyed in reverse order.
  ViewAttributeSync sync_;
  RegionReportTable table_;
  // Aborts the run at the first breach of the item model rules it detects. It comes last so that
  // it goes before the table whose model it watches.
  QAbstractItemModelTester tester_{table_.getModel(), QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(RegionReportTableTest, RowsFollowTheChecksAndNoRegionComesTwice) {
  table_.setContext(context());
  auto* tree = table_.getRegionTree();
  tree->checkRegion(a_);
  tree->checkRegion(b_);
  // Repeats the notice for a region that already has its row; the count must stay at 2.
  table_.onRegionCheckStateChanged(a_, true);
  ASSERT_EQ(model().rowCount(), 2);
  EXPECT_EQ(cell(0, 0), "A");
  EXPECT_EQ(cell(1, 0), "B");
  tree->uncheckRegion(a_);
  ASSERT_EQ(model().rowCount(), 1);
  EXPECT_EQ(cell(0, 0), "B");
  // Another kind of row rebuilds the rows from the tree's checks.
  tree->checkRegion(a1_);
  // No region is named, so the rows can only come from the tree: B is still checked and A1 was
  // just added, which makes 2.
  table_.onRegionCheckStateChanged(nullptr, true);
  EXPECT_EQ(model().rowCount(), 2);
  EXPECT_EQ(model().headerData(0, Qt::Horizontal, Qt::DisplayRole), QVariant("Regions"));
  EXPECT_FALSE(model().headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
}

// Columns do not depend on rows: they survive an empty table, and a region checked later gets
// cells for the columns already there.
TEST_F(RegionReportTableTest, UncheckingAllKeepsTheColumns) {
  table_.setContext(context());
  table_.getRegionTree()->checkRegion(a_);
  // Queued first, because the slot below opens the dialog. Accepting it unchanged adds only the
  // number of spectra.
  onReportTableDialog<GeneralInformationDialog>([](GeneralInformationDialog& dialog) { dialog.accept(); });
  table_.onAddSpotColumn();
  ASSERT_EQ(model().columnCount(), 2);
  EXPECT_EQ(cell(0, 1), "40");
  table_.getRegionTree()->uncheckAll();
  table_.onUncheckedAll();
  EXPECT_EQ(model().rowCount(), 0);
  EXPECT_EQ(model().columnCount(), 2);
  // A column added without rows fills as regions come.
  table_.getRegionTree()->checkRegion(b_);
  EXPECT_EQ(cell(0, 1), "8");
}

// Labels in the context give their columns as soon as it is set, without a dialog: the regions
// column, three classes and the unused spectra make 5.
TEST_F(RegionReportTableTest, LabelColumnsPerClassThenUnusedSpectra) {
  auto ctx = context();
  ctx.setLabels(labels_);
  ctx.setPreselectedRegions({a_, b_});
  table_.setContext(ctx);
  ASSERT_EQ(model().rowCount(), 2);
  ASSERT_EQ(model().columnCount(), 5);
  EXPECT_EQ(header(1), "Segmentation: Class 0");
  EXPECT_EQ(header(2), "Segmentation: Class 1");
  // Class 2 is named in the metadata of the labels; classes 0 and 1 have no name there and show
  // their number.
  EXPECT_EQ(header(3), "Segmentation: Tumour");
  EXPECT_EQ(header(4), "Segmentation: unused spectra");
  // A: 15 of its 40 spots carry label 2, the other 25 none.
  EXPECT_EQ(cell(0, 3), "15 (37.50%)");
  EXPECT_EQ(cell(0, 4), "25 (62.50%)");
  EXPECT_EQ(sortValue(0, 3), QVariant(qulonglong(15)));
  // B: 4 spots each of classes 0 and 1.
  EXPECT_EQ(cell(1, 1), "4 (50.00%)");
  EXPECT_EQ(cell(1, 4), "0 (0.00%)");
  // Both preselected regions are checked in the tree.
  EXPECT_EQ(table_.getRegionTree()->getCheckedRegions().size(), 2u);
}

// The context has no labels here, so the dialog itself must preselect the project's result, which
// is why Ok is enabled at once.
TEST_F(RegionReportTableTest, LabelsDialogStartsWithTheFirstResult) {
  table_.setContext(context());
  ASSERT_TRUE(menuEntry("Add 'Labels' result"));
  EXPECT_TRUE(menuEntry("Add 'Labels' result")->isEnabled());
  EXPECT_TRUE(menuEntry("Add m/z data")->isEnabled());
  onReportTableDialog<LabelsColumnsDialog>([this](LabelsColumnsDialog& dialog) {
    EXPECT_EQ(dialog.getCurrentObject(), labels_);
    EXPECT_TRUE(dialog.getButtonBox()->button(QDialogButtonBox::Ok)->isEnabled());
    dialog.accept();
  });
  table_.onAddLabelsColumns();
  EXPECT_EQ(model().columnCount(), 5);
}

// Areas are stored as text in square micrometres and shown divided by a million with six
// significant digits: 1234567 becomes 1.23457.
TEST_F(RegionReportTableTest, AreaShowsSquareMillimetresAndSortsBySquareMicrometres) {
  a_->setMetaValue("Area", "12345670");
  a1_->setMetaValue("Area", "1234567");
  b_->setMetaValue("Area", "2000000");
  b_->setMetaValue("Rasters", "20x20,50x50");
  table_.setContext(context());
  for (const auto& region : {a_, a1_, b_}) table_.getRegionTree()->checkRegion(region);
  onReportTableDialog<GeneralInformationDialog>([](GeneralInformationDialog& dialog) {
    // The number of spectra is on by default. With it off, the three other boxes and the regions
    // column make 4 columns.
    dialog.getSpectraCheckBox()->setChecked(false);
    dialog.getAreaCheckBox()->setChecked(true);
    dialog.getRasterCheckBox()->setChecked(true);
    dialog.getParentCheckBox()->setChecked(true);
    dialog.accept();
  });
  table_.onAddSpotColumn();
  ASSERT_EQ(model().columnCount(), 4);
  EXPECT_EQ(header(1), QString::fromUtf8("Area [mm²]"));
  EXPECT_EQ(header(2), "Raster");
  EXPECT_EQ(header(3), "Parents");
  EXPECT_EQ(cell(1, 1), "1.23457");
  EXPECT_EQ(cell(2, 2), QString::fromUtf8("20µm x 20µm, 50µm x 50µm"));
  EXPECT_EQ(cell(1, 3), QString::fromStdString(a_->getFullName()));
  // By text 1.23457 < 12.3457 < 2; by square micrometres A1, B, A.
  table_.getTableView()->sortByColumn(1, Qt::AscendingOrder);
  // Sorting reorders only the proxy; the source model that cell() reads keeps its rows.
  const auto* proxy = table_.getProxy();
  EXPECT_EQ(proxy->index(0, 0).data().toString(), "A1");
  EXPECT_EQ(proxy->index(1, 0).data().toString(), "B");
  EXPECT_EQ(proxy->index(2, 0).data().toString(), "A");
}

// Commas separate rasters and an x separates the sides of one; a text without an x gets the unit
// once.
TEST(SpotTableColumn, RasterTexts) {
  EXPECT_EQ(SpotTableColumn::rasterText("20x20"), QString::fromUtf8("20µm x 20µm"));
  EXPECT_EQ(SpotTableColumn::rasterText("20x20,50x50"), QString::fromUtf8("20µm x 20µm, 50µm x 50µm"));
  EXPECT_EQ(SpotTableColumn::rasterText("7"), QString::fromUtf8("7µm"));
}

// Ok needs at least one range and at least one of mean and skyline; the dialog answer below steps
// through both conditions.
TEST_F(RegionReportTableTest, MzColumnsReadTheMeanSpectra) {
  table_.setContext(context());
  for (const auto& region : {a_, a1_, b_}) table_.getRegionTree()->checkRegion(region);
  onReportTableDialog<MzColumnsDialog>([](MzColumnsDialog& dialog) {
    auto* ok = dialog.getButtonBox()->button(QDialogButtonBox::Ok);
    EXPECT_FALSE(ok->isEnabled());
    auto* list = dialog.getRangeList();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), "Multi");
    list->item(1)->setCheckState(Qt::Checked);
    // Setting the check state from code does not emit the list's click signal, so the slot is
    // called by hand to update Ok.
    dialog.on_rangeListWidget_itemClicked(list->item(1));
    EXPECT_TRUE(ok->isEnabled());
    dialog.getMeanCheckBox()->setChecked(false);
    EXPECT_FALSE(ok->isEnabled());
    dialog.getSkylineCheckBox()->setChecked(true);
    dialog.getMeanCheckBox()->setChecked(true);
    EXPECT_TRUE(ok->isEnabled());
    dialog.accept();
  });
  table_.onAddMzColumns();
  ASSERT_EQ(model().columnCount(), 3);
  EXPECT_EQ(header(1), "Mean: Multi - No Normalization");
  EXPECT_EQ(header(2), "Max: Multi - No Normalization");
  // A's mean over 103, 104 and again 104 (the intervals overlap): (40 + 50 + 50) / 3.
  EXPECT_DOUBLE_EQ(model().data(model().index(0, 1), Qt::DisplayRole).toDouble(), 140.0 / 3);
  // Its skyline there: 44, 55.
  EXPECT_EQ(model().data(model().index(0, 2), Qt::DisplayRole), QVariant(55.0));
  // A1 has no mean spectrum.
  EXPECT_EQ(cell(1, 1), "No spectrum available");
  // A missing spectrum sorts as zero although its cell shows a text.
  EXPECT_EQ(sortValue(1, 1), QVariant(0.0));
}

TEST_F(RegionReportTableTest, MaximumOfNegativeIntensitiesIsZero) {
  const auto negative = storage_->addRegion(*storage_->getRootRegion(), tavri::ms::ObjectName("N"), {47});
  negative->addMeanSpectrum(nullptr, {-1, -2, -3, -4, -5, -6}, std::vector<double>(6, 0), {-1, -2, -3, -4, -5, -6},
                            "N mean", negative->getSpots());
  // Bins 100 to 102 hold -1, -2 and -3, yet the maximum is 0, not -1. The argument 1 selects the
  // maximum and 0, used below, the mean, as the headers show.
  MzRangeTableColumn column({negative}, {Interval(100, 102)}, nullptr, storage_->getSpectraGroups(), 1, "t", nullptr);
  EXPECT_EQ(column.data(0, Qt::DisplayRole), QVariant(0.0));
  // No bin lies between 200 and 300, so the cell reports no spectrum although the region has one.
  MzRangeTableColumn outside({negative}, {Interval(200, 300)}, nullptr, storage_->getSpectraGroups(), 0, "t", nullptr);
  EXPECT_EQ(outside.data(0, Qt::DisplayRole), QVariant("No spectrum available"));
  EXPECT_EQ(column.headerData(Qt::DisplayRole), QVariant("Max: t - No Normalization"));
  MzRangeTableColumn normalised({negative}, {Interval(100, 102)}, tic_, storage_->getSpectraGroups(), 0, "t", nullptr);
  EXPECT_EQ(normalised.headerData(Qt::DisplayRole), QVariant("Mean: t - TIC"));
}

// Created as b, a, c and ticked as c, a, so neither order can produce the expected a, c by chance.
TEST_F(RegionReportTableTest, AttributeColumnsInAlphabeticalOrder) {
  auto attributes = std::vector<std::shared_ptr<tavri::ms::AttributeRegion>>{
      storage_->addAttributeRegion(tavri::ms::ObjectName("b"), 0),
      storage_->addAttributeRegion(tavri::ms::ObjectName("a"), 0),
      storage_->addAttributeRegion(tavri::ms::ObjectName("c"), 0)};
  // Only A gets a value. A1 lies below A and would show it too if the column used inherited
  // values.
  attributes[2]->setValueOfRegion(a_, tavri::ms::createAttributeValue(attributes[2]->getValueType(), "high"));
  table_.setContext(context());
  table_.getRegionTree()->checkRegion(a_);
  table_.getRegionTree()->checkRegion(a1_);
  onReportTableDialog<RegionPropertiesColumnDialog>([](RegionPropertiesColumnDialog& dialog) {
    auto* list = dialog.getList();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), "a");
    EXPECT_EQ(list->item(2)->text(), "c");
    EXPECT_FALSE(dialog.getButtonBox()->button(QDialogButtonBox::Ok)->isEnabled());
    list->item(2)->setCheckState(Qt::Checked);
    list->item(0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(dialog.getButtonBox()->button(QDialogButtonBox::Ok)->isEnabled());
    dialog.getButtonBox()->button(QDialogButtonBox::Ok)->click();
  });
  table_.onAddRegionPropertiesColumns();
  ASSERT_EQ(model().columnCount(), 3);
  EXPECT_EQ(header(1), "a");
  EXPECT_EQ(header(2), "c");
  EXPECT_EQ(cell(0, 2), "high");
  EXPECT_EQ(cell(1, 2), "");  // inherited values are not shown
  EXPECT_FALSE(sortValue(0, 2).isValid());
}

// B is checked first but A is copied first, so the lines do not follow the order of the checks. A
// newline ends each line, including the last.
TEST_F(RegionReportTableTest, CopyOfTwoRegionsWithoutColumns) {
  table_.setContext(context());
  table_.getRegionTree()->checkRegion(b_);
  table_.getRegionTree()->checkRegion(a_);
  // The clipboard is shared by the whole application, so text left by an earlier test must not
  // satisfy the check.
  QApplication::clipboard()->clear();
  table_.findChild<QToolButton*>("copyToClipboardButton")->click();
  EXPECT_EQ(QApplication::clipboard()->text(QClipboard::Clipboard), "Regions\nA\nB\n");
}

TEST_F(RegionReportTableTest, CopyFollowsTheShownOrder) {
  table_.setContext(context());
  table_.getRegionTree()->checkRegion(a_);
  table_.getRegionTree()->checkRegion(b_);
  onReportTableDialog<GeneralInformationDialog>([](GeneralInformationDialog& dialog) { dialog.accept(); });
  table_.onAddSpotColumn();
  // By number 8 comes before 40; compared as text, 40 would come first.
  table_.getTableView()->sortByColumn(1, Qt::AscendingOrder);
  // Moves the column in the header only; the model's column numbers stay as they were.
  table_.getTableView()->horizontalHeader()->moveSection(1, 0);
  EXPECT_EQ(table_.tableText(), "Number of spectra\tRegions\n8\tB\n40\tA\n");
}

// A selection that includes the regions column still removes the other columns; the regions column
// is only reported.
TEST_F(RegionReportTableTest, RegionsColumnStaysWhenRemovedWithOthers) {
  table_.setContext(context());
  table_.getRegionTree()->checkRegion(a_);
  onReportTableDialog<GeneralInformationDialog>([](GeneralInformationDialog& dialog) {
    dialog.getAreaCheckBox()->setChecked(true);
    dialog.accept();
  });
  table_.onAddSpotColumn();
  ASSERT_EQ(model().columnCount(), 3);
  auto* view = table_.getTableView();
  // In this mode each selectColumn call adds to the selection, so the loop ends with all three
  // columns selected.
  view->setSelectionMode(QAbstractItemView::MultiSelection);
  for (int column = 0; column < 3; ++column) view->selectColumn(column);
  prompts_.answer(QMessageBox::Ok);
  table_.findChild<QToolButton*>("removeButton")->click();
  ASSERT_EQ(prompts_.boxes().size(), 1u);
  EXPECT_EQ(prompts_.boxes()[0].title, "Information");
  EXPECT_EQ(prompts_.boxes()[0].text, "Regions column cannot be removed.");
  EXPECT_EQ(model().columnCount(), 1);
}

// Without a storage the add slots must return without a dialog: no answer is queued for one, and
// only the regions column remains.
TEST_F(RegionReportTableTest, WithoutStorageTheTreeStaysEmpty) {
  table_.setContext(ReportTableContext(nullptr, {}, nullptr, nullptr));
  EXPECT_TRUE(table_.getRegionTree()->getCheckedRegions().empty());
  table_.onAddLabelsColumns();
  table_.onAddMzColumns();
  EXPECT_EQ(model().columnCount(), 1);
}

}  // namespace

namespace {

TEST_F(RegionReportTableTest, RegionsOfTheViewsAreBoldInTheTree) {
  table_.setContext(context());  // shows B
  auto* tree = table_.getRegionTree()->getModel();
  // A region missing from the tree would give an invalid index without a bold font, so this also
  // shows that B is there.
  EXPECT_TRUE(tree->indexesOfRegion(b_).value(0).data(Qt::FontRole).value<QFont>().bold());
  EXPECT_FALSE(tree->indexesOfRegion(a_).value(0).data(Qt::FontRole).value<QFont>().bold());
}

}  // namespace
