#pragma once

#include <QGraphicsItem>
#include <QRectF>
#include <QString>

#include <utility>

/// One spot of a box whose intensity lies outside the quantiles: a dot the user can select
/// (alone or with a rubber band), with the spot's index in its tool tip. While it is not
/// selected its `Box` draws its picture with the others'.
class CloudParticle : public QGraphicsItem {
public:
  /// (x, y) is the dot's centre in the box's coordinates.
  CloudParticle(std::pair<quint64, double> point, double x, double y, double size, QGraphicsItem* parent);

  QRectF boundingRect() const override { return rect_; }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

  const std::pair<quint64, double>& getPoint() const { return point_; }
  quint64 getSpot() const { return point_.first; }
  /// "Spectrum index: %0", the spot counted from 1. Made when asked (the view shows it): a
  /// text kept by each of tens of thousands of particles would cost more than they do.
  QString getToolTip() const;

protected:
  QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
  std::pair<quint64, double> point_;
  double x_;
  double y_;
  double size_;
  QRectF rect_;
};
