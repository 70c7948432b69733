#pragma once

#include <QPointF>
#include <QVariant>

#include "Registration/PositionableItem.h"

class PositionHandle;
class QGraphicsLineItem;
class QGraphicsTextItem;
class QPainter;
class QStyleOptionGraphicsItem;
class QWidget;

/// A handle tied to a pin: its angle and distance from the pin give the rotation and the scale
/// of a registration. It follows every move of its pin, and a dashed line joins the two. Both
/// must be top-level items of the same scene; the handle must not outlive its pin.
class RotationHandle : public PositionableItem {
  Q_OBJECT

public:
  explicit RotationHandle(PositionHandle* pin);

  /// Degrees of the vector from the pin to this handle (atan2 of the scene offsets); 0 on the pin.
  double getAngle() const;
  /// Length of the vector from the pin to this handle.
  double getDistance() const;
  /// Moves the handle along the line from the pin to distance d; nothing while it sits on the
  /// pin, is outside a scene or is within 1e-4 of d already.
  void setDistance(double d);
  void setLabelVisible(bool visible);

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

Q_SIGNALS:
  void angleChanged(double angle);
  void distanceChanged(double scale);

public Q_SLOTS:
  /// Moves the handle by the pin's move.
  void onReferencePositionChanged(QPointF oldPos, QPointF newPos);

protected:
  QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
  void updateLabel();
  void updateLine();

  PositionableItem* reference_;
  QGraphicsLineItem* line_;
  QGraphicsTextItem* label_;
};
