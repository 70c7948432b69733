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

// Pixel x of the node's reach on both sides: (x - width, max) and (x + width, max).
template <class Node>
std::pair<double, double> nodePixelReach(const Node& node, const NearestPointSearch& search) {
  return {search.dataToPixel({node.x - node.width, node.data.max}).x,
          search.dataToPixel({node.x + node.width, node.data.max}).x};
}

}  // namespace detail

/// First pass of the nearest-point search: only the subtrees under the query's pixel column.
template <class Node>
void findNearestInColumn(const Node& node, NearestPointSearch& search) {
  const auto [pL, pR] = detail::nodePixelReach(node, search);
  if (search.query.x < pL || search.query.x > pR) return;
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
  const auto [pL, pR] = detail::nodePixelReach(node, search);
  const double qx = search.query.x;
  const double gap = qx < pL ? pL - qx : (qx > pR ? qx - pR : 0.0);
  if (gap > search.bestDistance) return;
  if (node.isLeaf()) {
    detail::considerNearestCandidate(node, search);
    return;
  }
  findNearestPruned(*node.left(), search);
  findNearestPruned(*node.right(), search);
}

}  // namespace tavri::graphics
