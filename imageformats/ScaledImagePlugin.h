#pragma once

#include <QImageIOPlugin>

/// The "vips" image format: TIFF and little-endian BigTIFF read through libvips, scaled while
/// they are decoded. The program starts libvips; the plug-in never does.
class ScaledImagePlugin : public QImageIOPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QImageIOHandlerFactoryInterface" FILE "ScaledImagePlugin.json")

public:
  /// CanRead for the format "vips" whatever the data; with no format, for an open readable
  /// device that starts with a TIFF signature the handler reads.
  Capabilities capabilities(QIODevice* device, const QByteArray& format) const override;
  /// A new handler on the device; the caller owns it.
  QImageIOHandler* create(QIODevice* device, const QByteArray& format = QByteArray()) const override;
};
