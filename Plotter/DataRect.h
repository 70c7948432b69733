#pragma once

#include <QPointF>

#include <iosfwd>

/// A rectangle in data coordinates (m/z on x, intensity on y), stored as four doubles behind a
/// single-precision interface. Edges follow Qt's naming, not the screen: top is the lower data
/// bound y, bottom the upper one y + height. Width and height may be negative; nothing
/// normalises them.
class DataRect {
public:
  DataRect() = default;
  DataRect(float x, float y, float width, float height);

  float left() const { return static_cast<float>(x_); }
  float top() const { return static_cast<float>(y_); }
  float width() const { return static_cast<float>(width_); }
  float height() const { return static_cast<float>(height_); }
  /// x + width, summed in double.
  float right() const { return static_cast<float>(x_ + width_); }
  /// y + height, summed in double.
  float bottom() const { return static_cast<float>(y_ + height_); }

  /// Moves the left edge; the right edge stays.
  void setLeft(float v);
  /// Moves the right edge; the left edge stays.
  void setRight(float v);
  /// Moves the top (lower data bound); the bottom stays.
  void setTop(float v);
  /// Moves the bottom (upper data bound); the top stays.
  void setBottom(float v);

  QPointF topLeft() const { return QPointF(x_, y_); }
  QPointF bottomLeft() const { return QPointF(left(), bottom()); }
  QPointF bottomRight() const { return QPointF(right(), bottom()); }

  void translate(float dx, float dy);
  /// uniteX, then uniteY.
  void unite(const DataRect& other);
  /// Widens the x range to cover the other's.
  void uniteX(const DataRect& other);
  /// Widens the y range to cover the other's.
  void uniteY(const DataRect& other);

  /// Width and height both 0.
  bool isNull() const { return width() == 0 && height() == 0; }
  /// Positions equal within 1e-12, widths and heights equal within 12 significant digits.
  bool operator==(const DataRect& other) const;
  bool operator!=(const DataRect& other) const { return !(*this == other); }

private:
  double x_ = 0;
  double y_ = 0;
  double width_ = 0;
  double height_ = 0;
};

/// "(left, top)(width, height)".
std::ostream& operator<<(std::ostream& out, const DataRect& rect);
