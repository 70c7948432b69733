#pragma once

#include "Plotter/PlotItem.h"

/// A plot item with fixed answers, for the tests of groups and the plot.
class PlotTestItem : public PlotItem {
public:
  explicit PlotTestItem(QObject* parent = nullptr) : PlotItem(parent) {}

  void paint(QPainter*, const QTransform&, QRectF, DataRect) override { ++paintCount; }
  DataRect getDataRect(double, double) const override { return isVisible() ? dataRect : DataRect(0, 0, 0, 0); }
  DataRect getBoundingRect() const override { return isVisible() ? boundingRect : DataRect(0, 0, 0, 0); }
  PlotHit findNearest(QPointF, const std::function<QPointF(const QPointF&)>&) const override {
    PlotHit answer = hit;
    // A test need only set a distance: below PlotHit::none the item names itself as the hit,
    // otherwise the preset hit goes out unchanged.
    if (answer.item == nullptr && answer.distance < PlotHit::none) answer.item = const_cast<PlotTestItem*>(this);
    return answer;
  }

  DataRect dataRect;
  DataRect boundingRect;
  PlotHit hit;
  int paintCount = 0;
};
