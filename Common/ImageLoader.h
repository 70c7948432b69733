#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QString>

#include "tavri/ms/ImageRecord.h"
#include "tavri/ms/TransformMatrix.h"

class QWidget;

/// Reads a raster image from a project's bytes or from a file, never larger than
/// 8000 × 8000 pixels: larger ones are decoded scaled down, and the scale transform maps the
/// scaled pixels back onto the image's own grid. When Qt's readers fail it retries through the
/// "vips" image-format plug-in; a TIFF over the limit goes to the plug-in first, which decodes
/// it scaled. A failure shows a box on the GUI thread and logs elsewhere.
class ImageLoader {
public:
  /// The record's type is not used: the format is detected from the bytes.
  ImageLoader(tavri::ms::ImageRecord image, QWidget* parent);
  ImageLoader(const QString& fileName, QWidget* parent);
  ImageLoader(const ImageLoader&) = delete;
  ImageLoader& operator=(const ImageLoader&) = delete;

  bool canRead() const;
  /// A null image when neither reading works.
  QImage readImage();
  QPixmap readPixmap();
  /// Identity but for (0, 0) and (1, 1): the image's own extent over the scaled extent.
  tavri::ms::TransformMatrix getScaleTransform() const;

private:
  void scaleToLimit();
  /// Reads from the start again with that format (empty: Qt's detection).
  QImage readAgainAs(const QByteArray& format);
  void reportError() const;

  QWidget* parent_;
  QByteArray bytes_;
  QBuffer buffer_;
  mutable QImageReader reader_;
  tavri::ms::TransformMatrix scaleTransform_;
  bool tiffOverLimit_ = false;
};
