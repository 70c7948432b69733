/*
 * Copies entries with rows and columns swapped, because QTransform multiplies row vectors and
 * keeps its translation in the last row, while the 4 × 4 matrix has it in the last column.
 */
#include "Common/TransformConversions.h"

QTransform toQTransform(const tavri::ms::TransformMatrix& m) {
  QTransform transform;
  transform.setMatrix(m(0, 0), m(1, 0), m(3, 0), m(0, 1), m(1, 1), m(3, 1), m(0, 3), m(1, 3), m(3, 3));
  return transform;
}

tavri::ms::TransformMatrix toTransformMatrix(const QTransform& t) {
  tavri::ms::TransformMatrix m;
  m(0, 0) = t.m11();
  m(1, 0) = t.m12();
  m(3, 0) = t.m13();
  m(0, 1) = t.m21();
  m(1, 1) = t.m22();
  m(3, 1) = t.m23();
  m(0, 3) = t.m31();
  m(1, 3) = t.m32();
  m(3, 3) = t.m33();
  return m;
}

// The first pixel's centre, (0.5, 0.5) in the picture, lands at (0, 0).
tavri::ms::TransformMatrix pictureToPixelCentres() {
  tavri::ms::TransformMatrix m;
  m(0, 3) = -0.5;
  m(1, 3) = -0.5;
  return m;
}
