/*
 * Draws, measures and hit-tests a spectrum by querying one constant resolution tree. paint has
 * createPath build the curve in data coordinates for the current pixel width and maps the result
 * to pixels at the end. The tree is held by shared pointer, so a gel band made from the item can
 * use the same one. While hidden, the item paints nothing and answers a zero rectangle or an empty
 * hit.
 */
#include "Plotter/AbstractSpectrum.h"

#include <QPainter>
#include <QTransform>

#include "Common/formatNumber.h"
#include "Plotter/QtPath.h"
#include "Plotter/findNearestInTree.h"
#include "tavri/graphics/MeanSpectrumResolutionTreeNodeData.h"
#include "tavri/graphics/ResolutionTreeNode.h"
#include "tavri/graphics/ResolutionTreeQueries.h"
#include "tavri/graphics/SpectrumResolutionTreeNodeData.h"

template <class Node>
AbstractSpectrum<Node>::AbstractSpectrum(Tree tree, QObject* parent)
    : PlotItem(parent), tree_(std::make_shared<const Tree>(std::move(tree))) {}

template <class Node>
QPainterPath AbstractSpectrum<Node>::createPath(QRectF pixelRect, DataRect visible) const {
  const auto pixelCount = static_cast<std::uint64_t>(pixelRect.width());
  QtPath path;
  // The bits are tested separately: a drawMode of 3 puts sticks and line into one path, 0 leaves
  // it empty.
  if (drawMode & Sticks) tavri::graphics::emitSticks(root(), visible.left(), visible.right(), pixelCount, baseLevel, path);
  if (drawMode & Line) tavri::graphics::emitLine(root(), visible.left(), visible.right(), pixelCount, path);
  return path.path();
}

template <class Node>
void AbstractSpectrum<Node>::paint(QPainter* painter, const QTransform& dataToPixel, QRectF pixelRect,
                                   DataRect visible) {
  if (!isVisible()) return;
  painter->save();
  painter->setClipping(true);
  // The clip gains one pixel at the top and keeps its lower edge: y 10 with height 100 becomes y 9
  // with height 101, leaving room for a stroke along the upper edge.
  painter->setClipRect(QRectF(pixelRect.x(), pixelRect.y() - 1, pixelRect.width(), pixelRect.height() + 1),
                       Qt::ReplaceClip);
  painter->setPen(pen);
  painter->setBrush(Qt::NoBrush);
  // Mapping the path instead of transforming the painter keeps the pen width from being stretched
  // by the axis scales.
  painter->drawPath(dataToPixel.map(createPath(pixelRect, visible)));
  painter->restore();
}

template <class Node>
DataRect AbstractSpectrum<Node>::getDataRect(double xFrom, double xTo) const {
  if (!isVisible()) return DataRect(0, 0, 0, 0);
  const auto [yMin, yMax] = tavri::graphics::collectYRange(root(), xFrom, xTo);
  return DataRect(static_cast<float>(xFrom), static_cast<float>(yMin), static_cast<float>(xTo - xFrom),
                  static_cast<float>(yMax - yMin));
}

template <class Node>
DataRect AbstractSpectrum<Node>::getBoundingRect() const {
  if (!isVisible()) return DataRect(0, 0, 0, 0);
  const Node& node = root();
  // A node's x is its centre: x 500 with width 200 starts at 400.
  return DataRect(static_cast<float>(node.x - node.width * 0.5), node.data.min, node.width,
                  node.data.max - node.data.min);
}

template <class Node>
PlotHit AbstractSpectrum<Node>::findNearest(QPointF pixelPos,
                                            const std::function<QPointF(const QPointF&)>& dataToPixel) const {
  if (!isVisible()) return PlotHit();
  return findNearestInTree(root(), pixelPos, dataToPixel, const_cast<AbstractSpectrum*>(this));
}

template <class Node>
QString AbstractSpectrum<Node>::getToolTip(const PlotHit& hit) const {
  if (hit.item != this) return QString();
  // All values go in through one arg call, so a name that contains "%1" is not itself substituted.
  return QStringLiteral("%0\n%1: %2\n%3: %4")
      .arg(name, xAxisText, formatNumber(hit.dataPos.x(), precision), yAxisText,
           QString::number(hit.dataPos.y(), 'g', 6));
}

// The member definitions live in this source file, so a node type used elsewhere must be
// instantiated here to link.
template class AbstractSpectrum<tavri::graphics::ResolutionTreeNode<tavri::graphics::SpectrumResolutionTreeNodeData>>;
template class AbstractSpectrum<
    tavri::graphics::ResolutionTreeNode<tavri::graphics::MeanSpectrumResolutionTreeNodeData>>;
