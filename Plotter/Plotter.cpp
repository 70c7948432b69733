/*
 * Draws the chart in two stages. A change of data or view goes through buildBufferImage, which
 * settles the view, the plot area and both transforms at once and marks the buffer stale. The next
 * paintEvent lets paintBufferImage draw axes and items, then lays the overlays on top. Mouse and
 * wheel handlers edit visualDataRect_ in data units, rebuild, and only then signal the new range.
 * The transforms derive from plotArea_ and visualDataRect_, so computeTransforms must follow a
 * change of either before anything is mapped. Export sends the same drawing code through a scaled
 * painter.
 */
#include "Plotter/Plotter.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QSvgGenerator>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Common/formatNumber.h"

namespace {

// The hot spot is the middle of the picture; without the resource the plot falls back to the cross
// cursor.
QCursor plotterDefaultSelectCursor() {
  const QPixmap picture(QStringLiteral(":/Plotter/SelectCursor"));
  if (picture.isNull()) return QCursor(Qt::CrossCursor);
  return QCursor(picture, picture.width() / 2, picture.height() / 2);
}

}  // namespace

Plotter::Plotter(QWidget* parent) : QWidget(parent), selectCursor_(plotterDefaultSelectCursor()) {
  // Tracking delivers moves with no button held, which the value indicator needs to follow the
  // mouse.
  setMouseTracking(true);
  // A first guess with fixed margins; updatePlotArea replaces it at the first resize.
  plotArea_ = QRect(QPoint(70, 5), QPoint(width() - 1, height() - 36));
  connect(&rootGroup_, &PlotItem::itemChanged, this, &Plotter::buildBufferImage);
  connect(&selection_, &PlotItem::itemChanged, this, &Plotter::buildBufferImage);
}

void Plotter::addItem(PlotItem* item) {
  // Read before the item is added, because a rebuild set off by the addition would itself fit an
  // empty view and hide that it was empty.
  const bool emptyView = visualDataRect_.height() == 0;
  rootGroup_.addItem(item);
  if (emptyView) fitToItems();
}

void Plotter::emitChanged() { Q_EMIT visualDataRectChanged(visualDataRect_); }

void Plotter::setVisualDataRect(const DataRect& rect) {
  if (rect == visualDataRect_) return;
  visualDataRect_ = rect;
  // The rebuild comes before the signal so that listeners get the range as the automatic y zoom
  // left it.
  buildBufferImage();
  emitChanged();
}

void Plotter::fitToItems() {
  if (rootGroup_.isEmpty()) return;
  const DataRect bounds = rootGroup_.getBoundingRect();
  if (bounds == visualDataRect_) return;
  visualDataRect_ = bounds;
  buildBufferImage();
  emitChanged();
}

void Plotter::fitXToItems() {
  if (rootGroup_.isEmpty()) return;
  const DataRect bounds = rootGroup_.getBoundingRect();
  // buildBufferImage calls this for a view of zero width and is called back below. The nested pass
  // finds the width set, so the calls end. An unchanged range neither rebuilds nor signals.
  if (visualDataRect_.left() == bounds.left() && visualDataRect_.right() == bounds.right()) return;
  visualDataRect_.setLeft(bounds.left());
  visualDataRect_.setRight(bounds.right());
  buildBufferImage();
  emitChanged();
}

void Plotter::fitYToItems() {
  if (rootGroup_.isEmpty()) return;
  const DataRect bounds = rootGroup_.getBoundingRect();
  if (visualDataRect_.bottom() == bounds.bottom() && visualDataRect_.top() == bounds.top()) return;
  visualDataRect_.setBottom(bounds.bottom());
  visualDataRect_.setTop(bounds.top());
  buildBufferImage();
  emitChanged();
}

void Plotter::setAutoZoomY(bool on) {
  autoZoomY_ = on;
  // Switching off needs no rebuild: the y range reached last simply stays.
  if (on) buildBufferImage();
}

void Plotter::setInteractionDisabled(bool disabled) { interactionDisabled_ = disabled; }

void Plotter::setFontSize(int size) {
  fontSize_ = size;
  updatePlotArea();
  buildBufferImage();
}

void Plotter::setLineWidth(int width) {
  lineWidth_ = width;
  buildBufferImage();
}

void Plotter::setSelectionVisible(bool visible) { selection_.setVisible(visible); }

void Plotter::setXLabelPrecision(int precision) { xLabelPrecision_ = precision; }

