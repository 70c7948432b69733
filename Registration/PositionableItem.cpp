/*
 * Remembers the position before a move and emits it with the new one once the move has happened.
 */
#include "Registration/PositionableItem.h"

PositionableItem::PositionableItem(QObject* parent) : QObject(parent), lastPos_(0, 0) {
  setFlags(ItemIsMovable | ItemIgnoresTransformations | ItemSendsGeometryChanges);
}

QVariant PositionableItem::itemChange(GraphicsItemChange change, const QVariant& value) {
  // pos() is still the old position at this stage.
  if (change == ItemPositionChange) {
    lastPos_ = pos();
  } else if (change == ItemPositionHasChanged) {
    Q_EMIT positionChanged(lastPos_, pos());
  }
  return QGraphicsItemGroup::itemChange(change, value);
}
