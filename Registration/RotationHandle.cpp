/*
 * Draws a red dot with a distance label and a dashed line to the pin. The item's position is the
 * only state: angle and distance are computed from it and the pin's position on demand. A position
 * change refreshes the label and emits both signals, while the line is computed anew at each
 * painting.
 */
#include "Registration/RotationHandle.h"

#include <QBrush>
#include <QChar>
#include <QColor>
#include <QFont>
#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QLineF>
#include <QPen>
#include <QTransform>

#include <cmath>

#include "Registration/PositionHandle.h"

RotationHandle::RotationHandle(PositionHandle* pin) : PositionableItem(pin->QObject::parent()), reference_(pin) {
  const QColor red(255, 0, 0, 255);
  auto* dot = new QGraphicsEllipseItem(-3, -3, 7, 7);
  dot->setPen(QPen(red));
  dot->setBrush(QBrush(red, Qt::SolidPattern));
  addToGroup(dot);
  line_ = new QGraphicsLineItem();
  QPen dashed(red);
  dashed.setStyle(Qt::DashLine);
  line_->setPen(dashed);
  addToGroup(line_);
  label_ = new QGraphicsTextItem();
  label_->setPos(0, 0);
  label_->setDefaultTextColor(red);
  QFont bold;
  bold.setWeight(QFont::Bold);
  label_->setFont(bold);
  addToGroup(label_);
  updateLabel();
  connect(pin, &PositionableItem::positionChanged, this, &RotationHandle::onReferencePositionChanged);
}

// Scene y grows downwards, so an offset of (0, 10), a handle below its pin, gives 90 degrees and
// one of (0, -10) gives -90.
double RotationHandle::getAngle() const {
  const QPointF offset = pos() - reference_->pos();
  if (offset.x() == 0 && offset.y() == 0) return 0;
  return std::atan2(offset.y(), offset.x()) * 180 / M_PI;
}

double RotationHandle::getDistance() const {
  const QPointF offset = pos() - reference_->pos();
  return std::hypot(offset.x(), offset.y());
}

// Scales the offset from the pin: with the pin at (10, 10) and the handle at (13, 14) the distance
// is 5, so d = 10 doubles the offset and moves the handle to (16, 18). The tolerance also ends a
// loop in which a listener of distanceChanged sets the same distance again.
void RotationHandle::setDistance(double d) {
  const double current = getDistance();
  if (current == 0 || std::abs(current - d) < 1e-4) return;
  if (scene() == nullptr) return;
  setPos(reference_->pos() + (d / current) * (pos() - reference_->pos()));
}

void RotationHandle::setLabelVisible(bool visible) {
  label_->setVisible(visible);
}

void RotationHandle::onReferencePositionChanged(QPointF oldPos, QPointF newPos) {
  // The same shift for both keeps the offset, and with it the angle and the distance.
  setPos(pos() + (newPos - oldPos));
}

QVariant RotationHandle::itemChange(GraphicsItemChange change, const QVariant& value) {
  if (change == ItemPositionHasChanged) {
    updateLabel();
    Q_EMIT angleChanged(getAngle());
    Q_EMIT distanceChanged(getDistance());
  }
  return PositionableItem::itemChange(change, value);
}

void RotationHandle::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) {
  // Zooming the view changes the line's length in item coordinates without moving either handle,
  // so no position change would report it.
  updateLine();
  PositionableItem::paint(painter, option, widget);
}

void RotationHandle::updateLabel() {
  label_->setPlainText(tr("%0 %1m").arg(getDistance(), 0, 'g', 6).arg(QChar(0x00B5)));
}

// Both handles ignore the view's transform, so the pin's tip is found through device space.
void RotationHandle::updateLine() {
  if (scene() == nullptr || scene()->views().isEmpty()) return;
  const QTransform viewport = scene()->views().first()->viewportTransform();
  const QPointF tip = reference_->deviceTransform(viewport).map(QPointF(0, 0));
  // The pin's tip goes from device space back through this item's own transform, since the line is
  // drawn in the item's coordinates.
  line_->setLine(QLineF(QPointF(0, 0), deviceTransform(viewport).inverted().map(tip)));
}
