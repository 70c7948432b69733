#include "src/ViewManager/ViewItems/ViewItemPipelines.h"

#include <vtkImageData.h>
#include <vtkImageMapToColors.h>
#include <vtkLookupTable.h>
#include <vtkObjectFactory.h>
#include <vtkSMPTools.h>
#include <vtkSmartPointer.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace {

// A colour table that counts the runs of values it maps inside a parallel region of VTK's
// threads (whichever thread runs them), and all runs.
class ViewItemPipelinesWatchedTable : public vtkLookupTable {
public:
  static ViewItemPipelinesWatchedTable* New();
  vtkTypeMacro(ViewItemPipelinesWatchedTable, vtkLookupTable);

  void MapScalarsThroughTable2(void* input, unsigned char* output, int inputDataType, int numberOfValues,
                               int inputIncrement, int outputFormat) override {
    ++runs;
    if (vtkSMPTools::IsParallelScope()) ++threadedRuns;
    vtkLookupTable::MapScalarsThroughTable2(input, output, inputDataType, numberOfValues, inputIncrement,
                                            outputFormat);
  }

  std::atomic<int> runs{0};
  std::atomic<int> threadedRuns{0};
};
vtkStandardNewMacro(ViewItemPipelinesWatchedTable);

struct ColourMappingCase {
  const char* name;
  int width;
  int height;
  bool threaded;
};

class ViewItemPipelinesColourMapping : public testing::TestWithParam<ColourMappingCase> {};

// Every pixel takes its value's colour of the table, whether the workers map it or the calling
// thread does; only images of 2^18 values and more open a parallel region for it.
TEST_P(ViewItemPipelinesColourMapping, ColoursEveryPixelOnTheWorkersOnlyFromTheBoundOn) {
  const auto& c = GetParam();
  vtkNew<vtkImageData> values;
  values->SetDimensions(c.width, c.height, 1);
  values->AllocateScalars(VTK_FLOAT, 1);
  auto* value = static_cast<float*>(values->GetScalarPointer());
  const vtkIdType count = values->GetNumberOfPoints();
  // 300 steps over a range of 256 entries: neighbours mostly differ, a few share an entry.
  for (vtkIdType k = 0; k < count; ++k) value[k] = static_cast<float>(k % 300) / 299.0F;
  vtkNew<ViewItemPipelinesWatchedTable> table;
  table->SetNumberOfTableValues(256);
  table->SetHueRange(0.0, 0.7);
  table->SetTableRange(0.0, 1.0);
  table->Build();

  const auto mapper = ViewItemPipelines::colorMapper(values, table);
  mapper->Update();

  auto* colours = mapper->GetOutput();
  ASSERT_EQ(colours->GetNumberOfPoints(), count);
  ASSERT_EQ(colours->GetNumberOfScalarComponents(), 4);
  const auto* rgba = static_cast<const unsigned char*>(colours->GetScalarPointer());
  vtkIdType wrong = 0;
  for (vtkIdType k = 0; k < count; ++k) {
    const unsigned char* expected = table->MapValue(value[k]);
    for (int i = 0; i < 4; ++i) wrong += rgba[4 * k + i] != expected[i] ? 1 : 0;
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(table->runs.load(), 0);
  if (c.threaded) {
    EXPECT_EQ(table->threadedRuns.load(), table->runs.load());
  } else {
    EXPECT_EQ(table->threadedRuns.load(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    ViewItemPipelines, ViewItemPipelinesColourMapping,
    testing::Values(ColourMappingCase{"oneSpot", 1, 1, false},
                    // The benchmark project's 10^5 spots.
                    ColourMappingCase{"aRasterOf100000Spots", 400, 250, false},
                    ColourMappingCase{"oneValueBelowTheBound", 512 * 512 - 1, 1, false},
                    ColourMappingCase{"atTheBound", 512, 512, true},
                    ColourMappingCase{"aMillionSpots", 1000, 1000, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
