/*
 * Checks what a sequence source derives from its document alone: the region list, the lookups from
 * a region to its area index and pixel polygon, the meta information, and the spot and raster
 * transforms. The tests write the same sequence of two areas and a ROI to a temporary folder and
 * open it through a subclass that has no spectra. World y falls from 0 to -1000 across the areas,
 * while spot numbers grow.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/numeric/ublas/vector.hpp>

#include <memory>
#include <string>
#include <vector>

#include "tavri/math/HomogeneousPoint.h"
#include "tavri/ms/importer/dornet/SequenceSource.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/importer/dornet/SequenceFixture.h"
#include "tests/tavri/ms/importer/dornet/SortedOutline.h"

namespace tavri::ms::importer::dornet {
namespace {

using testing::HasSubstr;
using testing::StartsWith;
using testing::ThrowsMessage;
using test::SequenceFixture;

// The geometry of a sequence without a spectra back end.
class GeometryOnlySource : public SequenceSource {
public:
  using SequenceSource::makeSpotTransform;
  using SequenceSource::SequenceSource;
  std::uint64_t getNumberOfSpectra() const override { return 0; }
  ImportedSpectrum getSpectrum(SpotId) const override { return {}; }
  SourceMassAxis getSpectrumMassRange(std::uint64_t) const override { return {}; }
  void accept(SourceVisitor&) const override {}
  // Takes (7, 9) as the first spot whichever raster is asked for. Both numbers are odd, so on area
  // 1, with its ratio of 2, plain halving would give 3.5 and 4.5, while the offsets give (7 - 1) /
  // 2 = 3 and (9 + 1) / 2 = 5.
  TransformMatrix getSpotTransform(RasterId raster) const override { return makeSpotTransform(raster, 7, 9); }
};

using test::outlinesNear;
using test::sortedOutline;

class SequenceSourceTest : public testing::Test {
protected:
  // Two areas side by side, 1000 wide each, and a ROI that reaches above both.
  std::string writeSequence() {
    SequenceFixture fixture(dir_.path().string());
    // The areas touch at x = 1000 and their rasters differ by a factor of two, which gives the ROI
    // an inner edge to cross and the spot transform a step to reduce.
    fixture.area(R"(SpectrumColor="a" Type="0")", "50,50", {"0,0", "1000,-1000"})
        .area(R"(SpectrumColor="b" Type="0")", "100,100", {"1000,0", "2000,-1000"})
        .roi(R"(SpectrumColor="r" Type="0")", {"500,500", "1500,-500"});
    return fixture.write();
  }

  // Google Test builds a new fixture object for each test, so no test sees another's files.
  tavri::test::TempDir dir_;
};

TEST_F(SequenceSourceTest, ListsAreasThenRoisCutToTheAreas) {
  const GeometryOnlySource source(writeSequence());
  const auto& regions = source.getRegions();
  ASSERT_EQ(regions.size(), 3u);
  EXPECT_EQ(regions[0], source.getSequence().getAreas()[0]);
  EXPECT_EQ(regions[1], source.getSequence().getAreas()[1]);
  EXPECT_EQ(regions[2], source.getSequence().getRois()[0]);
  EXPECT_EQ(source.getAreaIndex(regions[1]), 1u);
  EXPECT_TRUE(source.hasRegionsToAreaIndex(regions[0]));
  EXPECT_FALSE(source.hasRegionsToAreaIndex(regions[2]));

  using Points = std::vector<PolygonSet::Point>;
  // The ROI reaches up to y = 500 but the areas end at y = 0, so the upper half is cut off. It
  // also crosses the shared edge at x = 1000 and must still come out as one outline without
  // corners there.
  EXPECT_TRUE(outlinesNear(sortedOutline(regions[2]->getPolygons()), Points{{500, -500}, {500, 0}, {1500, -500}, {1500, 0}}));
  // The pixel polygon keeps the drawn shape, uncut.
  EXPECT_EQ(sortedOutline(source.getPixelPolygon(regions[2])), (Points{{500, -500}, {500, 500}, {1500, -500}, {1500, 500}}));
}

TEST_F(SequenceSourceTest, RegionMapsRefuseForeignAndEmptyRegions) {
  const GeometryOnlySource source(writeSequence());
  const auto roi = source.getRegions()[2];
  // A ROI is in the region list yet has no area index, so callers ask hasRegionsToAreaIndex first.
  EXPECT_THAT([&] { source.getAreaIndex(roi); },
              ThrowsMessage<std::runtime_error>(HasSubstr(": Require has no area index. (hasRegionsToAreaIndex( region ))")));
  // This region never belonged to the source: the lookup must throw rather than return an empty
  // polygon set.
  const auto stranger = std::make_shared<Region>("x", PolygonSet(), std::vector<std::shared_ptr<Region>>());
  EXPECT_THAT([&] { source.getPixelPolygon(stranger); },
              ThrowsMessage<std::runtime_error>(HasSubstr(": No polygon data for that region (iter != pxPolygon_.end())")));
  EXPECT_THAT([&] { source.hasRegionsToAreaIndex(nullptr); },
              ThrowsMessage<std::runtime_error>(HasSubstr(": Object region is null.")));
}

TEST_F(SequenceSourceTest, DescribesTheSequenceInItsMetaInformation) {
  const auto path = writeSequence();
  GeometryOnlySource source(path);
  EXPECT_EQ(source.getName(), "run");
  EXPECT_EQ(source.getFileName(), path);
  ASSERT_EQ(source.getOpticalImages().size(), 1u);
  // image.png holds plain text, so the type cannot come from its contents.
  EXPECT_EQ(source.getOpticalImages()[0].imageType, ".png");
  source.addOpticalImage(SourceOpticalImage());
  EXPECT_EQ(source.getOpticalImages().size(), 2u);
  const auto& values = source.getMetaInformation().getValues();
  const MetaInformation::Values expected{{"Source/File", path},
                                         {"Source/Method", ""},
                                         {"Source/BaseGeometry", ""},
                                         {"Source/PulsedriveRunVersion", ""},
                                         {"Source/ParentMass", "0.000000"},
                                         {"Source/SpotDia", "0"},
                                         {"Source/Preparation Mode", "Arbitrary arrays"}};
  // The whole map is compared, so an additional key fails the test just as a missing one does.
  EXPECT_EQ(values, expected);
}

// Rasters (50, 50) and (100, 100): the common step is 50, area 1 has v = b = 2; with its first
// spot at (7, 9) the offsets are c = d = 1, so (11, 5) maps to ((11 - 1) / 2, (5 + 1) / 2).
TEST_F(SequenceSourceTest, SpotTransformPutsTheFirstSpotOnTheAreasGrid) {
  const GeometryOnlySource source(writeSequence());
  const auto mapped = multiplyTransform(source.getSpotTransform(1), math::homogeneousPoint(11, 5, 0));
  EXPECT_DOUBLE_EQ(mapped(0), 5.0);
  EXPECT_DOUBLE_EQ(mapped(1), 3.0);
  // Area 0 has the common step: nothing is reduced.
  const auto same = multiplyTransform(source.getSpotTransform(0), math::homogeneousPoint(11, 5, 0));
  EXPECT_DOUBLE_EQ(same(0), 11.0);
  EXPECT_DOUBLE_EQ(same(1), 5.0);
  // Back through the raster transform: area 1's grid (5, 3) is spot (11, 5), world (550, -250).
  const auto world = multiplyTransform(source.getRasterTransform(1), math::homogeneousPoint(5, 3, 0));
  // Spot numbers count common steps of 50: x is 11 * 50 and y is -(5 * 50).
  EXPECT_NEAR(world(0), 550.0, 1e-9);
  EXPECT_NEAR(world(1), -250.0, 1e-9);
  // The raster step stays the area's own 100, not the common 50.
  EXPECT_EQ(source.getRasterStep(1), (std::pair<std::uint64_t, std::uint64_t>{100, 100}));
}

}  // namespace
}  // namespace tavri::ms::importer::dornet
