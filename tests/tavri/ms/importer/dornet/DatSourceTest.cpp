#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "tavri/ms/IStorage.h"
#include "tavri/ms/algorithms/TicPreservingRebinning.h"
#include "tavri/ms/importer/Importer.h"
#include "tavri/ms/importer/dornet/DatSource.h"
#include "tavri/ms/storage/hdf5/Hdf5StorageBuilder.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/importer/dornet/DatFixture.h"
#include "tests/tavri/ms/importer/dornet/SequenceFixture.h"
#include "tests/tavri/ms/importer/dornet/SourceKindVisitor.h"

namespace tavri::ms::importer::dornet {
namespace {

using tavri::test::RecordingCallback;
using test::DatFixture;
using test::SequenceFixture;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::StrEq;
using testing::ThrowsMessage;

// Areas A (raster 50) and B (raster 100, so two common steps per spot) side by side and a ROI
// over both; the spot (x, y) lies at pixel and world (50 x, -50 y + 0.5 truncated).
SequenceFixture& datSourceSequence(SequenceFixture& fixture) {
  return fixture.area(R"(Name="A" SpectrumColor="a" Type="0")", "50,50", {"0,0", "1000,-1000"})
      .area(R"(Name="B" SpectrumColor="b" Type="0")", "100,100", {"1100,0", "2000,-1000"})
      .roi(R"(SpectrumColor="r" Type="0")", {"500,500", "1500,-500"});
}

class DatSourceTest : public testing::Test {
protected:
  tavri::test::TempDir dir_;
  SequenceFixture fixture_{dir_.path().string()};
  RecordingCallback callback_;
};

TEST_F(DatSourceTest, PlacesSpotsByTheirPixelsAndMapsThemToTheirAreasGrid) {
  const auto path = datSourceSequence(fixture_).write();
  // (21, 12) lies at (1050, -599), in no area: the file gives it no spectrum.
  DatFixture(512, 0, 1, 30, 12, 0)
      .peaks(2, 1, {{100.0f, 1.0f}})     // SpotId 0, pixel (100, -49): A
      .peaks(12, 1, {{100.0f, 2.0f}})    // 1, (600, -49): A and the ROI
      .peaks(21, 12, {{100.0f, 3.0f}})
      .peaks(25, 1, {{120.0f, 4.0f}})    // 2, (1250, -49): B and the ROI, B's first spot
      .write(DatFixture::pathBeside(path));
  const DatSource source(path, callback_);

  const auto& regions = source.getRegions();
  ASSERT_EQ(regions.size(), 3u);
  ASSERT_EQ(source.getNumberOfSpectra(), 3u);
  EXPECT_EQ(regions[0]->getSpots(), (std::set<SpotId>{0, 1}));
  EXPECT_EQ(regions[1]->getSpots(), (std::set<SpotId>{2}));
  EXPECT_EQ(regions[2]->getSpots(), (std::set<SpotId>{1, 2}));
  EXPECT_THAT(callback_.warnings_, IsEmpty());
  EXPECT_THAT(callback_.errors_, IsEmpty());
  EXPECT_THAT(callback_.statuses_, ElementsAre("Reading " + path));
  EXPECT_EQ(callback_.finished_, 1);

  // B: v = b = 2 and its first spot (25, 1) gives c = d = 1, so (X, Y) -> ((X - 1) / 2, (Y + 1) / 2).
  const auto inB = source.getSpectrum(2);
  EXPECT_EQ(inB.spotName, "0_R00X025Y001");
  EXPECT_EQ(inB.rasterId, 1u);
  EXPECT_EQ(inB.x, 12u);
  EXPECT_EQ(inB.y, 1u);
  EXPECT_EQ(inB.mzValues, (std::vector<double>{120.0}));
  EXPECT_EQ(inB.intensities, (std::vector<float>{4.0f}));
  const auto inA = source.getSpectrum(1);
  EXPECT_EQ(inA.rasterId, 0u);
  EXPECT_EQ(inA.x, 12u);
  EXPECT_EQ(inA.y, 1u);
  EXPECT_THROW(source.getSpotTransform(2), std::out_of_range);

  // Peak lists share no axis, so that the import rebins them; they still count as line spectra.
  EXPECT_FALSE(source.hasCommonMassAxis());
  EXPECT_EQ(source.getSpectraType(), 1);
  const auto range = source.getSpectrumMassRange(2);
  EXPECT_EQ(range.minMz, 120.0);
  EXPECT_EQ(range.dataPoints, 1u);
  const auto& meta = source.getMetaInformation().getValues();
  test::SourceKindVisitor visitor;
  source.accept(visitor);
  EXPECT_EQ(visitor.kind, "Dat");
  EXPECT_EQ(meta.at("Source/Name"), "DatSource");
  EXPECT_EQ(meta.at("Source/Description"), "Dornet reduced spectra (.dat)");
  EXPECT_EQ(meta.at("Source/Number of spectra in dataset"), "3");
}

// Peak lists of different lengths share no axis: the import refuses them unless it rebins,
// instead of reading every list on the first one's axis.
TEST_F(DatSourceTest, UnequalPeakListsAreRebinnedOrRefused) {
  const auto path = datSourceSequence(fixture_).write();
  DatFixture(512, 2, 1, 2, 1, 0)
      .peaks(2, 1, {{100.0f, 1.0f}, {200.0f, 2.0f}})
      .peaks(3, 1, {{100.0f, 1.0f}, {150.0f, 2.0f}, {300.0f, 3.0f}})
      .write(DatFixture::pathBeside(path));
  for (const bool rebinning : {false, true}) {
    Importer importer;
    importer.addSource(std::make_unique<DatSource>(path, callback_));
    std::unique_ptr<Builder> builder = std::make_unique<storage::hdf5::Hdf5StorageBuilder>(
        dir_.file(rebinning ? "rebinned.tvl" : "plain.tvl"), std::vector<double>{100, 200, 300}, 2, "Spectra", false);
    if (rebinning) builder->setRebinning(std::make_unique<algorithms::TicPreservingRebinning>());
    RecordingCallback run;
    const auto storage = importer.run(builder, run);
    if (rebinning) {
      EXPECT_NE(storage, nullptr);
      EXPECT_THAT(run.errors_, IsEmpty());
    } else {
      EXPECT_EQ(storage, nullptr);
      EXPECT_THAT(run.errors_, ElementsAre("Datasets with non uniform mass axis can not be imported without rebinning."));
    }
  }
}

TEST_F(DatSourceTest, FixedLengthSpectraShareTheFilesAxis) {
  const auto path = datSourceSequence(fixture_).write();
  DatFixture(256, 2, 1, 1, 1, 4, 100.0, 200.0).intensities(2, 1, {1.0f, 2.0f, 3.0f, 4.0f}).write(DatFixture::pathBeside(path));
  const DatSource source(path, callback_);
  EXPECT_TRUE(source.hasCommonMassAxis());
  EXPECT_EQ(source.getSpectrum(0).mzValues, (std::vector<double>{100.0, 125.0, 150.0, 175.0}));
}

TEST_F(DatSourceTest, OverlappingAreasCannotBeImported) {
  const auto path = fixture_.area(R"(Name="A" SpectrumColor="a" Type="0")", "50,50", {"0,0", "1000,-1000"})
                        .area(R"(Name="B" SpectrumColor="b" Type="0")", "50,50", {"900,0", "2000,-1000"})
                        .write();
  DatFixture(512, 2, 1, 1, 1, 0).peaks(2, 1, {{100.0f, 1.0f}}).write(DatFixture::pathBeside(path));
  const std::string text = "Measurement areas A and B intersect, unable to use .dat file";
  EXPECT_THAT([&] { DatSource source(path, callback_); }, ThrowsMessage<std::runtime_error>(StrEq(text)));
  EXPECT_THAT(callback_.errors_, ElementsAre(text));
}

TEST_F(DatSourceTest, AFileThatCannotBeOpenedIsReportedAndThrown) {
  const auto path = datSourceSequence(fixture_).write();
  EXPECT_THAT([&] { DatSource source(path, callback_); },
              ThrowsMessage<std::runtime_error>(StrEq("Unable to open dat file for " + path)));
  EXPECT_THAT(callback_.errors_, ElementsAre("Unable to open dat file "));
}

}  // namespace
}  // namespace tavri::ms::importer::dornet
