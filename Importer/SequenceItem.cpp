/*
 * Draws one source as a picture with region outlines and keeps its placement in step with the
 * importer. setImageIndex picks an optical image or a chequered placeholder, sets the item's
 * transform, builds the outlines as hidden child items and has updateShape merge them. Drags, and
 * transforms set from outside, run the other way through itemChange, which takes the picture's own
 * placement out and stores the rest in the importer. The merged shape exists twice, as a path for
 * the toolkit and as integer polygons for the overlap test that painting runs, and both must
 * change together.
 */
#include "Importer/SequenceItem.h"

#include <QBrush>
#include <QColor>
#include <QCursor>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPen>
#include <QStyleOptionGraphicsItem>

#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "Common/ImageLoader.h"
#include "Common/TransformConversions.h"
#include "tavri/ms/ImageRecord.h"
#include "tavri/ms/PolygonSet.h"

using tavri::ms::PolygonSet;
using tavri::ms::TransformMatrix;

namespace {

// Above this many polygons outlines and shapes fall back to their bounding rectangles.
constexpr std::size_t sequenceItemPolygonLimit = 1000;

// The closing line back to the start matters: sequenceItemIntegerPolygons skips move points, so a
// 10 by 5 rectangle at the origin still yields all four corners, (0,5), (10,5), (10,0) and (0,0).
QPainterPath sequenceItemRectanglePath(const QRectF& rect) {
  QPainterPath path;
  path.moveTo(rect.x(), rect.y());
  path.lineTo(rect.x(), rect.y() + rect.height());
  path.lineTo(rect.x() + rect.width(), rect.y() + rect.height());
  path.lineTo(rect.x() + rect.width(), rect.y());
  path.lineTo(rect.x(), rect.y());
  return path;
}

// Polygons are merged one after another in picture pixels, positive ones added and the others cut
// out, so a hole takes effect only on area merged before it. 1000 polygons are still merged
// singly; from 1001 on the bounding box stands in for them.
QPainterPath sequenceItemOutlinePath(const PolygonSet& polygons, const QTransform& worldToPicture) {
  if (polygons.size() > sequenceItemPolygonLimit) {
    const PolygonSet::BoundingBox box = polygons.getBoundingBox();
    return worldToPicture.map(sequenceItemRectanglePath(QRectF(box.x, box.y, box.width, box.height)));
  }
  QPainterPath path;
  for (std::size_t i = 0; i < polygons.size(); ++i) {
    const PolygonSet::Polygon& polygon = polygons.getPolygon(i);
    if (polygon.empty()) continue;
    QPainterPath part;
    part.moveTo(polygon.back().x, polygon.back().y);
    for (const PolygonSet::Point& point : polygon) part.lineTo(point.x, point.y);
    part = worldToPicture.map(part);
    path = polygons.isOrientationPositive(i) ? path.united(part) : path.subtracted(part);
  }
  return path;
}

ClipperLib::Paths sequenceItemIntegerPolygons(const QPainterPath& path) {
  ClipperLib::Paths polygons;
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element element = path.elementAt(i);
    if (element.isMoveTo()) {
      polygons.emplace_back();
    } else if (element.isLineTo()) {
      if (polygons.empty()) polygons.emplace_back();
      // The cast drops the fraction, so adding 0.5 first rounds coordinates from zero up to the
      // nearest integer: 2.4 becomes 2 and 2.6 becomes 3.
      polygons.back().emplace_back(static_cast<ClipperLib::cInt>(static_cast<long long>(element.x + 0.5)),
                                   static_cast<ClipperLib::cInt>(static_cast<long long>(element.y + 0.5)));
    }
  }
  polygons.erase(std::remove_if(polygons.begin(), polygons.end(), [](const auto& p) { return p.empty(); }),
                 polygons.end());
  return polygons;
}

