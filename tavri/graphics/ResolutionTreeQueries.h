#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "tavri/graphics/NearestPointSearch.h"
#include "tavri/graphics/Path.h"
#include "tavri/graphics/Point.h"

// Queries over a resolution tree (ResolutionTreeNode). Drawing, the y range and the nearest
// point visit only the nodes down to one pixel of the visible m/z range, so their cost grows
// with the plot's pixel width and the tree's depth, not with the number of samples.
namespace tavri::graphics {

/// Visits, in ascending m/z order, the nodes of [xFrom, xTo] at pixel resolution: a node is
/// skipped with its subtree when it lies more than its width away from the range, and taken
/// whole when it is a leaf or no wider than one of pixelCount pixels (pixelCount 0: the root).
template <class Node, class Visit>
void walkAtPixelResolution(const Node& root, double xFrom, double xTo, std::uint64_t pixelCount, Visit&& visit) {
  const double threshold = pixelCount == 0 ? std::numeric_limits<double>::infinity()
                                           : (xTo - xFrom) / static_cast<double>(pixelCount);
  const auto walk = [&](const Node& node, const auto& self) -> void {
    if (xFrom > node.x + node.width || xTo < node.x - node.width) return;
    if (node.isLeaf() || node.width <= threshold) {
      visit(node);
      return;
    }
    self(*node.left(), self);
    self(*node.right(), self);
  };
  walk(root, walk);
}

/// One continuous polyline: a leaf adds its sample, a node narrower than a pixel a vertical
/// stroke from its minimum to its maximum at its centre.
template <class Node>
void emitLine(const Node& root, double xFrom, double xTo, std::uint64_t pixelCount, Path& path) {
  walkAtPixelResolution(root, xFrom, xTo, pixelCount, [&path](const Node& node) {
    if (path.elementCount() == 0) path.moveTo(node.x, node.data.min);
    if (!node.isLeaf()) path.lineTo(node.x, node.data.min);
    path.lineTo(node.x, node.data.max);
  });
}

/// One vertical segment per visible node, from the base level to the peak.
template <class Node>
void emitSticks(const Node& root, double xFrom, double xTo, std::uint64_t pixelCount, float baseLevel, Path& path) {
  walkAtPixelResolution(root, xFrom, xTo, pixelCount, [&path, baseLevel](const Node& node) {
    path.moveTo(node.x, std::min(baseLevel, node.data.min));
    path.lineTo(node.x, std::max(node.data.max, baseLevel));
  });
}

/// Outline of a mean spectrum's standard-deviation band: the upper bounds from left to right,
/// then the lower bounds back; filling closes it. Empty when no node is visible.
template <class Node>
void emitDeviationBand(const Node& root, double xFrom, double xTo, std::uint64_t pixelCount, Path& path) {
  std::vector<Point> upper;
  std::vector<Point> lower;
  // Never more nodes than about two per pixel; a bogus pixel count must not reserve the world.
  const std::uint64_t reserved = std::min<std::uint64_t>(2 * pixelCount, std::uint64_t(1) << 20);
  upper.reserve(reserved);
  lower.reserve(reserved);
  walkAtPixelResolution(root, xFrom, xTo, pixelCount, [&](const Node& node) {
    upper.push_back({node.x, node.data.upperDeviation});
    lower.push_back({node.x, node.data.lowerDeviation});
  });
  if (upper.empty()) return;
  path.moveTo(upper.front().x, static_cast<float>(upper.front().y));
  for (std::size_t i = 1; i < upper.size(); ++i) path.lineTo(upper[i].x, static_cast<float>(upper[i].y));
  for (auto it = lower.rbegin(); it != lower.rend(); ++it) path.lineTo(it->x, static_cast<float>(it->y));
}

/// (yMin, yMax) over the nodes that lie strictly inside (xFrom, xTo), a node covering
/// [x - width/2, x + width/2]. Without such a node (the largest double, minus the largest double).
template <class Node>
std::pair<double, double> collectYRange(const Node& root, double xFrom, double xTo) {
  std::pair<double, double> range(std::numeric_limits<double>::max(), -std::numeric_limits<double>::max());
  const auto walk = [&](const Node& node, const auto& self) -> void {
    const double half = node.width * 0.5;
    if (xFrom > node.x + half || xTo < node.x - half) return;
    if (xFrom < node.x - half && node.x + half < xTo) {
      range.first = std::min<double>(range.first, node.data.min);
      range.second = std::max<double>(range.second, node.data.max);
      return;
    }
    if (node.isLeaf()) return;
    self(*node.left(), self);
    self(*node.right(), self);
  };
  walk(root, walk);
  return range;
}

namespace detail {

template <class Node>
void considerNearestCandidate(const Node& leaf, NearestPointSearch& search) {
  const Point p = search.dataToPixel({leaf.x, leaf.data.max});
  const double d = std::abs(p.x - search.query.x) + std::abs(p.y - search.query.y);
  if (d < search.bestDistance) {
    search.bestDistance = d;
    search.bestPixel = p;
    search.bestData = {leaf.x, leaf.data.max};
  }
}

// Pixel box of a node: x from (x - width, max) to (x + width, max), y between the pixels of its
// min and max. Every leaf below maps inside it when the mapping keeps x and y apart (as the
// plot's affine maps do).
struct NodePixelBox {
  double left;
  double right;
  double top;
  double bottom;
};

template <class Node>
NodePixelBox nodePixelBox(const Node& node, const NearestPointSearch& search) {
  const Point a = search.dataToPixel({node.x - node.width, node.data.max});
  const Point b = search.dataToPixel({node.x + node.width, node.data.max});
  const Point c = node.isLeaf() ? a : search.dataToPixel({node.x, node.data.min});
  return {a.x, b.x, std::min(a.y, c.y), std::max(a.y, c.y)};
}

inline double gapTo(double v, double low, double high) { return v < low ? low - v : (v > high ? v - high : 0.0); }

// No leaf of a node whose box lies farther than the best distance can win: skipping it keeps
// the result and keeps the search near the query however dense the samples are.
inline bool cannotBeat(const NodePixelBox& box, const NearestPointSearch& search) {
  return gapTo(search.query.x, box.left, box.right) + gapTo(search.query.y, box.top, box.bottom) > search.bestDistance;
}

}  // namespace detail

/// First pass of the nearest-point search: only the subtrees under the query's pixel column.
template <class Node>
void findNearestInColumn(const Node& node, NearestPointSearch& search) {
  const detail::NodePixelBox box = detail::nodePixelBox(node, search);
  if (search.query.x < box.left || search.query.x > box.right || detail::cannotBeat(box, search)) return;
  if (node.isLeaf()) {
    detail::considerNearestCandidate(node, search);
    return;
  }
  findNearestInColumn(*node.left(), search);
  findNearestInColumn(*node.right(), search);
}

/// Second pass: every subtree whose horizontal pixel gap to the query does not exceed the best
/// distance found so far.
template <class Node>
void findNearestPruned(const Node& node, NearestPointSearch& search) {
  const detail::NodePixelBox box = detail::nodePixelBox(node, search);
  if (detail::gapTo(search.query.x, box.left, box.right) > search.bestDistance || detail::cannotBeat(box, search)) {
    return;
  }
  if (node.isLeaf()) {
    detail::considerNearestCandidate(node, search);
    return;
  }
  findNearestPruned(*node.left(), search);
  findNearestPruned(*node.right(), search);
}

}  // namespace tavri::graphics
