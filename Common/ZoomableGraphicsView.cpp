/*
 * Zooms by scaling the view's transform; fitting on each show replaces whatever zoom the user had
 * set.
 */
#include "Common/ZoomableGraphicsView.h"

#include <QWheelEvent>

namespace {
constexpr double zoomableGraphicsViewStep = 1.15;
}

ZoomableGraphicsView::ZoomableGraphicsView(QWidget* parent) : QGraphicsView(parent) {
  setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
}

void ZoomableGraphicsView::showEvent(QShowEvent*) {
  fitInView(sceneRect(), Qt::KeepAspectRatio);
}

void ZoomableGraphicsView::wheelEvent(QWheelEvent* event) {
  // The two factors are reciprocal, so one step in and one out restore the scale.
  const double factor = event->angleDelta().y() > 0 ? zoomableGraphicsViewStep : 1.0 / zoomableGraphicsViewStep;
  scale(factor, factor);
  event->accept();
}
