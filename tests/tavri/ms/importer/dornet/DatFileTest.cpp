#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tavri/ms/importer/dornet/DatFile.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/importer/dornet/DatFixture.h"
#include "tests/tavri/ms/importer/dornet/SequenceFixture.h"

namespace tavri::ms::importer::dornet {
namespace {

using test::DatFixture;
using test::SequenceFixture;
using testing::ElementsAre;
using testing::IsEmpty;

// With the fixture's identity teach points and raster 50, the spot (x, y) lies at world
// (50 x, -50 y); this area holds every spot with x up to 1400 and y up to 20.
std::string writeDatSequence(const std::string& folder) {
  SequenceFixture fixture(folder);
  fixture.area(R"(SpectrumColor="a" Type="0")", "50,50", {"0,0", "70000,-1000"});
  return fixture.write();
}

std::vector<std::string> datFileSpotNames(const DatFile& file) {
  std::vector<std::string> names;
  for (SpotId i = 0; i < file.getNumberOfSpectra(); ++i) names.push_back(file.getSpotInfo(i).name);
  return names;
}

struct DatOpenCase {
  const char* name;
  std::function<DatFixture()> fixture;
  bool opens;
};

void PrintTo(const DatOpenCase& c, std::ostream* out) { *out << c.name; }

class DatFileOpen : public testing::TestWithParam<DatOpenCase> {};

TEST_P(DatFileOpen, ChecksHeaderAndTableAgainstTheFile) {
  tavri::test::TempDir dir;
  const auto sequence = writeDatSequence(dir.path().string());
  GetParam().fixture().write(DatFixture::pathBeside(sequence));
  DatFile file;
  EXPECT_EQ(file.open(sequence), GetParam().opens);
}

// A 3 x 2 grid without spectra: 48 header bytes, then 6 grid entries, one more for peak
// lists and one more in versions 514 and 515; one entry cut off makes the table short.
INSTANTIATE_TEST_SUITE_P(
    Dat, DatFileOpen,
    testing::Values(
        DatOpenCase{"PeakListsV512", [] { return DatFixture(512, 0, 0, 3, 2, 0); }, true},
        DatOpenCase{"V512TableOf7Cut", [] { return DatFixture(512, 0, 0, 3, 2, 0).cutEnd(4); }, false},
        DatOpenCase{"V514TableOf8", [] { return DatFixture(514, 0, 0, 3, 2, 0); }, true},
        DatOpenCase{"V514TableOf8Cut", [] { return DatFixture(514, 0, 0, 3, 2, 0).cutEnd(4); }, false},
        DatOpenCase{"FixedLengthV256", [] { return DatFixture(256, 0, 0, 3, 2, 4); }, true},
        DatOpenCase{"FixedLengthV515", [] { return DatFixture(515, 0, 0, 3, 2, 4); }, true},
        DatOpenCase{"HeaderSize47", [] { return DatFixture(512, 0, 0, 3, 2, 0).headerField(0, 47); }, false},
        DatOpenCase{"Version257", [] { return DatFixture(257, 0, 0, 3, 2, 0); }, false},
        DatOpenCase{"Version256WithoutPoints", [] { return DatFixture(256, 0, 0, 3, 2, 0); }, false},
        DatOpenCase{"NegativeFirstX", [] { return DatFixture(512, -1, 0, 3, 2, 0); }, false},
        DatOpenCase{"NoRows", [] { return DatFixture(512, 0, 0, 3, 1, 0).headerField(20, 0); }, false},
        DatOpenCase{"NegativePointCount", [] { return DatFixture(513, 0, 0, 3, 2, 0).headerField(24, -4); }, false},
        DatOpenCase{"ShortHeader", [] { return DatFixture(512, 0, 0, 3, 2, 0).cutEnd(40); }, false},
        // 65536 x 65536 entries are 0 in 32 bits and far more than the file holds.
        DatOpenCase{"TableBeyondFile", [] { return DatFixture(512, 0, 0, 1, 1, 0).headerField(16, 65536).headerField(20, 65536); }, false},
        DatOpenCase{"SpectrumBeyondFile", [] { return DatFixture(256, 0, 0, 3, 2, 1 << 30); }, false},
        DatOpenCase{"GridBeyond32Bits", [] { return DatFixture(512, 2147483647, 0, 2, 1, 0); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

class DatFileTest : public testing::Test {
protected:
  tavri::test::TempDir dir_;
  std::string sequence_ = writeDatSequence(dir_.path().string());
  DatFile file_;
};

TEST_F(DatFileTest, NumbersSpotsColumnByColumnAndReadsTheirPeakLists) {
  DatFixture fixture(514, 0, 0, 3, 2, 0);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) fixture.peaks(x, y, {{100.0f + x, 1.0f + y}, {200.5f, 2.0f}});
  }
  fixture.write(DatFixture::pathBeside(sequence_));
  ASSERT_TRUE(file_.open(sequence_));
  EXPECT_THAT(datFileSpotNames(file_), ElementsAre("0_R00X000Y000", "0_R00X000Y001", "0_R00X001Y000", "0_R00X001Y001",
                                            "0_R00X002Y000", "0_R00X002Y001"));
  const auto spectrum = file_.getSpectrum(3);  // the spot (1, 1)
  EXPECT_EQ(spectrum.samplePositions, (std::vector<double>{101.0, 200.5}));
  EXPECT_EQ(spectrum.intensities, (std::vector<float>{2.0f, 2.0f}));
  EXPECT_EQ(spectrum.index, 3u);
  const auto spot = file_.getSpotInfo(4);
  EXPECT_EQ(spot.x, 2);
  EXPECT_EQ(spot.y, 0);
  EXPECT_EQ(spot.area, 0);
  const auto unknown = file_.getSpectrum(6);
  EXPECT_THAT(unknown.intensities, IsEmpty());
  EXPECT_EQ(unknown.index, 6u);
  EXPECT_EQ(file_.getSpotInfo(6).name, "");
}

TEST_F(DatFileTest, SpotsWithoutBlockOrOutsideEveryAreaHaveNoSpotId) {
  // (0, 0), (1, 0) and (0, 1) hold spectra; (1401, 0) lies at world x 70050, beyond the area.
  DatFixture(512, 0, 0, 1402, 2, 0)
      .peaks(0, 0, {{100.0f, 1.0f}})
      .peaks(1, 0, {{100.0f, 1.0f}})
      .peaks(0, 1, {{100.0f, 1.0f}})
      .peaks(1401, 0, {{100.0f, 1.0f}})
      .write(DatFixture::pathBeside(sequence_));
  ASSERT_TRUE(file_.open(sequence_));
  EXPECT_THAT(datFileSpotNames(file_), ElementsAre("0_R00X000Y000", "0_R00X000Y001", "0_R00X001Y000"));
}

TEST_F(DatFileTest, NamesCarryAtLeastThreeDigits) {
  DatFixture(512, 1234, 5, 1, 1, 0).peaks(1234, 5, {{100.0f, 1.0f}}).write(DatFixture::pathBeside(sequence_));
  ASSERT_TRUE(file_.open(sequence_));
  EXPECT_THAT(datFileSpotNames(file_), ElementsAre("0_R00X1234Y005"));
}

TEST_F(DatFileTest, FixedLengthSpectraLieOnTheLinearAxisWithoutItsEnd) {
  DatFixture(256, 0, 0, 1, 1, 4, 100.0, 200.0).intensities(0, 0, {1.0f, 2.0f, 3.0f, 4.0f}).write(DatFixture::pathBeside(sequence_));
  ASSERT_TRUE(file_.open(sequence_));
  const auto spectrum = file_.getSpectrum(0);
  EXPECT_EQ(spectrum.samplePositions, (std::vector<double>{100.0, 125.0, 150.0, 175.0}));
  EXPECT_EQ(spectrum.intensities, (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f}));
}

// Area 0 holds the spot (0, 1) at world x 0, area 1 the spot (1, 1) at world x 50. Their blocks
// are stored in area order, so the smaller table entry of the second means a wrap past 4 GiB.
TEST(DatFileOffsets, EntrySmallerThanItsPredecessorInAreaOrderWrapsPast4GiB) {
  tavri::test::TempDir dir;
  SequenceFixture sequenceFixture(dir.path().string());
  sequenceFixture.area(R"(SpectrumColor="a" Type="0")", "50,50", {"0,0", "40,-1000"})
      .area(R"(SpectrumColor="b" Type="0")", "50,50", {"45,0", "1000,-1000"});
  const auto sequence = sequenceFixture.write();
  constexpr std::uint64_t k4GiB = std::uint64_t(1) << 32;
  DatFixture(256, 0, 1, 2, 1, 2)
      .blockAt(0, 1, k4GiB - 296, DatFixture::floatBytes({1.0f, 2.0f}))
      .blockAt(1, 1, k4GiB + 100, DatFixture::floatBytes({3.0f, 4.0f}))
      .write(DatFixture::pathBeside(sequence));
  DatFile file;
  ASSERT_TRUE(file.open(sequence));
  ASSERT_EQ(file.getNumberOfSpectra(), 2u);
  EXPECT_EQ(file.getSpectrum(0).intensities, (std::vector<float>{1.0f, 2.0f}));
  EXPECT_EQ(file.getSpectrum(1).intensities, (std::vector<float>{3.0f, 4.0f}));
}

struct DatReadCase {
  const char* name;
  std::function<DatFixture()> fixture;
  std::string line;  // written to standard output
  std::vector<float> intensities;
};

void PrintTo(const DatReadCase& c, std::ostream* out) { *out << c.name; }

class DatFileRead : public testing::TestWithParam<DatReadCase> {};

TEST_P(DatFileRead, BrokenBlocksGiveAnEmptySpectrumAndOneLine) {
  tavri::test::TempDir dir;
  const auto sequence = writeDatSequence(dir.path().string());
  GetParam().fixture().write(DatFixture::pathBeside(sequence));
  DatFile file;
  ASSERT_TRUE(file.open(sequence));
  ASSERT_EQ(file.getNumberOfSpectra(), 1u);
  testing::internal::CaptureStdout();
  const auto spectrum = file.getSpectrum(0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), GetParam().line);
  EXPECT_EQ(spectrum.intensities, GetParam().intensities);
  EXPECT_EQ(spectrum.samplePositions.size(), spectrum.intensities.size());
}

const std::vector<std::pair<float, float>> kDatPeaks = {{100.0f, 1.0f}, {200.0f, 2.0f}, {300.0f, 3.0f}};

INSTANTIATE_TEST_SUITE_P(
    Dat, DatFileRead,
    testing::Values(
        DatReadCase{"PeakList", [] { return DatFixture(513, 0, 0, 1, 1, 0).peaks(0, 0, kDatPeaks); }, "", {1.0f, 2.0f, 3.0f}},
        DatReadCase{"NoPeaks", [] { return DatFixture(512, 0, 0, 1, 1, 0).block(0, 0, DatFixture::int32Bytes(0)); },
                    "Corrupt File\n", {}},
        DatReadCase{"CountCut", [] { return DatFixture(512, 0, 0, 1, 1, 0).block(0, 0, "\x03\x00"); }, "Corrupt File\n", {}},
        DatReadCase{"BlockBeyondFile", [] { return DatFixture(512, 0, 0, 1, 1, 0).entry(0, 0, 1u << 20); },
                    "Corrupt File\n", {}},
        DatReadCase{"CountBeyondFile",
                    [] { return DatFixture(512, 0, 0, 1, 1, 0).block(0, 0, DatFixture::int32Bytes(0x7FFFFFFF) + "12345678"); },
                    "Wrong Read\n", {}},
        DatReadCase{"LargestCount",
                    [] { return DatFixture(512, 0, 0, 1, 1, 0).block(0, 0, DatFixture::int32Bytes(-1) + "12345678"); },
                    "Wrong Read\n", {}},
        DatReadCase{"PeaksCut", [] { return DatFixture(512, 0, 0, 1, 1, 0).peaks(0, 0, kDatPeaks).cutEnd(4); },
                    "Wrong Read\n", {}},
        DatReadCase{"RecordCut", [] { return DatFixture(513, 0, 0, 1, 1, 0).peaks(0, 0, kDatPeaks).cutEnd(10); },
                    "Read wrong amount of bytes\n", {}},
        DatReadCase{"FixedLengthCut",
                    [] { return DatFixture(256, 0, 0, 1, 1, 4).intensities(0, 0, {1.0f, 2.0f, 3.0f, 4.0f}).cutEnd(8); },
                    "eTOF read to less bytes: 8 of 16\n", {}},
        DatReadCase{"FixedLengthBeyondFile", [] { return DatFixture(256, 0, 0, 1, 1, 4).entry(0, 0, 1u << 20); },
                    "eTOF read to less bytes: 0 of 16\n", {}},
        // Versions from 512 on read fixed-length spectra like version 256.
        DatReadCase{"FixedLengthV514", [] { return DatFixture(514, 0, 0, 1, 1, 2).intensities(0, 0, {5.0f, 6.0f}); }, "",
                    {5.0f, 6.0f}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavri::ms::importer::dornet
