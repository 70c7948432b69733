/*
 * Tests the behaviour shared by sources and the code that works across them: gathering spots from
 * region trees, deriving a mass axis from spectra, scanning axes with progress and cancellation,
 * and comparing the axes of the sources in an Importer. MemorySource supplies small handmade
 * spectra, and its rangeReads counter shows how many axes a scan really touched. Optical images
 * and regions are checked directly, without a source.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <map>

#include "tavri/TavriException.h"
#include "tavri/ms/importer/MassAxesIterator.h"
#include "tavri/ms/importer/Source.h"
#include "tavri/ms/importer/Importer.h"
#include "tavri/ms/importer/scanMassAxes.h"
#include "tests/support/RecordingCallback.h"
#include "tests/tavri/ms/importer/MemorySource.h"

namespace tavri::ms::importer {
namespace {

using test::MemorySource;

// The remaining fields get the same fixed values for every spectrum, as the tests here look at m/z
// and intensities. The two vectors may differ in length: m/z values without intensities make a
// spectrum that counts as empty.
ImportedSpectrum spectrumOf(std::vector<double> mz, std::vector<float> intensities) {
  return {std::move(mz), std::move(intensities), "Spectrum", 0, 1, 1};
}

// Children are given at construction, while the spots are set afterwards and are the region's own;
// they need not include those of the children.
std::shared_ptr<Region> regionWithSpots(const std::string& name, std::set<SpotId> spots,
                                         std::vector<std::shared_ptr<Region>> children = {}) {
  auto region = std::make_shared<Region>(name, PolygonSet(), std::move(children));
  region->setSpots(std::move(spots));
  return region;
}

// The spots come from the regions, so the source needs no spectra. Regions a and b give 0, 2 and
// 9, with the shared 2 counted once. The ignored region's own 1 to 5 are dropped, yet its child
// still adds 7; spot 2 stays because a and b hold it as well.
TEST(Source, AllSpotsCountSharedSpotsOnceAndTakeTheChildrenOfIgnoredRegions) {
  MemorySource source({});
  auto ignored = regionWithSpots("ignored", {1, 2, 3, 4, 5}, {regionWithSpots("child", {7})});
  ignored->setIgnore(1);
  source.getRegions() = {regionWithSpots("a", {0, 2}), regionWithSpots("b", {2, 9}), ignored};
  EXPECT_EQ(collectAllSpots(source), (std::set<SpotId>{0, 2, 7, 9}));
  EXPECT_TRUE(collectAllSpots(MemorySource({})).empty());
}

TEST(Source, MassAxisDefinitionComesFromTheFirstNonEmptySpectrum) {
  // Descending values of spot 2 still give lowest 100 and highest 300; spot 1 is empty.
  MemorySource source({{1, spectrumOf({}, {})}, {2, spectrumOf({300, 200, 100}, {1, 2, 3})}});
  source.withRegionOfAll();
  const auto axis = source.getMassAxisDefinition();
  EXPECT_EQ(axis.minMz, 100);
  EXPECT_EQ(axis.maxMz, 300);
  EXPECT_EQ(axis.dataPoints, 3u);
  // The steps between neighbouring values are equal, which makes the axis CONSTANT.
  EXPECT_EQ(axis.type, algorithms::CONSTANT);
}

// Spot 0 has an m/z value but no intensity, so it counts as empty; were it used, the axis would
// run from 100 to 100 with one data point.
TEST(Source, MassAxisDefinitionOfEmptySpectraIsTheDefault) {
  MemorySource source({{0, spectrumOf({100}, {})}, {1, spectrumOf({}, {})}});
  source.withRegionOfAll();
  const auto axis = source.getMassAxisDefinition();
  EXPECT_EQ(axis.type, algorithms::LINEAR);
  EXPECT_EQ(axis.minMz, 0);
  EXPECT_EQ(axis.maxMz, 0);
  EXPECT_EQ(axis.dataPoints, 0u);
}

TEST(Source, BaseBehaviour) {
  MemorySource source({});
  EXPECT_TRUE(source.hasCommonMassAxis());
  EXPECT_EQ(source.getSpectraType(), 1);
  const auto attributes = source.getAttributes();
  EXPECT_TRUE(attributes->isEmpty());
  EXPECT_EQ(attributes->size(), 0u);
  // Every call gives a new object. The first one is still held here, so its address cannot be
  // reused and the two pointers can be compared.
  EXPECT_NE(attributes, source.getAttributes());
  source.setName("renamed");
  EXPECT_EQ(source.getName(), "renamed");
}

// Pixel to world is 2 × px + 10 in x, so the inverse is 0.5 × world − 5. The path mixes both
// separators and its last one is a backslash, which must end the directory part on every platform.
TEST(SourceOpticalImage, NamesAndInverse) {
  TransformMatrix transform;
  transform(0, 0) = 2;
  transform(0, 3) = 10;
  const SourceOpticalImage image("C:\\data/slides\\scan.tiff", transform, {{'a', 'b'}, ".tiff"});
  EXPECT_EQ(image.getFileName(), "scan.tiff");
  EXPECT_EQ(image.getStem(), "scan");
  EXPECT_DOUBLE_EQ(image.world2Px(0, 0), 0.5);
  EXPECT_DOUBLE_EQ(image.world2Px(0, 3), -5);
  EXPECT_EQ(image.imageData, (std::vector<char>{'a', 'b'}));

  TransformMatrix singular;
  // Zeroing one diagonal element leaves a row of zeros and so no inverse. The constructor computes
  // the inverse itself, so the error appears there and not at a later use of world2Px.
  singular(1, 1) = 0;
  EXPECT_THAT([&] { SourceOpticalImage("x.png", singular, {}); },
              testing::ThrowsMessage<TavriException>(testing::StrEq("Cannot calculate inverse matrix.")));
}

TEST(Region, KeepsItsInitialNameWhenRenamed) {
  Region region("first", PolygonSet(), {});
  region.setName("second");
  EXPECT_EQ(region.getInitialName(), "first");
  EXPECT_EQ(region.getName(), "second");
  EXPECT_EQ(region.getIgnore(), 0);
  EXPECT_TRUE(region.getAttributeEntries().empty());
}

// With a common axis the scan reads the range of one spectrum, however many there are: 10000
// spectra give one read and a single progress report of 100.
TEST(MassAxesIterator, CommonAxisIsScannedOnce) {
  std::map<SpotId, ImportedSpectrum> spectra;
  for (SpotId spot = 0; spot < 10000; ++spot) spectra[spot] = spectrumOf({100, 200}, {1, 1});
  MemorySource source(spectra);
  MassAxesIterator axes(source);
  tavri::test::RecordingCallback callback;
  const auto summary = scanMassAxes(axes, callback);
  EXPECT_EQ(source.rangeReads, 1);
  EXPECT_EQ(callback.progress_, (std::vector<double>{100.0}));
  EXPECT_EQ(summary.lowestMz, 100);
  EXPECT_EQ(summary.highestMz, 200);
  EXPECT_EQ(summary.maxDataPoints, 2u);
}

// Each figure is folded on its own and may come from a different spectrum: lowest 90 and the 3
// data points from spectrum 1, highest 400 from spectrum 2. The scan leaves the iterator past its
// end, where get() throws.
TEST(MassAxesIterator, PerSpectrumAxesFoldIntoTheWidestRange) {
  MemorySource source({{0, spectrumOf({150, 160}, {1, 1})}, {1, spectrumOf({90, 95, 99}, {1, 1, 1})},
                       {2, spectrumOf({120, 400}, {1, 1})}},
                      false);
  MassAxesIterator axes(source);
  EXPECT_EQ(axes.size(), 3u);
  const auto summary = scanMassAxes(axes);
  EXPECT_EQ(summary.lowestMz, 90);
  EXPECT_EQ(summary.highestMz, 400);
  EXPECT_EQ(summary.maxDataPoints, 3u);
  EXPECT_FALSE(axes.isValid());
  EXPECT_THAT([&] { axes.get(); }, testing::ThrowsMessage<std::runtime_error>(testing::StrEq("There is no such value.")));
}

// The lowest m/z starts at the largest finite double and the highest at 0, so the first axis read
// replaces both. A caller that may meet no spectra must expect a lowest value above the highest.
TEST(MassAxesIterator, NoSpectraLeaveTheInitialSummary) {
  MemorySource source({});
  MassAxesIterator axes(source);
  EXPECT_EQ(axes.size(), 0u);
  const auto summary = scanMassAxes(axes);
  EXPECT_EQ(summary.lowestMz, 1.7976931348623157e308);
  EXPECT_EQ(summary.highestMz, 0);
  EXPECT_EQ(summary.maxDataPoints, 0u);
}

// Cancelling after two reports still keeps what was folded by then: spectra 0 and 1 give 90 to
// 160. Spectrum 2, which would widen the range to 10 to 400, is never read.
TEST(MassAxesIterator, CancelEndsAfterTheAxisBeingProcessed) {
  MemorySource source({{0, spectrumOf({150, 160}, {1, 1})}, {1, spectrumOf({90, 95}, {1, 1})},
                       {2, spectrumOf({10, 400}, {1, 1})}},
                      false);
  MassAxesIterator axes(source);
  // The full qualification matters: within this namespace test:: means importer::test, which has a
  // RecordingCallback of its own without setRule.
  tavri::test::RecordingCallback callback;
  callback.setRule(tavri::test::RecordingCallback::cancelledAfterProgress(2));
  const auto summary = scanMassAxes(axes, callback);
  EXPECT_EQ(source.rangeReads, 2);
  EXPECT_EQ(summary.lowestMz, 90);
  EXPECT_EQ(summary.highestMz, 160);
}

// An Importer holding sources of these spectra, each with one region of all its spots.
Importer importerOf(const std::vector<std::map<SpotId, ImportedSpectrum>>& sources, bool common = true) {
  Importer importer;
  for (const auto& spectra : sources) {
    auto source = std::make_unique<MemorySource>(spectra, common);
    // The region must be added before the source is moved into the importer, which takes ownership
    // and leaves this pointer null.
    source->withRegionOfAll();
    importer.addSource(std::move(source));
  }
  return importer;
}

// The source named empty has no intensities and is passed over, so its shorter axis does not spoil
// the match. The one named same differs in spot id and intensities, which do not matter. NaN
// equals nothing, so even two copies of one axis holding it are not identical. No sources count as
// identical, while a single source without a common axis does not.
TEST(MassAxes, IdenticalAxesAcrossSources) {
  const std::map<SpotId, ImportedSpectrum> empty{{0, spectrumOf({100, 200}, {})}};
  const std::map<SpotId, ImportedSpectrum> first{{0, spectrumOf({100, 200, 300}, {1, 1, 1})}};
  const std::map<SpotId, ImportedSpectrum> same{{4, spectrumOf({100, 200, 300}, {5, 5, 5})}};
  const std::map<SpotId, ImportedSpectrum> lastDiffers{{0, spectrumOf({100, 200, 300.5}, {1, 1, 1})}};
  const std::map<SpotId, ImportedSpectrum> shorter{{0, spectrumOf({100, 200}, {1, 1})}};
  const std::map<SpotId, ImportedSpectrum> withNan{
      {0, spectrumOf({100, 200, std::numeric_limits<double>::quiet_NaN()}, {1, 1, 1})}};

  EXPECT_TRUE(importerOf({}).hasIdenticalMassAxes());
  EXPECT_TRUE(importerOf({empty, first, same}).hasIdenticalMassAxes());
  EXPECT_FALSE(importerOf({first, lastDiffers}).hasIdenticalMassAxes());
  EXPECT_FALSE(importerOf({first, shorter}).hasIdenticalMassAxes());
  EXPECT_FALSE(importerOf({withNan, withNan}).hasIdenticalMassAxes());
  EXPECT_FALSE(importerOf({first}, false).hasIdenticalMassAxes());
}

// Only the type is compared here, and an importer without sources has nothing that could differ,
// so it yields true.
TEST(MassAxes, SameTypeAcrossSources) {
  // 100, 200, 300 is CONSTANT; 1/(m/z) equally spaced (1/100, 1/150, 1/300: steps 1/300) is SQUARE.
  const std::map<SpotId, ImportedSpectrum> constant{{0, spectrumOf({100, 200, 300}, {1, 1, 1})}};
  const std::map<SpotId, ImportedSpectrum> square{{0, spectrumOf({100, 150, 300}, {1, 1, 1})}};
  EXPECT_TRUE(importerOf({}).hasSameMassAxisType());
  EXPECT_TRUE(importerOf({constant, constant}).hasSameMassAxisType());
  EXPECT_FALSE(importerOf({constant, square}).hasSameMassAxisType());
}

}  // namespace
}  // namespace tavri::ms::importer