// Degrees of the point's direction about the centre, measured from the y axis.
double sequenceItemAngle(const QPointF& point, const QPointF& centre) {
  const double dx = point.x() - centre.x();
  const double dy = point.y() - centre.y();
  // At the centre itself there is no direction, and the division below would be by zero.
  if (dx == 0.0 && dy == 0.0) return 0.0;
  const double angle = std::acos(dy / std::sqrt(dx * dx + dy * dy)) * 57.2957795;
  // acos cannot tell left from right, so the sign comes from dx. About the origin, (0,1) has angle
  // 0 and (1,0) has -90, and rotating by the difference, -90, carries the first point onto the
  // second.
  return dx > 0.0 ? -angle : angle;
}

TransformMatrix sequenceItemTranslation(double x, double y) {
  TransformMatrix translation;
  translation(0, 3) = x;
  translation(1, 3) = y;
  return translation;
}

}  // namespace

SequenceItem::SequenceItem(tavri::ms::importer::Importer* importer, tavri::ms::importer::SourceId id)
    : importer_(importer), sourceId_(id) {
  setCursor(Qt::OpenHandCursor);
  setFlag(ItemIsSelectable);
  setFlag(ItemSendsGeometryChanges);
  setImageIndex(0);
}

// The outlines must be gone before the QGraphicsItem base is destroyed: it deletes the children it
// still has, and the shared pointers own the same objects.
SequenceItem::~SequenceItem() { outlines_.clear(); }

TransformMatrix SequenceItem::pictureToWorld() const {
  return tavri::ms::multiplyTransforms(toTransformMatrix(imageToWorld_), toTransformMatrix(pictureToImage_));
}

// Picture and both placement transforms are settled first, because setTransform reaches
// itemChange, which divides exactly these transforms out again; stale ones would store a wrong
// world transform. The outlines follow, since their paths are in pixels of the new picture.
// Rebuilding hides every outline and reads the ignore flags from the regions anew.
void SequenceItem::setImageIndex(int index) {
  const auto& source = importer_->getSource(sourceId_);
  const auto& images = source.getOpticalImages();
  if (index < -1 || index >= static_cast<int>(images.size())) index = -1;
  imageIndex_ = index;
  if (index == -1) {
    buildPlaceholder();
  } else {
    const tavri::ms::importer::SourceOpticalImage image = images[static_cast<std::size_t>(index)];
    ImageLoader loader(tavri::ms::ImageRecord{image.imageData, image.imageType}, nullptr);
    const QPixmap pixmap = loader.readPixmap();
    if (pixmap.isNull()) {
      buildPlaceholder();
    } else {
      picture_ = pixmap;
      pictureToImage_ = toQTransform(loader.getScaleTransform());
      imageToWorld_ = toQTransform(image.transform);
      // Pixel centres: image coordinates move by half a pixel before the image's transform.
      imageToWorld_.translate(0.5, 0.5);
    }
  }
  prepareGeometryChange();
  const TransformMatrix& world = importer_->getSourceTransform(sourceId_);
  setTransform(toQTransform(tavri::ms::multiplyTransforms(world, pictureToWorld())));

  outlines_.clear();
  ignored_.clear();
  buildOutlines(source.getRegions(), toQTransform(pictureToWorld()).inverted());
  updateShape();
}

