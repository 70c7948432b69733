// Also built with AddressSanitizer (tests/CMakeLists.txt, the test "BoxplotBulkRemovalUnderAsan"):
// a box that painted a record the bulk removal freed would be reported there.
#include "src/ViewManager/Views/BoxPlot/BoxplotWidget.h"

#include <QGraphicsScene>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include "src/Model/ModelList.h"
#include "src/Model/MzImageModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/ViewManager/Views/BoxPlot/BoxplotGraphView.h"
#include "src/ViewManager/Views/BoxPlot/BoxplotModel.h"
#include "tests/src/ViewManager/Views/BoxPlot/BoxplotProject.h"

namespace {

class BoxplotBulkRemovalTest : public tavri::test::BoxplotProject {};

TEST_F(BoxplotBulkRemovalTest, NoBoxPaintsARecordTheBulkRemovalDeleted) {
  showImage(100);
  MzImageModel* removed = showImage(200);
  showRegion(a_);
  showRegion(b_);
  // Made as the view manager makes them; the plot goes first.
  BoxplotModel boxplotModel(&model_, 0.0, 0.99, nullptr);
  BoxplotWidget plot;
  plot.setModel(&model_, &boxplotModel);
  plot.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
  ASSERT_EQ(plot.getRows().size(), 2u);

  auto& images = model_.getSpectraGroupModel().getMzImageModels();
  images.beginBulkChange();
  images.remove(removed);
  // The model tells of the deleted records only at the end of the bulk change; meanwhile the
  // plot is painted.
  EXPECT_TRUE(plot.getRows().empty());
  EXPECT_TRUE(plot.getView()->scene()->items().isEmpty());
  plot.getView()->viewport()->repaint();
  const QImage meanwhile = plot.getView()->viewport()->grab().toImage();
  EXPECT_FALSE(meanwhile.isNull());
  images.endBulkChange();
  ASSERT_EQ(plot.getRows().size(), 1u);
  EXPECT_EQ(plot.getRowLabels(), QStringList{"100 m/z ± 1.000  Da"});

  // Hidden, the plot keeps no box for the next removal either.
  plot.hide();
  images.beginBulkChange();
  images.removeAt(0);
  EXPECT_TRUE(plot.getView()->scene()->items().isEmpty());
  images.endBulkChange();
  plot.show();
  EXPECT_TRUE(plot.getRows().empty());
}

}  // namespace
