#pragma once

#include <vtkSmartPointer.h>

class vtkImageContinuousDilate3D;
class vtkImageData;
class vtkImageMedian3D;

/// Median denoising of an image built from spots that leaves the pixels without a spot alone:
/// holes are first filled from their neighbours so that the median does not eat the rim.
/// Values below the background mark pixels without a spot.
class DenoisingFilter {
public:
  DenoisingFilter(int kernelX, int kernelY, int kernelZ, double background);
  ~DenoisingFilter();

  /// Takes the image and fills its no-spot pixels with the largest value around them.
  void fillHoles(vtkImageData* image);
  /// The median of the filled image, with the no-spot pixels restored and no data pixel below
  /// the background. A new image without a matrix of its own.
  vtkSmartPointer<vtkImageData> smooth();

private:
  vtkSmartPointer<vtkImageData> input_;
  vtkSmartPointer<vtkImageData> filled_;
  vtkSmartPointer<vtkImageMedian3D> median_;
  vtkSmartPointer<vtkImageContinuousDilate3D> dilation_;
  double background_;
};
