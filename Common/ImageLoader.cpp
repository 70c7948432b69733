/*
 * Decodes an image from memory or a file through one QImageReader. Both constructors call
 * scaleToLimit() before anything is read, which fixes the decoded size, the transform back to full
 * size and whether the vips plug-in goes first. readImage() then tries its readers in turn,
 * rewinding the source through readAgainAs(), and reports an error only after the last attempt
 * fails.
 */
#include "Common/ImageLoader.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QThread>

#include <algorithm>
#include <cmath>

#include "Common/prompts/Prompts.h"
#include "tavri/utils/Logger.h"

namespace {

const tavri::utils::Logger imageLoaderLog("ImageLoader");
constexpr int imageLoaderMaxExtent = 8000;

}  // namespace

// The bytes are copied, so the record need not outlive the constructor. reader_ points at buffer_
// and buffer_ at bytes_, so the members must stay declared in that order.
ImageLoader::ImageLoader(tavri::ms::ImageRecord image, QWidget* parent)
    : parent_(parent),
      bytes_(image.bytes.data(), static_cast<int>(image.bytes.size())),
      buffer_(&bytes_),
      reader_(&buffer_, QByteArray()) {
  scaleToLimit();
}

ImageLoader::ImageLoader(const QString& fileName, QWidget* parent)
    : parent_(parent), reader_(fileName, QByteArray()) {
  scaleToLimit();
}

bool ImageLoader::canRead() const {
  return reader_.canRead();
}

QImage ImageLoader::readImage() {
  if (reader_.device() == nullptr) return QImage();
  QImage image;
  if (tiffOverLimit_) {
    // Qt's TIFF reader decodes the whole image before it scales it; the vips plug-in decodes
    // it scaled. Qt's readers remain for what the plug-in cannot read.
    image = readAgainAs("vips");
    if (image.isNull()) image = readAgainAs(QByteArray());
  } else {
    image = reader_.read();
    // Qt's readers give up on some very large or unusual files; the vips plug-in reads those.
    if (image.isNull()) image = readAgainAs("vips");
  }
  if (image.isNull()) reportError();
  return image;
}

QImage ImageLoader::readAgainAs(const QByteArray& format) {
  reader_.setAutoDetectImageFormat(format.isEmpty());
  // The earlier attempt may have consumed the source. Setting the file name again, or reopening
  // the buffer, puts the reader back at the start.
  if (!reader_.fileName().isEmpty()) {
    reader_.setFileName(reader_.fileName());
  } else if (!bytes_.isEmpty()) {
    buffer_.close();
    buffer_.open(QIODevice::ReadOnly);
    reader_.setDevice(&buffer_);
  }
  reader_.setFormat(format);
  return reader_.read();
}

QPixmap ImageLoader::readPixmap() {
  // QPixmap is meant for the GUI thread, whereas readImage() also serves other threads. A null
  // image gives a null pixmap.
  return QPixmap::fromImage(readImage(), Qt::AutoColor);
}

tavri::ms::TransformMatrix ImageLoader::getScaleTransform() const {
  return scaleTransform_;
}

void ImageLoader::scaleToLimit() {
  const QSize full = reader_.size();
  QSize scaled = full;
  if (full.width() > imageLoaderMaxExtent || full.height() > imageLoaderMaxExtent) {
    const double fx = static_cast<double>(full.width()) / imageLoaderMaxExtent;
    const double fy = static_cast<double>(full.height()) / imageLoaderMaxExtent;
    // The larger ratio rules, so both sides fit and the proportions hold: 10000 × 3333 has the
    // ratios 1.25 and 0.42 and becomes 8000 × 2666.
    const double factor = fx > fy ? fx : fy;
    scaled = QSize(static_cast<int>(std::lround(full.width() / factor)),
                   static_cast<int>(std::lround(full.height() / factor)));
  }
  // An unreadable input reports no size; its transform stays the identity.
  if (scaled.width() > 0 && scaled.height() > 0) {
    // Taken from the rounded extents, not from the factor, so the scaled image maps exactly onto
    // the full one: in that example 1.25 across and 3333 / 2666 down.
    scaleTransform_(0, 0) = static_cast<double>(full.width()) / scaled.width();
    scaleTransform_(1, 1) = static_cast<double>(full.height()) / scaled.height();
  }
  reader_.setScaledSize(scaled);
  tiffOverLimit_ = scaled != full && reader_.format() == "tiff";
}

void ImageLoader::reportError() const {
  // The text belongs to the reader's last attempt, not to the first one that failed.
  const QString error = reader_.errorString();
  const QCoreApplication* app = QCoreApplication::instance();
  // Widgets may only be used on the GUI thread, so other threads, or a program without an
  // application object, write to the log.
  if (app != nullptr && QThread::currentThread() == app->thread()) {
    prompts().warning(parent_, "Error opening image file", error, QMessageBox::Ok);
  } else {
    imageLoaderLog.error() << "ImageLoader: Error opening image file: " << error.toStdString();
  }
}
