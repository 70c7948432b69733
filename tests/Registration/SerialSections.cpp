/*
 * Builds a project of 48 spots in three sections and paints one image over them, so block
 * positions follow from arithmetic. The geometry rests on toA: colourAt carries a world point into
 * A and looks up its colour there, while red and blue send A's block centres the other way through
 * the inverse. The constructor creates the spots first, because the regions and the image refer to
 * them by the indices that spots computes.
 */
#include "tests/Registration/SerialSections.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QRectF>

#include <stdexcept>

#include "tavri/ms/ImageRecord.h"
#include "tavri/ms/ObjectName.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace tavri::test {

namespace {

const QPointF serialSectionsCentreA(100, 100);

// The section's own point seen in A's coordinates.
QPointF serialSectionsInA(const QPointF& world) {
  // Only x picks the section. Points in the gaps, or right of 1200, become (-1, -1), which lies in
  // neither block and so turns out white.
  if (world.x() >= 0 && world.x() <= 200) return world;
  if (world.x() >= 500 && world.x() <= 700) return SerialSections::toA('B').map(world);
  if (world.x() >= 1000 && world.x() <= 1200) return SerialSections::toA('C').map(world);
  return QPointF(-1, -1);
}

}  // namespace

SerialSections::SerialSections(const std::string& fileName) {
  std::vector<SpotPlace> places;
  for (std::uint64_t section = 0; section < 3; ++section) {
    for (std::uint64_t y = 0; y < 4; ++y) {
      // The push order sets the index, 16 * section + 4 * y + x, and must agree with spots: x = 2,
      // y = 1 in B is spot 22.
      for (std::uint64_t x = 0; x < 4; ++x) places.push_back({0, 10 * section + x, y});
    }
  }
  ms::TransformMatrix fiftyMicrometres;
  fiftyMicrometres(0, 0) = 50;
  fiftyMicrometres(1, 1) = 50;
  const std::vector<std::vector<float>> spectra(places.size(), std::vector<float>{1, 2});
  storage = buildProjectAt(fileName, {100, 200}, spectra, places, {fiftyMicrometres});
  const auto root = storage->getRootRegion();
  for (int section = 0; section < 3; ++section) {
    storage->addRegion(*root, ms::ObjectName(std::string(1, static_cast<char>('A' + section))), spots(section));
  }

  QImage image(1250, 200, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    // Samples at pixel centres with y turned round: row 0 shows world y 199.5, row 199 shows 0.5.
    for (int x = 0; x < image.width(); ++x) image.setPixelColor(x, y, colourAt(QPointF(x + 0.5, 199.5 - y)));
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  std::vector<std::uint64_t> all;
  for (int section = 0; section < 3; ++section) {
    for (const auto spot : spots(section)) all.push_back(spot);
  }
  overview =
      storage->addOpticalImage(ms::ObjectName("Overview"), {std::vector<char>(bytes.begin(), bytes.end()), ".png"},
                               ms::TransformMatrix(), serialSectionsWorldToPixel(), all);
  overview->setMetaValue("Overview Image", "true");
}

std::shared_ptr<ms::Region> SerialSections::region(const std::string& name) const {
  for (const auto& region : storage->getRootRegion()->getSubRegions()) {
    if (region->getName().toString() == name) return region;
  }
  // A missing name throws rather than giving a null pointer, so callers can use the result
  // unchecked.
  throw std::out_of_range("No region " + name);
}

std::vector<std::uint64_t> SerialSections::spots(int section) {
  std::vector<std::uint64_t> result;
  for (std::uint64_t k = 0; k < 16; ++k) result.push_back(16 * static_cast<std::uint64_t>(section) + k);
  return result;
}

QColor SerialSections::colourAt(const QPointF& world) {
  const QPointF a = serialSectionsInA(world);
  if (QRectF(20, 120, 60, 60).contains(a)) return Qt::red;
  if (QRectF(120, 20, 60, 40).contains(a)) return Qt::blue;
  return Qt::white;
}

QTransform SerialSections::toA(char section) {
  switch (section) {
    case 'B':
      // B shows A turned a quarter anticlockwise about the centres: turn back clockwise.
      return QTransform()
          .translate(serialSectionsCentreA.x(), serialSectionsCentreA.y())
          .rotate(-90)
          .translate(-600, -100);
    case 'C':
      // C shows A mirrored left-right: x' = 1200 − x.
      return QTransform(-1, 0, 0, 1, 1200, 0);
    default:
      return QTransform();
  }
}

QPointF SerialSections::red(char section) {
  // For B, (50, 150) comes out as (550, 50); for C, as (1150, 150).
  return toA(section).inverted().map(QPointF(50, 150));
}

QPointF SerialSections::blue(char section) {
  return toA(section).inverted().map(QPointF(150, 40));
}

ms::TransformMatrix serialSectionsWorldToPixel() {
  ms::TransformMatrix matrix;
  matrix(1, 1) = -1;
  matrix(1, 3) = 200;
  return matrix;
}

}  // namespace tavri::test
