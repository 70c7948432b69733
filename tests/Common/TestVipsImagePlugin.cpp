/*
 * Serves a fixed small image for data that opens with an eight-byte marker. The plug-in answers to
 * one format name and hands out a handler bound to the device, which checks the marker before it
 * fills the image; a static counter goes up with each handler made.
 */
#include "tests/Common/TestVipsImagePlugin.h"

#include <QColor>
#include <QIODevice>
#include <QImage>

namespace {

class TestVipsImageHandler : public QImageIOHandler {
public:
  // Peeking leaves the marker in the device, so that read() can still consume it.
  bool canRead() const override { return device() != nullptr && device()->peek(8) == "TESTVIPS"; }

  bool read(QImage* image) override {
    if (!device()->isReadable() || device()->read(8) != "TESTVIPS") return false;
    *image = QImage(3, 2, QImage::Format_RGB32);
    image->fill(QColor(Qt::green));
    return true;
  }
};

}  // namespace

int TestVipsImagePlugin::createdHandlers = 0;

// Only asked for by name: content detection never picks it.
QImageIOPlugin::Capabilities TestVipsImagePlugin::capabilities(QIODevice*,
                                                               const QByteArray& format) const {
  return format == "vips" ? CanRead : Capabilities();
}

QImageIOHandler* TestVipsImagePlugin::create(QIODevice* device, const QByteArray& format) const {
  ++createdHandlers;
  auto* handler = new TestVipsImageHandler;
  handler->setDevice(device);
  handler->setFormat(format);
  return handler;
}
