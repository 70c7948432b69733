/*
 * Holds a 4x4 matrix beside the image data; setting rewrites that one object, which readers get
 * shared or copied into a transform.
 */
#include "src/VtkExtensions/vtkExtendedImageData.h"

#include <vtkMatrix4x4.h>
#include <vtkObjectFactory.h>
#include <vtkTransform.h>

#include "tavri/ms/TransformMatrix.h"

vtkStandardNewMacro(vtkExtendedImageData);

// A new vtkMatrix4x4 is the identity, so world coordinates equal pixel indexes until SetMatrix().
vtkExtendedImageData::vtkExtendedImageData() : matrix_(vtkSmartPointer<vtkMatrix4x4>::New()) {}

vtkExtendedImageData::~vtkExtendedImageData() = default;

vtkSmartPointer<vtkTransform> vtkExtendedImageData::GetTransform() {
  auto transform = vtkSmartPointer<vtkTransform>::New();
  transform->Identity();
  transform->Concatenate(matrix_->GetData());
  return transform;
}

vtkSmartPointer<vtkMatrix4x4> vtkExtendedImageData::GetMatrix() { return matrix_; }

void vtkExtendedImageData::SetMatrix(const tavri::ms::TransformMatrix& matrix) {
  matrix_->Identity();
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) matrix_->SetElement(i, j, matrix(i, j));
  }
}
