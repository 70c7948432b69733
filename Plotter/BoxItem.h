#pragma once

#include <QColor>
#include <QString>

#include "Plotter/PlotItem.h"

/// A filled rectangle in data coordinates with a text centred in it.
class BoxItem : public PlotItem {
  Q_OBJECT

public:
  BoxItem(const DataRect& rect, const QString& text, QObject* parent);

  void setColor(QColor color);
  /// Moves the left edge; the right edge stays.
  void setLeft(double mz);
  /// Moves the right edge; the left edge stays.
  void setRight(double mz);
  void setText(QString text);

  void paint(QPainter* painter, const QTransform& dataToPixel, QRectF pixelRect, DataRect visible) override;
  /// The rectangle cut to [xFrom, xTo]; a box wholly outside gets a negative width. Shown or hidden alike.
  DataRect getDataRect(double xFrom, double xTo) const override;
  /// The rectangle, shown or hidden alike.
  DataRect getBoundingRect() const override { return rect_; }
  /// Never a hit.
  PlotHit findNearest(QPointF pixelPos, const std::function<QPointF(const QPointF&)>& dataToPixel) const override;

private:
  DataRect rect_;
  QString text_;
  QColor color_;
};
