/*
 * Exercises reading and writing intensity blocks in a project file that stores the same values
 * twice, once by spectrum and once by ion image. A block has bins as rows and spots as columns,
 * whatever the memory layout of the matrix. The shape of a request decides which copy serves it,
 * so tests pick a shape to steer a read to one copy. The write tests rely on that to check both
 * copies after a success and after a refusal. Each test builds its own small project in a
 * temporary directory.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "tavri/InvalidParameterException.h"
#include "tavri/ms/storage/hdf5/Hdf5Exception.h"
#include "tavri/ms/SpectraGroup.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/OpenedProject.h"
#include "tests/tavri/ms/storage/hdf5/TestProject.h"

namespace tavri::ms::storage::hdf5 {
namespace {

// Passed as the last bin or spot to mean the end of that axis. It is replaced by the real last
// index before the shape is judged, so it never counts as a huge range.
constexpr std::uint64_t kSpectraAccessEnd = std::numeric_limits<std::uint64_t>::max();
// "images" holds every value plus this offset, so each value shows which dataset served it.
constexpr float kSpectraAccessImagesOffset = 100000.0f;

// One request and the answer expected for it. Both ranges include their last index, so bins 1 to 4
// give 4 rows. fromImages is true when the block has at least as many spots as bins.
struct BlockCase {
  const char* name;
  std::uint64_t firstBin, lastBin, firstSpot, lastSpot;
  bool fromImages;
  std::uint64_t rows, columns;
};

class IntensityBlockSource : public testing::TestWithParam<BlockCase> {};

// The fixture has 6 spots (3 × 2) and 5 bins; spectra[s][b] = 1000 s + b.
TEST_P(IntensityBlockSource, ReadsTheCheaperDatasetInBothLayouts) {
  const auto& c = GetParam();
  // Declared before the project, so it is destroyed after it and the directory outlives the open
  // file.
  test::TempDir dir;
  const auto project = test::openProject(
      test::TestProject(dir.file("p.tvl")).spots(3, 2).bins(5).withImagesOffsetBy(kSpectraAccessImagesOffset).write());
  const auto spectraGroup = project.storage->getSpectraGroups();

  ColumnMajorIntensityBlock columnMajor(7, 9);  // any earlier shape is replaced
  RowMajorIntensityBlock rowMajor(1, 1);
  spectraGroup->getIntensities(columnMajor, c.firstBin, c.lastBin, c.firstSpot, c.lastSpot);
  spectraGroup->getIntensities(rowMajor, c.firstBin, c.lastBin, c.firstSpot, c.lastSpot);

  // The shapes are asserted, not just expected, because the loop below indexes by the expected
  // size and a smaller block would be read past its end.
  ASSERT_EQ(columnMajor.size1(), c.rows);
  ASSERT_EQ(columnMajor.size2(), c.columns);
  ASSERT_EQ(rowMajor.size1(), c.rows);
  ASSERT_EQ(rowMajor.size2(), c.columns);
  const float offset = c.fromImages ? kSpectraAccessImagesOffset : 0.0f;
  for (std::size_t row = 0; row < c.rows; ++row) {
    for (std::size_t column = 0; column < c.columns; ++column) {
      // For the case "square", row 1 and column 0 are bin 2 of spot 3: 1000 * 3 + 1 + 1 = 3002,
      // plus the offset 100000 makes 103002. Whole numbers of this size are exact in a float, so
      // comparing with EXPECT_EQ is sound.
      const float expected = static_cast<float>(1000 * (c.firstSpot + column) + c.firstBin + row) + offset;
      EXPECT_EQ(columnMajor(row, column), expected) << row << ", " << column;
      EXPECT_EQ(rowMajor(row, column), expected) << row << ", " << column;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    SpectraAccess, IntensityBlockSource,
    testing::Values(BlockCase{"oneSpectrum", 0, 4, 2, 2, false, 5, 1},
                    BlockCase{"oneIonImage", 3, 3, 0, 5, true, 1, 6},
                    // As many spots as bins: "images".
                    BlockCase{"square", 1, 2, 3, 4, true, 2, 2},
                    BlockCase{"fewSpotsManyBins", 1, 4, 0, 1, false, 4, 2},
                    // To the end is resolved first: 5 bins over 2 spots is a spectra block.
                    BlockCase{"binsToTheEnd", 0, kSpectraAccessEnd, 4, 5, false, 5, 2},
                    BlockCase{"spotsToTheEnd", 2, 3, 0, kSpectraAccessEnd, true, 2, 6}),
    [](const auto& info) { return std::string(info.param.name); });

// The single-index calls return plain vectors, while the range calls fill a block that keeps bins
// as rows and spots as columns.
TEST(SpectraAccess, SpectraGroupShortcutsCoverTheWholeAxis) {
  test::TempDir dir;
  const auto project = test::openProject(test::TestProject(dir.file("p.tvl")).spots(3, 2).bins(5).write());
  const auto spectraGroup = project.storage->getSpectraGroups();
  EXPECT_EQ(spectraGroup->getSpectrum(1), (std::vector<float>{1000, 1001, 1002, 1003, 1004}));
  // One value per spot at bin 2, in spot order, hence steps of 1000.
  EXPECT_EQ(spectraGroup->getImage(2), (std::vector<float>{2, 1002, 2002, 3002, 4002, 5002}));
  RowMajorIntensityBlock images;
  spectraGroup->getImages(images, 3, 4);
  EXPECT_EQ(images.size1(), 2u);
  EXPECT_EQ(images.size2(), 6u);
  ColumnMajorIntensityBlock spectra;
  // First and last spot are both 5, so the block has one column, and row 4 is the last bin of that
  // spot: 1000 * 5 + 4 = 5004.
  spectraGroup->getSpectra(spectra, 5, 5);
  EXPECT_EQ(spectra(4, 0), 5004.0f);
}

TEST(SpectraAccess, RefusesBlocksOutsideTheData) {
  test::TempDir dir;
  const auto project = test::openProject(test::TestProject(dir.file("p.tvl")).spots(3, 2).bins(5).write());
  RowMajorIntensityBlock block;
  // The last index is inclusive, so with 5 bins the highest valid one is 4 and bin 5 is already
  // outside.
  EXPECT_THAT([&] { project.storage->getIntensityBlock(block, 0, 5, 0, 0); },
              testing::ThrowsMessage<InvalidParameterException>(
                  testing::StrEq("Intensity block: bins 0 to 5 is outside the 5 bins of the project")));
  EXPECT_THAT([&] { project.storage->getIntensityBlock(block, 0, 0, 4, 6); },
              testing::ThrowsMessage<InvalidParameterException>(
                  testing::StrEq("Intensity block: spots 4 to 6 is outside the 6 spots of the project")));
  // Both ends lie inside the data, but the range runs backwards. It is refused with the same
  // message as one that is too long.
  EXPECT_THAT([&] { project.storage->getIntensityBlock(block, 3, 2, 0, 0); },
              testing::ThrowsMessage<InvalidParameterException>(
                  testing::StrEq("Intensity block: bins 3 to 2 is outside the 5 bins of the project")));
}

// The project has 24 spots and 12 bins, so the block at bin 10 and spot 20 ends exactly at the
// last bin and one spot short of the last.
TEST(SpectraAccess, WritesABlockIntoBothOrientations) {
  test::TempDir dir;
  const auto project = test::openProject(test::TestProject(dir.file("p.tvl")).spots(4, 6).bins(12).write());
  RowMajorIntensityBlock block(2, 3);
  for (std::size_t row = 0; row < 2; ++row) {
    // Negative values cannot be mistaken for the fixture's own, none of which is below zero.
    for (std::size_t column = 0; column < 3; ++column) block(row, column) = -static_cast<float>(10 * row + column);
  }
  HDF5StorageTestAccess::setIntensityBlock(*project.storage, block, 10, 20);

  // Bins 10 and 11 over spots 20 to 22 read back from both stored copies.
  RowMajorIntensityBlock fromImages;
  ColumnMajorIntensityBlock fromSpectra;
  // 2 bins over 3 spots are read from the images, whereas the next request, 2 bins of one spot, is
  // read from the spectra. Together they prove that both copies were written.
  project.storage->getIntensityBlock(fromImages, 10, 11, 20, 22);
  project.storage->getIntensityBlock(fromSpectra, 10, 11, 22, 22);
  EXPECT_EQ(fromImages(1, 2), -12.0f);
  EXPECT_EQ(fromSpectra(1, 0), -12.0f);
  // Row 0 is bin 10, and spot 22 is column 2 of the written block, so the value is -(10 * 0 + 2) =
  // -2.
  EXPECT_EQ(fromSpectra(0, 0), -2.0f);
}

// A write has to pass its range check and its disk space check before it touches either copy, or
// the two copies would disagree afterwards.
TEST(SpectraAccess, RefusesABlockThatDoesNotFitBeforeWritingEither) {
  test::TempDir dir;
  const auto project = test::openProject(test::TestProject(dir.file("p.tvl")).spots(3, 2).bins(5).write());
  RowMajorIntensityBlock block(2, 2);
  block(0, 0) = block(0, 1) = block(1, 0) = block(1, 1) = -1.0f;
  // Fits "images" in its first rows, but not the spots: nothing may change anywhere.
  EXPECT_THAT([&] { HDF5StorageTestAccess::setIntensityBlock(*project.storage, block, 0, 5); },
              testing::ThrowsMessage<InvalidParameterException>(testing::StrEq(
                  "Intensity block of 2 bins x 2 spots at bin 0, spot 5 does not fit the project's 5 bins x 6 spots")));
  RowMajorIntensityBlock after;
  // Two bins over all 6 spots come from the images. Spot 5 is the one the refused block would have
  // reached first.
  project.storage->getIntensityBlock(after, 0, 1, 0, kSpectraAccessEnd);
  EXPECT_EQ(after(0, 5), 5000.0f);
  EXPECT_EQ(after(1, 5), 5001.0f);

  // Room for one copy of the block (1.1 × 16 bytes) but not for both: neither is written.
  project.file->setFreeSpaceProvider([](const std::string&) { return std::uint64_t{20}; });
  EXPECT_THAT(
      [&] { HDF5StorageTestAccess::setIntensityBlock(*project.storage, block, 0, 0); },
      testing::ThrowsMessage<Hdf5Exception>(testing::StrEq("Disk full, Available: 0MB, Needed: 3.35693e-05MB")));
  project.storage->getIntensityBlock(after, 0, 1, 0, kSpectraAccessEnd);
  EXPECT_EQ(after(0, 0), 0.0f);
  ColumnMajorIntensityBlock spectrum;
  // All 5 bins of one spot are read from the spectra, so this checks the copy that the read before
  // it did not.
  project.storage->getIntensityBlock(spectrum, 0, kSpectraAccessEnd, 0, 0);
  EXPECT_EQ(spectrum(1, 0), 1.0f);
}

}  // namespace
}  // namespace tavri::ms::storage::hdf5
