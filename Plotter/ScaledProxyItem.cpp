/*
 * Draws another plot item through an extra y transform that paint works out from the scale mode
 * and the current view. paint stores that transform and findNearest reuses it, so hits match what
 * was last drawn; before the first paint it is the identity. The rectangles are computed afresh
 * from the source. Without a source, or while hidden, nothing is drawn or found and the rectangles
 * are zero.
 */
#include "Plotter/ScaledProxyItem.h"

#include <QPainter>

ScaledProxyItem::ScaledProxyItem(QObject* parent) : PlotItem(parent) {}

void ScaledProxyItem::setSourceItem(PlotItem* item) {
  // Both old connections go first: otherwise the previous source's destruction would clear source_
  // after a new one was set.
  disconnect(sourceChanged_);
  disconnect(sourceDestroyed_);
  source_ = item;
  if (item != nullptr) {
    sourceChanged_ = connect(item, &PlotItem::itemChanged, this, &PlotItem::itemChanged);
    sourceDestroyed_ = connect(item, &QObject::destroyed, this, [this] { source_ = nullptr; });
  }
  emitItemChanged();
}

void ScaledProxyItem::setScaleMode(ScaleMode mode) {
  mode_ = mode;
  emitItemChanged();
}

void ScaledProxyItem::paint(QPainter* painter, const QTransform& dataToPixel, QRectF pixelRect, DataRect visible) {
  if (source_ == nullptr || !isVisible()) return;
  QTransform t = dataToPixel;
  QTransform s;
  if (mode_ == ScaleMode::FitHeight) {
    // A view of zero height makes t singular, but the stretch needs its inverse. The tiny y scale
    // cancels out, because factor is measured through the same t.
    if (visible.height() == 0) t.setMatrix(t.m11(), t.m12(), t.m13(), t.m21(), 1e-10, t.m23(), t.m31(), 0, t.m33());
    if (!t.isInvertible()) return;
    const DataRect b = source_->getBoundingRect();
    const QPointF p1 = t.map(b.bottomRight());
    const QPointF p2 = t.map(b.topLeft());
    // A flat source has no height to stretch: it keeps scale 1 and lies on the top edge.
    const double factor = p1.y() == p2.y() ? 1.0 : -(pixelRect.height() / (p1.y() - p2.y()));
    // Reads left to right: data to pixels, stretch there, back to data. With p1.y 50, p2.y 250 and
    // an area starting at y 10 with height 400, factor is 2, so 50 lands on 10 and 250 on 410.
    s = t * QTransform::fromTranslate(0, -p1.y()) * QTransform::fromScale(1, factor) *
        QTransform::fromTranslate(0, pixelRect.y()) * t.inverted();
  } else if (mode_ == ScaleMode::Normalize) {
    const DataRect b = source_->getBoundingRect();
    // A flat source would divide by zero: scale 1 puts its line at 0.
    const double factor = b.height() == 0 ? 1.0 : 1.0 / b.height();
    // For a source from 20 to 120, intensity 70 becomes (70 - 20) / 100 = 0.5.
    s = QTransform::fromTranslate(0, -b.top()) * QTransform::fromScale(1, factor);
  }
  scale_ = s;
  inverse_ = s.inverted();
  DataRect sourceVisible = visible;
  // The source expects the visible range in its own units, so the y bounds go back through the
  // inverse.
  sourceVisible.setTop(static_cast<float>(inverse_.map(visible.topLeft()).y()));
  sourceVisible.setBottom(static_cast<float>(inverse_.map(visible.bottomLeft()).y()));
  // s applies first, then t. It must be the t that s was built with, including a replaced y scale.
  source_->paint(painter, s * t, pixelRect, sourceVisible);
}

DataRect ScaledProxyItem::getDataRect(double xFrom, double xTo) const {
  if (source_ == nullptr || !isVisible()) return DataRect(0, 0, 0, 0);
  const DataRect r = source_->getDataRect(xFrom, xTo);
  switch (mode_) {
    case ScaleMode::None:
      return r;
    case ScaleMode::FitHeight:
      return DataRect(r.left(), 0, r.width(), 0);
    case ScaleMode::Normalize: {
      const float height = source_->getBoundingRect().height();
      // Divides by the height of the whole source, not of the range: a part 50 high in a source
      // 200 high gives 0.25.
      return DataRect(r.left(), 0, r.width(), height == 0 ? 0.0f : r.height() / height);
    }
  }
  return r;
}

DataRect ScaledProxyItem::getBoundingRect() const {
  if (source_ == nullptr || !isVisible()) return DataRect(0, 0, 0, 0);
  const DataRect b = source_->getBoundingRect();
  switch (mode_) {
    case ScaleMode::None:
      return b;
    case ScaleMode::FitHeight:
      return DataRect(b.left(), 0, b.width(), 0);
    case ScaleMode::Normalize:
      return DataRect(b.left(), 0, b.width(), 1);
  }
  return b;
}

PlotHit ScaledProxyItem::findNearest(QPointF pixelPos, const std::function<QPointF(const QPointF&)>& dataToPixel) const {
  if (source_ == nullptr || !isVisible()) return PlotHit();
  const QTransform s = scale_;
  PlotHit hit = source_->findNearest(pixelPos, [&](const QPointF& p) { return dataToPixel(s.map(p)); });
  // A hit that names a different item keeps it, and getToolTip then asks that item directly.
  if (hit.item == source_) hit.item = const_cast<ScaledProxyItem*>(this);
  return hit;
}

QString ScaledProxyItem::getToolTip(const PlotHit& hit) const {
  if (hit.item == this) {
    if (source_ == nullptr) return QString();
    PlotHit sourceHit = hit;
    sourceHit.item = source_;
    return source_->getToolTip(sourceHit);
  }
  return hit.item != nullptr ? hit.item->getToolTip(hit) : QString();
}