void Plotter::setSelectCursor(const QCursor& cursor) { selectCursor_ = cursor; }

void Plotter::setValueIndicatorVisible(bool visible) {
  valueIndicatorVisible_ = visible;
  // The indicator is drawn over the buffer at paint time, so a repaint is enough and the buffer
  // stays valid.
  update();
}

void Plotter::setXAxisTitle(const QString& title) {
  xAxisTitle_ = title;
  buildBufferImage();
}

void Plotter::setYAxisTitle(const QString& title) {
  yAxisTitle_ = title;
  buildBufferImage();
}

void Plotter::setYAxisScaleVisible(bool visible) {
  yAxisScaleVisible_ = visible;
  buildBufferImage();
}

void Plotter::setZeroLineVisible(bool visible) {
  zeroLineVisible_ = visible;
  buildBufferImage();
}

void Plotter::updatePlotArea() {
  // The margins grow with the font: at size 10 the area starts at x = 80 and leaves 40 pixel rows
  // below it for tick labels and title. The left edge is provisional until the y labels are fitted
  // or the kept axes supply it.
  plotArea_ = QRect(QPoint(8 * fontSize_, 5), QPoint(width() - 1, height() - 1 - 4 * fontSize_));
}

void Plotter::computeTransforms() {
  // Data x maps to sx * x + dx. For an area starting at 80 and 800 pixels wide over m/z 100 to
  // 500, sx is 2 and dx is 80 - 200 = -120, so 300 lands on 480. sy is negative because pixels
  // count downward: the data rectangle's top is its lowest intensity and lies on the area's bottom
  // line.
  const double sx = plotArea_.width() / static_cast<double>(visualDataRect_.width());
  const double sy = -plotArea_.height() / static_cast<double>(visualDataRect_.height());
  dataToPixel_ = QTransform(sx, 0, 0, sy, plotArea_.left() - visualDataRect_.left() * sx,
                            plotArea_.bottom() - visualDataRect_.top() * sy);
  // An area of zero width or height makes a scale zero; inverted() then returns the identity.
  pixelToData_ = dataToPixel_.inverted();
}

void Plotter::buildBufferImage() {
  // With items the picture covers the widget with its opaque background, so the widgets below
  // need not paint there whenever the plot repaints; without, the widget paints nothing.
  setAttribute(Qt::WA_OpaquePaintEvent, !rootGroup_.isEmpty());
  if (rootGroup_.isEmpty()) return;
  const DataRect bounds = rootGroup_.getBoundingRect();
  // Taken before fitXToItems, whose nested rebuild may already have fitted y when it returns. The
  // bounds test skips a fit that could not give the view any height.
  const bool fitY = visualDataRect_.height() == 0 && bounds.height() != 0;
  if (visualDataRect_.width() == 0 && bounds.width() != 0) fitXToItems();
  if (fitY) fitYToItems();
  if (autoZoomY_) {
    const DataRect r = rootGroup_.getDataRect(visualDataRect_.left(), visualDataRect_.right());
    // Zero, infinite and NaN heights are refused, so an m/z range in which the items have no y
    // extent keeps the former y range. The new range is not signalled here; a caller that signals
    // does so after the rebuild.
    if (std::isnormal(r.height())) {
      visualDataRect_.setTop(r.top());
      visualDataRect_.setBottom(r.bottom());
    }
  }
  // The picture itself waits for the paint: the changes of one event (a new m/z moves the
  // marker, the spectra and the selection) draw it once. Its geometry is known at once, as the
  // mouse and the plot area's readers need it before then.
  bufferStale_ = true;
  // Without any area there are no labels to fit, but the transforms must still match the view.
  if (size().isEmpty()) {
    computeTransforms();
    update();
    return;
  }
  // A small image of the buffer's kind: its painter measures the labels as the buffer's would.
  QImage probe(1, 1, QImage::Format_ARGB32);
  // When the kept axes were drawn from the same settings, their fitted edge is reused and no label
  // has to be measured.
  if (axesLayerKey(probe) == axesKey_ && axesImage_.size() == size()) {
    plotArea_.setLeft(axesPlotLeft_);
  } else {
    QPainter painter(&probe);
    fitPlotAreaToYLabels(painter);
  }
  computeTransforms();
  update();
}

