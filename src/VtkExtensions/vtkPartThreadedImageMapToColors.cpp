#include "src/VtkExtensions/vtkPartThreadedImageMapToColors.h"

#include <vtkObjectFactory.h>

#include <algorithm>
#include <cstddef>

#include "tavri/utils/ParallelParts.h"

vtkStandardNewMacro(vtkPartThreadedImageMapToColors);

vtkPartThreadedImageMapToColors::vtkPartThreadedImageMapToColors() {
  // The base class hands the whole extent to one call on this thread; the parts split it there.
  SetEnableSMP(false);
  SetNumberOfThreads(1);
}

vtkPartThreadedImageMapToColors::~vtkPartThreadedImageMapToColors() = default;

void vtkPartThreadedImageMapToColors::SetNumberOfParts(int parts) {
  parts = std::max(parts, 1);
  if (parts == parts_) return;
  parts_ = parts;
  Modified();
}

void vtkPartThreadedImageMapToColors::ThreadedRequestData(vtkInformation* request, vtkInformationVector** inputVector,
                                                          vtkInformationVector* outputVector, vtkImageData*** inData,
                                                          vtkImageData** outData, int outExt[6], int id) {
  const std::size_t rowsPerSlice = static_cast<std::size_t>(std::max(outExt[3] - outExt[2] + 1, 0));
  const std::size_t rows = rowsPerSlice * static_cast<std::size_t>(std::max(outExt[5] - outExt[4] + 1, 0));
  if (parts_ == 1 || rows < 2) {
    Superclass::ThreadedRequestData(request, inputVector, outputVector, inData, outData, outExt, id);
    return;
  }
  // Rows are counted slice after slice; a part's rows that cross a slice's end map slice by slice.
  const auto work = [&](std::size_t part, std::size_t begin, std::size_t end) {
    while (begin < end) {
      const std::size_t slice = begin / rowsPerSlice;
      const std::size_t first = begin % rowsPerSlice;
      const std::size_t last = std::min(rowsPerSlice, first + (end - begin));
      int extent[6] = {outExt[0],
                       outExt[1],
                       outExt[2] + static_cast<int>(first),
                       outExt[2] + static_cast<int>(last) - 1,
                       outExt[4] + static_cast<int>(slice),
                       outExt[4] + static_cast<int>(slice)};
      // Only the part with the caller's id reports progress, as in VTK's own threads.
      Superclass::ThreadedRequestData(request, inputVector, outputVector, inData, outData, extent,
                                      id + static_cast<int>(part));
      begin += last - first;
    }
  };
  tavri::utils::forEachPart(rows, static_cast<std::size_t>(parts_), 1, work, tavri::utils::PartThreads::firstFree);
}
