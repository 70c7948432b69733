#pragma once

#include <QMetaObject>
#include <QTransform>

#include "Plotter/PlotItem.h"

/// Shows another plot item with its intensities rescaled: stretched to the plot area's height
/// or normalised to [0, 1]. Hits and tool tips come from the source in its own coordinates.
class ScaledProxyItem : public PlotItem {
  Q_OBJECT

public:
  enum class ScaleMode {
    None = 0,
    /// The source's intensity range fills the plot area's height, whatever the visible y range.
    FitHeight = 1,
    /// The source's intensity range becomes [0, 1].
    Normalize = 2
  };

  explicit ScaledProxyItem(QObject* parent);

  /// The source's changes become the proxy's; a destroyed source leaves the proxy without one.
  void setSourceItem(PlotItem* item);
  PlotItem* getSourceItem() const { return source_; }
  void setScaleMode(ScaleMode mode);
  ScaleMode getScaleMode() const { return mode_; }

  void paint(QPainter* painter, const QTransform& dataToPixel, QRectF pixelRect, DataRect visible) override;
  /// The source's x range; y [0, 0] when stretched, [0, share of the source's height] when normalised.
  DataRect getDataRect(double xFrom, double xTo) const override;
  /// The source's x range; y [0, 0] when stretched, [0, 1] when normalised.
  DataRect getBoundingRect() const override;
  /// The source's hit under the scaling of the last paint, naming the proxy.
  PlotHit findNearest(QPointF pixelPos, const std::function<QPointF(const QPointF&)>& dataToPixel) const override;
  QString getToolTip(const PlotHit& hit) const override;

private:
  PlotItem* source_ = nullptr;
  ScaleMode mode_ = ScaleMode::None;
  QTransform scale_;
  QTransform inverse_;
  QMetaObject::Connection sourceChanged_;
  QMetaObject::Connection sourceDestroyed_;
};
