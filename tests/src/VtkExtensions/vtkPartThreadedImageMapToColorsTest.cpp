#include "src/VtkExtensions/vtkPartThreadedImageMapToColors.h"

#include <vtkImageData.h>
#include <vtkImageMapToColors.h>
#include <vtkLookupTable.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkSMPTools.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// A colour table that counts the values it maps inside a parallel region of VTK's workers.
class PartThreadedWatchedTable : public vtkLookupTable {
public:
  static PartThreadedWatchedTable* New();
  vtkTypeMacro(PartThreadedWatchedTable, vtkLookupTable);

  void MapScalarsThroughTable2(void* input, unsigned char* output, int inputDataType, int numberOfValues,
                               int inputIncrement, int outputFormat) override {
    values += numberOfValues;
    if (vtkSMPTools::IsParallelScope()) threadedValues += numberOfValues;
    vtkLookupTable::MapScalarsThroughTable2(input, output, inputDataType, numberOfValues, inputIncrement,
                                            outputFormat);
  }

  std::atomic<long long> values{0};
  std::atomic<long long> threadedValues{0};
};
vtkStandardNewMacro(PartThreadedWatchedTable);

// The program's kind of table: a transparent entry 0 below the range, a ramp of colours with
// opacities, a NaN colour of its own.
void partThreadedFillTable(vtkLookupTable* table) {
  table->SetNumberOfTableValues(258);
  table->SetTableValue(0, 128.0 / 255.0, 128.0 / 255.0, 128.0 / 255.0, 0.0);
  for (vtkIdType i = 1; i < 258; ++i) {
    const double t = static_cast<double>(i - 1) / 256.0;
    table->SetTableValue(i, t, 1.0 - t, 0.5 * t, 0.25 + 0.75 * t);
  }
  table->SetNanColor(0.9, 0.1, 0.6, 0.7);
  // One step of 0.01 beyond either end of [0, 2.56], as the view items set theirs.
  table->SetTableRange(-0.01, 2.57);
  table->Build();
}

// Values along and beyond the range, the ends and just beside them, NaN and infinities.
void partThreadedFillValues(vtkImageData* image) {
  auto* value = static_cast<float*>(image->GetScalarPointer());
  const vtkIdType count = image->GetNumberOfPoints();
  constexpr std::array<float, 8> special = {-0.01F,
                                            2.57F,
                                            std::numeric_limits<float>::quiet_NaN(),
                                            -1e30F,
                                            1e30F,
                                            std::numeric_limits<float>::infinity(),
                                            -std::numeric_limits<float>::infinity(),
                                            std::nextafter(2.57F, 3.0F)};
  for (vtkIdType k = 0; k < count; ++k) {
    // 1031 steps from below the range to above it: neighbours mostly differ, rows do not repeat.
    value[k] = k % 89 == 0 ? special[static_cast<std::size_t>(k / 89) % special.size()]
                           : -0.2F + 3.0F * static_cast<float>(k % 1031) / 1030.0F;
  }
}

struct PartThreadedCase {
  const char* name;
  std::array<int, 6> extent;
  int parts;
};

class PartThreadedImageMapToColors : public testing::TestWithParam<PartThreadedCase> {};

// Every pixel's colour is the one VTK's own mapping gives the same value through the same table,
// byte for byte, however many parts the rows make and wherever the extent starts; no part is
// mapped on VTK's worker threads.
TEST_P(PartThreadedImageMapToColors, ColoursEveryPixelAsVtksOwnMapping) {
  const auto& c = GetParam();
  vtkNew<vtkImageData> values;
  std::array<int, 6> extentOfValues = c.extent;
  values->SetExtent(extentOfValues.data());
  values->AllocateScalars(VTK_FLOAT, 1);
  partThreadedFillValues(values);
  vtkNew<PartThreadedWatchedTable> table;
  partThreadedFillTable(table);

  vtkNew<vtkImageMapToColors> reference;
  reference->SetInputData(values);
  reference->SetLookupTable(table);
  reference->Update();
  table->threadedValues = 0;

  vtkNew<vtkPartThreadedImageMapToColors> mapper;
  mapper->SetInputData(values);
  mapper->SetLookupTable(table);
  mapper->SetNumberOfParts(c.parts);
  mapper->Update();

  vtkImageData* expected = reference->GetOutput();
  vtkImageData* colours = mapper->GetOutput();
  int expectedExtent[6];
  int extent[6];
  expected->GetExtent(expectedExtent);
  colours->GetExtent(extent);
  EXPECT_EQ(std::memcmp(extent, expectedExtent, sizeof extent), 0);
  ASSERT_EQ(colours->GetNumberOfPoints(), values->GetNumberOfPoints());
  ASSERT_EQ(colours->GetNumberOfScalarComponents(), 4);
  ASSERT_EQ(colours->GetScalarType(), VTK_UNSIGNED_CHAR);
  const auto* rgba = static_cast<const unsigned char*>(colours->GetScalarPointer());
  const auto* want = static_cast<const unsigned char*>(expected->GetScalarPointer());
  const vtkIdType bytes = 4 * values->GetNumberOfPoints();
  vtkIdType wrong = 0;
  vtkIdType firstWrong = -1;
  for (vtkIdType k = 0; k < bytes; ++k) {
    if (rgba[k] != want[k]) {
      if (firstWrong < 0) firstWrong = k / 4;
      ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0) << "first wrong pixel " << firstWrong;
  EXPECT_EQ(table->threadedValues.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    VtkExtensions, PartThreadedImageMapToColors,
    testing::Values(
        PartThreadedCase{"onePixel", {0, 0, 0, 0, 0, 0}, 4},
        PartThreadedCase{"oneRowInFourParts", {0, 999, 0, 0, 0, 0}, 4},
        PartThreadedCase{"fewerRowsThanParts", {0, 6, 0, 2, 0, 0}, 4},
        PartThreadedCase{"onePart", {0, 399, 0, 249, 0, 0}, 1},
        PartThreadedCase{"twoParts", {0, 399, 0, 249, 0, 0}, 2},
        // 2501 rows: four parts of 626 rows and a last one of 623.
        PartThreadedCase{"oddRowsInFourParts", {0, 398, 0, 2500, 0, 0}, 4},
        PartThreadedCase{"sevenParts", {0, 510, 0, 512, 0, 0}, 7},
        PartThreadedCase{"anExtentAwayFromTheOrigin", {-7, 405, 13, 1049, 0, 0}, 4},
        PartThreadedCase{"aSliceAwayFromTheOrigin", {3, 259, 0, 1023, 5, 5}, 3},
        // 3 slices of 11 rows in 4 parts of 9 rows: parts cross the slices' ends.
        PartThreadedCase{"partsAcrossSlices", {0, 130, 0, 10, -1, 1}, 4},
        // The program's 10^6-spot image.
        PartThreadedCase{"aMillionSpots", {0, 399, 0, 2499, 0, 0}, 4}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
