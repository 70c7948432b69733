#pragma once

#include <vtkImageData.h>  // for the base class
#include <vtkSmartPointer.h>

class vtkMatrix4x4;
class vtkTransform;

namespace tavri::ms {
class TransformMatrix;
}

/// An image that knows where it lies in the world: its matrix maps pixel indexes (i, j, k) to
/// world coordinates. Copies of the image data (shallow or deep) leave the matrix behind.
class vtkExtendedImageData : public vtkImageData {
public:
  static vtkExtendedImageData* New();
  vtkTypeMacro(vtkExtendedImageData, vtkImageData);

  /// A new transform with the matrix as it is now; later changes of the matrix are not followed.
  vtkSmartPointer<vtkTransform> GetTransform();
  /// The image's own matrix, shared.
  vtkSmartPointer<vtkMatrix4x4> GetMatrix();
  void SetMatrix(const tavri::ms::TransformMatrix& matrix);

protected:
  vtkExtendedImageData();
  ~vtkExtendedImageData() override;

private:
  vtkExtendedImageData(const vtkExtendedImageData&) = delete;
  void operator=(const vtkExtendedImageData&) = delete;

  vtkSmartPointer<vtkMatrix4x4> matrix_;
};
