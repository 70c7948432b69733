/*
 * Claims image data for the libvips handler by format name or by signature, and builds that
 * handler without reading any of the image yet.
 */
#include "imageformats/ScaledImagePlugin.h"

#include <QIODevice>

#include "imageformats/VipsImageHandler.h"

QImageIOPlugin::Capabilities ScaledImagePlugin::capabilities(QIODevice* device, const QByteArray& format) const {
  if (format == "vips") return CanRead;
  if (format.isEmpty() && device != nullptr && device->isOpen() && device->isReadable() &&
      VipsImageHandler::canReadDevice(device)) {
    return CanRead;
  }
  // Any other format name, "tiff" for example, ends here even when the data is TIFF.
  return Capabilities();
}

QImageIOHandler* ScaledImagePlugin::create(QIODevice* device, const QByteArray& format) const {
  auto* handler = new VipsImageHandler;
  handler->setDevice(device);
  handler->setFormat(format);
  return handler;
}
