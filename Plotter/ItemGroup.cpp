/*
 * Makes several plot items act as one: it paints them in the order they were added, merges their
 * rectangles and returns the closest hit. The list holds bare pointers, so an entry has to leave
 * it as soon as its item is destroyed. Changes of a child are passed on as the group's own, which
 * lets a listener watch the group alone.
 */
#include "Plotter/ItemGroup.h"

#include <algorithm>
#include <cmath>

ItemGroup::ItemGroup(QObject* parent) : PlotItem(parent) {}

void ItemGroup::addItem(PlotItem* item) {
  // An item added twice is listed and painted twice; its two destroyed connections then remove
  // both entries.
  children_.push_back(item);
  connect(item, &QObject::destroyed, this, &ItemGroup::onItemDestroyed);
  connect(item, &PlotItem::itemChanged, this, &PlotItem::emitItemChanged);
  emitItemChanged();
}

void ItemGroup::onItemDestroyed() {
  // The sender is half destroyed: compare addresses only.
  const QObject* gone = sender();
  const auto it = std::find_if(children_.begin(), children_.end(),
                               [gone](const PlotItem* child) { return static_cast<const QObject*>(child) == gone; });
  if (it == children_.end()) return;
  // Erased before the announcement, as a listener may repaint at once and would reach the dead
  // item.
  children_.erase(it);
  emitItemChanged();
}

void ItemGroup::paint(QPainter* painter, const QTransform& dataToPixel, QRectF pixelRect, DataRect visible) {
  if (!isVisible()) return;
  for (PlotItem* child : children_) child->paint(painter, dataToPixel, pixelRect, visible);
}

DataRect ItemGroup::getDataRect(double xFrom, double xTo) const {
  if (!isVisible()) return DataRect(0, 0, 0, 0);
  std::vector<DataRect> answers;
  answers.reserve(children_.size());
  for (const PlotItem* child : children_) answers.push_back(child->getDataRect(xFrom, xTo));
  // A spectrum without any sample inside the range answers an infinite y range: it has no y
  // extent, or the union would turn NaN and the answer would depend on the children's order.
  const auto hasYExtent = [](const DataRect& r) {
    return r.height() != 0 && std::isfinite(r.height()) && std::isfinite(r.top());
  };
  DataRect result(0, 0, 0, 0);
  // The first answer with both a width and a usable height seeds the result. Uniting 400 to 600
  // with the initial zero rectangle instead would stretch it to 0 to 600.
  for (const DataRect& answer : answers) {
    if (!result.isNull()) break;
    if (answer.width() != 0 && hasYExtent(answer)) result = answer;
  }
  for (const DataRect& answer : answers) {
    if (answer.isNull()) continue;
    // The axes are united separately, so an answer with an infinite height still contributes its x
    // range.
    if (hasYExtent(answer)) result.uniteY(answer);
    if (answer.width() != 0) result.uniteX(answer);
  }
  return result;
}

DataRect ItemGroup::getBoundingRect() const {
  if (!isVisible()) return DataRect(0, 0, 0, 0);
  DataRect result(0, 0, 0, 0);
  for (const PlotItem* child : children_) {
    // A child may report its rectangle even while hidden, as BoxItem does, so visibility is tested
    // here.
    if (!child->isVisible()) continue;
    const DataRect rect = child->getBoundingRect();
    if (result.isNull()) {
      result = rect;
    } else if (!rect.isNull()) {
      result.unite(rect);
    }
  }
  return result;
}

PlotHit ItemGroup::findNearest(QPointF pixelPos, const std::function<QPointF(const QPointF&)>& dataToPixel) const {
  PlotHit best;
  if (!isVisible()) return best;
  for (const PlotItem* child : children_) {
    if (!child->isVisible()) continue;
    const PlotHit hit = child->findNearest(pixelPos, dataToPixel);
    // Strictly less: of two children at equal distance, the one added first wins.
    if (hit.distance < best.distance) best = hit;
  }
  return best;
}
