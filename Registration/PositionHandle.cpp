#include "Registration/PositionHandle.h"

#include <QGraphicsPixmapItem>
#include <QPixmap>

PositionHandle::PositionHandle(QObject* parent) : PositionableItem(parent) {
  auto* picture = new QGraphicsPixmapItem(QPixmap(":/Registration/Pin"));
  // The picture's needle tip sits 6 pixels right of and 29 below its top-left corner.
  picture->setPos(-6, -29);
  addToGroup(picture);
}
