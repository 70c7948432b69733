#include "src/ViewManager/Views/BoxPlot/Box.h"

#include <QBrush>
#include <QColor>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "src/ViewManager/Views/BoxPlot/BoxplotDotPictures.h"
#include "src/ViewManager/Views/BoxPlot/BoxplotEntry.h"
#include "src/ViewManager/Views/BoxPlot/CloudParticle.h"

namespace {

// The jitter of a cloud: the box's own generator, so that restarting it changes no other
// user of random numbers. x = r / 32767 × (b − a) + a with r uniform in [0, 32767].
class BoxJitter {
public:
  explicit BoxJitter(unsigned seed) : engine_(seed) {}
  double between(double a, double b) {
    const auto r = static_cast<double>(engine_() % 32768u);
    return r / 32767.0 * (b - a) + a;
  }

private:
  std::mt19937 engine_;
};

// The seeds: the inside points stand still from one repaint to the next, and so do the particles.
constexpr unsigned kBoxInsideSeed = 0;
constexpr unsigned kBoxParticleSeed = 1;

QGraphicsLineItem* boxLine(double x1, double y1, double x2, double y2, const QPen& pen, QGraphicsItem* parent) {
  auto* line = new QGraphicsLineItem(x1, y1, x2, y2, parent);
  line->setPen(pen);
  return line;
}

// A dot picture at the size it is drawn, as log(1 − opacity) per pixel.
struct BoxSprite {
  int width;
  int height;
  std::vector<float> logTransparency;
};

BoxSprite boxSprite(BoxplotDot dot, const QRectF& size) {
  BoxSprite sprite{std::max(1, qRound(size.width())), std::max(1, qRound(size.height())), {}};
  const QImage scaled = boxplotDotPicture(dot)
                            .scaled(sprite.width, sprite.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  sprite.logTransparency.resize(static_cast<std::size_t>(sprite.width) * sprite.height);
  for (int v = 0; v < sprite.height; ++v) {
    const auto* line = reinterpret_cast<const QRgb*>(scaled.constScanLine(v));
    for (int u = 0; u < sprite.width; ++u) {
      // An opaque pixel covers whatever lies below: far below any count of dots could reach.
      const float alpha = std::min(static_cast<float>(qAlpha(line[u])) / 255.f, 0.999999f);
      sprite.logTransparency[static_cast<std::size_t>(v) * sprite.width + u] = std::log1p(-alpha);
    }
  }
  return sprite;
}

// Dots of one colour drawn one over the other leave that colour at the opacity 1 − Π(1 − αᵢ),
// whatever the order. So the dots are counted per device pixel of their corner first, and each
// corner's count then darkens its dot's pixels once: the cost follows the pixels, not the points.
class BoxDotLayer {
public:
  BoxDotLayer(const QRect& area, BoxSprite sprite)
      : area_(area),
        sprite_(std::move(sprite)),
        gridWidth_(area.width() + sprite_.width - 1),
        gridHeight_(area.height() + sprite_.height - 1),
        counts_(static_cast<std::size_t>(gridWidth_) * gridHeight_, 0) {}

  void add(double left, double top) {
    const int x = qRound(left) - area_.left() + sprite_.width - 1;
    const int y = qRound(top) - area_.top() + sprite_.height - 1;
    if (x < 0 || y < 0 || x >= gridWidth_ || y >= gridHeight_) return;
    ++counts_[static_cast<std::size_t>(y) * gridWidth_ + x];
  }

  // The layer's transparency over the area, row by row.
  std::vector<float> transparency() const {
    const int width = area_.width();
    const int height = area_.height();
    std::vector<float> logTransparency(static_cast<std::size_t>(width) * height, 0.f);
    for (int gy = 0; gy < gridHeight_; ++gy) {
      for (int gx = 0; gx < gridWidth_; ++gx) {
        const std::uint32_t count = counts_[static_cast<std::size_t>(gy) * gridWidth_ + gx];
        if (count == 0) continue;
        const int left = gx - (sprite_.width - 1);
        const int top = gy - (sprite_.height - 1);
        const int u0 = std::max(0, -left);
        const int u1 = std::min(sprite_.width, width - left);
        for (int v = std::max(0, -top); v < std::min(sprite_.height, height - top); ++v) {
          float* row = logTransparency.data() + static_cast<std::size_t>(top + v) * width + left;
          const float* dot = sprite_.logTransparency.data() + static_cast<std::size_t>(v) * sprite_.width;
          for (int u = u0; u < u1; ++u) row[u] += static_cast<float>(count) * dot[u];
        }
      }
    }
    for (float& value : logTransparency) value = std::exp(value);
    return logTransparency;
  }

private:
  QRect area_;
  BoxSprite sprite_;
  int gridWidth_;
  int gridHeight_;
  std::vector<std::uint32_t> counts_;
};

}  // namespace

Box::Box(BoxplotEntry* entry, double rowRange, int lineWidth, QGraphicsItem* parent)
    : QGraphicsItem(parent),
      entry_(entry),
      width_(rowRange / 12),
      boxRight_(width_),
      boxCentre_(width_ / 2),
      capWidth_(width_ / 2),
      cloudWidth_(1.5 * width_),
      cloudLeft_(1.4 * width_),
      cloudRight_(2.9 * width_),
      cloudCentre_(2.15 * width_),
      dotSize_(0.225 * width_),
      lineWidth_(lineWidth) {
  const double w = width_;
  const double lowerQuartile = entry->getStatistic(BOXPLOT_LOWER_QUARTILE);
  const double median = entry->getStatistic(BOXPLOT_MEDIAN);
  const double upperQuartile = entry->getStatistic(BOXPLOT_UPPER_QUARTILE);
  const double lowerQuantile = entry->getLowerQuantileValue();
  const double upperQuantile = entry->getUpperQuantileValue();

  // Cosmetic pens: as many device pixels wide as the line width says (0: one pixel), whatever
  // the zoom and however differently the rows are scaled in x and y.
  QPen solid(QBrush(Qt::black), lineWidth);
  solid.setCosmetic(true);
  QPen dashed(solid);
  dashed.setStyle(Qt::DashLine);
  rectangle_ = new QGraphicsRectItem(0, lowerQuartile, w, upperQuartile - lowerQuartile, this);
  rectangle_->setPen(solid);
  rectangle_->setBrush(Qt::NoBrush);
  median_ = boxLine(0, median, w, median, solid, this);
  lowerCap_ = boxLine(w / 4, lowerQuantile, 3 * w / 4, lowerQuantile, solid, this);
  upperCap_ = boxLine(w / 4, upperQuantile, 3 * w / 4, upperQuantile, solid, this);
  lowerWhisker_ = boxLine(boxCentre_, lowerQuantile, boxCentre_, lowerQuartile, dashed, this);
  lowerWhisker_->setVisible(lowerQuantile != lowerQuartile);
  upperWhisker_ = boxLine(boxCentre_, upperQuantile, boxCentre_, upperQuartile, dashed, this);
  upperWhisker_->setVisible(upperQuantile != upperQuartile);

  const double s = dotSize_;
  BoxJitter jitter(kBoxParticleSeed);
  for (const auto& point : entry->getOutsidePoints()) {
    particles_.push_back(
        new CloudParticle(point, jitter.between(cloudLeft_ + s / 2, cloudRight_ - s / 2), point.second, s, this));
  }
  const double minimum = entry->getStatistic(BOXPLOT_MINIMUM);
  const double maximum = entry->getStatistic(BOXPLOT_MAXIMUM);
  boundingRect_ = QRectF(0, minimum - s / 2, cloudRight_, maximum - minimum + s);
}

Box::~Box() = default;

bool Box::hasPoints() const { return !entry_->getInsidePoints().empty() || !particles_.empty(); }

void Box::onParticleSelectionChanged() {
  ++selection_;
  update();
}

void Box::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  if (!hasPoints() || !(dotSize_ > 0)) return;
  if (painter->worldTransform().type() > QTransform::TxScale) {
    paintCloudPointByPoint(painter);
    return;
  }
  paintCloud(painter);
}

