// 4 × 4 transforms and the toolkit's 2-D transforms; the zoomable view's wheel.
#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "Common/TransformConversions.h"
#include "Common/ZoomableGraphicsView.h"

using tavri::ms::TransformMatrix;

namespace {

TEST(TransformConversions, AffineMatrixSurvivesTheRoundTripAndZTermsAreDropped) {
  TransformMatrix m;
  m(0, 0) = 2.0; m(0, 1) = 0.5; m(0, 3) = 5.0;
  m(1, 0) = -0.25; m(1, 1) = 3.0; m(1, 3) = 7.0;
  m(3, 0) = 0.01; m(3, 1) = 0.02; m(3, 3) = 1.5;
  const QTransform t = toQTransform(m);
  // The bottom row is not 0, 0, 1, so mapping divides by 0.01 · 1 + 0.02 · 2 + 1.5 = 1.55: x is 8
  // / 1.55 and y is 12.75 / 1.55. QTransform multiplies row vectors, so its terms sit transposed
  // to those of the 4 × 4 matrix.
  EXPECT_EQ(t.map(QPointF(1, 2)), QPointF((2.0 * 1 + 0.5 * 2 + 5) / (0.01 + 0.04 + 1.5),
                                          (-0.25 + 6.0 + 7) / (0.01 + 0.04 + 1.5)));
  const TransformMatrix back = toTransformMatrix(t);
  // All 16 entries are compared, so the third row and column, left at their defaults in m, must
  // come back as well.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(back(r, c), m(r, c)) << r << ", " << c;

  TransformMatrix withZ = m;
  withZ(2, 0) = 4.0; withZ(0, 2) = 6.0; withZ(2, 2) = 9.0; withZ(2, 3) = 1.0;
  const TransformMatrix dropped = toTransformMatrix(toQTransform(withZ));
  EXPECT_EQ(dropped(2, 0), 0.0);
  EXPECT_EQ(dropped(0, 2), 0.0);
  // A 2-D transform has no place for z, so its row and column return as those of the identity, 1
  // on the diagonal, whatever went in.
  EXPECT_EQ(dropped(2, 2), 1.0);
  EXPECT_EQ(dropped(2, 3), 0.0);
  EXPECT_EQ(dropped(0, 0), 2.0);
}

TEST(TransformConversions, TranslationSitsInTheLastColumn) {
  const TransformMatrix m = toTransformMatrix(QTransform::fromTranslate(5, 7));
  EXPECT_EQ(m(0, 3), 5.0);
  EXPECT_EQ(m(1, 3), 7.0);
  EXPECT_EQ(m(0, 0), 1.0);
  EXPECT_EQ(m(1, 1), 1.0);
  EXPECT_EQ(m(0, 1), 0.0);
  EXPECT_EQ(m(1, 0), 0.0);
  EXPECT_EQ(toQTransform(m), QTransform::fromTranslate(5, 7));
}

// The delta goes in as the angle, in eighths of a degree, so 120 is one notch of a common wheel.
// sendEvent returns only after delivery, so the caller can read the new transform at once.
void zoomableGraphicsViewWheel(QWidget* viewport, QPoint at, int delta) {
  QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewport, &event);
}

TEST(ZoomableGraphicsView, WheelInAndOutRestoresTheScaleAndKeepsThePointUnderTheMouse) {
  // The scene's aspect is the view's, so that one step in fills it both ways and the view can
  // keep the point; without scroll bars the viewport keeps its size.
  QGraphicsScene scene(0, 0, 800, 600);
  scene.addRect(0, 0, 800, 600);
  ZoomableGraphicsView view;
  view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view.setScene(&scene);
  view.resize(400, 300);
  view.show();
  QApplication::processEvents();
  // Fitted on show: the whole width shows, aspect ratio kept.
  const double fitted = view.transform().m11();
  EXPECT_NEAR(fitted, view.transform().m22(), 1e-12);
  // Filling the view exactly would give 400 / 800 = 0.5. The lower bound leaves room for a narrow
  // margin, less than a tenth of that scale.
  EXPECT_LT(fitted, 0.5);
  EXPECT_GT(fitted, 0.45);

  const QPoint mouse(120, 90);
  // The mouse rests over the view at that point.
  QCursor::setPos(view.viewport()->mapToGlobal(mouse));
  QTest::mouseMove(view.viewport(), mouse);
  QApplication::processEvents();
  // The scene point under the mouse before any zoom is the reference for both wheel steps.
  const QPointF under = view.mapToScene(mouse);
  zoomableGraphicsViewWheel(view.viewport(), mouse, 120);
  EXPECT_NEAR(view.transform().m11(), fitted * 1.15, 1e-9);
  // The view scrolls by whole pixels, and at a scale near 0.5 one pixel is about two scene units,
  // so an exact match cannot be expected.
  EXPECT_NEAR(view.mapToScene(mouse).x(), under.x(), 3.0);
  EXPECT_NEAR(view.mapToScene(mouse).y(), under.y(), 3.0);
  zoomableGraphicsViewWheel(view.viewport(), mouse, -120);
  EXPECT_NEAR(view.transform().m11(), fitted, 1e-9);
  EXPECT_NEAR(view.mapToScene(mouse).x(), under.x(), 3.0);

  // Shown again, the user's zoom is gone.
  zoomableGraphicsViewWheel(view.viewport(), mouse, 120);
  view.hide();
  view.show();
  QApplication::processEvents();
  // A zoom that had been kept would read 1.15 times the fitted scale, so a limit of 1.1 tells the
  // two apart.
  EXPECT_LT(view.transform().m11(), fitted * 1.1);
  const QRectF shown = view.mapToScene(view.viewport()->rect()).boundingRect();
  // The visible area is widened by one scene unit on each side to absorb rounding before it is
  // asked to hold the whole scene.
  EXPECT_TRUE(shown.adjusted(-1, -1, 1, 1).contains(scene.sceneRect())) << shown.width() << " " << shown.height();
}

}  // namespace
