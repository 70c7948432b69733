#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "tavri/ms/importer/dornet/CSpectraAccess.h"
#include "tavri/ms/importer/dornet/OxraReader.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/importer/dornet/OxraDoubleEnvironment.h"
#include "tests/tavri/ms/importer/dornet/SequenceFixture.h"

namespace tavri::ms::importer::dornet {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using test::OxraDoubleEnvironment;
using test::SequenceFixture;

class OxraReaderTest : public testing::Test {
protected:
  // A data set of three spots beside the sequence file "run.qsx".
  std::string writeDataSet() {
    // Spectrum 2 has no points. Indices 0 to 2 are valid, so the first test uses 3 as the first
    // index past the end.
    SequenceFixture fixture(dir_.path().string());
    fixture.spectrum("0_R0X12Y34", {{100.0, 1.0}, {200.0, 2.0}, {300.0, 3.0}})
        .spectrum("R1X5Y6", {{150.0, 4.0}, {250.0, 5.0}})
        .spectrum("R2X7", {});
    return fixture.write();
  }

  tavri::test::TempDir dir_;
  // Must stay below dir_: members are initialised in the order of declaration, and this one needs
  // the folder's path.
  OxraDoubleEnvironment double_{dir_.path().string()};
};

TEST_F(OxraReaderTest, OpensTheDataSetBesideTheSequenceAndReadsItsSpectra) {
  const auto path = writeDataSet();
  {
    // The scope ends the reader's life before the log is compared, so "delete" and "release" are
    // already in it.
    OxraReader reader;
    ASSERT_TRUE(reader.open(path));
    EXPECT_EQ(reader.getDataSetPath(), path);
    ASSERT_EQ(reader.getNumberOfSpectra(), 3u);
    EXPECT_EQ(reader.getSpotName(1), "R1X5Y6");
    EXPECT_EQ(reader.getSpotName(3), "");

    const auto spectrum = reader.readSpectrum(0);
    EXPECT_EQ(spectrum.index, 0u);
    EXPECT_EQ(spectrum.samplePositions, (std::vector<double>{100.0, 200.0, 300.0}));
    EXPECT_EQ(spectrum.intensities, (std::vector<float>{1.0f, 2.0f, 3.0f}));
    // An index past the end gives an empty spectrum and never reaches the library: the log below
    // has reads for spectra 0 and 1 only.
    EXPECT_THAT(reader.readSpectrum(3).samplePositions, IsEmpty());

    ASSERT_TRUE(reader.setUseProcessed(true));
    EXPECT_TRUE(reader.getUseProcessed());
    EXPECT_EQ(reader.readSpectrum(1).intensities, (std::vector<float>{8.0f, 10.0f}));
    EXPECT_FALSE(reader.open(path));  // already open
  }
  // The comparison fixes the order and the number of calls, so an additional library call in the
  // reader breaks this test. setUseProcessed() shows up as an options line whose first number
  // turns from 0 to 1.
  const auto folder = dir_.path().string();
  EXPECT_THAT(double_.calls(),
              ElementsAre("load", "create 0", "version", "initialise",
                          // After open: range 0 to the largest double, free point count, mode 0.
                          "options 0 0 0.97 1 1", "close", "open " + folder + "|run", "spots", "free",
                          "info 0_R0X12Y34 1 0", "configure 0 1.7976931348623157e+308 2 1 0",
                          "read 0_R0X12Y34 1 0 0 1000000 1", "options 1 0 0.97 1 1",
                          "info R1X5Y6 1 0", "configure 0 1.7976931348623157e+308 2 1 0",
                          "read R1X5Y6 1 0 0 1000000 1", "close", "close", "delete", "release"));
}

TEST_F(OxraReaderTest, ConfiguresEachSpectrumsOwnRangeWhenBothBoundsAreZero) {
  const auto path = writeDataSet();
  OxraReader reader;
  ASSERT_TRUE(reader.open(path));
  // The lower bound is already 0, so both bounds are now 0 and the reader falls back to the
  // spectrum's own range, 150 to 250 for R1X5Y6.
  ASSERT_TRUE(reader.setMassHigh(0.0));
  EXPECT_EQ(reader.getMassLow(), 0.0);
  ASSERT_TRUE(reader.setPointCount(200));
  EXPECT_EQ(reader.getPointCount(), 200);
  reader.readSpectrum(1);
  ASSERT_TRUE(reader.clearPointCount());
  // -1 stands for no fixed count. The next configure line then carries 2, whatever the spectrum's
  // length: the three-point spectrum in the test above gets 2 as well.
  EXPECT_EQ(reader.getPointCount(), -1);
  // Alternate mode is the second number of the options line, 2 here against 0 after a plain open.
  ASSERT_TRUE(reader.setAlternateMode(true));
  EXPECT_TRUE(reader.getAlternateMode());
  reader.readSpectrum(1);
  // Whole lines are matched, so the counts of 1 also show that the fixed count of the first read
  // did not carry over into the second.
  const auto calls = double_.calls();
  // The fixed count of 200 is the configured count and the capacity; flags 16 say it is fixed.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "configure 150 250 200 1 0"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "read R1X5Y6 1 0 16 200 1"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "options 0 2 0.97 1 1"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "configure 150 250 2 1 0"), 1);
}

TEST_F(OxraReaderTest, FailedReadGivesAnEmptySpectrum) {
  // Only the read call answers false, so open() still succeeds and the failure shows up as a
  // spectrum without points.
  double_.fail("read");
  OxraReader reader;
  ASSERT_TRUE(reader.open(writeDataSet()));
  const auto spectrum = reader.readSpectrum(0);
  EXPECT_THAT(spectrum.samplePositions, IsEmpty());
  EXPECT_THAT(spectrum.intensities, IsEmpty());
}

TEST_F(OxraReaderTest, EmptyPathLoadsTheLibraryAndFailsWithoutALogLine) {
  const tavri::test::LogCapture log;
  {
    OxraReader reader;
    EXPECT_FALSE(reader.open(""));
  }
  EXPECT_THAT(log.messages("OxraReader"), IsEmpty());
  // There is neither an options nor an open line: the empty path is refused after the library is
  // loaded and initialised, but before a data set is asked for.
  EXPECT_THAT(double_.calls(), ElementsAre("load", "create 0", "version", "initialise", "close", "delete", "release"));
}

TEST_F(OxraReaderTest, FailedOpenIsLogged) {
  const tavri::test::LogCapture log;
  OxraReader reader;
  const auto path = dir_.file("absent.qsx");
  EXPECT_FALSE(reader.open(path));
  // The path is split into the directory and the file name without its extension: "absent.qsx"
  // gives "absent".
  EXPECT_THAT(log.lines(), testing::Contains("[OxraReader] [error]: CSpectraAccess.openDataSet() failed. Dataset: " + path +
                                             " directory: " + dir_.path().string() + " file name: absent"));
  // Now the data set itself opens and the spot list call after it fails, which has a message of
  // its own.
  double_.fail("spots");
  OxraReader second;
  EXPECT_FALSE(second.open(writeDataSet()));
  EXPECT_EQ(log.messages("OxraReader").back(), "CSpectraAccess: setUseAllSpots() failed. Dataset: " + dir_.file("run.qsx"));
}

struct VersionCase {
  // Becomes part of the test's name, so it has to be unique within the list and free of blanks and
  // punctuation.
  const char* name;
  int version;
  bool accepted;
};

// GoogleTest finds this function by argument-dependent lookup and prints the name instead of the
// bytes of the struct.
void PrintTo(const VersionCase& c, std::ostream* out) { *out << c.name; }

class OxraReaderVersion : public testing::TestWithParam<VersionCase> {};

TEST_P(OxraReaderVersion, AcceptsOnlyTheSupportedRange) {
  tavri::test::TempDir dir;
  OxraDoubleEnvironment environment(dir.path().string());
  environment.version(GetParam().version);
  {
    XOVA::MALDIImg::CSpectraAccess access;
    EXPECT_EQ(access.loadLibrary(), GetParam().accepted);
    EXPECT_EQ(access.loadLibrary(), GetParam().accepted);  // the second call keeps what the first got
  }
  // Every load is released, every created reader deleted, refused or not.
  EXPECT_EQ(environment.count("load"), environment.count("release"));
  EXPECT_EQ(environment.count("create"), environment.count("delete"));
  // A refused library is not kept: each of the two loadLibrary() calls creates a reader, which
  // makes 2. An accepted one is created once and reused.
  EXPECT_EQ(environment.count("create"), GetParam().accepted ? 1 : 2);
}

// The values sit on both sides of each end of the accepted range, 1026 to 65535.
INSTANTIATE_TEST_SUITE_P(Oxra, OxraReaderVersion,
                         testing::Values(VersionCase{"Below", 1025, false}, VersionCase{"First", 1026, true},
                                         VersionCase{"Last", 65535, true}, VersionCase{"Above", 65536, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OxraReaderLibrary, FailingInitialiseCreateOrMissingLibraryIsRefused) {
  tavri::test::TempDir dir;
  OxraDoubleEnvironment environment(dir.path().string());
  for (const std::string call : {"initialise", "create"}) {
    // Each call replaces the previous switch, so initialise fails in the first round and create in
    // the second, not both.
    environment.fail(call);
    XOVA::MALDIImg::CSpectraAccess access;
    EXPECT_FALSE(access.loadLibrary()) << call;
  }
  environment.library(dir.file("libnothing.so"));
  XOVA::MALDIImg::CSpectraAccess access;
  EXPECT_FALSE(access.loadLibrary());
  // Both failing rounds had loaded the library, and each load is released; the path to a file that
  // does not exist adds neither line.
  EXPECT_EQ(environment.count("load"), 2);
  EXPECT_EQ(environment.count("release"), 2);
  EXPECT_EQ(environment.count("delete"), 1);  // the reader that did not initialise
}

struct SpotNameCase {
  const char* name;
  std::string spotName;
  int area, x, y;
};

void PrintTo(const SpotNameCase& c, std::ostream* out) { *out << c.name; }

class OxraSpotName : public testing::TestWithParam<SpotNameCase> {};

TEST_P(OxraSpotName, ParsesAreaAndGridPosition) {
  tavri::test::TempDir dir;
  OxraDoubleEnvironment environment(dir.path().string());
  SequenceFixture fixture(dir.path().string());
  fixture.spectrum(GetParam().spotName, {{1.0, 1.0}});
  OxraReader reader;
  ASSERT_TRUE(reader.open(fixture.write()));
  // A name that does not fit keeps its text but gives -1 for area, x and y, the same numbers as an
  // index past the end.
  const auto info = reader.getSpotInfo(0);
  EXPECT_EQ(info.name, GetParam().spotName);
  EXPECT_EQ(std::vector<int>({info.area, info.x, info.y}), std::vector<int>({GetParam().area, GetParam().x, GetParam().y}));
  const auto beyond = reader.getSpotInfo(1);
  EXPECT_EQ(std::vector<int>({beyond.area, beyond.x, beyond.y}), std::vector<int>({-1, -1, -1}));
}

// The prefix "0_" is optional and x may be negative. A name has to fit as a whole: "R0X12" has a
// readable area and x, yet gives -1 for all three.
INSTANTIATE_TEST_SUITE_P(Oxra, OxraSpotName,
                         testing::Values(SpotNameCase{"WithPrefix", "0_R0X12Y34", 0, 12, 34},
                                         SpotNameCase{"WithoutPrefix", "R0X12Y34", 0, 12, 34},
                                         SpotNameCase{"Negative", "R2X-3Y4", 2, -3, 4},
                                         SpotNameCase{"NoY", "R0X12", -1, -1, -1},
                                         SpotNameCase{"OtherPrefix", "1_R0X12Y34", -1, -1, -1},
                                         SpotNameCase{"NotANumber", "R0XaY4", -1, -1, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavri::ms::importer::dornet
