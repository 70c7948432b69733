#include "src/ViewManager/ViewItems/DenoisingFilter.h"

#include <vtkImageData.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "src/ViewManager/ViewItems/buildSpotImages.h"
#include "src/VtkExtensions/vtkExtendedImageData.h"

namespace {

std::vector<float> denoisingVoxels(vtkImageData* image) {
  const auto* voxels = static_cast<float*>(image->GetScalarPointer());
  return {voxels, voxels + image->GetNumberOfPoints()};
}

TEST(DenoisingFilter, KeepsTheNoSpotVoxelsAndLiftsNoDataVoxelBelowTheBackground) {
  // 9 × 9 with a 5 × 5 sample of 10s at (2..6, 2..6): a hot spot at its centre, a hole beside
  // it and a value below the background nowhere; -1 marks pixels without a spot, background 10.
  auto image = createFilledImage(9, 9, 1, -1.0F);
  auto* voxels = static_cast<float*>(image->GetScalarPointer());
  for (int y = 2; y < 7; ++y) {
    for (int x = 2; x < 7; ++x) voxels[y * 9 + x] = 10;
  }
  voxels[4 * 9 + 4] = 500;
  voxels[3 * 9 + 3] = -1;
  const auto before = denoisingVoxels(image);

  DenoisingFilter filter(3, 3, 1, 10.0);
  filter.fillHoles(image);
  const auto result = filter.smooth();
  ASSERT_NE(result.Get(), static_cast<vtkImageData*>(image.Get()));
  const auto after = denoisingVoxels(result);
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i] < 10) {
      EXPECT_EQ(after[i], before[i]) << "voxel " << i;
    } else {
      EXPECT_GE(after[i], 10.0F) << "voxel " << i;
    }
  }
  // The hole took the hot spot's value before the median, which still outvotes both.
  EXPECT_EQ(after[4 * 9 + 4], 10.0F);
}

}  // namespace
