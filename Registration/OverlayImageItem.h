#pragma once

#include <QGraphicsPixmapItem>

class QPainter;
class QStyleOptionGraphicsItem;
class QWidget;

/// A pixmap drawn with a painter composition mode over what lies below it, so that two images
/// can be compared where they overlap. Starts with Difference.
class OverlayImageItem : public QGraphicsPixmapItem {
public:
  explicit OverlayImageItem(QGraphicsItem* parent = nullptr);

  /// A QPainter::CompositionMode; the item repaints.
  void setCompositionMode(int mode);
  int getCompositionMode() const { return compositionMode_; }

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
  int compositionMode_;
};
