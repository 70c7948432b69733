/*
 * Shows the box plot's scene with zooming, panning and particle tooltips, and paints the grid,
 * values and labels behind it. The right or middle button drags the view through its scroll bars,
 * while other presses go to the base class for rubber-band selection. The wheel scales about the
 * cursor. Rows and labels are read from plot_ at each background paint, so the line width and font
 * size setters need only store their value and ask for a repaint.
 */
#include "src/ViewManager/Views/BoxPlot/BoxplotGraphView.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

#include "src/ViewManager/Views/BoxPlot/Box.h"
#include "src/ViewManager/Views/BoxPlot/BoxRow.h"
#include "src/ViewManager/Views/BoxPlot/BoxplotWidget.h"
#include "src/ViewManager/Views/BoxPlot/CloudParticle.h"

namespace {

// One step in and one step out cancel each other, as the wheel uses this factor and its
// reciprocal.
constexpr double kBoxplotZoomStep = 1.15;

// A text's box at the given font, in device pixels.
QSizeF boxplotGraphTextSize(const QFont& font, const QString& text) {
  const QFontMetricsF metrics(font);
  return {metrics.horizontalAdvance(text), metrics.height()};
}

}  // namespace

BoxplotGraphView::BoxplotGraphView(QWidget* parent) : QGraphicsView(parent) {
  setDragMode(QGraphicsView::RubberBandDrag);
  // A particle is selected only when the band covers it whole.
  setRubberBandSelectionMode(Qt::ContainsItemShape);
  // The grid and labels sit at device-pixel distances from the rows, so the background is redrawn
  // whole with every update.
  setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
  setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
}

void BoxplotGraphView::setLineWidth(int width) {
  lineWidth_ = width;
  viewport()->update();
}

void BoxplotGraphView::setFontSize(int size) {
  fontSize_ = size;
  viewport()->update();
}

void BoxplotGraphView::resizeEvent(QResizeEvent* event) {
  // The base class goes first, so that receivers of the signal find the view already adjusted to
  // its new size.
  QGraphicsView::resizeEvent(event);
  Q_EMIT viewportResized();
}

bool BoxplotGraphView::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QGraphicsView::viewportEvent(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  // The items come topmost first, so the uppermost particle under the mouse wins; boxes and lines
  // fail the cast and are passed over.
  for (QGraphicsItem* item : items(help->pos())) {
    if (const auto* particle = dynamic_cast<const CloudParticle*>(item)) {
      QToolTip::showText(help->globalPos(), particle->getToolTip(), viewport());
      return true;
    }
  }
  // Away from particles, a tooltip still showing is taken down. Returning true keeps the event
  // from the base class.
  QToolTip::hideText();
  return true;
}

void BoxplotGraphView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton) {
    // The base class does not see this press, so no rubber band starts while panning.
    panning_ = true;
    lastX_ = event->x();
    lastY_ = event->y();
    viewport()->setCursor(Qt::ClosedHandCursor);
    event->accept();
    return;
  }
  QGraphicsView::mousePressEvent(event);
}

void BoxplotGraphView::mouseMoveEvent(QMouseEvent* event) {
  if (panning_) {
    // The bars move against the mouse so that the content follows it: from x = 100 to 110 the
    // value drops by 10. The last position is renewed at each move, which makes every difference a
    // single step.
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + lastX_ - event->x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() + lastY_ - event->y());
    lastX_ = event->x();
    lastY_ = event->y();
    event->accept();
    return;
  }
  QGraphicsView::mouseMoveEvent(event);
}

void BoxplotGraphView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton) {
    panning_ = false;
    viewport()->setCursor(Qt::ArrowCursor);
    event->accept();
    return;
  }
  QGraphicsView::mouseReleaseEvent(event);
}

void BoxplotGraphView::wheelEvent(QWheelEvent* event) {
  const double factor = event->angleDelta().y() > 0 ? kBoxplotZoomStep : 1.0 / kBoxplotZoomStep;
  // About the point under the mouse, where the wheel turned: the view's own anchor would take
  // the last mouse move, which a wheel on a view not yet entered has none of.
  const QPoint at = event->position().toPoint();
  // The scene point under the cursor is noted before scaling; afterwards its new place tells how
  // far to scroll.
  const QPointF fixed = mapToScene(at);
  const ViewportAnchor anchor = transformationAnchor();
  // Without this, scale would shift the view by its own anchor as well, on top of the correction
  // below.
  setTransformationAnchor(NoAnchor);
  scale(factor, factor);
  setTransformationAnchor(anchor);
  // If the cursor is at x = 100 and the point lands at 115 after scaling, scrolling by 15 brings
  // it back. The bars stop at their range, so near an edge the point may still move.
  const QPoint moved = mapFromScene(fixed) - at;
  horizontalScrollBar()->setValue(horizontalScrollBar()->value() + moved.x());
  verticalScrollBar()->setValue(verticalScrollBar()->value() + moved.y());
  event->accept();
}

