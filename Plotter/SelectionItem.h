#pragma once

#include <QBrush>
#include <QColor>

#include <boost/numeric/interval.hpp>  // for Interval
#include <memory>
#include <vector>

#include "Plotter/PlotItem.h"

/// A list of m/z intervals marked in the plot, as translucent full-height bands or as brackets
/// below the x axis. Its rectangles have no height, so it never widens the intensity range.
class SelectionItem : public PlotItem {
  Q_OBJECT

public:
  /// Closed m/z interval with outward rounding; lower > upper is an error. The same type as the
  /// m/z ranges' intervals.
  using Interval = boost::numeric::interval<double>;
  using Intervals = std::vector<Interval>;

  enum class Style { Band = 0, Bracket = 1, PointerBracket = 2 };

  explicit SelectionItem(QObject* parent);

  /// Appends the interval unless one already contains it; intervals inside it go. Overlapping
  /// intervals are both kept.
  void addInterval(const Interval& interval);
  void clear();
  bool isEmpty() const { return intervals_.empty(); }
  const Intervals& getIntervals() const { return intervals_; }
  /// Hull of all intervals; (0, 0) when empty.
  Interval getRange() const;
  /// Replaces the list; nothing happens when it is equal bound for bound.
  void setIntervals(const Intervals& intervals);
  /// The overlaps of the given intervals with the own ones, given order outermost.
  void intersectWith(const Intervals& intervals);
  /// Keeps the own intervals that overlap none of the given ones.
  void removeOverlapping(const Intervals& intervals);
  /// The given intervals replace the own ones they touch and follow the rest.
  void addIntervals(const Intervals& intervals);
  /// Removes every interval that contains mz; signals even when none did.
  void removeIntervalsAt(double mz);
  /// Moves every interval by the width of the hull: the neighbouring window of the same width.
  void shiftLeft();
  void shiftRight();

  void setBrush(const QBrush& brush);
  void setLineWidth(int width);
  void setStyle(Style style);
  QColor getColor() const { return color_; }

  void paint(QPainter* painter, const QTransform& dataToPixel, QRectF pixelRect, DataRect visible) override;
  /// The hull clipped to [xFrom, xTo], height 0; shown or hidden alike.
  DataRect getDataRect(double xFrom, double xTo) const override;
  /// The hull, height 0; shown or hidden alike.
  DataRect getBoundingRect() const override;
  /// Never a hit.
  PlotHit findNearest(QPointF pixelPos, const std::function<QPointF(const QPointF&)>& dataToPixel) const override;

public Q_SLOTS:
  void setColor(QColor color);

private:
  void shiftBy(double offset);

  Intervals intervals_;
  QColor color_{255, 128, 128};
  Style style_ = Style::Band;
  std::unique_ptr<QBrush> brush_;
  int lineWidth_ = 0;
};
