/*
 * Paints a captioned rectangle whose geometry stays in data coordinates and is mapped to pixels at
 * each paint. The setters store the new value first and then announce it, so a listener that reads
 * the box at once sees the new state.
 */
#include "Plotter/BoxItem.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygonF>
#include <QTransform>

#include <utility>

BoxItem::BoxItem(const DataRect& rect, const QString& text, QObject* parent)
    : PlotItem(parent), rect_(rect), text_(text) {}

void BoxItem::setColor(QColor color) {
  color_ = color;
  emitItemChanged();
}

void BoxItem::setLeft(double mz) {
  rect_.setLeft(static_cast<float>(mz));
  emitItemChanged();
}

void BoxItem::setRight(double mz) {
  rect_.setRight(static_cast<float>(mz));
  emitItemChanged();
}

void BoxItem::setText(QString text) {
  text_ = std::move(text);
  emitItemChanged();
}

void BoxItem::paint(QPainter* painter, const QTransform& dataToPixel, QRectF pixelRect, DataRect /*visible*/) {
  if (!isVisible()) return;
  painter->save();
  painter->setClipRect(pixelRect, Qt::ReplaceClip);
  painter->setBrush(QBrush(color_));
  const QRectF data(rect_.left(), rect_.top(), rect_.width(), rect_.height());
  // The bounding box of the mapped corners has a positive width and height even when the transform
  // flips the y axis, which the text placement below relies on.
  const QRectF r = dataToPixel.map(QPolygonF(data)).boundingRect();
  painter->drawRect(r);
  const QFontMetrics metrics = painter->fontMetrics();
  // The box must be strictly taller than a text line: 14 pixels of height with a 14-pixel font
  // show no text.
  if (r.height() > metrics.height()) {
    const int textWidth = metrics.horizontalAdvance(text_);
    painter->drawText(static_cast<int>(r.x() + r.width() * 0.5 - textWidth * 0.5),
                      static_cast<int>(r.y() + r.height() * 0.5 + metrics.height() * 0.5), text_);
  }
  painter->restore();
}

DataRect BoxItem::getDataRect(double xFrom, double xTo) const {
  DataRect r = rect_;
  // Each edge moves on its own: a box from 100 to 200 asked for 300 to 400 gets left 300, keeps
  // right 200 and so has width -100.
  if (r.left() < static_cast<float>(xFrom)) r.setLeft(static_cast<float>(xFrom));
  if (r.right() > static_cast<float>(xTo)) r.setRight(static_cast<float>(xTo));
  return r;
}

PlotHit BoxItem::findNearest(QPointF /*pixelPos*/, const std::function<QPointF(const QPointF&)>& /*dataToPixel*/) const {
  return PlotHit();
}
