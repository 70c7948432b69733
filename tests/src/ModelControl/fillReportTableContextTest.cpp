/*
 * Checks how a report table context is filled from a TavriLabModel, once for the main window and
 * once for a segmentation, and what a TableDialog then shows of it. The fixture builds a small
 * project on disk, loads it into the model and sets up two regions and two images. Each test adds
 * an m/z range or labels, fills a context and compares it with the model, or passes it on to a
 * dialog whose tabs and tables are then read.
 */
#include <gtest/gtest.h>

#include <QTabWidget>
#include <boost/numeric/interval.hpp>
#include <memory>

#include "ReportTable/MzReportTable/MzReportTable.h"
#include "ReportTable/MzReportTable/StorageObjectTableModel.h"
#include "ReportTable/RegionReportTable/RegionReportTable.h"
#include "ReportTable/RegionReportTable/RegionTableModel.h"
#include "ReportTable/ReportTableContext.h"
#include "ReportTable/TableDialog.h"
#include "Storage/RegionTree/RegionTreeWidget.h"
#include "src/Model/ModelList.h"
#include "src/Model/MzImageModel.h"
#include "src/Model/MzRangeModel.h"
#include "src/Model/RegionModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/ModelControl/fillReportTableContext.h"
#include "tavri/ms/Labels.h"
#include "tavri/ms/MzIntervals.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/SpotList.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

using Interval = tavri::ms::MzRange::Interval;

// Two spectra over 100 and 200; nothing at 200. Regions A (spot 0) and B (spot 1).
class ReportTableContextFillingTest : public testing::Test {
 protected:
  ReportTableContextFillingTest() {
    // The two rows are the spectra: 1 and 2 at m/z 100, 0 at m/z 200 in both. The storage has to
    // be set first, since the regions and spectra groups below are taken from it.
    model_.setStorage(tavri::test::buildProject(dir_.file("fill.tvl"), {100, 200}, {{1, 0}, {2, 0}}));
    storage_ = model_.getStorage();
    a_ = storage_->getRootRegion()->createSubRegion("A", tavri::ms::SpotList({0}));
    b_ = storage_->getRootRegion()->createSubRegion("B", tavri::ms::SpotList({1}));
    model_.getRegions().add()->setRegion(a_);
    model_.getRegions().add()->setRegion(b_);
    auto& group = model_.getSpectraGroupModel();
    group.setSpectraGroup(storage_->getSpectraGroups());
    auto& images = group.getMzImageModels();
    while (images.size() < 2) images.add();
    // Each window reaches 0.5 to either side of one m/z value. The first image therefore holds 1
    // and 2 and the second only zeros, which gives the filling one image to keep and one to drop.
    images.at(0)->setMzRange({Interval(99.5, 100.5)});
    images.at(1)->setMzRange({Interval(199.5, 200.5)});
  }

  // Members are destroyed in reverse order, so the regions, the storage pointer and the model go
  // before the directory that holds their file.
  tavri::test::TempDir dir_;
  TavriLabModel model_{"Model", nullptr};
  std::shared_ptr<tavri::ms::IStorage> storage_;
  std::shared_ptr<tavri::ms::Region> a_;
  std::shared_ptr<tavri::ms::Region> b_;
};

TEST_F(ReportTableContextFillingTest, MainWindowReportTakesTheShownRegionsAndNonZeroImages) {
  const auto mzRange = storage_->addMzRange({Interval(99, 101)}, tavri::ms::ObjectName("Chosen"));
  model_.getMzRangeModel().setMzRange(mzRange);
  const ReportTableContext context = fillReportTableContext(model_);
  EXPECT_EQ(context.getStorage(), storage_);
  ASSERT_EQ(context.getRegions().size(), 2u);
  EXPECT_EQ(context.getRegions()[0]->getId(), a_->getId());
  EXPECT_EQ(context.getRegions()[1]->getId(), b_->getId());
  ASSERT_EQ(context.getMzImageIntervals().size(), 1u);
  EXPECT_TRUE(tavri::ms::intervalsEqual(context.getMzImageIntervals()[0],
                                        model_.getSpectraGroupModel().getMzImageModels().at(0)->getMzRange()));
  EXPECT_EQ(context.getMzRange(), mzRange);
  EXPECT_EQ(context.getSpectraGroup(), storage_->getSpectraGroups());
  EXPECT_EQ(context.getViewAttributeSync(), &model_.getViewAttributeSync());
  EXPECT_FALSE(context.getLabels());
}

