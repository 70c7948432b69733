#pragma once

#include <QCursor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QTransform>
#include <QWidget>

#include <utility>
#include <vector>

#include "Plotter/DataRect.h"
#include "Plotter/ItemGroup.h"
#include "Plotter/SelectionItem.h"

class QPainter;

/// Two-dimensional chart of m/z against intensity. Axes and items are drawn into a buffer image
/// at the first paint after a change; every paint copies it and overlays the mouse selection,
/// the rubber band and the value indicator. Dragging in the plot area selects m/z intervals, dragging on the
/// axes pans (left or middle button) and zooms (right button), the wheel zooms the m/z range and
/// a double click on an axis fits it to the items.
class Plotter : public QWidget {
  Q_OBJECT

public:
  enum class MouseMode { None = 0, Select = 1, RightClick = 2, PanX = 3, PanY = 4, ZoomX = 5, ZoomY = 6 };

  explicit Plotter(QWidget* parent = nullptr);

  /// The first item of an empty view fits the view to the items.
  void addItem(PlotItem* item);
  DataRect getVisualDataRect() const { return visualDataRect_; }
  void setVisualDataRect(const DataRect& rect);
  void fitToItems();
  void fitXToItems();
  void fitYToItems();
  /// Every rebuild fits the y range to the items within the visible m/z range.
  void setAutoZoomY(bool on);
  bool isAutoZoomY() const { return autoZoomY_; }
  /// Mouse and wheel input is ignored while set.
  void setInteractionDisabled(bool disabled);
  void setFontSize(int size);
  void setLineWidth(int width);
  void setSelectionVisible(bool visible);
  void setXLabelPrecision(int precision);
  void setSelectCursor(const QCursor& cursor);
  void setValueIndicatorVisible(bool visible);
  void setXAxisTitle(const QString& title);
  void setYAxisTitle(const QString& title);
  void setYAxisScaleVisible(bool visible);
  void setZeroLineVisible(bool visible);
  /// The plot's own m/z selection; callers read and change its intervals.
  SelectionItem* getSelection() { return &selection_; }
  /// The plot area in widget pixels.
  QRect getPlotArea() const { return plotArea_; }
  /// Pixel position of the value indicator; (-1, -1) when none is shown.
  QPointF getIndicatorPos() const { return indicatorPos_; }

  /// Axes and items (no selection, no indicator) at the given size.
  QImage renderImage(int width, int height);
  /// Axes and items as an SVG file of the given size; false when the file cannot be written.
  bool saveSvg(const QString& fileName, int width, int height);

  /// Step between axis ticks for a visible extent over a pixel length with a smallest tick
  /// spacing: a round number times 1, 5, 10, 15, ...; 0 when no tick fits or the extent is 0.
  static double tickStep(double extent, int pixelLength, int minSpacing);

public Q_SLOTS:
  /// Fits the view and the plot area to a change (an automatic y zoom happens here); the next
  /// paint draws axes and items into the buffer image.
  void buildBufferImage();

Q_SIGNALS:
  void visualDataRectChanged(DataRect rect);

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void enterEvent(QEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

private:
  void updatePlotArea();
  void computeTransforms();
  void drawAxes(QPainter& painter);
  /// Values and labels of the y ticks; none while the y scale is hidden.
  std::vector<std::pair<double, QString>> yTicks() const;
  /// Moves the plot area's left edge so that the widest y label fits between it and the y title.
  void fitPlotAreaToYLabels(const QPainter& painter);
  void drawPicture(QPainter& painter, int width, int height);
  void drawValueIndicator(QPainter& painter);
  void drawXIndicator(QPainter& painter, double x, double mz);
  void drawYIndicator(QPainter& painter, double y, double intensity);
  bool inXAxisZone(const QPoint& pos) const;
  bool inYAxisZone(const QPoint& pos) const;
  void updateCursor(const QPoint& pos);
  void emitChanged();

  // What the axes of the buffer are drawn from, and the picture of them: while none of it
  // changes (a new m/z marker, a new spectrum), the items are painted over a copy.
  struct AxesLayer {
    QSize size;
    float rect[6] = {0, 0, 0, 0, 0, 0};
    QRect plotArea;
    int fontSize = 0;
    int lineWidth = 0;
    int xLabelPrecision = 0;
    bool yAxisScale = false;
    bool zeroLine = false;
    QString xTitle;
    QString yTitle;
    QFont font;
    int dotsPerMeter[2] = {0, 0};
    QString locale;
    bool operator==(const AxesLayer& other) const;
  };
  /// The key of axes drawn into an image like the given one.
  AxesLayer axesLayerKey(const QImage& target) const;
  void paintBufferImage();

  AxesLayer axesKey_;
  QImage axesImage_;
  // The plot area's left edge once the y labels were fitted.
  int axesPlotLeft_ = 0;
  bool valueIndicatorVisible_ = true;
  bool autoZoomY_ = false;
  bool interactionDisabled_ = false;
  ItemGroup rootGroup_{nullptr};
  SelectionItem selection_{nullptr};
  QString xAxisTitle_;
  QString yAxisTitle_;
  bool yAxisScaleVisible_ = true;
  bool zeroLineVisible_ = true;
  int xLabelPrecision_ = 3;
  QImage bufferImage_;
  // Set by every change; the next paint draws the buffer anew.
  bool bufferStale_ = false;
  QTransform dataToPixel_;
  QTransform pixelToData_;
  QRect plotArea_;
  DataRect visualDataRect_{0, 0, 0, 0};
  QPoint pressPos_{0, 0};
  QPoint lastPos_{0, 0};
  QPointF indicatorPos_{0, 0};
  bool moved_ = false;
  QCursor selectCursor_;
  double dragOffset_ = 0;
  bool underMouse_ = false;
  MouseMode mouseMode_ = MouseMode::None;
  int lineWidth_ = 0;
  int fontSize_ = 10;
};
