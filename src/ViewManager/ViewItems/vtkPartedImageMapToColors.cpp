#include "src/ViewManager/ViewItems/vtkPartedImageMapToColors.h"

#include <vtkObjectFactory.h>

#include <cstddef>

#include "tavri/utils/ParallelParts.h"

vtkStandardNewMacro(vtkPartedImageMapToColors);

void vtkPartedImageMapToColors::ThreadedRequestData(vtkInformation* request, vtkInformationVector** inputVector,
                                                    vtkInformationVector* outputVector, vtkImageData*** inData,
                                                    vtkImageData** outData, int outExt[6], int id) {
  const std::size_t rows = outExt[3] >= outExt[2] ? static_cast<std::size_t>(outExt[3] - outExt[2] + 1) : 0;
  const std::size_t columns = outExt[1] >= outExt[0] ? static_cast<std::size_t>(outExt[1] - outExt[0] + 1) : 0;
  const std::size_t slices = outExt[5] >= outExt[4] ? static_cast<std::size_t>(outExt[5] - outExt[4] + 1) : 0;
  // A value's colour costs about twenty instructions: a part of 2^15 values is worth a thread.
  constexpr std::size_t partValues = std::size_t{1} << 15;
  const std::size_t parts =
      GetEnableSMP() || rows < 2 ? 1 : tavri::utils::partCountFor(rows * columns * slices, partValues, 4);
  if (parts <= 1) {
    Superclass::ThreadedRequestData(request, inputVector, outputVector, inData, outData, outExt, id);
    return;
  }
  // Runs of whole rows through every slice: the parts write apart and read only the input.
  tavri::utils::forEachPart(
      rows, parts, 1,
      [&](std::size_t part, std::size_t begin, std::size_t end) {
        if (begin == end) return;
        const int first = outExt[2] + static_cast<int>(begin);
        const int last = outExt[2] + static_cast<int>(end) - 1;
        int extent[6] = {outExt[0], outExt[1], first, last, outExt[4], outExt[5]};
        // VTK reports progress from its first piece alone.
        Superclass::ThreadedRequestData(request, inputVector, outputVector, inData, outData, extent,
                                        part == 0 ? id : id + static_cast<int>(part));
      },
      tavri::utils::PartThreads::firstFree);
}
