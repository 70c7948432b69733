/*
 * Keeps a list of intervals in insertion order, edits it and draws it along the x axis.
 * intersectWith, removeOverlapping and addIntervals build a complete new list and pass it to
 * setIntervals, which signals once, or not at all when the list is equal. The other edits change
 * the list in place. paint maps the interval bounds to pixels, while the shifts and the rectangles
 * work from the hull that getRange computes.
 */
#include "Plotter/SelectionItem.h"

#include <QLine>
#include <QLineF>
#include <QPainter>
#include <QPen>
#include <QTransform>
#include <boost/numeric/interval.hpp>

#include <algorithm>

namespace {

using SelectionInterval = SelectionItem::Interval;

// Bounds are closed, so touching counts as overlap: [1, 2] and [2, 3] share the point 2.
bool selectionIntervalsOverlap(const SelectionInterval& g, const SelectionInterval& p) {
  return (g.lower() <= p.lower() && p.lower() <= g.upper()) || (p.lower() <= g.lower() && g.lower() <= p.upper());
}

bool selectionIntervalContains(const SelectionInterval& outer, const SelectionInterval& inner) {
  return outer.lower() <= inner.lower() && inner.upper() <= outer.upper();
}

}  // namespace

SelectionItem::SelectionItem(QObject* parent) : PlotItem(parent) {}

void SelectionItem::addInterval(const Interval& interval) {
  const auto contains = [&interval](const Interval& own) { return selectionIntervalContains(own, interval); };
  // An exact duplicate also counts as contained, so adding it again changes nothing and sends no
  // signal.
  if (std::any_of(intervals_.begin(), intervals_.end(), contains)) return;
  // With [1, 2] and [5, 6] in the list, adding [0, 3] drops [1, 2] and leaves [5, 6], [0, 3].
  intervals_.erase(std::remove_if(intervals_.begin(), intervals_.end(),
                                  [&interval](const Interval& own) { return selectionIntervalContains(interval, own); }),
                   intervals_.end());
  intervals_.push_back(interval);
  emitItemChanged();
}

void SelectionItem::clear() {
  intervals_.clear();
  emitItemChanged();
}

SelectionItem::Interval SelectionItem::getRange() const {
  if (intervals_.empty()) return Interval(0, 0);
  double lower = intervals_.front().lower();
  double upper = intervals_.front().upper();
  // The list is not sorted, so the hull needs a look at every interval, not just the first and
  // last.
  for (const Interval& i : intervals_) {
    lower = std::min(lower, i.lower());
    upper = std::max(upper, i.upper());
  }
  return Interval(lower, upper);
}

void SelectionItem::setIntervals(const Intervals& intervals) {
  // Boost's own == for intervals throws when two intervals overlap without both being the same
  // single point, so the bounds are compared one by one. Order matters: the same intervals in
  // another order count as a change.
  const auto sameBounds = [](const Interval& a, const Interval& b) {
    return a.lower() == b.lower() && a.upper() == b.upper();
  };
  if (intervals.size() == intervals_.size() &&
      std::equal(intervals.begin(), intervals.end(), intervals_.begin(), sameBounds)) {
    return;
  }
  intervals_ = intervals;
  emitItemChanged();
}

void SelectionItem::intersectWith(const Intervals& intervals) {
  Intervals result;
  for (const Interval& g : intervals) {
    for (const Interval& p : intervals_) {
      if (selectionIntervalsOverlap(g, p)) {
        // Own [1, 4] and [6, 9] with a given [3, 7] yield [3, 4] and [6, 7]. Intervals that only
        // touch yield a single point such as [2, 2], which is still a valid interval.
        result.emplace_back(std::max(g.lower(), p.lower()), std::min(g.upper(), p.upper()));
      }
    }
  }
  setIntervals(result);
}

namespace {

SelectionItem::Intervals selectionWithoutOverlaps(const SelectionItem::Intervals& own,
                                                  const SelectionItem::Intervals& others) {
  SelectionItem::Intervals kept;
  for (const SelectionInterval& p : own) {
    const auto overlaps = [&p](const SelectionInterval& g) { return selectionIntervalsOverlap(g, p); };
    // An overlapping interval is dropped whole, not trimmed: [1, 2] and [3, 5] against [5, 6] keep
    // only [1, 2].
    if (std::none_of(others.begin(), others.end(), overlaps)) kept.push_back(p);
  }
  return kept;
}

}  // namespace

void SelectionItem::removeOverlapping(const Intervals& intervals) {
  setIntervals(selectionWithoutOverlaps(intervals_, intervals));
}

void SelectionItem::addIntervals(const Intervals& intervals) {
  // One change, so listeners never see the selection without the new intervals.
  Intervals result = selectionWithoutOverlaps(intervals_, intervals);
  // The given intervals are not checked against each other, so overlaps among them stay. [1, 2]
  // and [3, 5] plus [4, 6] become [1, 2], [4, 6].
  result.insert(result.end(), intervals.begin(), intervals.end());
  setIntervals(result);
}

void SelectionItem::removeIntervalsAt(double mz) {
  intervals_.erase(std::remove_if(intervals_.begin(), intervals_.end(),
                                  [mz](const Interval& i) { return i.lower() <= mz && mz <= i.upper(); }),
                   intervals_.end());
  emitItemChanged();
}