void Box::paintCloudPointByPoint(QPainter* painter) {
  const QImage& picture = boxplotDotPicture(BoxplotDot::INSIDE);
  const double s = dotSize_;
  BoxJitter jitter(kBoxInsideSeed);
  for (const auto& point : entry_->getInsidePoints()) {
    painter->drawImage(QRectF(jitter.between(cloudLeft_, cloudRight_ - s), point.second - s / 2, s, s), picture);
  }
  for (const CloudParticle* particle : particles_) {
    if (!particle->isSelected()) painter->drawImage(particle->boundingRect(), boxplotDotPicture(BoxplotDot::OUTSIDE));
  }
}

void Box::paintCloud(QPainter* painter) {
  const auto& points = entry_->getInsidePoints();
  const double s = dotSize_;
  const QTransform device = painter->worldTransform();
  const double lowest = entry_->getStatistic(BOXPLOT_MINIMUM);
  const double highest = entry_->getStatistic(BOXPLOT_MAXIMUM);
  const QRectF cloud(cloudLeft_, lowest - s / 2, cloudWidth_, highest - lowest + s);
  const QPaintDevice* target = painter->device();
  const QRect area = device.mapRect(cloud).toAlignedRect() & QRect(0, 0, target->width(), target->height());
  if (area.isEmpty()) return;
  if (cloud_.isNull() || device != cloudTransform_ || area != cloudArea_ || points.data() != cloudPoints_ ||
      points.size() != cloudPointCount_ || selection_ != cloudSelection_) {
    renderCloud(device, area);
    cloudTransform_ = device;
    cloudArea_ = area;
    cloudPoints_ = points.data();
    cloudPointCount_ = points.size();
    cloudSelection_ = selection_;
  }
  painter->save();
  painter->resetTransform();
  painter->drawImage(area.topLeft(), cloud_);
  painter->restore();
}

