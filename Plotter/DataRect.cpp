/*
 * Keeps a rectangle as position plus size, so every edge setter derives the size anew from the
 * opposite edge. translate and the unions are built on these setters.
 */
#include "Plotter/DataRect.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace {

bool dataRectRelativelyEqual(double a, double b) {
  // The difference may be at most 1e-12 of the smaller magnitude. Two zeros pass as 0 >= 0, but
  // zero never equals a nonzero size.
  return std::min(std::abs(a), std::abs(b)) >= std::abs(a - b) * 1e12;
}

}  // namespace

DataRect::DataRect(float x, float y, float width, float height) : x_(x), y_(y), width_(width), height_(height) {}

void DataRect::setLeft(float v) {
  // Read before x_ changes, because the right edge is derived from it.
  const float r = right();
  x_ = v;
  width_ = r - v;
}

void DataRect::setRight(float v) { width_ = v - left(); }

void DataRect::setTop(float v) {
  const float b = bottom();
  y_ = v;
  height_ = b - v;
}

void DataRect::setBottom(float v) { height_ = v - top(); }

void DataRect::translate(float dx, float dy) {
  // With left 10 and width 20, dx 5 first gives left 15 and width 15, then right 35 and width 20
  // again.
  setLeft(left() + dx);
  setRight(right() + dx);
  setBottom(bottom() + dy);
  setTop(top() + dy);
}

void DataRect::unite(const DataRect& other) {
  uniteX(other);
  uniteY(other);
}

void DataRect::uniteX(const DataRect& other) {
  // A null rectangle gets no special treatment: uniting 100 to 200 with one at 0 gives 0 to 200.
  if (other.left() < left()) setLeft(other.left());
  if (other.right() > right()) setRight(other.right());
}

void DataRect::uniteY(const DataRect& other) {
  if (other.top() < top()) setTop(other.top());
  if (other.bottom() > bottom()) setBottom(other.bottom());
}

bool DataRect::operator==(const DataRect& other) const {
  return std::abs(x_ - other.x_) <= 1e-12 && std::abs(y_ - other.y_) <= 1e-12 &&
         dataRectRelativelyEqual(width_, other.width_) && dataRectRelativelyEqual(height_, other.height_);
}

std::ostream& operator<<(std::ostream& out, const DataRect& rect) {
  return out << "(" << rect.left() << ", " << rect.top() << ")(" << rect.width() << ", " << rect.height() << ")";
}
