/*
 * Paints a spectrum as a horizontal band by keeping the highest intensity per pixel column and
 * turning it into an opacity. The path from emitGelPoints is not drawn as a shape: it carries
 * pairs of m/z and intensity that paint reads one by one. The band's vertical place comes from row
 * alone, in painting as in measuring and hit-testing, so intensity never affects its extent.
 */
#include "Plotter/GelViewSpectrum.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

#include "Common/formatNumber.h"
#include "Plotter/QtPath.h"
#include "Plotter/findNearestInTree.h"
#include "tavri/graphics/MeanSpectrumResolutionTreeNodeData.h"
#include "tavri/graphics/ResolutionTreeNode.h"
#include "tavri/graphics/ResolutionTreeQueries.h"
#include "tavri/graphics/SpectrumResolutionTreeNodeData.h"

// Sticks and precision are copied once, so later changes to the source do not reach the band. The
// band becomes a sibling of the source, not its child, and its share of the tree keeps the data
// alive should the source go first.
template <class Node>
GelViewSpectrum<Node>::GelViewSpectrum(AbstractSpectrum<Node>* source)
    : PlotItem(source->parent()),
      tree(source->getResolutionTree()),
      sticks((source->drawMode & AbstractSpectrum<Node>::Sticks) != 0),
      precision(source->precision) {}

template <class Node>
QPainterPath GelViewSpectrum<Node>::emitGelPoints(double xFrom, double xTo, std::uint64_t pixelCount) const {
  QtPath path;
  tavri::graphics::walkAtPixelResolution(tree->root(), xFrom, xTo, pixelCount, [&path](const Node& node) {
    // The starting point takes the first node's own x, so it adds no further column to the walk in
    // paint.
    if (path.elementCount() == 0) path.moveTo(node.x, node.data.min);
    path.lineTo(node.x, node.data.max);
  });
  return path.path();
}

template <class Node>
void GelViewSpectrum<Node>::paint(QPainter* painter, const QTransform& dataToPixel, QRectF pixelRect,
                                  DataRect visible) {
  if (!isVisible()) return;
  const QPainterPath path =
      emitGelPoints(visible.left(), visible.right(), static_cast<std::uint64_t>(pixelRect.width()));
  painter->save();
  painter->setClipping(true);
  painter->setClipRect(QRectF(pixelRect.x(), pixelRect.y() - 1, pixelRect.width(), pixelRect.height() + 1),
                       Qt::ReplaceClip);
  const float lo = tree->root().data.min;
  const float hi = tree->root().data.max;
  // The spectrum's range is split into 255 opacity steps: from 100 to 610 a step is 2, and an
  // intensity of 300 gives alpha 100.
  const float step = (hi - lo) / 255;
  int col = static_cast<int>(pixelRect.left());
  // Starting at 0 makes the gap before the first sample transparent when no intensity is negative,
  // since the level is then at most 0.
  float m = 0;
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    const QPoint p0 = dataToPixel.map(QPointF(e.x, row - 0.5)).toPoint();
    // Points falling in the current column are merged into their maximum: 3, 8 and 5 leave 8. The
    // column is painted once a point of another column arrives.
    if (p0.x() == col) {
      m = std::max(m, static_cast<float>(e.y));
      continue;
    }
    const QPoint p1 = dataToPixel.map(QPointF(e.x, row + 0.5)).toPoint();
    // Equal intensities leave nothing to scale: the band stays transparent.
    const float level = step > 0 ? (m - lo) / step : 0.0f;
    // Converting NaN or infinity to int is undefined, so the level is tested before the cast. The
    // clamp catches an m below lo and rounding past 255.
    const int alpha = std::isfinite(level) ? std::clamp(static_cast<int>(level), 0, 255) : 0;
    QColor c = color;
    c.setAlpha(alpha);
    painter->setPen(c);
    painter->setBrush(c);
    // With col 10 and the next point at 14, sticks colour column 10 only, while the filled form
    // covers columns 10 to 13.
    if (sticks) {
      painter->drawLine(col, p0.y(), col, p1.y());
    } else {
      // Columns col to p0.x - 1, rows of the band from its upper edge down to its lower edge.
      painter->fillRect(QRect(QPoint(col, std::min(p0.y(), p1.y())), QPoint(p0.x() - 1, std::max(p0.y(), p1.y()) - 1)), c);
    }
    col = p0.x();
    // The new column starts from this point's intensity; starting from 0 would lose the point that
    // opened it.
    m = static_cast<float>(e.y);
  }
  painter->restore();
}

template <class Node>
DataRect GelViewSpectrum<Node>::getDataRect(double xFrom, double xTo) const {
  if (!isVisible()) return DataRect(0, 0, 0, 0);
  const Node& root = tree->root();
  // A spectrum from 200 to 800 asked for 100 to 500 answers 200 to 500. Without any overlap the
  // width turns negative.
  const double left = std::max(xFrom, root.x - root.width * 0.5);
  const double right = std::min(xTo, root.x + root.width * 0.5);
  return DataRect(static_cast<float>(left), row - 0.5f, static_cast<float>(right - left), 1);
}

template <class Node>
DataRect GelViewSpectrum<Node>::getBoundingRect() const {
  if (!isVisible()) return DataRect(0, 0, 0, 0);
  const Node& root = tree->root();
  return DataRect(static_cast<float>(root.x - root.width * 0.5), row - 0.5f, root.width, 1);
}

template <class Node>
PlotHit GelViewSpectrum<Node>::findNearest(QPointF pixelPos,
                                           const std::function<QPointF(const QPointF&)>& dataToPixel) const {
  if (!isVisible()) return PlotHit();
  // Every sample is projected onto the band's lower edge.
  const double lowerEdge = row - 0.5;
  // The sample's own y is dropped, so its intensity does not shift the point being compared: in
  // row 2 they all lie at y 1.5.
  const auto projected = [&dataToPixel, lowerEdge](const QPointF& p) { return dataToPixel(QPointF(p.x(), lowerEdge)); };
  return findNearestInTree(tree->root(), pixelPos, projected, const_cast<GelViewSpectrum*>(this));
}

template <class Node>
QString GelViewSpectrum<Node>::getToolTip(const PlotHit& hit) const {
  if (hit.item != this) return QString();
  return QStringLiteral("%0\nx: %1\ny: %2")
      .arg(name, formatNumber(hit.dataPos.x(), precision), QString::number(hit.dataPos.y()));
}

// The same node types as for AbstractSpectrum, from which a band is constructed.
template class GelViewSpectrum<tavri::graphics::ResolutionTreeNode<tavri::graphics::SpectrumResolutionTreeNodeData>>;
template class GelViewSpectrum<
    tavri::graphics::ResolutionTreeNode<tavri::graphics::MeanSpectrumResolutionTreeNodeData>>;