void Plotter::paintBufferImage() {
  bufferStale_ = false;
  bufferImage_ = QImage(size(), QImage::Format_ARGB32);
  // An empty size or a failed allocation gives a null image, on which no painter can be opened.
  if (bufferImage_.isNull()) return;
  const AxesLayer key = axesLayerKey(bufferImage_);
  // The copy below moves the whole block including row padding, so the row lengths must agree as
  // well as the sizes.
  if (key == axesKey_ && axesImage_.size() == bufferImage_.size() &&
      axesImage_.bytesPerLine() == bufferImage_.bytesPerLine()) {
    std::memcpy(bufferImage_.bits(), axesImage_.constBits(), static_cast<std::size_t>(bufferImage_.sizeInBytes()));
    // The copied axes were drawn with this left edge. The items must be mapped with the same one,
    // or they would shift against the ticks.
    plotArea_.setLeft(axesPlotLeft_);
    computeTransforms();
  } else {
    bufferImage_.fill(QColor(255, 255, 255, 255));
    QPainter painter(&bufferImage_);
    fitPlotAreaToYLabels(painter);
    // The fitting may have moved the left edge, so the transforms are renewed before the first
    // tick is placed.
    computeTransforms();
    drawAxes(painter);
    painter.end();
    axesKey_ = key;
    // Copied before any item is painted, so the kept picture holds only the background and the
    // axes.
    axesImage_ = bufferImage_.copy();
    axesPlotLeft_ = plotArea_.left();
  }
  QPainter painter(&bufferImage_);
  rootGroup_.paint(&painter, dataToPixel_, QRectF(plotArea_), visualDataRect_);
}

// Comparing the rectangle as bytes also means that a NaN matches itself when its bits agree, while
// 0 and -0 count as different and cause a redraw.
bool Plotter::AxesLayer::operator==(const AxesLayer& other) const {
  // Exact: a rectangle that differs in its last bit may move a tick by a pixel.
  return size == other.size && std::memcmp(rect, other.rect, sizeof rect) == 0 && plotArea == other.plotArea &&
         fontSize == other.fontSize && lineWidth == other.lineWidth && xLabelPrecision == other.xLabelPrecision &&
         yAxisScale == other.yAxisScale && zeroLine == other.zeroLine && xTitle == other.xTitle &&
         yTitle == other.yTitle && font == other.font && dotsPerMeter[0] == other.dotsPerMeter[0] &&
         dotsPerMeter[1] == other.dotsPerMeter[1] && locale == other.locale;
}

Plotter::AxesLayer Plotter::axesLayerKey(const QImage& target) const {
  AxesLayer key;
  key.size = size();
  const DataRect& v = visualDataRect_;
  // Edges and extents are both kept: the scales use the extents, the tick loops the far edges.
  const float rect[6] = {v.left(), v.top(), v.width(), v.height(), v.right(), v.bottom()};
  std::memcpy(key.rect, rect, sizeof rect);
  // The left edge is the fitting's result, not what it starts from.
  key.plotArea = QRect(QPoint(0, plotArea_.top()), QPoint(plotArea_.right(), plotArea_.bottom()));
  key.fontSize = fontSize_;
  key.lineWidth = lineWidth_;
  key.xLabelPrecision = xLabelPrecision_;
  key.yAxisScale = yAxisScaleVisible_;
  key.zeroLine = zeroLineVisible_;
  key.xTitle = xAxisTitle_;
  key.yTitle = yAxisTitle_;
  // The painter of a new picture starts with the application's font.
  key.font = QFont();
  key.dotsPerMeter[0] = target.dotsPerMeterX();
  key.dotsPerMeter[1] = target.dotsPerMeterY();
  key.locale = QLocale().name();
  return key;
}

std::vector<std::pair<double, QString>> Plotter::yTicks() const {
  std::vector<std::pair<double, QString>> ticks;
  if (!yAxisScaleVisible_) return ticks;
  const DataRect& v = visualDataRect_;
  const double step = tickStep(v.height(), plotArea_.height(), 20);
  if (step > 0) {
    // Starts at the lowest multiple of the step inside the range and excludes the upper end: from
    // 120 with step 50, ceil(2.4) * 50 gives 150.
    for (double value = std::ceil(v.top() / step) * step; value < v.bottom(); value += step) {
      ticks.emplace_back(value, QString::number(value, 'g', 6));
    }
  }
  return ticks;
}

