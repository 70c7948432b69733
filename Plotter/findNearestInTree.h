#pragma once

#include <QPointF>

#include <functional>

#include "Plotter/PlotHit.h"
#include "tavri/graphics/ResolutionTreeQueries.h"

/// Both passes of the nearest-point search over a resolution tree, the data points mapped to
/// pixels by dataToPixel; the hit names item. Without a point the coordinates and the distance
/// keep the values of no hit.
template <class Node>
PlotHit findNearestInTree(const Node& root, QPointF pixelPos, const std::function<QPointF(const QPointF&)>& dataToPixel,
                          PlotItem* item) {
  tavri::graphics::NearestPointSearch search;
  search.query = {pixelPos.x(), pixelPos.y()};
  search.dataToPixel = [&dataToPixel](const tavri::graphics::Point& p) {
    const QPointF q = dataToPixel(QPointF(p.x, p.y));
    return tavri::graphics::Point{q.x(), q.y()};
  };
  tavri::graphics::findNearestInColumn(root, search);
  tavri::graphics::findNearestPruned(root, search);
  PlotHit hit;
  hit.pixelPos = QPointF(search.bestPixel.x, search.bestPixel.y);
  hit.dataPos = QPointF(search.bestData.x, search.bestData.y);
  hit.item = item;
  hit.distance = search.bestDistance;
  return hit;
}
