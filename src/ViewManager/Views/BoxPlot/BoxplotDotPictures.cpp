/*
 * Paints three anti-aliased circles with QPainter on the first request and hands out references to
 * those shared images.
 */
#include "src/ViewManager/Views/BoxPlot/BoxplotDotPictures.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPen>

namespace {

QImage boxplotDotPictureOf(const char* name, int alpha) {
  QImage picture(250, 250, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  QColor color(name);
  color.setAlpha(alpha);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(color);
  painter.setPen(QPen(color, 0));
  painter.drawEllipse(QRectF(0, 0, 250, 250));
  return picture;
}

}  // namespace

const QImage& boxplotDotPicture(BoxplotDot dot) {
  // All three pictures are built on the first call, whichever dot is asked for; later calls only
  // pick one.
  static const QImage inside = boxplotDotPictureOf("#1e90ff", 40);
  static const QImage outside = boxplotDotPictureOf("#f08080", 120);
  static const QImage selected = boxplotDotPictureOf("#ff6347", 255);
  switch (dot) {
    case BoxplotDot::OUTSIDE:
      return outside;
    case BoxplotDot::SELECTED:
      return selected;
    case BoxplotDot::INSIDE:
      // INSIDE leaves the switch for the final return, which covers any other value too.
      break;
  }
  return inside;
}