void SelectionItem::shiftBy(double offset) {
  // Interval addition rounds outward, so a shift can widen an interval by a rounding step, and
  // shifting there and back need not restore the exact bounds.
  for (Interval& i : intervals_) i = i + offset;
  emitItemChanged();
}

void SelectionItem::shiftLeft() { shiftBy(-boost::numeric::width(getRange())); }

// The width includes the gaps: [100, 110] and [120, 130] have a hull 30 wide and move to [130,
// 140] and [150, 160].
void SelectionItem::shiftRight() { shiftBy(boost::numeric::width(getRange())); }

void SelectionItem::setColor(QColor color) {
  color_ = color;
  emitItemChanged();
}

void SelectionItem::setBrush(const QBrush& brush) {
  // The same brush again (the same texture) would redraw the plot for nothing.
  if (brush_ && *brush_ == brush) return;
  brush_ = std::make_unique<QBrush>(brush);
  emitItemChanged();
}

void SelectionItem::setLineWidth(int width) {
  lineWidth_ = width;
  emitItemChanged();
}

void SelectionItem::setStyle(Style style) {
  style_ = style;
  emitItemChanged();
}

void SelectionItem::paint(QPainter* painter, const QTransform& dataToPixel, QRectF pixelRect, DataRect visible) {
  if (!isVisible() || intervals_.empty()) return;
  painter->save();
  painter->setClipping(true);
  // Brackets lie below the plot area, so the clip replaces the current one and reaches 10 pixels
  // past the bottom edge. For an area from y 20 with height 400 it spans 15 to 430, while the
  // pointer's base is at 426.
  painter->setClipRect(QRectF(pixelRect.x(), pixelRect.y() - 5, pixelRect.width(), pixelRect.height() + 15),
                       Qt::ReplaceClip);
  QPen pen(color_);
  // Width 0 gives Qt's cosmetic pen, one pixel wide under any transform.
  pen.setWidth(lineWidth_);
  painter->setPen(pen);
  const auto pixelX = [&](double mz) { return dataToPixel.map(QPointF(mz, visible.bottom())).x(); };
  const double b = pixelRect.y() + pixelRect.height();
  const int y0 = static_cast<int>(b + 1);
  if (style_ == Style::Band) {
    QColor fill = color_;
    fill.setAlpha(64);
    // Only bands are filled; a brush that was set replaces the translucent colour entirely.
    painter->setBrush(brush_ ? *brush_ : QBrush(fill));
  }
  for (const Interval& interval : intervals_) {
    const double lo = pixelX(interval.lower());
    const double hi = pixelX(interval.upper());
    switch (style_) {
      case Style::Band: {
        // If the mapping runs right to left, lo exceeds hi; normalising swaps them, so the width
        // test skips only bands without width.
        const QRectF rect = QRectF(QPointF(lo, pixelRect.y()), QPointF(hi, b)).normalized();
        if (rect.width() > 0) painter->drawRect(rect);
        break;
      }
      case Style::Bracket:
        painter->drawLine(QLineF(lo, y0, hi, y0));
        for (const double x : {lo, hi}) {
          painter->drawLine(QLine(static_cast<int>(x), static_cast<int>(b + 1), static_cast<int>(x), static_cast<int>(b + 5)));
        }
        break;
      case Style::PointerBracket: {
        painter->drawLine(QLineF(lo, y0, hi, y0));
        const float c = static_cast<float>((lo + hi) * 0.5);
        const double tip = b + 6;
        // Together with the next two lines this draws a triangle below the axis, its point at the
        // middle of the interval and its base 10 pixels wide.
        painter->drawLine(QLineF(c, y0, c - 5, tip));
        painter->drawLine(QLineF(c, y0, c + 5, tip));
        painter->drawLine(QLineF(c - 5, tip, c + 5, tip));
        for (const double x : {lo, hi}) {
          painter->drawLine(QLine(static_cast<int>(x), static_cast<int>(b), static_cast<int>(x), static_cast<int>(b + 5)));
        }
        break;
      }
    }
  }
  painter->restore();
}

DataRect SelectionItem::getDataRect(double xFrom, double xTo) const {
  if (intervals_.empty()) return DataRect(0, 0, 0, 0);
  const Interval hull = getRange();
  // Clips the hull, not the single intervals: [100, 130] seen from 110 to 200 gives left 110 and
  // width 20, gaps included.
  const double from = std::max(xFrom, hull.lower());
  return DataRect(static_cast<float>(from), 0, static_cast<float>(std::min(xTo, hull.upper()) - from), 0);
}

DataRect SelectionItem::getBoundingRect() const {
  if (intervals_.empty()) return DataRect(0, 0, 0, 0);
  const Interval hull = getRange();
  return DataRect(static_cast<float>(hull.lower()), 0, static_cast<float>(hull.upper() - hull.lower()), 0);
}

PlotHit SelectionItem::findNearest(QPointF /*pixelPos*/,
                                   const std::function<QPointF(const QPointF&)>& /*dataToPixel*/) const {
  return PlotHit();
}