void Box::renderCloud(const QTransform& device, const QRect& area) {
  const double s = dotSize_;
  const QRectF unit = device.mapRect(QRectF(0, 0, s, s));
  // The inside points first, the particles over them, as the particles are drawn above their box.
  // The transform only scales and moves: a square's corner nearest the device's origin.
  const auto left = [&device](double x, double width) { return device.m11() * (device.m11() < 0 ? x + width : x) + device.dx(); };
  const auto top = [&device](double y, double height) { return device.m22() * (device.m22() < 0 ? y + height : y) + device.dy(); };
  BoxDotLayer insideLayer(area, boxSprite(BoxplotDot::INSIDE, unit));
  BoxJitter jitter(kBoxInsideSeed);
  for (const auto& point : entry_->getInsidePoints()) {
    insideLayer.add(left(jitter.between(cloudLeft_, cloudRight_ - s), s), top(point.second - s / 2, s));
  }
  BoxDotLayer outsideLayer(area, boxSprite(BoxplotDot::OUTSIDE, unit));
  for (const CloudParticle* particle : particles_) {
    // A selected particle draws itself, in its own colour.
    if (particle->isSelected()) continue;
    const QRectF square = particle->boundingRect();
    outsideLayer.add(left(square.x(), square.width()), top(square.y(), square.height()));
  }
  const std::vector<float> inside = insideLayer.transparency();
  const std::vector<float> outside = outsideLayer.transparency();
  const QColor insideColor("#1e90ff");
  const QColor outsideColor("#f08080");
  const auto channel = [](int inner, float innerOpacity, int outer, float outerOpacity) {
    return qRound(static_cast<float>(outer) * outerOpacity +
                  static_cast<float>(inner) * innerOpacity * (1.f - outerOpacity));
  };
  cloud_ = QImage(area.width(), area.height(), QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < area.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(cloud_.scanLine(y));
    const std::size_t offset = static_cast<std::size_t>(y) * area.width();
    for (int x = 0; x < area.width(); ++x) {
      const float a = 1.f - inside[offset + x];
      const float b = 1.f - outside[offset + x];
      line[x] = qRgba(channel(insideColor.red(), a, outsideColor.red(), b),
                      channel(insideColor.green(), a, outsideColor.green(), b),
                      channel(insideColor.blue(), a, outsideColor.blue(), b), qRound(255.f * (b + a * (1.f - b))));
    }
  }
}
