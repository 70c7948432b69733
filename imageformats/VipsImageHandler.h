#pragma once

#include <QByteArray>
#include <QImageIOHandler>
#include <QVariant>

#include <memory>

class QIODevice;
class QImage;

/// Reads one TIFF image through libvips, at the scaled size when one is set: the size is
/// applied inside libvips, so the full-resolution image never exists in memory. A file is
/// opened by its name, any other device is read through a stream; the image is decoded top to
/// bottom once. A handler serves one read: afterwards its device is consumed.
class VipsImageHandler : public QImageIOHandler {
public:
  VipsImageHandler();
  ~VipsImageHandler() override;
  VipsImageHandler(const VipsImageHandler&) = delete;
  VipsImageHandler& operator=(const VipsImageHandler&) = delete;

  /// "vips".
  QByteArray name() const override;
  /// Whether the device starts with a signature the handler reads (true once decoded).
  bool canRead() const override;
  /// Fills the image in Format_RGBA8888 at the scaled size (the full size without one).
  bool read(QImage* image) override;
  /// Size: the full image size (decoding the header); ImageFormat: Format_RGBA8888.
  QVariant option(ImageOption option) const override;
  /// Only ScaledSize is taken.
  void setOption(ImageOption option, const QVariant& value) override;
  bool supportsOption(ImageOption option) const override;

  /// The first four bytes, peeked, are "II*\0" (TIFF), "II+\0" (little-endian BigTIFF) or
  /// "MM\0*" (big-endian TIFF).
  static bool canReadDevice(QIODevice* device);

private:
  struct State;
  bool load() const;

  std::unique_ptr<State> state_;
};
