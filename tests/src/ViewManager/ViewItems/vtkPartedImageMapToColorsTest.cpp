#include "src/ViewManager/ViewItems/vtkPartedImageMapToColors.h"

#include <vtkImageData.h>
#include <vtkImageMapToColors.h>
#include <vtkLookupTable.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace {

// A colour table that notes the threads its runs of values are mapped on.
class PartedImageMapToColorsWatchedTable : public vtkLookupTable {
public:
  static PartedImageMapToColorsWatchedTable* New();
  vtkTypeMacro(PartedImageMapToColorsWatchedTable, vtkLookupTable);

  void MapScalarsThroughTable2(void* input, unsigned char* output, int inputDataType, int numberOfValues,
                               int inputIncrement, int outputFormat) override {
    {
      const std::lock_guard<std::mutex> lock(mutex);
      threads.insert(std::this_thread::get_id());
    }
    vtkLookupTable::MapScalarsThroughTable2(input, output, inputDataType, numberOfValues, inputIncrement,
                                            outputFormat);
  }

  std::mutex mutex;
  std::set<std::thread::id> threads;
};
vtkStandardNewMacro(PartedImageMapToColorsWatchedTable);

struct PartedMappingCase {
  const char* name;
  int extent[6];
  int parts;  // the mapping's parts: at most as many threads, as many as are free for them
};

class PartedImageMapToColors : public testing::TestWithParam<PartedMappingCase> {};

// Values of every kind a table meets: its range, beyond both ends, NaN and infinities.
void partedMappingFill(vtkImageData* values) {
  auto* value = static_cast<float*>(values->GetScalarPointer());
  const vtkIdType count = values->GetNumberOfPoints();
  for (vtkIdType k = 0; k < count; ++k) {
    switch (k % 97) {
      case 0: value[k] = std::numeric_limits<float>::quiet_NaN(); break;
      case 1: value[k] = std::numeric_limits<float>::infinity(); break;
      case 2: value[k] = -std::numeric_limits<float>::infinity(); break;
      case 3: value[k] = -0.5F; break;
      case 4: value[k] = 7.0F; break;
      default: value[k] = static_cast<float>(k % 1013) / 1012.0F * 3.0F;
    }
  }
}

// The bytes are VTK's own filter's, whatever parts the rows go in through the slices, each part on
// the caller's thread or a kept one.
TEST_P(PartedImageMapToColors, GivesTheBytesOfVtksFilterOnAtMostAThreadAPart) {
  const auto& c = GetParam();
  vtkNew<vtkImageData> values;
  values->SetExtent(const_cast<int*>(c.extent));
  values->AllocateScalars(VTK_FLOAT, 1);
  partedMappingFill(values);
  vtkNew<PartedImageMapToColorsWatchedTable> table;
  table->SetNumberOfTableValues(258);
  table->SetHueRange(0.0, 0.7);
  table->SetTableRange(0.0, 3.0);
  table->Build();
  // A transparent entry, as the items' tables have.
  table->SetTableValue(0, 0.5, 0.5, 0.5, 0.0);
  table->SetNanColor(0.1, 0.2, 0.3, 0.4);

  vtkNew<vtkImageMapToColors> vtks;
  vtks->SetInputData(values);
  vtks->SetLookupTable(table);
  vtks->Update();
  table->threads.clear();

  vtkNew<vtkPartedImageMapToColors> parted;
  parted->SetInputData(values);
  parted->SetLookupTable(table);
  parted->SetEnableSMP(false);
  parted->SetNumberOfThreads(1);
  parted->Update();

  vtkImageData* expected = vtks->GetOutput();
  vtkImageData* mapped = parted->GetOutput();
  ASSERT_EQ(mapped->GetNumberOfPoints(), expected->GetNumberOfPoints());
  ASSERT_EQ(mapped->GetNumberOfScalarComponents(), 4);
  int expectedExtent[6];
  int mappedExtent[6];
  expected->GetExtent(expectedExtent);
  mapped->GetExtent(mappedExtent);
  EXPECT_EQ(std::memcmp(expectedExtent, mappedExtent, sizeof mappedExtent), 0);
  EXPECT_EQ(std::memcmp(mapped->GetScalarPointer(), expected->GetScalarPointer(),
                        static_cast<std::size_t>(4 * expected->GetNumberOfPoints())),
            0);
  EXPECT_GE(table->threads.size(), 1U);
  EXPECT_LE(static_cast<int>(table->threads.size()), c.parts);
}

INSTANTIATE_TEST_SUITE_P(
    vtkPartedImageMapToColors, PartedImageMapToColors,
    testing::Values(PartedMappingCase{"oneSpot", {0, 0, 0, 0, 0, 0}, 1},
                    PartedMappingCase{"belowTwoParts", {0, 255, 0, 254, 0, 0}, 1},
                    PartedMappingCase{"oneLongRow", {0, 99999, 0, 0, 0, 0}, 1},
                    // The benchmark project's 10^5 spots: three parts.
                    PartedMappingCase{"aRasterOf100000Spots", {0, 399, 0, 249, 0, 0}, 3},
                    // Rows that do not share out evenly, from an extent that does not start at 0.
                    PartedMappingCase{"oddRowsAwayFromTheOrigin", {-3, 400, 5, 331, 0, 0}, 4},
                    PartedMappingCase{"fewerRowsThanParts", {0, 49999, 0, 2, 0, 0}, 3},
                    PartedMappingCase{"slices", {0, 127, 0, 99, 0, 7}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
