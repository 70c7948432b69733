/*
 * Makes plain colour swatches for icons and buttons, and darkens colours.
 */
#include "Common/ColorIcons.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPixmap>

QIcon createColorIcon(int height, int width, const QColor& color) {
  QPixmap pixmap(width, height);
  pixmap.fill(color);
  return QIcon(pixmap);
}

void setButtonColorIcon(const QColor& color, QAbstractButton* button) {
  QPixmap pixmap(16, 16);
  pixmap.fill(color);
  QPainter painter(&pixmap);
  painter.drawRect(0, 0, 14, 14);
  // Painting has to end before the pixmap is handed on to the icon.
  painter.end();
  button->setIcon(QIcon(pixmap));
}

QColor scaleColorBrightness(const QColor& color, double factor) {
  // Factors outside 0 to 1 leave the colour unchanged; 0.5 turns 255 into 127, fractions being cut
  // off.
  if (factor < 0 || factor > 1) return color;
  return QColor(static_cast<int>(color.red() * factor), static_cast<int>(color.green() * factor),
                static_cast<int>(color.blue() * factor), color.alpha());
}