// The ticks depend on the area's height but not on its left edge, so moving that edge cannot
// change the labels it was fitted to.
void Plotter::fitPlotAreaToYLabels(const QPainter& painter) {
  QFont font = painter.font();
  font.setPointSize(fontSize_);
  const QFontMetrics metrics(font, painter.device());
  int widest = 0;
  for (const auto& tick : yTicks()) widest = std::max(widest, metrics.horizontalAdvance(tick.second));
  // The y title reads upward with its baseline at x = font height, so its descent reaches right
  // of that; large intensities ("-1.05e+07") must neither run into it nor leave the picture.
  font.setWeight(QFont::Bold);
  const int titleRight = metrics.height() + QFontMetrics(font, painter.device()).descent();
  // The 10 is the gap drawAxes leaves between label and axis; the 3 keeps labels off the title.
  // With the title reaching to 20 and labels up to 60 wide, the edge goes to 20 + 3 + 60 + 10 =
  // 93, past the minimum of 80 at font size 10.
  const int needed = widest > 0 ? titleRight + 3 + widest + 10 : 0;
  plotArea_.setLeft(std::max(8 * fontSize_, needed));
}

double Plotter::tickStep(double extent, int pixelLength, int minSpacing) {
  // The base step is a power of ten near a hundredth of the extent: 500 gives 10. An extent of 0
  // gives g = 0 and a negative one NaN; the test below turns both into 0, as it does a length
  // shorter than one spacing.
  const double g = std::pow(10.0, std::floor(std::log10(extent) + 0.5) - 2);
  const int n = pixelLength / minSpacing;
  if (!(g > 0) || !std::isfinite(g) || n <= 0) return 0;
  if (extent / g <= n) return g;
  // An extent of 500 over 400 pixels with spacing 20 allows n = 20 steps: 500 / 10 = 50 is too
  // many, but k = 5 gives 10, so the step is 50. The loop ends because n is at least 1 and the
  // quotient falls as k grows.
  for (int k = 5;; k += 5) {
    if (extent / (k * g) <= n) return k * g;
  }
}

void Plotter::drawAxes(QPainter& painter) {
  // A widget smaller than the margins yields a negative area, and then no axes are drawn.
  if (plotArea_.width() < 0 || plotArea_.height() < 0) return;
  painter.save();
  QPen pen(Qt::black);
  pen.setWidth(lineWidth_);
  painter.setPen(pen);
  QFont font = painter.font();
  font.setPointSize(fontSize_);
  painter.setFont(font);
  const QFontMetrics metrics = painter.fontMetrics();
  const int fontHeight = metrics.height();
  const int left = plotArea_.left();
  const int right = plotArea_.right();
  const int top = plotArea_.top();
  const int bottom = plotArea_.bottom();
  const DataRect& v = visualDataRect_;

  for (const auto& [value, label] : yTicks()) {
    const QPointF p = dataToPixel_.map(QPointF(0, value));
    const int y = static_cast<int>(p.y());
    painter.drawLine(left - 5, y, left, y);
    painter.drawText(left - metrics.horizontalAdvance(label) - 10, static_cast<int>(fontHeight / 2 + p.y() - 1), label);
  }
  painter.drawLine(left, bottom, left, top);

  // Ticks stay at least 100 pixels apart to leave room for the m/z labels: 400 over 800 pixels
  // allows 8 steps, which gives a step of 50.
  const double xStep = tickStep(v.width(), plotArea_.width(), 100);
  if (xStep > 0) {
    for (double value = std::ceil(v.left() / xStep) * xStep; value < v.right(); value += xStep) {
      const QPointF p = dataToPixel_.map(QPointF(value, 0));
      const int x = static_cast<int>(p.x());
      painter.drawLine(x, bottom, x, bottom + 5);
      const QString label = formatNumber(value, xLabelPrecision_);
      painter.drawText(static_cast<int>(p.x() - metrics.horizontalAdvance(label) / 2), bottom + fontHeight + 5, label);
    }
  }
  painter.drawLine(right, bottom, left, bottom);

  if (zeroLineVisible_ && v.top() < 0) {
    const double zero = dataToPixel_.map(QPointF(0, 0)).y();
    // A range of zero height makes the scale infinite, and a position that is not finite must not
    // be cast to int.
    if (std::isfinite(zero)) painter.drawLine(left, static_cast<int>(zero), right, static_cast<int>(zero));
  }

  font.setWeight(QFont::Bold);
  painter.setFont(font);
  const QFontMetrics titleMetrics = painter.fontMetrics();
  const int xTitleWidth = titleMetrics.horizontalAdvance(xAxisTitle_);
  painter.drawText(left + (right - left - xTitleWidth + 1) / 2, height() - 2, xAxisTitle_);
  // Centred on the plot area, but kept inside the widget: a low plot would cut it at the top.
  const int room = height() - 2;
  const QString yTitle = titleMetrics.elidedText(yAxisTitle_, Qt::ElideRight, room);
  const int yTitleWidth = titleMetrics.horizontalAdvance(yTitle);
  // The rotated text runs upward from this y, so it starts half its length below the middle. For
  // an area from 5 to 404 and a title 100 long this is 5 + (100 - 5 + 404 + 1) / 2 = 255, and the
  // text reaches up to 155.
  const int centred = top + (yTitleWidth - top + bottom + 1) / 2;
  // std::clamp requires its lower bound not to exceed the upper one; the inner minimum keeps that
  // true when the title fills the height.
  painter.translate(fontHeight, std::clamp(centred, std::min(yTitleWidth + 2, room), room));
  painter.rotate(-90);
  painter.drawText(0, 0, yTitle);
  painter.restore();
}

