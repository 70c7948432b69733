#pragma once

#include <QGraphicsItemGroup>
#include <QObject>
#include <QPointF>
#include <QVariant>

/// A handle the user drags in a scene. It keeps its size on screen at every zoom and reports
/// every completed move, by mouse or by setPos, with the position before and after it.
class PositionableItem : public QObject, public QGraphicsItemGroup {
  Q_OBJECT

public:
  explicit PositionableItem(QObject* parent = nullptr);

Q_SIGNALS:
  void positionChanged(QPointF oldPos, QPointF newPos);

protected:
  QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
  QPointF lastPos_;
};
