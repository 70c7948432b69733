#pragma once

#include <QPainterPath>
#include <QPen>
#include <QString>

#include <memory>

#include "Plotter/PlotItem.h"
#include "tavri/graphics/ResolutionTree.h"

/// A spectrum drawn, auto-zoomed and hit-tested from its resolution tree at pixel resolution,
/// whatever its length. Node is the tree's node type. The public attributes are set directly
/// and announced with emitItemChanged.
template <class Node>
class AbstractSpectrum : public PlotItem {
public:
  using Tree = tavri::graphics::ResolutionTree<Node>;

  /// Bits of drawMode; both may be set.
  enum DrawMode { Sticks = 1, Line = 2 };

  AbstractSpectrum(Tree tree, QObject* parent);

  /// The item's tree, shared with the gel view.
  std::shared_ptr<const Tree> getResolutionTree() const { return tree_; }

  /// The path in data coordinates at the pixel width of pixelRect: sticks first, then the line.
  QPainterPath createPath(QRectF pixelRect, DataRect visible) const;

  void paint(QPainter* painter, const QTransform& dataToPixel, QRectF pixelRect, DataRect visible) override;
  /// x range as asked, y range of the tree nodes strictly inside it; top +inf and height -inf
  /// when there is none (the automatic y zoom ignores that).
  DataRect getDataRect(double xFrom, double xTo) const override;
  /// First to last m/z, smallest to largest intensity (of the mean for mean spectra).
  DataRect getBoundingRect() const override;
  PlotHit findNearest(QPointF pixelPos, const std::function<QPointF(const QPointF&)>& dataToPixel) const override;
  /// "name\nm/z: value\nIntensity: value" with the item's captions.
  QString getToolTip(const PlotHit& hit) const override;

  QPen pen;
  float baseLevel = 0;
  /// Precision of the m/z value in the tool tip.
  int precision = 3;
  QString name;
  QString xAxisText = QStringLiteral("m/z");
  QString yAxisText = QStringLiteral("Intensity");
  int drawMode = Line;

protected:
  const Node& root() const { return tree_->root(); }

private:
  std::shared_ptr<const Tree> tree_;
};