void Plotter::paintEvent(QPaintEvent* /*event*/) {
  if (rootGroup_.isEmpty()) return;
  // Must precede the overlays: drawing the buffer may move the plot area's left edge and renew the
  // transforms they are drawn with.
  if (bufferStale_) paintBufferImage();
  QPainter painter(this);
  painter.drawImage(0, 0, bufferImage_);
  selection_.paint(&painter, dataToPixel_, QRectF(plotArea_), visualDataRect_);
  if (mouseMode_ == MouseMode::Select && moved_ && selection_.isVisible()) {
    const QColor band(255, 128, 128, 64);
    painter.setPen(band);
    painter.setBrush(band);
    painter.drawRect(
        QRect(lastPos_.x(), plotArea_.top(), pressPos_.x() - lastPos_.x(), plotArea_.height()).normalized());
  }
  drawValueIndicator(painter);
}

void Plotter::drawValueIndicator(QPainter& painter) {
  if (!underMouse_ || rootGroup_.isEmpty() || !plotArea_.contains(lastPos_)) {
    indicatorPos_ = QPointF(-1, -1);
    QToolTip::hideText();
    return;
  }
  if (!valueIndicatorVisible_ || moved_) return;
  const DataRect bounds = rootGroup_.getBoundingRect();
  const double itemsHeight =
      std::abs(dataToPixel_.map(bounds.bottomLeft()).y() - dataToPixel_.map(bounds.topLeft()).y());
  const double mouseX = lastPos_.x();
  // Points outside the mouse column are pushed away by the items' height, so a point under the
  // mouse column always wins.
  const QTransform dataToPixel = dataToPixel_;
  // With the mouse at x = 200 and items 300 pixels high, a point at 212 is moved to 512, while one
  // at 205 stays where it is.
  const auto search = [dataToPixel, itemsHeight, mouseX](const QPointF& data) {
    QPointF p = dataToPixel.map(data);
    if (p.x() > mouseX + 9) {
      p.rx() += itemsHeight;
    } else if (p.x() < mouseX - 9) {
      p.rx() -= itemsHeight;
    }
    return p;
  };
  const PlotHit hit = rootGroup_.findNearest(QPointF(lastPos_), search);
  // The hit carries the shifted position, so this tells whether a point really lies in the column.
  // The negated form also catches NaN, and a missing hit fails with its huge coordinate. The line
  // then follows the mouse itself and no intensity is shown.
  if (!(std::abs(hit.pixelPos.x() - mouseX) <= 9)) {
    drawXIndicator(painter, mouseX, pixelToData_.map(QPointF(lastPos_)).x());
    indicatorPos_ = QPointF(lastPos_);
    return;
  }
  if (hit.item != nullptr) {
    // The tip's text is fetched now and captured by value, so the queued call does not touch the
    // item, which may be destroyed by then.
    const int lineHeight = QFontMetrics(QToolTip::font()).height();
    const QPoint at = mapToGlobal(QPoint(lastPos_.x(), lastPos_.y() - 3 * lineHeight - 40));
    // The tool tip is a window of its own: creating it inside a paint event breaks the paint, so
    // it is shown right after.
    QMetaObject::invokeMethod(
        this, [this, at, text = hit.item->getToolTip(hit)] { QToolTip::showText(at, text, this); },
        Qt::QueuedConnection);
  }
  indicatorPos_ = hit.pixelPos;
  drawXIndicator(painter, hit.pixelPos.x(), hit.dataPos.x());
  const QPointF mapped = dataToPixel_.map(hit.dataPos);
  // The horizontal line is drawn only if the transform puts the data point where the hit says it
  // is. When the two positions disagree, just the m/z line appears.
  if (std::abs(mapped.x() - hit.pixelPos.x()) + std::abs(mapped.y() - hit.pixelPos.y()) <= 1e-10) {
    drawYIndicator(painter, hit.pixelPos.y(), hit.dataPos.y());
  }
}

