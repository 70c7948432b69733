#pragma once

#include <QPoint>
#include <QPointF>

class QGraphicsItem;
class ZoomableGraphicsView;

namespace tavri::test {

/// Presses the item where the user sees it (plus the grip offset in view pixels), moves the
/// mouse to the target scene point and lets go.
void dragItem(ZoomableGraphicsView* view, const QGraphicsItem* item, const QPoint& grip, const QPointF& target);

}  // namespace tavri::test
