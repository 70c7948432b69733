#pragma once

#include <QGraphicsView>

class BoxplotWidget;

/// The view of the box plot's scene: draws the grid, the intensity labels and the row and
/// column labels of the plot's rows in its background, pans with the right or middle button,
/// zooms with the wheel about the point under the mouse and selects with a rubber band.
class BoxplotGraphView : public QGraphicsView {
  Q_OBJECT

public:
  explicit BoxplotGraphView(QWidget* parent = nullptr);

  /// The plot whose rows and labels the background shows; not owned.
  void setPlot(const BoxplotWidget* plot) { plot_ = plot; }
  int getFontSize() const { return fontSize_; }
  int getLineWidth() const { return lineWidth_; }

public Q_SLOTS:
  void setLineWidth(int width);
  void setFontSize(int size);

Q_SIGNALS:
  /// The viewport got a new size (also its first one, when the tab is laid out).
  void viewportResized();

protected:
  void resizeEvent(QResizeEvent* event) override;
  /// A tool tip over a particle shows its spectrum.
  bool viewportEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void drawBackground(QPainter* painter, const QRectF& rect) override;

private:
  const BoxplotWidget* plot_ = nullptr;
  bool panning_ = false;
  int lastX_ = 0;
  int lastY_ = 0;
  int fontSize_ = 10;
  int lineWidth_ = 0;
};
