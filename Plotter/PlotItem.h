#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>

#include "Plotter/DataRect.h"
#include "Plotter/PlotHit.h"

class QPainter;
class QTransform;

/// Base of everything a plot draws. Every change of data or appearance is announced with
/// emitItemChanged, which signals only while the item is visible; the plot redraws on it.
class PlotItem : public QObject {
  Q_OBJECT

public:
  explicit PlotItem(QObject* parent);

  bool isVisible() const { return visible_; }

  /// Draws the item. pixelRect is the plot area in pixels, visible the visible data range.
  virtual void paint(QPainter* painter, const QTransform& dataToPixel, QRectF pixelRect, DataRect visible) = 0;
  /// Extent of the item's data within the m/z range [xFrom, xTo], for the automatic y zoom.
  virtual DataRect getDataRect(double xFrom, double xTo) const = 0;
  /// Extent of all the item's data.
  virtual DataRect getBoundingRect() const = 0;
  /// The item's data point nearest to pixelPos, measured in pixels after dataToPixel.
  virtual PlotHit findNearest(QPointF pixelPos, const std::function<QPointF(const QPointF&)>& dataToPixel) const = 0;
  /// Tool tip for a hit; empty here.
  virtual QString getToolTip(const PlotHit& hit) const;

Q_SIGNALS:
  void itemChanged();

public Q_SLOTS:
  /// Stores a change and signals it, hiding included.
  void setVisible(bool visible);
  /// Signals itemChanged while visible.
  void emitItemChanged();

private:
  bool visible_ = true;
};
