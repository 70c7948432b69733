#pragma once

#include <vector>

#include "Plotter/PlotItem.h"

/// A plot item that holds others and forwards every operation to them in order. It does not
/// own its children: a child leaves the group only by being destroyed.
class ItemGroup : public PlotItem {
  Q_OBJECT

public:
  using const_iterator = std::vector<PlotItem*>::const_iterator;

  explicit ItemGroup(QObject* parent);

  /// Appends the item (twice when added twice); its changes become changes of the group.
  void addItem(PlotItem* item);
  bool isEmpty() const { return children_.empty(); }
  const_iterator begin() const { return children_.begin(); }
  const_iterator end() const { return children_.end(); }

  void paint(QPainter* painter, const QTransform& dataToPixel, QRectF pixelRect, DataRect visible) override;
  /// Every child answers, hidden ones included; an answer with only a y extent widens only the
  /// y range, one with only an x extent only the x range.
  DataRect getDataRect(double xFrom, double xTo) const override;
  /// The union of the visible children's rectangles that are not null.
  DataRect getBoundingRect() const override;
  /// The nearest of the visible children's hits; of equal distances the earlier child wins.
  PlotHit findNearest(QPointF pixelPos, const std::function<QPointF(const QPointF&)>& dataToPixel) const override;

public Q_SLOTS:
  void onItemDestroyed();

private:
  std::vector<PlotItem*> children_;
};
