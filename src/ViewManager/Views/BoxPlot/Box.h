#pragma once

#include <QGraphicsItem>
#include <QImage>
#include <QRect>
#include <QRectF>
#include <QTransform>

#include <cstddef>
#include <cstdint>
#include <vector>

class BoxplotEntry;
class CloudParticle;
class QGraphicsLineItem;
class QGraphicsRectItem;

/// One entry of the box plot in its own coordinates (y = intensity, x from 0 to 2.9 box
/// widths): the box from the lower to the upper quartile with the median, the whiskers with
/// their caps at the quantile values, and beside it the point cloud: the points inside the
/// quantiles drawn as pictures, the points outside as selectable `CloudParticle` children.
/// The box draws the pictures of its particles too while they are not selected: tens of
/// thousands of them repaint as one picture.
class Box : public QGraphicsItem {
public:
  /// The row's intensity range sets the box width (a twelfth of it), shared by the row's boxes.
  Box(BoxplotEntry* entry, double rowRange, int lineWidth, QGraphicsItem* parent);
  ~Box() override;

  /// The box, the cloud and the dots' overhang at the lowest and highest point.
  QRectF boundingRect() const override { return boundingRect_; }
  /// Draws the inside points and the particles that are not selected; the lines are children.
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

  BoxplotEntry* getEntry() const { return entry_; }
  double getWidth() const { return width_; }
  double getDotSize() const { return dotSize_; }
  QGraphicsRectItem* getRectangle() const { return rectangle_; }
  QGraphicsLineItem* getMedianLine() const { return median_; }
  QGraphicsLineItem* getLowerCap() const { return lowerCap_; }
  QGraphicsLineItem* getUpperCap() const { return upperCap_; }
  QGraphicsLineItem* getLowerWhisker() const { return lowerWhisker_; }
  QGraphicsLineItem* getUpperWhisker() const { return upperWhisker_; }
  const std::vector<CloudParticle*>& getParticles() const { return particles_; }
  /// A particle was selected or let go: the picture of the unselected ones is made again.
  void onParticleSelectionChanged();

private:
  /// The inside points on the painter's device, made again only when the transform or the
  /// visible part of the cloud changes: a box of 10^5 points repaints as one picture.
  void paintCloud(QPainter* painter);
  /// Each point's picture scaled into its square, for transforms that are more than a scale.
  void paintCloudPointByPoint(QPainter* painter);
  void renderCloud(const QTransform& device, const QRect& area);
  bool hasPoints() const;

  BoxplotEntry* entry_;
  double width_;
  double boxRight_;
  double boxCentre_;
  double capWidth_;
  double cloudWidth_;
  double cloudLeft_;
  double cloudRight_;
  double cloudCentre_;
  double dotSize_;
  QGraphicsRectItem* rectangle_ = nullptr;
  QGraphicsLineItem* median_ = nullptr;
  QGraphicsLineItem* lowerCap_ = nullptr;
  QGraphicsLineItem* upperCap_ = nullptr;
  QGraphicsLineItem* lowerWhisker_ = nullptr;
  QGraphicsLineItem* upperWhisker_ = nullptr;
  std::vector<CloudParticle*> particles_;
  QRectF boundingRect_;
  int lineWidth_;

  QImage cloud_;
  QTransform cloudTransform_;
  QRect cloudArea_;
  const void* cloudPoints_ = nullptr;
  std::size_t cloudPointCount_ = 0;
  std::uint64_t selection_ = 0;
  std::uint64_t cloudSelection_ = 0;
};
