#pragma once

#include <vtkDataArray.h>
#include <vtkImageData.h>
#include <vtkPointData.h>

#include <cstddef>
#include <vector>

// What the stack view's tests on the screen compare frames with.

// The bytes differing between two frames of one size, -1 for frames of two sizes.
inline int stackViewDifferentBytes(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
  if (a.size() != b.size()) return -1;
  int different = 0;
  for (std::size_t i = 0; i < a.size(); ++i) different += a[i] != b[i];
  return different;
}

inline int stackViewDifferentBytes(vtkImageData* a, vtkImageData* b) {
  const auto bytes = [](vtkImageData* image) {
    const auto* first = static_cast<unsigned char*>(image->GetScalarPointer());
    return std::vector<unsigned char>(first, first + image->GetPointData()->GetScalars()->GetDataSize());
  };
  return stackViewDifferentBytes(bytes(a), bytes(b));
}
