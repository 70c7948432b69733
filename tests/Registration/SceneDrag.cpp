#include "tests/Registration/SceneDrag.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsItem>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include "Common/ZoomableGraphicsView.h"

namespace tavri::test {

void dragItem(ZoomableGraphicsView* view, const QGraphicsItem* item, const QPoint& grip, const QPointF& target) {
  QWidget* viewport = view->viewport();
  const QPoint from = view->mapFromScene(item->scenePos()) + grip;
  const QPoint to = view->mapFromScene(target) + grip;
  QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
  // Qt 5's QTest::mouseMove on a widget carries no pressed button: the move a dragging mouse sends.
  QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &move);
  QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
}

}  // namespace tavri::test
