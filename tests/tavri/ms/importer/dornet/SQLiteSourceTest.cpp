/*
 * Checks SQLiteSource from its two input files to regions, spectra, mass axis, metadata and user
 * messages. Each test writes the sequence first, because the database's place is derived from the
 * sequence's path, then a peak list where one is wanted, and opens the source with a callback that
 * records what is reported. The last two tests cover a missing and a refused database, which must
 * report one error and then throw.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "tavri/ms/algorithms/MassAxisDefinition.h"
#include "tavri/ms/algorithms/MassAxisType.h"
#include "tavri/ms/importer/dornet/SQLiteSource.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/importer/dornet/PeakListFixture.h"
#include "tests/tavri/ms/importer/dornet/SequenceFixture.h"
#include "tests/tavri/ms/importer/dornet/SourceKindVisitor.h"

namespace tavri::ms::importer::dornet {
namespace {

using tavri::test::RecordingCallback;
using test::PeakListFixture;
using test::PeakRow;
using test::SequenceFixture;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;
using testing::StrEq;
using testing::ThrowsMessage;

class SQLiteSourceTest : public testing::Test {
protected:
  // Areas 0 (raster 50) and 1 (raster 100) side by side and a ROI over both; the spot (x, y)
  // lies at world (50 x, -50 y + 0.5 truncated).
  std::string writeSequence() {
    // Both rasters share a step of 50, so grid x 25 is world x 1250, within area 1, which runs
    // from 1100 to 2000.
    return fixture_.area(R"(SpectrumColor="a" Type="0")", "50,50", {"0,0", "1000,-1000"})
        .area(R"(SpectrumColor="b" Type="0")", "100,100", {"1100,0", "2000,-1000"})
        .roi(R"(SpectrumColor="r" Type="0")", {"500,500", "1500,-500"})
        .write();
  }

  // Must stay before fixture_, whose initializer uses the folder; members are initialized in the
  // order of their declaration.
  tavri::test::TempDir dir_;
  SequenceFixture fixture_{dir_.path().string()};
  RecordingCallback callback_;
};

TEST_F(SQLiteSourceTest, PlacesRowsByTheirAreaAndTheRoisByWorldPosition) {
  const auto path = writeSequence();
  EXPECT_EQ(SQLiteSource::databasePath(path), dir_.file("run.d/peaks.sqlite"));
  // The database counts its rows from 1 and the source its spots from 0, so the rows below are
  // spots 0 to 3.
  PeakListFixture()
      .property("InstrumentSourceType", "7")
      .property("InstrumentFamily", "513")
      .row({"0_R00X012Y001", 0, 12, 1, {100.0, 120.0}, {1.0f, 2.0f}})  // world (600, -49): area 0 and the ROI
      .row({"0_R01X025Y001", 1, 25, 1, {150.0}, {3.0f}})               // area 1's first spot, in the ROI
      .row({"unnamed", -1, 0, 0, {110.0}, {4.0f}})                     // no area
      .row({"0_R05X001Y001", 5, 1, 1, {130.0}, {5.0f}})                // an area the sequence does not have
      .write(SQLiteSource::databasePath(path));
  const SQLiteSource source(path, callback_);

  const auto& regions = source.getRegions();
  ASSERT_EQ(regions.size(), 3u);
  // The areas come before the ROI. An area takes the spots whose row names it, while the ROI takes
  // spots by position, so spots 0 and 1 belong to two regions each.
  EXPECT_EQ(regions[0]->getSpots(), (std::set<SpotId>{0}));
  EXPECT_EQ(regions[1]->getSpots(), (std::set<SpotId>{1}));
  EXPECT_EQ(regions[2]->getSpots(), (std::set<SpotId>{0, 1}));
  // Neither problem stops the import, and both rows still count in the number of spectra checked
  // below.
  EXPECT_THAT(callback_.warnings_, ElementsAre("Cannot read spot 2",
                                               "Spot 3 is not contained in any region and will not be imported"));
  EXPECT_THAT(callback_.statuses_,
              ElementsAre("Reading " + path, "Checking all 4 spectra for detecting mass axis."));
  EXPECT_EQ(callback_.finished_, 1);

  // Area 1: v = b = 2 and the first spot (25, 1) gives c = d = 1.
  const auto spectrum = source.getSpectrum(1);
  EXPECT_EQ(spectrum.spotName, "0_R01X025Y001");
  EXPECT_EQ(spectrum.rasterId, 1u);
  // Given in steps of the area's own raster. That raster is 100 and the common step 50, so two
  // grid steps make one raster step and grid x 25 becomes 12.
  EXPECT_EQ(spectrum.x, 12u);
  EXPECT_EQ(spectrum.y, 1u);
  EXPECT_EQ(spectrum.mzValues, (std::vector<double>{150.0}));

  // Every spectrum spans 100 to 150; a width of 0.001 makes 5 square-axis points.
  const auto axis = source.getMassAxisDefinition();
  EXPECT_EQ(axis.minMz, 100.0);
  EXPECT_EQ(axis.maxMz, 150.0);
  EXPECT_EQ(axis.type, algorithms::SQUARE);
  EXPECT_EQ(axis.dataPoints, 5u);
  algorithms::MassAxisDefinition definition;
  definition.setMinMz(axis.minMz);
  definition.setMaxMz(axis.maxMz);
  definition.setDataPoints(axis.dataPoints);
  definition.setType(algorithms::SQUARE);
  // The points are evenly spaced in 1 / mz: from 1/100 to 1/150 in four equal steps, whose middle
  // is 1/120.
  EXPECT_THAT(definition.generateAxis(),
              ElementsAre(100.0, testing::DoubleNear(109.0909, 1e-4), testing::DoubleNear(120.0, 1e-9),
                          testing::DoubleNear(133.3333, 1e-4), 150.0));
  EXPECT_FALSE(source.hasCommonMassAxis());
  EXPECT_EQ(source.getSpectraType(), 0);

  const auto& meta = source.getMetaInformation().getValues();
  test::SourceKindVisitor visitor;
  source.accept(visitor);
  EXPECT_EQ(visitor.kind, "SQLite");
  EXPECT_EQ(meta.at("Source/Name"), "SQLiteSource");
  EXPECT_EQ(meta.at("Source/Description"), "Dornet peak list data (.sqlite)");
  EXPECT_EQ(meta.at("Source/Number of spectra in dataset"), "4");
  // Joined from the fixture's schema type, major and minor version.
  EXPECT_EQ(meta.at("Source/SQLite/SchemaType"), "PeakList 1.2");
  // The fixture writes no software properties, so each of the three parts falls back to the same
  // word.
  EXPECT_EQ(meta.at("Source/SQLite/Acquisition Software"), "unspecified unspecified from unspecified");
  // The names here and in the next line come from the codes 513 and 7 set above. The key is looked
  // up letter by letter.
  EXPECT_EQ(meta.at("Source/SQLite/Instrument Familiy"), "Corvanta");
  EXPECT_EQ(meta.at("Source/SQLite/Instrument Source Type"), "MALDI");
  EXPECT_EQ(meta.at("Source/SQLite/Acquisition time"), "2026-12-18T07:00:00");
  EXPECT_EQ(meta.at("Source/SQLite/Peak Width Estimate"), "0.001000");
}

// With no spectrum to narrow them, the bounds stay where a search for minimum and maximum starts,
// so the minimum lies above the maximum. Code that uses the axis has to expect this.
TEST_F(SQLiteSourceTest, ADatabaseWithoutRowsOpensWithAnEmptyAxis) {
  const auto path = writeSequence();
  PeakListFixture().write(SQLiteSource::databasePath(path));
  const SQLiteSource source(path, callback_);
  EXPECT_EQ(source.getNumberOfSpectra(), 0u);
  const auto axis = source.getMassAxisDefinition();
  EXPECT_EQ(axis.minMz, std::numeric_limits<double>::max());
  EXPECT_EQ(axis.maxMz, 0.0);
  EXPECT_EQ(axis.dataPoints, 1u);
}

// Only the sequence is written. The user gets the long explanation through the callback, and the
// exception carries a short text with the path.
TEST_F(SQLiteSourceTest, AMissingDatabaseIsReportedBeforeTheThrow) {
  const auto path = writeSequence();
  EXPECT_THAT([&] { SQLiteSource source(path, callback_); },
              ThrowsMessage<std::runtime_error>(StrEq("Unable to open peaks.sqlite for" + path)));
  // Stops the test here if nothing was reported, before errors_[0] is read.
  ASSERT_EQ(callback_.errors_.size(), 1u);
  EXPECT_THAT(callback_.errors_[0],
              StartsWith("The file " + SQLiteSource::databasePath(path) + " does not exist for this dataset.\n\n"));
  EXPECT_THAT(callback_.errors_[0], HasSubstr("FT-MS control software"));
}

// The added row overrides the default minor version 2, which makes the schema 1.1. The file is
// otherwise complete and has rows, so the version alone causes the refusal. The exception is the
// same as for a missing file; only the reported error differs.
TEST_F(SQLiteSourceTest, ARefusedDatabaseIsReportedBeforeTheThrow) {
  const auto path = writeSequence();
  PeakListFixture().property("SchemaVersionMinor", "1").rows(2).write(SQLiteSource::databasePath(path));
  EXPECT_THAT([&] { SQLiteSource source(path, callback_); },
              ThrowsMessage<std::runtime_error>(StrEq("Unable to open peaks.sqlite for" + path)));
  ASSERT_EQ(callback_.errors_.size(), 1u);
  EXPECT_THAT(callback_.errors_[0], StartsWith("Unable to open peaks.sqlite\n\n"));
}

}  // namespace
}  // namespace tavri::ms::importer::dornet