void Plotter::drawXIndicator(QPainter& painter, double x, double mz) {
  painter.save();
  painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
  painter.drawLine(QLineF(x, plotArea_.top(), x, plotArea_.bottom()));
  QFont font = painter.font();
  font.setPointSize(fontSize_);
  painter.setFont(font);
  const QFontMetrics metrics = painter.fontMetrics();
  const QString label = formatNumber(mz, xLabelPrecision_);
  const int labelWidth = metrics.horizontalAdvance(label);
  const int labelLeft = static_cast<int>(x - labelWidth * 0.5);
  const int baseline = plotArea_.bottom() + metrics.height() + 5;
  // The white box covers tick labels already in the buffer, since this label shares their
  // baseline.
  painter.fillRect(QRect(QPoint(labelLeft, plotArea_.bottom() + 4), QPoint(labelLeft + labelWidth - 1, baseline)),
                   Qt::white);
  painter.drawText(labelLeft, baseline, label);
  painter.restore();
}

void Plotter::drawYIndicator(QPainter& painter, double y, double intensity) {
  painter.save();
  painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
  painter.drawLine(QLineF(plotArea_.left(), y, plotArea_.right(), y));
  QFont font = painter.font();
  font.setPointSize(fontSize_);
  painter.setFont(font);
  const QFontMetrics metrics = painter.fontMetrics();
  const QString label = QString::number(intensity, 'g', 6);
  const int labelWidth = metrics.horizontalAdvance(label);
  // Ends 10 pixels left of the axis, as the tick labels do, so the white box hides those it
  // overlaps.
  const int labelLeft = plotArea_.left() - labelWidth - 10;
  const int baseline = static_cast<int>(y);
  painter.fillRect(QRect(QPoint(labelLeft, baseline - metrics.height() - 1), QPoint(plotArea_.left() - 11, baseline)),
                   Qt::white);
  painter.drawText(labelLeft, baseline, label);
  painter.restore();
}

void Plotter::resizeEvent(QResizeEvent* /*event*/) {
  updatePlotArea();
  buildBufferImage();
}

void Plotter::enterEvent(QEvent* /*event*/) {
  underMouse_ = true;
  update();
}

void Plotter::leaveEvent(QEvent* /*event*/) {
  underMouse_ = false;
  // The paint that follows finds underMouse_ false, resets the indicator position and hides the
  // tool tip.
  update();
}

// The corner below and left of the plot area belongs to neither axis zone.
bool Plotter::inXAxisZone(const QPoint& pos) const { return pos.x() > plotArea_.left() && pos.y() > plotArea_.bottom(); }

bool Plotter::inYAxisZone(const QPoint& pos) const { return pos.x() < plotArea_.left() && pos.y() < plotArea_.bottom(); }

void Plotter::mousePressEvent(QMouseEvent* event) {
  if (interactionDisabled_ || visualDataRect_.isNull() || !isEnabled()) return;
  const QPoint pos = event->pos();
  pressPos_ = lastPos_ = pos;
  // Each drag step first takes back the previous offset, so one left over from an earlier drag
  // would make the view jump.
  dragOffset_ = 0;
  const double x = pixelToData_.map(QPointF(pos)).x();
  const Qt::MouseButton button = event->button();
  const bool inPlot = plotArea_.contains(pos);
  if (button == Qt::LeftButton && inPlot) {
    // With Control the new interval joins the existing ones.
    if (!(event->modifiers() & Qt::ControlModifier)) selection_.clear();
    mouseMode_ = MouseMode::Select;
    moved_ = false;
  } else if (button == Qt::RightButton && inPlot) {
    if (event->modifiers() & Qt::ControlModifier) {
      selection_.removeIntervalsAt(x);
    } else {
      selection_.clear();
    }
    mouseMode_ = MouseMode::RightClick;
  } else if (button == Qt::MiddleButton || (button == Qt::LeftButton && inXAxisZone(pos))) {
    // The middle button pans m/z from anywhere in the widget, the left one only from below the
    // plot area.
    mouseMode_ = MouseMode::PanX;
  } else if (button == Qt::LeftButton && inYAxisZone(pos)) {
    mouseMode_ = MouseMode::PanY;
  } else if (button == Qt::RightButton && inXAxisZone(pos)) {
    mouseMode_ = MouseMode::ZoomX;
  } else if (button == Qt::RightButton && inYAxisZone(pos)) {
    mouseMode_ = MouseMode::ZoomY;
  }
}

