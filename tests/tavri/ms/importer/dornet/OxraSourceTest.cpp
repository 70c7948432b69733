#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <stdexcept>
#include <ostream>
#include <string>
#include <vector>

#include "tavri/TavriException.h"
#include "tavri/ms/importer/dornet/OxraSource.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/importer/dornet/OxraDoubleEnvironment.h"
#include "tests/tavri/ms/importer/dornet/SequenceFixture.h"

namespace tavri::ms::importer::dornet {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StrEq;
using testing::ThrowsMessage;
using tavri::test::RecordingCallback;
using test::OxraDoubleEnvironment;
using test::SequenceFixture;

// Shared by the spots of a test, so their mass axes are equal unless a test replaces one.
const std::vector<std::pair<double, double>> kSpectrum = {{100.0, 1.0}, {200.0, 2.0}, {300.0, 3.0}};

// Two areas side by side with rasters 50 and 100 and a ROI over both; the grid position (x, y)
// lies at world (50 x, -50 y + 0.5 truncated toward zero).
SequenceFixture& sequenceWithTwoAreas(SequenceFixture& fixture) {
  // The source lists its regions in this order: the areas as 0 and 1, the ROI as 2. The ROI covers
  // x 500 to 1500 and y -500 to 500, so world (600, -199) is inside it and (100, -149) is not.
  return fixture.area(R"(SpectrumColor="a" Type="0")", "50,50", {"0,0", "1000,-1000"})
      .area(R"(SpectrumColor="b" Type="0")", "100,100", {"1000,0", "2000,-1000"})
      .roi(R"(SpectrumColor="r" Type="0")", {"500,500", "1500,-500"});
}

class OxraSourceTest : public testing::Test {
protected:
  tavri::test::TempDir dir_;
  // This member and the fixture below need the folder's path, so dir_ has to be declared first.
  OxraDoubleEnvironment double_{dir_.path().string()};
  SequenceFixture fixture_{dir_.path().string()};
  RecordingCallback callback_;
};

TEST_F(OxraSourceTest, PlacesEverySpotInItsAreaAndTheRoisThatHoldIt) {
  sequenceWithTwoAreas(fixture_)
      .spectrum("R0X2Y3", kSpectrum)      // world (100, -149): area 0
      .spectrum("0_R0X12Y4", kSpectrum)   // world (600, -199): area 0 and the ROI
      .spectrum("R1X7Y9", kSpectrum)      // world (350, -449): area 1, its first spot
      .spectrum("R1X11Y5", kSpectrum)     // world (550, -249): area 1 and the ROI
      .spectrum("R7X1Y1", kSpectrum)      // an area the sequence does not have, in no ROI
      .spectrum("bad", kSpectrum)         // no area, x and y
      .spectrum("R5X20Y2", kSpectrum);    // an area the sequence does not have, inside the ROI
  const auto path = fixture_.write();
  const OxraSource source(path, callback_);

  // The area comes from the number in the spot name, not from the position: spot 2 lies at x 350,
  // outside the corners of area 1, and still belongs to it. The ROI goes by position but takes
  // only spots whose area exists: spot 6 at world (1000, -99) lies inside it and is left out.
  const auto& regions = source.getRegions();
  ASSERT_EQ(regions.size(), 3u);
  EXPECT_EQ(regions[0]->getSpots(), (std::set<SpotId>{0, 1}));
  EXPECT_EQ(regions[1]->getSpots(), (std::set<SpotId>{2, 3}));
  EXPECT_EQ(regions[2]->getSpots(), (std::set<SpotId>{1, 3}));
  // Warnings come in spot order. A name without area and position cannot be read; a readable one
  // that no region takes gets the other text.
  EXPECT_THAT(callback_.warnings_,
              ElementsAre("Spot 4 is not contained in any region and will not be imported", "Cannot read spot 5",
                          "Spot 6 is not contained in any region and will not be imported"));
  EXPECT_THAT(callback_.errors_, IsEmpty());
  EXPECT_THAT(callback_.statuses_, ElementsAre("Reading " + path));
  EXPECT_EQ(callback_.finished_, 1);

  const auto spectrum = source.getSpectrum(3);
  EXPECT_EQ(spectrum.spotName, "R1X11Y5");
  EXPECT_EQ(spectrum.rasterId, 1u);
  EXPECT_EQ(spectrum.x, 5u);  // (11 - 1) / 2, see the sequence source's spot transform
  EXPECT_EQ(spectrum.y, 3u);
  EXPECT_EQ(spectrum.mzValues, (std::vector<double>{100.0, 200.0, 300.0}));
  EXPECT_EQ(spectrum.intensities, (std::vector<float>{1.0f, 2.0f, 3.0f}));
  const auto range = source.getSpectrumMassRange(1);
  EXPECT_EQ(range.minMz, 100.0);
  EXPECT_EQ(range.maxMz, 300.0);
  EXPECT_EQ(range.dataPoints, 3u);
  // Spot 5 has no readable position, so asking for its transform throws instead of returning a
  // default.
  EXPECT_THROW(source.getSpotTransform(5), std::out_of_range);

  // Counts the spectra in the data set, including spots 4 to 6, which no region holds.
  EXPECT_EQ(source.getNumberOfSpectra(), 7u);
  const auto& meta = source.getMetaInformation().getValues();
  EXPECT_EQ(meta.at("Source/Name"), "OxraSource");
  EXPECT_EQ(meta.at("Source/Description"), "Dornet raw data");
  EXPECT_EQ(meta.at("Source/Number of spectra in dataset"), "7");
  EXPECT_EQ(meta.at("Source/Single mass axis"), "1");
  EXPECT_EQ(meta.at("Source/Preparation Mode"), "Arbitrary arrays");
}

TEST_F(OxraSourceTest, ProcessedSpectraAreSwitchedOnThroughTheReader) {
  sequenceWithTwoAreas(fixture_).spectrum("R0X2Y3", kSpectrum);
  OxraSource source(fixture_.write(), callback_);
  EXPECT_FALSE(source.getUseProcessed());
  source.setUseProcessed(true);
  EXPECT_TRUE(source.getUseProcessed());
  // The meta information follows the switch, so it is fetched anew after each change.
  EXPECT_EQ(source.getMetaInformation().getValues().at("Source/Peakora processing"), "on");
  EXPECT_EQ(source.getSpectrum(0).intensities, (std::vector<float>{2.0f, 4.0f, 6.0f}));
  source.setUseProcessed(false);
  EXPECT_EQ(source.getMetaInformation().getValues().at("Source/Peakora processing"), "off");
}

struct AxisCase {
  const char* name;
  int differing;  // index of the spectrum with another axis among five, -1 for none
  bool common;
};

// Keeps GoogleTest from printing the raw bytes of the struct.
void PrintTo(const AxisCase& c, std::ostream* out) { *out << c.name; }

class OxraSourceMassAxis : public testing::TestWithParam<AxisCase> {};

// Only spectra 0, n - 1 and n / 2 are compared.
TEST_P(OxraSourceMassAxis, ComparesFirstLastAndMiddle) {
  tavri::test::TempDir dir;
  OxraDoubleEnvironment environment(dir.path().string());
  SequenceFixture fixture(dir.path().string());
  sequenceWithTwoAreas(fixture);
  for (int i = 0; i < 5; ++i) {
    // The differing spectrum has one point at 100.5 in place of three, so its axis differs in
    // length as well as in value.
    fixture.spectrum("R0X" + std::to_string(i) + "Y1", i == GetParam().differing ? std::vector<std::pair<double, double>>{{100.5, 1.0}} : kSpectrum);
  }
  RecordingCallback callback;
  const OxraSource source(fixture.write(), callback);
  EXPECT_EQ(source.hasCommonMassAxis(), GetParam().common);
  EXPECT_EQ(source.getMetaInformation().getValues().at("Source/Single mass axis"), GetParam().common ? "1" : "0");
}

// With n = 5 the compared indices are 0, 4 and 2. Another axis at index 1 goes unseen, so a common
// axis is the result of a sample and no proof for every spectrum.
INSTANTIATE_TEST_SUITE_P(Oxra, OxraSourceMassAxis,
                         testing::Values(AxisCase{"AllEqual", -1, true}, AxisCase{"SecondIsNotCompared", 1, true},
                                         AxisCase{"Middle", 2, false}, AxisCase{"Last", 4, false},
                                         AxisCase{"First", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OxraSourceTest, EmptySpectrumHasNoMassRange) {
  sequenceWithTwoAreas(fixture_).spectrum("R0X2Y3", {});
  // Construction succeeds with an empty spectrum; it is the request for its range that throws, as
  // there is no minimum or maximum to give.
  const OxraSource source(fixture_.write(), callback_);
  EXPECT_THAT([&] { source.getSpectrumMassRange(0); },
              ThrowsMessage<std::runtime_error>(
                  HasSubstr(": Cannot comput min/max of empty sample positions. (!samplePositions.empty())")));
}

TEST_F(OxraSourceTest, EmptyDataSetHasNoSpectra) {
  sequenceWithTwoAreas(fixture_);
  const OxraSource source(fixture_.write(), callback_);
  EXPECT_EQ(source.getNumberOfSpectra(), 0u);
  // Without spectra there is nothing to compare, and the axis counts as common.
  EXPECT_TRUE(source.hasCommonMassAxis());
  EXPECT_THAT(callback_.warnings_, IsEmpty());
}

struct OpenFailureCase {
  const char* name;
  // Runs after the files are written and before the source is built, so a case can set a switch or
  // delete a file.
  std::function<void(OxraDoubleEnvironment&, const std::string& folder)> arrange;
};

void PrintTo(const OpenFailureCase& c, std::ostream* out) { *out << c.name; }

class OxraSourceOpenFailure : public testing::TestWithParam<OpenFailureCase> {};

TEST_P(OxraSourceOpenFailure, ReportsAndThrowsAndReleasesTheLibrary) {
  tavri::test::TempDir dir;
  OxraDoubleEnvironment environment(dir.path().string());
  SequenceFixture fixture(dir.path().string());
  sequenceWithTwoAreas(fixture).spectrum("R0X2Y3", kSpectrum);
  const auto path = fixture.write();
  GetParam().arrange(environment, dir.path().string());
  RecordingCallback callback;
  // The constructor throws, so the destructor of OxraSource never runs. The balanced counts below
  // show that the library is released all the same.
  EXPECT_THAT([&] { OxraSource source(path, callback); },
              ThrowsMessage<std::runtime_error>(StrEq("Unable to open raw data for " + path)));
  // The callback gets the short text; the path is added only in the exception.
  EXPECT_THAT(callback.errors_, ElementsAre("Unable to open raw data"));
  // Also holds with 0 on both sides, when the library cannot be loaded at all.
  EXPECT_EQ(environment.count("load"), environment.count("release"));
  EXPECT_EQ(environment.count("create"), environment.count("delete"));
}

// The cases go through the steps of opening: find the library, accept its version, initialise it,
// open the data set, list the spots. Whichever step fails, the caller sees the same message.
INSTANTIATE_TEST_SUITE_P(
    Oxra, OxraSourceOpenFailure,
    testing::Values(
        OpenFailureCase{"NoLibrary", [](auto& e, auto& folder) { e.library(folder + "/libspectrumreaderoxra.so"); }},
        OpenFailureCase{"Version1025", [](auto& e, auto&) { e.version(1025); }},
        OpenFailureCase{"InitialiseFails", [](auto& e, auto&) { e.fail("initialise"); }},
        OpenFailureCase{"OpenFails", [](auto& e, auto&) { e.fail("open"); }},
        OpenFailureCase{"NoDataSet", [](auto&, auto& folder) { std::remove((folder + "/run.oxra").c_str()); }},
        OpenFailureCase{"SpotListFails", [](auto& e, auto&) { e.fail("spots"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OxraSourceTest, SequenceErrorsPassUnchanged) {
  // No area is added, so the sequence is refused. The exception keeps its own type and text
  // instead of becoming "Unable to open raw data", and the library has not been loaded by then.
  fixture_.spectrum("R0X2Y3", kSpectrum);
  const auto path = fixture_.write();
  EXPECT_THAT([&] { OxraSource source(path, callback_); },
              ThrowsMessage<TavriException>(StrEq("Invalid sequence file: No area specified")));
  EXPECT_EQ(double_.count("load"), 0);
}

}  // namespace
}  // namespace tavri::ms::importer::dornet
