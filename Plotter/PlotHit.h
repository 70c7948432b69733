#pragma once

#include <QPointF>

#include <limits>

class PlotItem;

/// A data point of a plot item found near a pixel position. A fresh hit means no hit: every
/// coordinate and the distance are the largest float and there is no item.
struct PlotHit {
  static constexpr double none = std::numeric_limits<float>::max();

  /// The point in pixels.
  QPointF pixelPos{none, none};
  /// The point in data coordinates (m/z, intensity).
  QPointF dataPos{none, none};
  /// The item that owns the point; null for no hit.
  PlotItem* item = nullptr;
  /// Distance to the query in pixels.
  double distance = none;
};
