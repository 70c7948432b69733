/*
 * Runs a median filter over a spot image in two steps. fillHoles makes a copy whose empty pixels
 * take dilated values; smooth filters that copy and then consults the input to restore the empty
 * pixels. smooth therefore needs a preceding fillHoles, and the input must not change between the
 * two calls.
 */
#include "src/ViewManager/ViewItems/DenoisingFilter.h"

#include <vtkDataArray.h>
#include <vtkImageContinuousDilate3D.h>
#include <vtkImageData.h>
#include <vtkImageMedian3D.h>
#include <vtkPointData.h>

DenoisingFilter::DenoisingFilter(int kernelX, int kernelY, int kernelZ, double background)
    : median_(vtkSmartPointer<vtkImageMedian3D>::New()),
      dilation_(vtkSmartPointer<vtkImageContinuousDilate3D>::New()),
      background_(background) {
  median_->SetKernelSize(kernelX, kernelY, kernelZ);
  dilation_->SetKernelSize(kernelX, kernelY, kernelZ);
}

DenoisingFilter::~DenoisingFilter() = default;

void DenoisingFilter::fillHoles(vtkImageData* image) {
  input_ = image;
  dilation_->SetInputData(image);
  dilation_->Update();
  filled_ = vtkSmartPointer<vtkImageData>::New();
  filled_->DeepCopy(dilation_->GetOutput());
  vtkDataArray* original = input_->GetPointData()->GetScalars();
  vtkDataArray* filled = filled_->GetPointData()->GetScalars();
  for (vtkIdType i = 0; i < original->GetNumberOfTuples(); ++i) {
    const double value = original->GetComponent(i, 0);
    // Dilation raises data pixels too, so their own values are put back and just the pixels below
    // the background keep the dilated one.
    if (value >= background_) filled->SetComponent(i, 0, value);
  }
}

vtkSmartPointer<vtkImageData> DenoisingFilter::smooth() {
  median_->SetInputData(filled_);
  median_->Update();
  auto result = vtkSmartPointer<vtkImageData>::New();
  result->DeepCopy(median_->GetOutput());
  vtkDataArray* original = input_->GetPointData()->GetScalars();
  vtkDataArray* smoothed = result->GetPointData()->GetScalars();
  for (vtkIdType i = 0; i < original->GetNumberOfTuples(); ++i) {
    const double value = original->GetComponent(i, 0);
    // With a background of 0, an empty pixel of -1 becomes -1 again, while a data pixel whose
    // median came out as -1 is lifted to 0.
    if (value < background_) {
      smoothed->SetComponent(i, 0, value);
    } else if (smoothed->GetComponent(i, 0) < background_) {
      smoothed->SetComponent(i, 0, background_);
    }
  }
  return result;
}