// Sets the same three fields as a loaded image, with the raster in the image's place. The
// outlines' bounds in raster pixels give the size, and their smallest corner becomes the picture's
// origin: points from (3,4) to (13,9) make a 10 by 5 picture whose pixel (0,0) lies at raster
// (3,4). Only top-level regions are measured.
void SequenceItem::buildPlaceholder() {
  const auto& source = importer_->getSource(sourceId_);
  imageToWorld_ = toQTransform(source.getRasterTransform(0));
  pictureToImage_ = QTransform();
  const QTransform worldToRaster = imageToWorld_.inverted();
  const double largest = std::numeric_limits<float>::max();
  double minX = largest, minY = largest, maxX = -largest, maxY = -largest;
  for (const auto& region : source.getRegions()) {
    for (const PolygonSet::Polygon& polygon : region->getPolygons().getPolygons()) {
      for (const PolygonSet::Point& point : polygon) {
        const QPointF mapped = worldToRaster.map(QPointF(point.x, point.y));
        minX = std::min(minX, mapped.x());
        minY = std::min(minY, mapped.y());
        maxX = std::max(maxX, mapped.x());
        maxY = std::max(maxY, mapped.y());
      }
    }
  }
  if (minX > maxX || minY > maxY) {
    // No outline at all: a picture of no size at the raster's origin.
    minX = minY = maxX = maxY = 0.0;
  }
  imageToWorld_ = toQTransform(
      tavri::ms::multiplyTransforms(toTransformMatrix(imageToWorld_), sequenceItemTranslation(minX, minY)));

  const int width = static_cast<int>(maxX - minX);
  const int height = static_cast<int>(maxY - minY);
  if (width <= 0 || height <= 0) {
    picture_ = QPixmap();
    return;
  }
  picture_ = QPixmap(width, height);
  picture_.fill(Qt::transparent);
  QPainter painter(&picture_);
  constexpr int square = 10;
  for (int row = 0; row * square < height; ++row) {
    for (int column = 0; column * square < width; ++column) {
      painter.fillRect(column * square, row * square, square, square,
                       (row + column) % 2 == 0 ? QColor(Qt::white) : QColor(Qt::lightGray));
    }
  }
  painter.setPen(QPen(Qt::black, 2));
  painter.drawRect(0, 0, width, height);
  // The view's y axis points up: mirror so that the text reads upright there.
  const int centreX = (width - 1) / 2;
  const int centreY = (height - 1) / 2;
  // Points pass through these three calls last to first, so y turns into 2 * centreY - y: at
  // height 101, y 10 lands on 90.
  painter.translate(centreX, centreY);
  painter.scale(1, -1);
  painter.translate(-centreX, -centreY);
  painter.drawText(QRect(0, 0, width, height), Qt::AlignCenter,
                   tr("imzML (no overview available)\r\n%1").arg(QString::fromStdString(source.getName())));
}

// Outlines are child items with paths in picture pixels, so they follow every move of the item by
// themselves. The recursion gives nested regions entries of their own in the same maps.
void SequenceItem::buildOutlines(const std::vector<RegionPtr>& regions, const QTransform& worldToPicture) {
  for (const RegionPtr& region : regions) {
    QColor color(QString::fromStdString(region->getColor()));
    // The pen copies the colour before its alpha drops, so only the fill turns half transparent;
    // width 0 keeps the line one device pixel wide at any zoom.
    const QPen pen(color, 0);
    color.setAlpha(128);
    auto outline = std::make_shared<QGraphicsPathItem>(sequenceItemOutlinePath(region->getPolygons(), worldToPicture));
    outline->setPen(pen);
    outline->setBrush(QBrush(color));
    outline->setParentItem(this);
    outline->hide();
    outlines_[region] = outline;
    ignored_[region] = region->getIgnore() != 0;
    buildOutlines(region->getChildren(), worldToPicture);
  }
}

QGraphicsPathItem* SequenceItem::getOutline(const RegionPtr& region) const {
  const auto found = outlines_.find(region);
  return found == outlines_.end() ? nullptr : found->second.get();
}

void SequenceItem::updateShape() {
  if (outlines_.empty()) return;
  ClipperLib::Paths polygons;
  for (const auto& entry : outlines_) {
    const auto ignored = ignored_.find(entry.first);
    if (ignored != ignored_.end() && ignored->second) continue;
    const ClipperLib::Paths part = sequenceItemIntegerPolygons(entry.second->path());
    polygons.insert(polygons.end(), part.begin(), part.end());
  }
  // Self-crossings that rounding may leave are resolved before the union. A union counts subject
  // and clip paths alike, so a clip set alone is merged with itself.
  ClipperLib::SimplifyPolygons(polygons, ClipperLib::pftNonZero);
  ClipperLib::Clipper clipper;
  clipper.AddPaths(polygons, ClipperLib::ptClip, true);
  ClipperLib::Paths united;
  clipper.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero, ClipperLib::pftNonZero);

  QPainterPath path;
  for (const ClipperLib::Path& polygon : united) {
    if (polygon.empty()) continue;
    path.moveTo(static_cast<double>(polygon.front().X), static_cast<double>(polygon.front().Y));
    for (const ClipperLib::IntPoint& point : polygon) {
      path.lineTo(static_cast<double>(point.X), static_cast<double>(point.Y));
    }
  }
  if (united.size() > sequenceItemPolygonLimit) {
    path = sequenceItemRectanglePath(path.boundingRect());
    united = sequenceItemIntegerPolygons(path);
  }
  prepareGeometryChange();
  shapePath_ = path;
  shapePolygons_ = std::move(united);
  // One counter serves all items. overlaps_ is keyed by address, and an item created where a
  // deleted one stood gets a number no entry remembers, so an old result is not taken for it.
  static std::uint64_t shapeVersions = 0;
  shapeVersion_ = ++shapeVersions;
  update();
}

