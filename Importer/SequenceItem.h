#pragma once

#include <QGraphicsItem>
#include <QObject>
#include <QPainterPath>
#include <QPixmap>
#include <QTransform>

#include <clipper.hpp>  // for the shape's polygons

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "tavri/ms/importer/Importer.h"
#include "tavri/ms/importer/Region.h"

class QGraphicsPathItem;

/// One data set of an import on the sequence view's plane: an optical image of the source (or
/// a drawn placeholder) placed by the image's own transform and the source's world transform,
/// with hidden outlines of its regions. Dragging moves it, dragging with the right button
/// rotates it; every change of its transform is written back as the source's world transform.
/// Its shape, the union of the regions taken into the import, is where it can be grabbed and
/// what counts when data sets overlap.
class SequenceItem : public QObject, public QGraphicsItem {
  Q_OBJECT
  Q_INTERFACES(QGraphicsItem)

public:
  using RegionPtr = std::shared_ptr<tavri::ms::importer::Region>;

  SequenceItem(tavri::ms::importer::Importer* importer, tavri::ms::importer::SourceId id);
  ~SequenceItem() override;

  /// An index outside the source's images shows the placeholder and is kept as -1; an image
  /// that cannot be read shows the placeholder too but keeps its index.
  void setImageIndex(int index);
  int getImageIndex() const { return imageIndex_; }
  void setCropped(bool on);
  void setWorldTransform(const QTransform& world);
  /// Gives every item colliding with this one z value 0 and this one 1.
  void bringToFront();
  /// Visible items of the scene, not this item's own outlines, that collide with the shape.
  QList<QGraphicsItem*> collidingOtherItems() const;
  /// The two shapes overlap (areas, not just touching edges).
  bool collidesWithShapeOf(const SequenceItem& other) const;

  tavri::ms::importer::SourceId getSourceId() const { return sourceId_; }
  const QPixmap& getPicture() const { return picture_; }
  const QTransform& getImageToWorld() const { return imageToWorld_; }
  const QTransform& getPictureToImage() const { return pictureToImage_; }
  /// The outline item of a region, null when the region has none here.
  QGraphicsPathItem* getOutline(const RegionPtr& region) const;

  QRectF boundingRect() const override;
  QPainterPath shape() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public Q_SLOTS:
  void showRegion(RegionPtr region);
  /// A region without outline here, a null one included, hides every outline.
  void hideRegion(RegionPtr region);
  void ignoreRegionForShape(RegionPtr region, bool b);

protected:
  void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
  void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
  QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
  void buildPlaceholder();
  void buildOutlines(const std::vector<RegionPtr>& regions, const QTransform& worldToPicture);
  void updateShape();
  /// P × I: picture pixels to the source's world frame, before its world transform.
  tavri::ms::TransformMatrix pictureToWorld() const;

  tavri::ms::importer::Importer* importer_;
  tavri::ms::importer::SourceId sourceId_;
  std::map<RegionPtr, std::shared_ptr<QGraphicsPathItem>> outlines_;
  std::map<RegionPtr, bool> ignored_;
  QPixmap picture_;
  QPainterPath shapePath_;
  // The shape as the clipping library's polygons, in picture pixels: overlaps are computed on
  // these, since the toolkit's path intersection is far too slow for shapes of many polygons.
  ClipperLib::Paths shapePolygons_;
  // A number no other shape had: a remembered overlap holds while both numbers and the items'
  // relative placement are unchanged.
  std::uint64_t shapeVersion_ = 0;
  struct Overlap {
    std::uint64_t version = 0;
    std::uint64_t otherVersion = 0;
    QTransform otherToThis;
    bool result = false;
  };
  mutable std::map<const SequenceItem*, Overlap> overlaps_;
  QTransform imageToWorld_;
  QTransform pictureToImage_;
  int imageIndex_ = 0;
};