void BoxplotGraphView::drawBackground(QPainter* painter, const QRectF&) {
  if (!plot_) return;
  // Lines are drawn in scene coordinates through this transform, text in device pixels after a
  // reset, so that zooming does not stretch the letters. The offsets below rely on it only scaling
  // and moving.
  const QTransform t = painter->transform();
  // Text distances grow with the font: the factor is 1 at size 9 and 2 at size 18.
  const double s = fontSize_ / 9.0;
  QPen gridPen(QColor("#D3D3D3"), lineWidth_);
  gridPen.setCosmetic(true);
  const QPen textPen(QColor("#4682b4"), 0);
  QFont font = painter->font();
  font.setPointSize(fontSize_);
  painter->save();
  painter->setFont(font);
  const auto& rows = plot_->getRows();
  const QStringList& rowLabels = plot_->getRowLabels();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const BoxRow* row = rows[r];
    const QRectF scene = row->sceneBoundingRect();
    const QRectF own = row->boundingRect();
    // Ten lines from the row's highest intensity at the top to its lowest at the bottom,
    // 15 device pixels beyond the row on either side.
    for (int i = 0; i < 10; ++i) {
      // Ten lines enclose nine gaps, hence the division by 9.
      const double y = scene.y() + i * scene.height() / 9;
      // The text of the previous line left the painter in device coordinates.
      painter->setTransform(t);
      painter->setPen(gridPen);
      // Dividing by the horizontal scale turns device pixels into scene units: at a scale of 3, 15
      // pixels are 5 units.
      painter->drawLine(QPointF(scene.x() - 15 / t.m11(), y), QPointF(scene.x() + scene.width() + 15 / t.m11(), y));
      // The row's own rectangle holds negated intensities, whatever scaling the row has in the
      // scene. With a highest value of 100 and a range of 90, i = 3 gives 70 and i = 9 gives 10.
      const QString value = QString::number(-(own.y() + i * own.height() / 9), 'g', 6);
      const QSizeF size = boxplotGraphTextSize(font, value);
      const QPointF left = t.map(QPointF(scene.x() - 15 / t.m11(), y));
      painter->resetTransform();
      painter->setPen(textPen);
      painter->drawText(QRectF(left.x() - size.width() - 5 * s, left.y() - size.height() * 0.5, size.width(), size.height()),
                        Qt::AlignRight | Qt::AlignVCenter, value);
    }
    painter->resetTransform();
    painter->setPen(textPen);
    if (static_cast<int>(r) < rowLabels.size()) {
      // Down the row's right side, centred on its height.
      const QString& label = rowLabels[static_cast<int>(r)];
      // After the quarter turn the text's x axis runs down the screen, so the row's height in
      // pixels serves as the text's width, and the text's height extends left from the corner.
      const double length = t.m22() * scene.height();
      const double textHeight = boxplotGraphTextSize(font, label).height();
      const QPointF corner = t.map(scene.topRight()) + QPointF(35 * s, 0);
      painter->translate(corner);
      painter->rotate(90);
      painter->drawText(QRectF(0, 0, length, textHeight), Qt::AlignHCenter | Qt::AlignTop, label);
      painter->resetTransform();
    }
    // Under each box, 5 device pixels below the row, centred on the box.
    const QStringList columns = plot_->getColumnLabels(r);
    const auto boxes = row->getBoxes();
    // Stops at the shorter list, so a label without a box, or a box without a label, is left out.
    for (int i = 0; i < columns.size() && i < static_cast<int>(boxes.size()); ++i) {
      const QRectF box = boxes[static_cast<std::size_t>(i)]->sceneBoundingRect();
      const QPointF at = t.map(QPointF(box.left(), scene.y() + scene.height() + 5 / t.m22()));
      // The box's rectangle includes its point cloud, so the label is centred on both together. A
      // label wider than that runs over the sides instead of being cut.
      const double width = t.m11() * box.width();
      const double textHeight = boxplotGraphTextSize(font, columns[i]).height();
      painter->drawText(QRectF(at.x(), at.y(), width, textHeight), Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip,
                        columns[i]);
    }
  }
  // Brings back the view's transform, which the resets above removed, for whatever is painted next
  // with this painter.
  painter->restore();
}
