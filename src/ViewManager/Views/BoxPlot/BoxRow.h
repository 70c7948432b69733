#pragma once

#include <QGraphicsItem>
#include <QRectF>

#include <vector>

class Box;
class BoxplotEntry;

/// One row of the box plot: the boxes of its entries side by side on one intensity scale,
/// intensity growing upwards. Its own rectangle spans the boxes in x and the row's intensity
/// range in y (negated: scene y grows downwards).
class BoxRow : public QGraphicsItem {
public:
  /// Entries in column order, never empty.
  BoxRow(std::vector<BoxplotEntry*> entries, int lineWidth, QGraphicsItem* parent);
  ~BoxRow() override;

  QRectF boundingRect() const override { return boundingRect_; }
  /// Draws nothing: the boxes are children.
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

  std::vector<Box*> getBoxes() const { return boxes_; }

private:
  std::vector<Box*> boxes_;
  QRectF boundingRect_;
};
