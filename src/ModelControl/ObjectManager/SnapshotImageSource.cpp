/*
 * Takes over a stored picture's bytes and type, and writes those bytes to whatever path the caller
 * names. A failed write is not thrown but noted in a list shared with the caller.
 */
#include "src/ModelControl/ObjectManager/SnapshotImageSource.h"

#include <QFile>
#include <QString>

#include <utility>

SnapshotImageSource::SnapshotImageSource(tavri::ms::ImageRecord image,
                                         std::shared_ptr<std::vector<std::string>> failures)
    : bytes_(std::move(image.bytes)), type_(std::move(image.type)), failures_(std::move(failures)) {}

void SnapshotImageSource::write(const std::string& path) {
  QFile file(QString::fromStdString(path));
  bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                 file.write(bytes_.data(), static_cast<qint64>(bytes_.size())) == static_cast<qint64>(bytes_.size());
  if (file.isOpen()) {
    file.close();
    // Closing flushes what is still buffered, so an error such as a full disk may show only now.
    written = written && file.error() == QFileDevice::NoError;
  }
  if (!written && failures_) failures_->push_back(path);
}

std::string SnapshotImageSource::getFileExtension() const {
  // ".png" gives "png"; "png" stays as it is.
  return !type_.empty() && type_.front() == '.' ? type_.substr(1) : type_;
}