void SequenceItem::setCropped(bool on) {
  prepareGeometryChange();
  setFlag(ItemClipsToShape, on);
}

// Within a scene the call comes back through itemChange, which stores the world transform in the
// importer; without a scene nothing is stored.
void SequenceItem::setWorldTransform(const QTransform& world) {
  setTransform(toQTransform(tavri::ms::multiplyTransforms(toTransformMatrix(world), pictureToWorld())));
  if (scene()) scene()->update();
}

void SequenceItem::showRegion(RegionPtr region) {
  if (QGraphicsPathItem* outline = getOutline(region)) outline->show();
}

void SequenceItem::hideRegion(RegionPtr region) {
  if (QGraphicsPathItem* outline = getOutline(region)) {
    outline->hide();
    return;
  }
  for (const auto& entry : outlines_) entry.second->hide();
}

void SequenceItem::ignoreRegionForShape(RegionPtr region, bool b) {
  ignored_[region] = b;
  updateShape();
}

QRectF SequenceItem::boundingRect() const { return QRectF(0, 0, picture_.width(), picture_.height()); }

QPainterPath SequenceItem::shape() const { return shapePath_; }

QList<QGraphicsItem*> SequenceItem::collidingOtherItems() const {
  QList<QGraphicsItem*> others;
  if (!scene() || shapePolygons_.empty()) return others;
  // Hidden items (the outlines of other data sets) do not count: only what shows overlaps.
  for (QGraphicsItem* item : scene()->items()) {
    if (item == this || item->parentItem() == this || !item->isVisible()) continue;
    const auto* other = dynamic_cast<const SequenceItem*>(item);
    if (other ? collidesWithShapeOf(*other) : collidesWithItem(item, Qt::IntersectsItemShape)) others.append(item);
  }
  return others;
}

// Two cheap answers come first: bounding boxes that lie apart in the scene, then a remembered
// result. Only after that are the polygons clipped, and the shapes overlap when the intersection
// leaves any polygon.
bool SequenceItem::collidesWithShapeOf(const SequenceItem& other) const {
  if (shapePolygons_.empty() || other.shapePolygons_.empty()) return false;
  const QRectF mine = mapToScene(shapePath_.boundingRect()).boundingRect();
  const QRectF theirs = other.mapToScene(other.shapePath_.boundingRect()).boundingRect();
  if (!mine.intersects(theirs)) return false;
  // Painting asks every pair at every frame; a drag changes only the pairs of one item.
  const QTransform otherToThis = other.itemTransform(this);
  const auto remembered = overlaps_.find(&other);
  if (remembered != overlaps_.end() && remembered->second.version == shapeVersion_ &&
      remembered->second.otherVersion == other.shapeVersion_ && remembered->second.otherToThis == otherToThis) {
    return remembered->second.result;
  }
  // Both shapes in this item's picture pixels, in sixteenths so that a finer picture keeps its detail.
  constexpr double scale = 16.0;
  const auto scaled = [scale](const ClipperLib::Paths& paths, const QTransform& transform) {
    ClipperLib::Paths result;
    result.reserve(paths.size());
    for (const ClipperLib::Path& path : paths) {
      ClipperLib::Path mapped;
      mapped.reserve(path.size());
      for (const ClipperLib::IntPoint& point : path) {
        const QPointF p = transform.map(QPointF(static_cast<double>(point.X), static_cast<double>(point.Y)));
        mapped.emplace_back(static_cast<ClipperLib::cInt>(std::llround(p.x() * scale)),
                            static_cast<ClipperLib::cInt>(std::llround(p.y() * scale)));
      }
      result.push_back(std::move(mapped));
    }
    return result;
  };
  ClipperLib::Clipper clipper;
  clipper.AddPaths(scaled(shapePolygons_, QTransform()), ClipperLib::ptSubject, true);
  clipper.AddPaths(scaled(other.shapePolygons_, otherToThis), ClipperLib::ptClip, true);
  ClipperLib::Paths overlap;
  clipper.Execute(ClipperLib::ctIntersection, overlap, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  const bool result = !overlap.empty();
  // The answer is the same from both sides, so it goes into both maps, each with the placement as
  // its owner will ask for it: three items painted in turn ask six times but clip three times at
  // most.
  overlaps_[&other] = Overlap{shapeVersion_, other.shapeVersion_, otherToThis, result};
  other.overlaps_[this] = Overlap{other.shapeVersion_, shapeVersion_, itemTransform(&other), result};
  return result;
}

void SequenceItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  painter->drawPixmap(QPointF(0, 0), picture_);
  if (isSelected()) painter->fillRect(boundingRect(), QColor(128, 128, 255, 96));
  if (!collidingOtherItems().isEmpty()) painter->fillRect(boundingRect(), QColor(255, 128, 128, 96));
}

