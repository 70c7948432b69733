#pragma once

#include <QString>

#include <memory>

class QImage;
class vtkImageData;
namespace tavri::ms {
class Bookmark;
}

/// Writes the image as JPEG, PNG, TIFF or BMP by the file name's suffix; true when the file
/// reads back as that format. Any other suffix writes nothing.
bool writeVtkImage(const QString& fileName, vtkImageData* image);
/// Adds the image, encoded by the suffix's format, to the bookmark.
bool saveVtkImageToObject(vtkImageData* image, tavri::ms::Bookmark& bookmark, const QString& suffix);
/// The image as the screen shows it: a 32-bit RGB picture, top row first (VTK's rows run from
/// the bottom up), every pixel opaque. An image of one or two components reads as grey.
QImage vtkImageToQImage(vtkImageData* image);
