#pragma once

#include <vtkImageMapToColors.h>  // for the base class

/// VTK's colour mapping of an image whose rows go in consecutive parts on the program's kept part
/// threads (each part VTK's own mapping of its rows, so the bytes are VTK's) instead of on one
/// thread: an image too small to pay for waking VTK's thread pool still maps in a fraction of the
/// time. Mapped through VTK's parallel loops (SMP on) it is VTK's filter as it is.
class vtkPartedImageMapToColors : public vtkImageMapToColors {
public:
  static vtkPartedImageMapToColors* New();
  vtkTypeMacro(vtkPartedImageMapToColors, vtkImageMapToColors);

protected:
  vtkPartedImageMapToColors() = default;
  ~vtkPartedImageMapToColors() override = default;

  void ThreadedRequestData(vtkInformation* request, vtkInformationVector** inputVector,
                           vtkInformationVector* outputVector, vtkImageData*** inData, vtkImageData** outData,
                           int outExt[6], int id) override;

private:
  vtkPartedImageMapToColors(const vtkPartedImageMapToColors&) = delete;
  void operator=(const vtkPartedImageMapToColors&) = delete;
};