// The dendrogram's report: only the region table, its "Output" regions checked.
TEST_F(ReportTableContextFillingTest, SegmentationReportShowsOnlyTheRegionTableWithItsOutput) {
  const auto labels = storage_->addLabels(tavri::ms::ObjectName("Segmentation"), {0, 1}, {0, 1});
  labels->setMetaValue("Output/0", b_->getId());
  // This value is the id of no region, so it must be passed over: of the two entries only B ends
  // up preselected.
  labels->setMetaValue("Output/1", "not a region");
  model_.getMzRangeModel().setMzRange(storage_->addMzRange({Interval(99, 101)}, tavri::ms::ObjectName("Chosen")));
  const ReportTableContext context = fillSegmentationReportTableContext(model_, labels);
  // The model does have an m/z range at this point, so its absence here shows that the
  // segmentation context leaves it out on purpose.
  EXPECT_FALSE(context.getMzRange());
  EXPECT_EQ(context.getLabels(), labels);
  ASSERT_EQ(context.getPreselectedRegions().size(), 1u);
  EXPECT_EQ(context.getPreselectedRegions()[0]->getId(), b_->getId());

  // The parent is declared before the dialog, so the dialog is destroyed first and the window
  // never deletes a child that lives on the stack.
  QWidget window;
  TableDialog dialog(&window);
  dialog.setContext(context);
  // The number counts within the full pair of tabs, where 1 is the region table. Once the other
  // tab is gone, that table sits at index 0.
  dialog.showOnlyTab(1);
  auto* tabs = dialog.getTabWidget();
  ASSERT_EQ(tabs->count(), 1);
  EXPECT_EQ(tabs->tabText(0), "Region report table");
  auto* regionModel = dialog.getRegionReportTable()->getModel();
  // The model shows A and B, yet the table has a single row, because only the checked output
  // region is listed.
  ASSERT_EQ(regionModel->rowCount(), 1);
  EXPECT_EQ(regionModel->data(regionModel->index(0, 0), Qt::DisplayRole), QVariant("B"));
  // Classes 0 and 1 and the unused spectra.
  EXPECT_EQ(regionModel->columnCount(), 4);
  ASSERT_EQ(dialog.getRegionReportTable()->getRegionTree()->getCheckedRegions().size(), 1u);
}

TEST_F(ReportTableContextFillingTest, MainWindowDialogShowsBothTablesWithTheMzTableInFront) {
  const auto mzRange = storage_->addMzRange({Interval(99, 101)}, tavri::ms::ObjectName("Chosen"));
  model_.getMzRangeModel().setMzRange(mzRange);
  QWidget window;
  TableDialog dialog(&window);
  EXPECT_EQ(dialog.windowTitle(), "Report tables");
  dialog.setContext(fillReportTableContext(model_));
  auto* tabs = dialog.getTabWidget();
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_EQ(tabs->tabText(0), "m/z report table");
  EXPECT_EQ(tabs->tabText(1), "Region report table");
  EXPECT_EQ(dialog.getMzReportTable()->getModel()->rowCount(), 1);
  // Only 0 and 1 name a tab. Neither 2 nor -1 takes anything away, so both tabs are still there
  // for the call with 0.
  dialog.showOnlyTab(2);
  dialog.showOnlyTab(-1);
  EXPECT_EQ(tabs->count(), 2);
  dialog.showOnlyTab(0);
  ASSERT_EQ(tabs->count(), 1);
  EXPECT_EQ(tabs->tabText(0), "m/z report table");
}

}  // namespace
