#pragma once

#include <vtkImageMapToColors.h>  // for the base class

/// VTK's colour mapping of an image whose rows go in consecutive parts, each mapped by VTK's own
/// mapping on the program's kept part threads (the ones the image's passes just used) instead of
/// VTK's SMP workers, which sleep between images and take as long to wake as a part takes to map.
/// Every pixel is mapped exactly as the base class maps it, whichever part holds its row. With one
/// part (the default) the calling thread maps the whole image.
class vtkPartThreadedImageMapToColors : public vtkImageMapToColors {
public:
  static vtkPartThreadedImageMapToColors* New();
  vtkTypeMacro(vtkPartThreadedImageMapToColors, vtkImageMapToColors);

  /// At most this many parts of rows (at least 1); fewer when the image has fewer rows.
  void SetNumberOfParts(int parts);
  int GetNumberOfParts() const { return parts_; }

protected:
  vtkPartThreadedImageMapToColors();
  ~vtkPartThreadedImageMapToColors() override;

  void ThreadedRequestData(vtkInformation* request, vtkInformationVector** inputVector,
                           vtkInformationVector* outputVector, vtkImageData*** inData, vtkImageData** outData,
                           int outExt[6], int id) override;

private:
  vtkPartThreadedImageMapToColors(const vtkPartThreadedImageMapToColors&) = delete;
  void operator=(const vtkPartThreadedImageMapToColors&) = delete;

  int parts_ = 1;
};