void Plotter::updateCursor(const QPoint& pos) {
  if (inXAxisZone(pos)) {
    setCursor(Qt::SplitHCursor);
  } else if (pos.x() < plotArea_.left()) {
    // The automatic y zoom undoes any y drag at the next rebuild.
    setCursor(autoZoomY_ ? Qt::ArrowCursor : Qt::SplitVCursor);
  } else {
    setCursor(valueIndicatorVisible_ && !moved_ ? selectCursor_ : QCursor(Qt::CrossCursor));
  }
}

void Plotter::mouseMoveEvent(QMouseEvent* event) {
  if (interactionDisabled_ || !isEnabled()) {
    setCursor(Qt::ArrowCursor);
    return;
  }
  const QPoint pos = event->pos();
  updateCursor(pos);
  lastPos_ = pos;
  const double w = plotArea_.width();
  const double h = plotArea_.height();
  switch (mouseMode_) {
    case MouseMode::None:
      update();
      return;
    case MouseMode::Select:
      // Two pixels separate a drag from a click, the same limit the release uses. Moving back to
      // the start turns the drag into a click again.
      moved_ = std::abs(pressPos_.x() - lastPos_.x()) >= 2;
      setCursor(valueIndicatorVisible_ && !moved_ ? selectCursor_ : QCursor(Qt::CrossCursor));
      update();
      return;
    case MouseMode::RightClick:
      setCursor(valueIndicatorVisible_ ? selectCursor_ : QCursor(Qt::CrossCursor));
      update();
      return;
    case MouseMode::PanX:
      setCursor(Qt::SplitHCursor);
      // The offset is the total since the press: the former one is undone and the new one applied,
      // so steps do not pile up. Over 800 pixels and a range of 100 to 500, dragging 80 pixels
      // right gives -40 and the view becomes 60 to 460.
      visualDataRect_.translate(static_cast<float>(-dragOffset_), 0);
      dragOffset_ = (pos.x() - pressPos_.x()) / w * -visualDataRect_.width();
      visualDataRect_.translate(static_cast<float>(dragOffset_), 0);
      break;
    case MouseMode::PanY:
      // Here the offset is applied with the opposite sign. Dragging up 40 of 400 pixels on a range
      // of 0 to 100 gives 10, and the range becomes -10 to 90, so the picture follows the mouse.
      visualDataRect_.translate(0, static_cast<float>(dragOffset_));
      dragOffset_ = (pos.y() - pressPos_.y()) / h * -visualDataRect_.height();
      visualDataRect_.translate(0, static_cast<float>(-dragOffset_));
      break;
    case MouseMode::ZoomX: {
      setCursor(Qt::SplitHCursor);
      // The left edge stays fixed. Dragging right by half the plot width halves the range. The
      // limit 0.99 leaves a hundredth of it, so it cannot collapse or flip, and -15 widens it to
      // at most 16 times.
      const double e = std::clamp((pos.x() - pressPos_.x()) / w, -15.0, 0.99);
      visualDataRect_.setRight(static_cast<float>(visualDataRect_.right() - dragOffset_));
      dragOffset_ = -visualDataRect_.width() * e;
      visualDataRect_.setRight(static_cast<float>(visualDataRect_.right() + dragOffset_));
      break;
    }
    case MouseMode::ZoomY: {
      // The lowest intensity stays fixed. Dragging up by half the plot height gives f = -0.5 and
      // turns 0 to 100 into 0 to 50; the limits mirror those of the m/z zoom.
      const double f = std::clamp((pos.y() - pressPos_.y()) / h, -0.99, 15.0);
      visualDataRect_.setBottom(static_cast<float>(visualDataRect_.bottom() + dragOffset_));
      dragOffset_ = -visualDataRect_.height() * f;
      visualDataRect_.setBottom(static_cast<float>(visualDataRect_.bottom() - dragOffset_));
      break;
    }
  }
  buildBufferImage();
  emitChanged();
}

