/*
 * Moves VTK images out to files, into a bookmark's records and into Qt pictures. The file suffix
 * picks a matching writer and reader pair; the bookmark path goes through the same file writer,
 * using a temporary file whose bytes it reads back. The Qt conversion copies pixels directly and
 * touches no file.
 */
#include "Common/VtkImageFiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QUuid>

#include <vtkBMPReader.h>
#include <vtkBMPWriter.h>
#include <vtkImageData.h>
#include <vtkImageReader2.h>
#include <vtkImageWriter.h>
#include <vtkJPEGReader.h>
#include <vtkJPEGWriter.h>
#include <vtkNew.h>
#include <vtkPNGReader.h>
#include <vtkPNGWriter.h>
#include <vtkSmartPointer.h>
#include <vtkTIFFReader.h>
#include <vtkTIFFWriter.h>

#include "tavri/ms/Bookmark.h"

namespace {

// Success is judged by whether the format's reader recognises the file on disk, since Write itself
// returns nothing.
template <typename Writer, typename Reader>
bool vtkImageFilesWrite(const QByteArray& path, vtkImageData* image) {
  vtkNew<Writer> writer;
  writer->SetFileName(path.constData());
  writer->SetInputData(image);
  writer->Write();
  vtkNew<Reader> reader;
  return reader->CanReadFile(path.constData()) != 0;
}

}  // namespace

bool writeVtkImage(const QString& fileName, vtkImageData* image) {
  // The text after the last dot, or the whole name when there is no dot. Only the four spellings
  // below count, in any case: "PNG" passes, "jpeg" and "tif" do not.
  const QString suffix = fileName.section('.', -1);
  // The file system's own encoding: any name the user can type reaches the right file.
  const QByteArray path = QFile::encodeName(fileName);
  if (suffix.compare("jpg", Qt::CaseInsensitive) == 0) return vtkImageFilesWrite<vtkJPEGWriter, vtkJPEGReader>(path, image);
  if (suffix.compare("png", Qt::CaseInsensitive) == 0) return vtkImageFilesWrite<vtkPNGWriter, vtkPNGReader>(path, image);
  if (suffix.compare("tiff", Qt::CaseInsensitive) == 0) return vtkImageFilesWrite<vtkTIFFWriter, vtkTIFFReader>(path, image);
  if (suffix.compare("bmp", Qt::CaseInsensitive) == 0) return vtkImageFilesWrite<vtkBMPWriter, vtkBMPReader>(path, image);
  return false;
}

bool saveVtkImageToObject(vtkImageData* image, tavri::ms::Bookmark& bookmark, const QString& suffix) {
  // A fresh UUID keeps saves that run at the same time from sharing a file.
  const QString path = QDir::toNativeSeparators(QDir::tempPath() + "/" + QUuid::createUuid().toString() + "." + suffix);
  if (!writeVtkImage(path, image)) return false;
  QFile file(path);
  if (!file.open(QIODevice::ReadWrite)) return false;
  const QByteArray bytes = file.readAll();
  file.close();
  QFile::remove(path);
  bookmark.addImage(tavri::ms::ImageRecord{std::vector<char>(bytes.begin(), bytes.end()), suffix.toStdString()});
  return true;
}

QImage vtkImageToQImage(vtkImageData* image) {
  int dims[3] = {0, 0, 0};
  image->GetDimensions(dims);
  const int width = dims[0];
  const int height = dims[1];
  const int components = image->GetNumberOfScalarComponents();
  QImage picture(width, height, QImage::Format_RGB32);
  // Only 8-bit unsigned samples can be copied as they are; any other type gives a black picture of
  // the same size.
  if (image->GetScalarType() != VTK_UNSIGNED_CHAR || components < 1) {
    picture.fill(Qt::black);
    return picture;
  }
  for (int row = 0; row < height; ++row) {
    auto* line = reinterpret_cast<QRgb*>(picture.scanLine(height - 1 - row));
    for (int x = 0; x < width; ++x) {
      const auto* pixel = static_cast<const unsigned char*>(image->GetScalarPointer(x, row, 0));
      // The coordinates count from 0, so the image's extent must start at 0 on each axis.
      // Components past the third are ignored, and with two only the first is used.
      line[x] = components >= 3 ? qRgb(pixel[0], pixel[1], pixel[2]) : qRgb(pixel[0], pixel[0], pixel[0]);
    }
  }
  return picture;
}
