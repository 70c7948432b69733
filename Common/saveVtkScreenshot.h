#pragma once

#include <QSize>

#include <functional>

#include <vtkSmartPointer.h>  // for the pictures the caller renders

class QWidget;
class vtkImageData;

/// A screenshot as every VTK view and chart takes it: asks the size (preset, at most
/// maximum) and the file name (PNG, JPEG or TIFF, in the folder used last), writes what render
/// gives at that size and says so in a warning box when the file cannot be written. False when
/// the user cancelled or the file was not written.
bool saveVtkScreenshot(QWidget* parent, const QSize& preset, const QSize& maximum,
                       const std::function<vtkSmartPointer<vtkImageData>(int width, int height)>& render);