void Plotter::mouseReleaseEvent(QMouseEvent* /*event*/) {
  if (interactionDisabled_ || !isEnabled()) return;
  if (mouseMode_ == MouseMode::Select) {
    const int lo = std::min(pressPos_.x(), lastPos_.x());
    const int hi = std::max(pressPos_.x(), lastPos_.x());
    QPointF from(lo, 0);
    QPointF to(hi, 0);
    // A click takes the zero-width interval at the indicator: the nearest data point.
    if (hi - lo < 2 && valueIndicatorVisible_) from = to = indicatorPos_;
    // The transform has no shear, so the y of these points does not affect the m/z values.
    const double a = pixelToData_.map(from).x();
    const double b = pixelToData_.map(to).x();
    selection_.addInterval(SelectionItem::Interval(std::min(a, b), std::max(a, b)));
  }
  if (mouseMode_ != MouseMode::None) buildBufferImage();
  moved_ = false;
  mouseMode_ = MouseMode::None;
  setFocus(Qt::OtherFocusReason);
}

void Plotter::mouseDoubleClickEvent(QMouseEvent* event) {
  if (interactionDisabled_ || event->button() != Qt::LeftButton) return;
  if (inXAxisZone(event->pos())) {
    fitXToItems();
  } else if (inYAxisZone(event->pos())) {
    fitYToItems();
  }
}

void Plotter::wheelEvent(QWheelEvent* event) {
  if (interactionDisabled_) return;
  const double degrees = event->angleDelta().y() * 0.125;
  const int steps = qRound(degrees);
  // The angle delta counts eighths of a degree: 120 is 15 degrees and c = 15 / 360, about 0.042.
  // The limits let one event at most halve or triple the range.
  const double c = std::clamp(steps / 360.0, -2.0, 0.5);
  const double width = visualDataRect_.width();
  // Zooming stops at these widths only in the direction that would go further; the way back stays
  // open.
  if ((width < 1e-10 && c > 0) || (width > 1e20 && c < 0)) return;
  // Both edges move towards the m/z under the pointer by the same fraction, so it keeps its pixel.
  // With 100 to 500, the pointer at 300 and c = 15 / 360, the range becomes about 108.3 to 491.7.
  const double d = pixelToData_.map(event->position()).x();
  visualDataRect_.setLeft(static_cast<float>(visualDataRect_.left() + (d - visualDataRect_.left()) * c));
  visualDataRect_.setRight(static_cast<float>(visualDataRect_.right() - (visualDataRect_.right() - d) * c));
  buildBufferImage();
  emitChanged();
}

void Plotter::drawPicture(QPainter& painter, int width, int height) {
  // Everything is laid out in widget pixels and stretched to the target: an 800 by 600 widget
  // drawn at 1600 by 1200 doubles fonts and lines too. Another aspect ratio distorts the picture.
  // An empty widget is not scaled, which avoids a division by zero.
  if (this->width() > 0 && this->height() > 0) {
    painter.scale(width / static_cast<double>(this->width()), height / static_cast<double>(this->height()));
  }
  computeTransforms();
  drawAxes(painter);
  rootGroup_.paint(&painter, dataToPixel_, QRectF(plotArea_), visualDataRect_);
}

QImage Plotter::renderImage(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(QColor(255, 255, 255, 255));
  // A size that is not positive, or one too large to allocate, returns a null image to the caller.
  if (image.isNull()) return image;
  QPainter painter(&image);
  drawPicture(painter, width, height);
  return image;
}

bool Plotter::saveSvg(const QString& fileName, int width, int height) {
  QSvgGenerator generator;
  generator.setFileName(fileName);
  generator.setSize(QSize(width, height));
  // A view box equal to the size makes one drawing unit one pixel of the requested size.
  generator.setViewBox(QRect(0, 0, width, height));
  generator.setTitle(tr("Produced by %0 Version %1")
                         .arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion()));
  generator.setDescription(QString());
  QPainter painter;
  if (!painter.begin(&generator)) return false;
  painter.fillRect(QRect(0, 0, width, height), Qt::white);
  drawPicture(painter, width, height);
  return painter.end();
}
