#include "src/VtkExtensions/FreeTypeGlyphCache.h"

#include <vtkFreeTypeTools.h>
#include <vtkNew.h>
#include <vtkStdString.h>
#include <vtkTextProperty.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Freed blocks full of a pattern: what a used heap hands out again. FreeType 2.12's cache
// manager, allocated from it unzeroed, then starts with a weight above its limit.
void leaveGarbageInFreedBlocks() {
  std::vector<void*> blocks;
  for (std::size_t size = 16; size <= 4096; size += 16) {
    for (int copy = 0; copy < 8; ++copy) {
      void* block = std::malloc(size);
      std::memset(block, 0xA5, size);
      asm volatile("" : : "r"(block) : "memory");  // the pattern must reach the block
      blocks.push_back(block);
    }
  }
  for (void* block : blocks) std::free(block);
}

struct MeasuredText {
  const char* text;
  int size;
  bool bold;
};

constexpr std::array<MeasuredText, 6> measuredTexts{{
    {"300 m/z \xC2\xB1 0.083 Da", 12, false},  // a colour bar's title
    {"300 m/z \xC2\xB1 0.083 Da", 10, false},
    {"1.5e+04", 9, false},                     // its labels
    {"0", 10, true},
    {"500 \xC2\xB5m", 12, false},              // a scale bar's title
    {"No scale available", 12, false},
}};

std::vector<std::array<int, 4>> measureAll(vtkFreeTypeTools& tools) {
  std::vector<std::array<int, 4>> boxes;
  for (const auto& entry : measuredTexts) {
    vtkNew<vtkTextProperty> property;
    property->SetFontSize(entry.size);
    property->SetBold(entry.bold);
    std::array<int, 4> box{};
    EXPECT_TRUE(tools.GetBoundingBox(property, vtkStdString(entry.text), 72, box.data())) << entry.text;
    boxes.push_back(box);
  }
  return boxes;
}

}  // namespace

// Needs a process in which no text was measured yet: each test runs in its own.
TEST(FreeTypeGlyphCache, textsMeasuredAgainComeFromTheCacheAndTheLibraryStays) {
  leaveGarbageInFreedBlocks();
  ASSERT_TRUE(FreeTypeGlyphCache::prepare());
  vtkFreeTypeTools* tools = vtkFreeTypeTools::GetInstance();
  const auto first = measureAll(*tools);
  for (const auto& box : first) EXPECT_GT(box[1] - box[0], 0);
  const std::size_t afterFirst = FreeTypeGlyphCache::allocations();
  EXPECT_GT(afterFirst, 0u);

  // Every glyph is in the cache now: measuring again loads none.
  EXPECT_EQ(measureAll(*tools), first);
  EXPECT_EQ(FreeTypeGlyphCache::allocations(), afterFirst);

  // The cache stands on the prepared library: a second call leaves it.
  EXPECT_FALSE(FreeTypeGlyphCache::prepare());
  EXPECT_EQ(measureAll(*tools), first);
  EXPECT_EQ(FreeTypeGlyphCache::allocations(), afterFirst);
}
