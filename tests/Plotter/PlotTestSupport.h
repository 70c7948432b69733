#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include <boost/numeric/ublas/vector.hpp>
#include <initializer_list>

/// Test helpers for the plot widget and its items.
namespace plottest {

inline boost::numeric::ublas::vector<double> vec(std::initializer_list<double> values) {
  boost::numeric::ublas::vector<double> v(values.size());
  std::size_t i = 0;
  for (double value : values) v[i++] = value;
  return v;
}

/// Writes the picture into the tests' output folder for a look by eye; returns its path.
QString savePicture(const QImage& image, const QString& name);

/// True when the pixel is clearly darker than white (a drawn line).
inline bool isInk(const QImage& image, int x, int y) { return QColor(image.pixel(x, y)).lightness() < 160; }

/// The first row from the top in column x whose pixel is ink, or -1.
int firstInkRow(const QImage& image, int x, int fromRow, int toRow);

}  // namespace plottest