void SequenceItem::bringToFront() {
  for (QGraphicsItem* item : collidingOtherItems()) item->setZValue(0);
  setZValue(1);
}

void SequenceItem::mousePressEvent(QGraphicsSceneMouseEvent* event) {
  event->accept();
  if (isSelected()) return;
  setCursor(Qt::ClosedHandCursor);
  if (QGraphicsScene* itemScene = scene()) {
    // The emptied selection stays unannounced, so listeners get a single selectionChanged, from
    // setSelected below.
    const bool blocked = itemScene->blockSignals(true);
    itemScene->clearSelection();
    itemScene->blockSignals(blocked);
  }
  setSelected(true);
  bringToFront();
}

void SequenceItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) {
    // pos and lastPos are in the item's own coordinates, so the step goes in front of the
    // transform, where it acts first: 3 picture pixels at scale 2 move the item by 6 scene units.
    const QPointF delta = event->pos() - event->lastPos();
    setTransform(QTransform::fromTranslate(delta.x(), delta.y()) * transform());
  }
  if (event->buttons() & Qt::RightButton) {
    const QPointF centre = shapePath_.boundingRect().center();
    const double degrees = sequenceItemAngle(event->pos(), centre) - sequenceItemAngle(event->lastPos(), centre);
    QTransform rotation;
    rotation.rotate(degrees);
    setTransform(QTransform::fromTranslate(-centre.x(), -centre.y()) * rotation *
                 QTransform::fromTranslate(centre.x(), centre.y()) * transform());
  }
  bringToFront();
}

void SequenceItem::mouseReleaseEvent(QGraphicsSceneMouseEvent*) { setCursor(Qt::OpenHandCursor); }

// Transforms are written back only within a scene, so those set while the item is being built
// leave the importer alone. The toolkit reports them only because the constructor sets
// ItemSendsGeometryChanges.
QVariant SequenceItem::itemChange(GraphicsItemChange change, const QVariant& value) {
  QGraphicsScene* itemScene = scene();
  if (itemScene) {
    if (change == ItemTransformHasChanged) {
      // Only the world transform S is the source's: T = S × I × P, so S = T × P⁻¹ × I⁻¹.
      const TransformMatrix world = tavri::ms::multiplyTransforms(
          toTransformMatrix(transform()), tavri::ms::invertTransform(pictureToWorld()));
      importer_->setSourceTransform(sourceId_, world);
      itemScene->update();
    }
    // The scene rectangle only grows here, so an item dragged outwards stays within reach of the
    // view; SequenceView::on_fitInView_clicked draws it tight again.
    itemScene->setSceneRect(itemScene->sceneRect().united(mapToScene(shapePath_.boundingRect()).boundingRect()));
  }
  return QGraphicsItem::itemChange(change, value);
}
