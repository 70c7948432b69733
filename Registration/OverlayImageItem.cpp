/*
 * Draws a pixmap with a selectable painter composition mode, held as an int and cast back when
 * painting.
 */
#include "Registration/OverlayImageItem.h"

#include <QPainter>

OverlayImageItem::OverlayImageItem(QGraphicsItem* parent)
    : QGraphicsPixmapItem(parent), compositionMode_(QPainter::CompositionMode_Difference) {}

void OverlayImageItem::setCompositionMode(int mode) {
  compositionMode_ = mode;
  update();
}

void OverlayImageItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) {
  // Items painted later share this painter, so the mode must not outlast the call.
  painter->save();
  painter->setCompositionMode(static_cast<QPainter::CompositionMode>(compositionMode_));
  QGraphicsPixmapItem::paint(painter, option, widget);
  painter->restore();
}
