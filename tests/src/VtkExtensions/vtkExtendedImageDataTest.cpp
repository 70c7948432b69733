/*
 * Checks that the image data starts with an identity matrix, takes over the elements of a matrix
 * set on it, and hands out transforms that later changes of the matrix do not reach. A new
 * instance keeps the class, while a deep copy is left with the identity matrix.
 */
#include "src/VtkExtensions/vtkExtendedImageData.h"

#include <vtkMatrix4x4.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include <gtest/gtest.h>

#include <string>

#include "tavri/ms/TransformMatrix.h"

namespace {

TEST(VtkExtendedImageData, CarriesAMatrixThatCopiesOfTheDataLeaveBehind) {
  auto image = vtkSmartPointer<vtkExtendedImageData>::New();
  EXPECT_EQ(std::string(image->GetClassName()), "vtkExtendedImageData");
  EXPECT_TRUE(image->IsA("vtkImageData"));
  EXPECT_TRUE(image->GetMatrix()->IsIdentity());

  tavri::ms::TransformMatrix matrix;
  matrix(0, 3) = 5;
  matrix(1, 0) = 2;
  image->SetMatrix(matrix);
  EXPECT_EQ(image->GetMatrix()->GetElement(0, 3), 5.0);
  EXPECT_EQ(image->GetMatrix()->GetElement(1, 0), 2.0);

  const auto transform = image->GetTransform();
  image->GetMatrix()->SetElement(0, 3, 9);  // not followed by a transform made before
  EXPECT_EQ(transform->GetMatrix()->GetElement(0, 3), 5.0);

  vtkSmartPointer<vtkDataObject> instance;
  // NewInstance returns a reference that the caller owns. TakeReference adopts it without adding
  // one, so the object is freed with the pointer.
  instance.TakeReference(image->NewInstance());
  EXPECT_EQ(std::string(instance->GetClassName()), "vtkExtendedImageData");
  auto copy = vtkSmartPointer<vtkExtendedImageData>::New();
  copy->DeepCopy(image);
  EXPECT_TRUE(copy->GetMatrix()->IsIdentity());
}

}  // namespace
