/*
 * Encodes a one-colour image of the given size as PNG in memory, so tests need no picture file.
 */
#include "tests/src/Model/PngImageRecord.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <vector>

namespace tavri::test {

ms::ImageRecord pngImageRecord(int width, int height, const QColor& colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return {std::vector<char>(bytes.begin(), bytes.end()), ".png"};
}

}  // namespace tavri::test
