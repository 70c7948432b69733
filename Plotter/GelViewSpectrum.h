#pragma once

#include <QColor>
#include <QPainterPath>
#include <QString>

#include <cstdint>
#include <memory>

#include "Plotter/AbstractSpectrum.h"
#include "Plotter/PlotItem.h"
#include "tavri/graphics/ResolutionTree.h"

/// One band of the gel view: a spectrum as a horizontal lane of row `row` (data y from
/// row - 0.5 to row + 0.5) whose opacity follows the intensity, scaled to the spectrum's own
/// range. It shares the tree of the curve it is made from. The owner sets the public members
/// and announces them with emitItemChanged.
template <class Node>
class GelViewSpectrum : public PlotItem {
public:
  using Tree = tavri::graphics::ResolutionTree<Node>;

  /// Parent, tree, sticks and precision come from the source; colour and name are the owner's.
  explicit GelViewSpectrum(AbstractSpectrum<Node>* source);

  /// One point (x, max) per node of [xFrom, xTo] as narrow as one of pixelCount pixels (or a
  /// leaf), left to right; the very first preceded by (x, min).
  QPainterPath emitGelPoints(double xFrom, double xTo, std::uint64_t pixelCount) const;

  void paint(QPainter* painter, const QTransform& dataToPixel, QRectF pixelRect, DataRect visible) override;
  /// The m/z range cut to [xFrom, xTo] over the whole band height.
  DataRect getDataRect(double xFrom, double xTo) const override;
  /// The tree's m/z range over the band's height.
  DataRect getBoundingRect() const override;
  /// The nearest sample projected onto the band's lower edge.
  PlotHit findNearest(QPointF pixelPos, const std::function<QPointF(const QPointF&)>& dataToPixel) const override;
  /// "name\nx: m/z\ny: intensity".
  QString getToolTip(const PlotHit& hit) const override;

  std::shared_ptr<const Tree> tree;
  QColor color;
  QString name;
  /// One-pixel lines instead of filled runs.
  bool sticks = false;
  /// Precision of the m/z value in the tool tip.
  int precision = 3;
  int row = 0;
};
