/*
 * Drives a collapsible side panel section with synthetic mouse events and checks the heights,
 * icons and handle it ends up with. The test section can be built without a body or with a fixed
 * size hint, and a host widget puts it in a layout, which gives it its real height. Clicks, drags
 * and double clicks go straight to the section; the helpers then run pending events, after
 * finishing the animations where a click starts one, so that the final geometry can be read.
 * Expected heights are sums: 36 for the header, the body, 15 for the handle and the line.
 */
#include "src/ModelControl/ModelControlBase.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "tests/src/ModelControl/FinishAnimations.h"

namespace {

using tavri::test::finishAnimations;

/// A section with a body layout, or none, and a fixed size hint when asked for one.
class ModelControlBaseTestSection : public ModelControlBase {
public:
  // A negative hintHeight, the default, leaves the size hint to the base class. The layout is what
  // gives the section a body: without one, header clicks leave it collapsed. The content widget
  // becomes the owner of the layout.
  explicit ModelControlBaseTestSection(bool withLayout, int hintHeight = -1) : hintHeight_(hintHeight) {
    if (withLayout) new QVBoxLayout(getContentWidget());
  }
  QSize expandedSizeHint() override {
    return hintHeight_ < 0 ? ModelControlBase::expandedSizeHint() : QSize(width(), hintHeight_);
  }
  void onCurrentObjectChanged(tavri::ms::StorageObjectPtr) override {}

private:
  int hintHeight_;
};

QWidget* modelControlBaseChild(QWidget* section, const char* name) {
  return section->findChild<QWidget*>(name);
}

// Compares the images, since QPixmap has no comparison by content. The label must exist, because
// the pointer found is used unchecked.
bool modelControlBaseShows(QWidget* section, const char* label, const char* resource) {
  return section->findChild<QLabel*>(label)->pixmap(Qt::ReturnByValue).toImage() == QPixmap(resource).toImage();
}

QPoint modelControlBaseHandleCentre(ModelControlBase& section) {
  return modelControlBaseChild(&section, "resizeHandle")->geometry().center();
}

// The event is handled before this returns, and no real cursor or hit test is involved. pos is in
// the target's own coordinates; buttons is the state after the event, hence NoButton for a
// release.
void modelControlBaseSendMouse(QWidget& target, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
  QMouseEvent event(type, pos, target.mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(&target, &event);
}

// Point (3, 3) lies within the 36 pixel header. The animation has to be finished and the pending
// layout work done before returning, or callers would read heights from the middle of the change.
void modelControlBaseClickHeader(ModelControlBase& section) {
  modelControlBaseSendMouse(section, QEvent::MouseButtonPress, QPoint(3, 3), Qt::LeftButton);
  modelControlBaseSendMouse(section, QEvent::MouseButtonRelease, QPoint(3, 3), Qt::NoButton);
  finishAnimations(&section);
  QApplication::processEvents();
}

// The start point is taken once, before the press. The points are in the coordinates of the
// section, not of the handle, so they stay comparable while the handle moves along with the body.
void modelControlBaseDrag(ModelControlBase& section, int dy) {
  const QPoint from = modelControlBaseHandleCentre(section);
  modelControlBaseSendMouse(section, QEvent::MouseButtonPress, from, Qt::LeftButton);
  modelControlBaseSendMouse(section, QEvent::MouseMove, from + QPoint(0, dy), Qt::LeftButton);
  modelControlBaseSendMouse(section, QEvent::MouseButtonRelease, from + QPoint(0, dy), Qt::NoButton);
  QApplication::processEvents();
}

void modelControlBaseDoubleClickHandle(ModelControlBase& section) {
  modelControlBaseSendMouse(section, QEvent::MouseButtonDblClick, modelControlBaseHandleCentre(section),
                            Qt::LeftButton);
  finishAnimations(&section);
  QApplication::processEvents();
}

/// Sections live in the panel's layout, which gives them the height they ask for.
class ModelControlBaseTestHost : public QWidget {
public:
  // Adding the section to the layout makes the host its parent. Tests therefore declare the host
  // first: locals are destroyed in reverse order, so the section leaves its parent before the host
  // could delete it as a child.
  void show(ModelControlBase& section) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(&section);
    layout->addStretch();
    // The height leaves room for the tallest body in these tests: 1060 with 36 for the header and
    // 15 for the handle makes 1111 plus the line.
    resize(400, 1400);
    QWidget::show();
  }
};

int modelControlBaseLineHeight(ModelControlBase& section) {
  return modelControlBaseChild(&section, "line")->height();
}

TEST(ModelControlBaseTest, StartsCollapsedAtTheHeaderHeight) {
  ModelControlBaseTestHost sectionHost;
  ModelControlBaseTestSection section(true);
  EXPECT_EQ(section.minimumHeight(), 36);
  EXPECT_EQ(section.maximumHeight(), 36);
  EXPECT_EQ(section.objectName(), "ModelControlBase");
  EXPECT_EQ(section.property("legendItem").toBool(), true);
  EXPECT_EQ(modelControlBaseChild(&section, "itemsWidget")->maximumHeight(), 0);
  EXPECT_EQ(modelControlBaseChild(&section, "resizeHandle")->maximumHeight(), 0);
  EXPECT_EQ(section.findChild<QLabel*>("objectLabel")->text(), "Object");
  EXPECT_TRUE(modelControlBaseShows(&section, "expandedIconLabel", ":/TreeView/BranchClosed"));
  EXPECT_EQ(section.getContentWidget()->objectName(), "additionalControlsWidget");
}

TEST(ModelControlBaseTest, HeaderClicksExpandOnlyExpandableSectionsWithABody) {
  ModelControlBaseTestHost emptyHost;
  ModelControlBaseTestSection empty(false);
  emptyHost.show(empty);
  // Three clicks, an odd number: a section that toggled on each click would end up expanded here
  // and fail the check.
  for (int i = 0; i < 3; ++i) modelControlBaseClickHeader(empty);
  EXPECT_FALSE(empty.isExpanded());
  EXPECT_EQ(empty.maximumHeight(), 36);

  ModelControlBaseTestHost fixedHost;
  ModelControlBaseTestSection fixed(true);
  fixed.setExpandable(false);
  fixedHost.show(fixed);
  EXPECT_TRUE(modelControlBaseShows(&fixed, "expandedIconLabel", ":/TreeView/BranchNoChild"));
  modelControlBaseClickHeader(fixed);
  EXPECT_FALSE(fixed.isExpanded());
  EXPECT_EQ(fixed.maximumHeight(), 36);
}

TEST(ModelControlBaseTest, ExpandingOpensBodyAndHandleAndCollapsingClosesBoth) {
  ModelControlBaseTestHost sectionHost;
  ModelControlBaseTestSection section(true);
  section.setDefaultHeight(80);
  sectionHost.show(section);
  modelControlBaseClickHeader(section);
  ASSERT_TRUE(section.isExpanded());
  EXPECT_TRUE(modelControlBaseShows(&section, "expandedIconLabel", ":/TreeView/BranchOpen"));
  EXPECT_EQ(modelControlBaseChild(&section, "itemsWidget")->maximumHeight(), 80);
  EXPECT_EQ(modelControlBaseChild(&section, "itemsWidget")->minimumHeight(), 80);
  EXPECT_EQ(modelControlBaseChild(&section, "resizeHandle")->maximumHeight(), 15);
  // That is 131 plus the line, whose height is read from the widget rather than fixed in the test.
  EXPECT_EQ(section.maximumHeight(), 36 + 80 + 15 + modelControlBaseLineHeight(section));

  modelControlBaseClickHeader(section);
  EXPECT_FALSE(section.isExpanded());
  EXPECT_EQ(modelControlBaseChild(&section, "itemsWidget")->maximumHeight(), 0);
  EXPECT_EQ(modelControlBaseChild(&section, "resizeHandle")->maximumHeight(), 0);
  EXPECT_EQ(section.maximumHeight(), 36 + modelControlBaseLineHeight(section));
}

TEST(ModelControlBaseTest, NonResizableSectionExpandsWithoutHandle) {
  ModelControlBaseTestHost sectionHost;
  ModelControlBaseTestSection section(true);
  section.setResizable(false);
  section.setDefaultHeight(50);
  sectionHost.show(section);
  modelControlBaseClickHeader(section);
  EXPECT_EQ(modelControlBaseChild(&section, "resizeHandle")->maximumHeight(), 0);
  EXPECT_EQ(section.maximumHeight(), 36 + 50 + modelControlBaseLineHeight(section));
}

TEST(ModelControlBaseTest, DraggingTheHandleStopsAtTheDefaultHeightAndIsKeptOverCollapsing) {
  ModelControlBaseTestHost sectionHost;
  ModelControlBaseTestSection section(true);
  section.setDefaultHeight(60);
  section.resize(300, 200);
  sectionHost.show(section);
  modelControlBaseClickHeader(section);
  auto* items = modelControlBaseChild(&section, "itemsWidget");
  ASSERT_EQ(items->height(), 60);

  // The drag adds to the current body height: 60 + 40 = 100.
  modelControlBaseDrag(section, 40);
  EXPECT_EQ(items->maximumHeight(), 100);
  EXPECT_EQ(section.getItemsHeight(), 100);
  EXPECT_EQ(section.maximumHeight(), 36 + 100 + 15 + modelControlBaseLineHeight(section));

  // 100 - 500 would be negative, so the default height of 60 acts as the floor.
  modelControlBaseDrag(section, -500);
  EXPECT_EQ(items->maximumHeight(), 60);

  // Counted from the floor and not from the -400 the drag before asked for: 60 + 1000 = 1060.
  modelControlBaseDrag(section, 1000);
  EXPECT_EQ(items->maximumHeight(), 1060);

  modelControlBaseClickHeader(section);
  EXPECT_FALSE(section.isExpanded()) << section.maximumHeight();
  modelControlBaseClickHeader(section);
  EXPECT_TRUE(section.isExpanded());
  EXPECT_EQ(items->maximumHeight(), 1060);
  EXPECT_EQ(modelControlBaseChild(&section, "resizeHandle")->maximumHeight(), 15);
}

TEST(ModelControlBaseTest, DoubleClickWithTheBaseHintTakesTheWholeSectionHeight) {
  ModelControlBaseTestHost sectionHost;
  ModelControlBaseTestSection section(true);
  section.setDefaultHeight(50);
  sectionHost.show(section);
  modelControlBaseClickHeader(section);
  // Read before the double click, because the base hint answers with the height the section has at
  // that moment: 101 plus the line. The body alone then takes that height.
  const int whole = section.height();
  ASSERT_EQ(whole, 36 + 50 + 15 + modelControlBaseLineHeight(section));
  modelControlBaseDoubleClickHandle(section);
  EXPECT_EQ(modelControlBaseChild(&section, "itemsWidget")->maximumHeight(), whole);
  EXPECT_EQ(section.getItemsHeight(), whole);
}

TEST(ModelControlBaseTest, DoubleClickFitsTheRowsAndASecondOneReturns) {
  ModelControlBaseTestHost sectionHost;
  ModelControlBaseTestSection section(true, 170);
  section.setDefaultHeight(50);
  sectionHost.show(section);
  modelControlBaseClickHeader(section);
  // The drag makes the height to return to 50 + 20 = 70, different from the default of 50, so that
  // a return to the default would be noticed.
  modelControlBaseDrag(section, 20);
  auto* items = modelControlBaseChild(&section, "itemsWidget");
  ASSERT_EQ(items->height(), 70);

  modelControlBaseDoubleClickHandle(section);
  EXPECT_EQ(items->height(), 170);
  modelControlBaseDoubleClickHandle(section);
  EXPECT_EQ(items->height(), 70);
  EXPECT_EQ(section.getItemsHeight(), 70);
  modelControlBaseDoubleClickHandle(section);
  EXPECT_EQ(items->height(), 170);
}

}  // namespace
