/*
 * Runs whole imports, from sources through a builder into an HDF5 project, and checks what gets
 * stored, what is refused and what is reported on the way. The fixture makes the builder, hands it
 * to the importer and expects it to be used up, whether or not a project comes back. Sources are
 * either spectra held in memory, whose regions, type and metadata a test can shape, or imzML files
 * written to the temporary directory. Results are read through the returned storage, and in two
 * tests by h5py, for which the storage has to be released first. Recording callbacks keep errors,
 * warnings, statuses and progress for comparison.
 */
#include "tavri/ms/importer/Importer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MeanSpectrum.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/OpticalImage.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/Registration.h"
#include "tavri/ms/ThresholdMzRange.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/io/AttributeRegionImport.h"
#include "tavri/ms/algorithms/TicPreservingRebinning.h"
#include "tavri/ms/importer/imzml/ImzmlFileQuery.h"
#include "tavri/ms/importer/imzml/ImzmlSource.h"
#include "tavri/ms/importer/imzml/InvalidImzmlException.h"
#include "tavri/ms/storage/hdf5/Hdf5StorageBuilder.h"
#include "tavri/ms/tools/ToolNormalization.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/importer/DecodedPng.h"
#include "tests/tavri/ms/importer/MemorySource.h"
#include "tests/tavri/ms/importer/imzml/ImzMlFixture.h"
#include "tests/tavri/ms/storage/hdf5/Hdf5TestTools.h"

namespace tavri::ms::importer {
namespace {

using test::MemorySource;
using testing::Contains;
using testing::DoubleEq;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StrEq;

// Builds a spectrum at pixel (x, y); mind that the aggregate takes y before x. Without intensities
// the result counts as an empty spectrum, even though the default mass axis still has three
// values.
ImportedSpectrum importerSpectrum(std::vector<float> intensities, std::uint64_t x, std::uint64_t y = 0,
                                  std::vector<double> mz = {100, 200, 300}) {
  return {std::move(mz), std::move(intensities), "Spectrum", 0, y, x};
}

// Spectra 0 .. count-1 at pixel (k, 0), intensities [1 + k, k, 1].
std::map<SpotId, ImportedSpectrum> importerSpectra(std::uint64_t count) {
  // Spectrum 2, for example, has the intensities [3, 2, 1] at pixel (2, 0). Even spectrum 0, with
  // [1, 0, 1], has signal, so none of them is skipped as empty.
  std::map<SpotId, ImportedSpectrum> spectra;
  for (std::uint64_t k = 0; k < count; ++k) {
    spectra[k] = importerSpectrum({static_cast<float>(1 + k), static_cast<float>(k), 1.0f}, k);
  }
  return spectra;
}

// The spots of a region and of its children are given independently; nothing here derives or
// compares them. The outline stays empty unless a test sets one.
std::shared_ptr<Region> importerRegion(const std::string& name, std::set<SpotId> spots,
                                       std::vector<std::shared_ptr<Region>> children = {}) {
  auto region = std::make_shared<Region>(name, PolygonSet(), std::move(children));
  region->setSpots(std::move(spots));
  return region;
}

// "name colour [spots]" of every region below the region, depth first, indented by level.
void importerDescribeTree(const ms::Region& region, const std::string& indent, std::vector<std::string>& lines) {
  std::string spots;
  const auto spotList = region.getSpots();
  // The list has a name of its own so that it lives through the loop; a temporary inside the loop
  // header could be gone before the first pass.
  for (const auto spot : spotList.toVector()) spots += (spots.empty() ? "" : " ") + std::to_string(spot);
  // A line reads like "  S #0096FF [0 1]", and a region without spots ends in "[]".
  lines.push_back(indent + region.getName().toString() + " " + region.getColor() + " [" + spots + "]");
  // Children follow their parent directly, each level two spaces deeper, so the order of the lines
  // shows the order of the sub-regions as well.
  for (const auto& child : region.getSubRegions()) importerDescribeTree(*child, indent + "  ", lines);
}

// The first line is the root region itself, followed by one block per source.
std::vector<std::string> importerTree(IStorage& storage) {
  std::vector<std::string> lines;
  importerDescribeTree(*storage.getRootRegion(), "", lines);
  return lines;
}

// Shared ground for the import tests: a temporary directory, one callback for the run and another
// for the sources.
class ImporterRun : public testing::Test {
protected:
  // Runs the import into "p.tvl" on the axis; the builder must be gone afterwards.
  std::shared_ptr<IStorage> run(Importer& importer, const std::vector<double>& axis, std::uint64_t spectraCount,
                                bool rebinning = false) {
    // Held as a pointer to the base type because the importer takes the pointer itself by
    // reference and empties it. The spectra count is that of the spectra to be stored, so empty
    // ones must not be counted in.
    std::unique_ptr<Builder> builder =
        std::make_unique<storage::hdf5::Hdf5StorageBuilder>(file(), axis, spectraCount, "Spectra", false);
    // Has to be set before the run, since the builder belongs to the importer afterwards.
    if (rebinning) builder->setRebinning(std::make_unique<algorithms::TicPreservingRebinning>());
    auto storage = importer.run(builder, callback_);
    // Checked for refused and cancelled runs too, which return null but must still give up the
    // builder. An ASSERT cannot be used here, because the function returns a value.
    EXPECT_EQ(builder, nullptr);
    return storage;
  }
  std::string file() const { return dir_.file("p.tvl"); }

  // An imzML source of the fixture as the import makes it.
  std::unique_ptr<imzml::ImzmlSource> imzmlSource(
      tavri::test::ImzMlFixture& fixture,
      imzml::ImzmlSource::DigestCheck digestCheck = imzml::ImzmlSource::DigestCheck::AtConstruction) {
    // The fixture's files must be on disk before the query can read the document.
    const std::string path = fixture.write();
    const imzml::ImzmlFileQuery query(path, sourceCallback_);
    // The digest check defaults to the construction of the source, so a binary file that does not
    // match its document fails here and not during the run. Messages from reading go to the
    // sources' own callback, which keeps them out of the lists that tests compare exactly.
    return std::make_unique<imzml::ImzmlSource>(query.validate().model(), fixture.ibdPath(), sourceCallback_,
                                                digestCheck);
  }

  // Declared first and so destroyed last, after the callbacks and after the storages and importers
  // that tests hold as locals.
  tavri::test::TempDir dir_;
  tavri::test::RecordingCallback callback_;
  tavri::test::RecordingCallback sourceCallback_;
};

TEST_F(ImporterRun, FixtureAWithoutRebinningMakesTheProjectH5pyReads) {
  tavri::test::ImzMlFixture fixture(dir_.path().string());
  Importer importer;
  importer.addSource(imzmlSource(fixture));
  // The three lowest bits are set, and three normalisations are expected below.
  importer.setNormalizations(7);
  auto storage = run(importer, {100, 125, 150, 175, 200}, 6);
  ASSERT_NE(storage, nullptr);
  EXPECT_THAT(callback_.errors_, IsEmpty());
  EXPECT_EQ(callback_.finished_, 1);
  // The root, the source's region and the one region inside it. The colour of the innermost is not
  // pinned, so only the start of its line is compared.
  EXPECT_THAT(importerTree(*storage), ElementsAre("Regions #ff0000 [0 1 2 3 4 5]", "  A #0096FF [0 1 2 3 4 5]",
                                                  testing::StartsWith("    A #")));
  std::vector<std::string> images;
  for (const auto& image : storage->getOpticalImages()) {
    images.push_back(image->getName().toString() + " " + image->getMetaValue("Overview Image"));
  }
  // The picture is named after the source and, being the first one, is marked as the overview.
  EXPECT_THAT(images, ElementsAre("A true"));
  std::vector<std::string> normalizations;
  for (const auto& normalization : storage->getNormalizations()) normalizations.push_back(normalization->getName().toString());
  EXPECT_THAT(normalizations, testing::UnorderedElementsAre("Total Ion Count", "Root Mean Square", "Median"));
  // Taken before the release, since the storage cannot be asked for it afterwards.
  const auto fileName = storage->getFileName();
  storage.reset();  // h5py cannot open a file this process holds

  // Spectrum k must be [1 + k, 0, 2 + 2k, 0, 1], so spectrum 5 is [6, 0, 12, 0, 1]. The images
  // dataset holds the same numbers transposed, with one row per mass value, hence (5, 6) against
  // (6, 5).
  const std::string probe = R"(
f = h5py.File(sys.argv[1], 'r')
tag = lambda key: f.attrs[key][0].decode()
spectra = f['SpectraGroups/InitialMeasurement/spectra'][()]
images = f['SpectraGroups/InitialMeasurement/images'][()]
print(spectra.shape, spectra.dtype, images.shape)
print(all((spectra[k] == numpy.array([1 + k, 0, 2 + 2 * k, 0, 1], dtype=numpy.float32)).all() for k in range(6)))
print((images == spectra.T).all())
for key in ['nSpots', 'Spot Names', 'Dornet importer/SpotNames', 'SpectraType']:
    print(key, '=', tag(key))
print(int(tag('Import/Start time')) <= int(tag('Import/End time')))
)";
  // The whole printed output is compared. Both lists of spot names end in a comma, because a comma
  // follows each name instead of standing between two.
  EXPECT_EQ(tavri::test::runH5py(dir_.path().string(), probe, fileName),
            "(6, 5) float32 (5, 6)\nTrue\nTrue\nnSpots = 6\n"
            "Spot Names = Spectrum,Spectrum,Spectrum,Spectrum,Spectrum,Spectrum,\n"
            "Dornet importer/SpotNames = Spectrum,Spectrum,Spectrum,Spectrum,Spectrum,Spectrum,\n"
            "SpectraType = LineSpectrum\nTrue\n");
}

// The size of a measured grid. The name ends up in the test's name.
struct ImporterGridCase {
  const char* name;
  std::uint64_t columns;
  std::uint64_t rows;
};

// ImporterRun is already a test fixture, so the parameter comes in through the interface class
// instead of TestWithParam.
class ImporterImzmlGrid : public ImporterRun, public testing::WithParamInterface<ImporterGridCase> {};

// imzML rows run down from the top, world y runs up: spot (x, y) of 20 µm pixels lies at world
// (20 x, 20 (rows + 1 - y)), row 1 highest. The overview image reads as the file does: its
// pixel (x - 1, y - 1) lies on spot (x, y) and holds that spot's grey.
TEST_P(ImporterImzmlGrid, PlacesRowOneHighestAndTheOverviewOnItsSpots) {
  const auto [name, columns, rows] = GetParam();
  tavri::test::ImzMlFixture fixture(dir_.path().string());
  fixture.withGrid(columns, rows);
  Importer importer;
  importer.addSource(imzmlSource(fixture));
  // The grid is filled completely, so the number of spectra is columns times rows.
  const auto storage = run(importer, {100, 125, 150, 175, 200}, columns * rows);
  ASSERT_NE(storage, nullptr);
  const auto registration = storage->getRegistration();
  // An ASSERT, because the next line reads the first image.
  ASSERT_EQ(storage->getOpticalImages().size(), 1u);
  const auto overview = storage->getOpticalImages()[0];
  const auto picture = test::decodePng(overview->getImageData().bytes);
  ASSERT_EQ(picture.width, columns);
  ASSERT_EQ(picture.height, rows);
  // The total ion count of fixture spectrum k is 4 + 3k, the sum of [1 + k, 0, 2 + 2k, 0, 1]. The
  // last spectrum is therefore the largest: 28 in a grid of 3 by 3.
  const double largestTic = 4.0 + 3.0 * double(columns * rows - 1);
  for (std::uint64_t k = 0; k < columns * rows; ++k) {
    SCOPED_TRACE(k);
    const auto& spectrum = fixture.spectra()[k];
    const auto world = registration->getCoordinate(k);  // spectra are stored in file order
    // In the grid with two rows, spot (1, 1) lies at world (20, 40) and spot (1, 2) at (20, 20).
    EXPECT_EQ(world(0), 20.0 * double(spectrum.x));
    EXPECT_EQ(world(1), 20.0 * double(rows + 1 - spectrum.y));
    const auto pixel = multiplyTransform(overview->getWorld2Px(), world);
    // The matrix from world to pixel brings rounding with it, so the pixel is compared with a
    // tolerance, unlike the world coordinates above.
    EXPECT_NEAR(pixel(0), double(spectrum.x - 1), 1e-9);
    EXPECT_NEAR(pixel(1), double(spectrum.y - 1), 1e-9);
    // Offset of the red byte: rows of three bytes per pixel, counted from zero while the file
    // counts from one. With three columns, spot (2, 2) is pixel 4 and starts at byte 12. The size
    // checks above keep this within the picture.
    const std::size_t at = ((spectrum.y - 1) * columns + spectrum.x - 1) * 3;
    // The grey is cut off, not rounded: in the 3 by 3 grid the first spot has 4 / 28 * 255 = 36.4
    // and is drawn as 36, the last one as 255.
    EXPECT_EQ(picture.rgb[at], static_cast<int>(*spectrum.tic / largestTic * 255.0));
  }
}

// The square grid alone could not reveal exchanged columns and rows; the wide and the tall one do.
INSTANTIATE_TEST_SUITE_P(Fixtures, ImporterImzmlGrid,
                         testing::Values(ImporterGridCase{"square", 3, 3}, ImporterGridCase{"wide", 3, 2},
                                         ImporterGridCase{"tall", 2, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImporterRun, TwoImzmlSourcesEachGetTheirOwnRasterColourAndOnlyTheFirstImageIsTheOverview) {
  // Both fixtures write into the same directory, so they need different names to keep their files
  // apart.
  tavri::test::ImzMlFixture first(dir_.path().string(), "A");
  tavri::test::ImzMlFixture second(dir_.path().string(), "B");
  Importer importer;
  importer.addSource(imzmlSource(first));
  const auto secondId = importer.addSource(imzmlSource(second));
  TransformMatrix shift;
  // Column 3 of the matrix holds the translation, here along x. The rest stays as constructed,
  // which leaves scale and direction alone, as the check of the pixel width below confirms.
  shift(0, 3) = 1000;
  importer.setSourceTransform(secondId, shift);
  const auto storage = run(importer, {100, 125, 150, 175, 200}, 12);
  ASSERT_NE(storage, nullptr);
  const auto sourceRegions = storage->getRootRegion()->getSubRegions();
  ASSERT_EQ(sourceRegions.size(), 2u);
  EXPECT_EQ(sourceRegions[0]->getName().toString() + " " + sourceRegions[0]->getColor(), "A #0096FF");
  EXPECT_EQ(sourceRegions[1]->getName().toString() + " " + sourceRegions[1]->getColor(), "B #E1FF00");
  // Stored spectra are numbered across sources: the first source takes 0 to 5, the second
  // continues at 6.
  EXPECT_EQ(sourceRegions[1]->getSpots().toVector(), (std::vector<std::uint64_t>{6, 7, 8, 9, 10, 11}));
  // Fixture pixels are 20 wide; the second raster sits 1000 further right.
  const auto registration = storage->getRegistration();
  // Compares the two rasters with each other, so the test holds wherever the first one is placed.
  EXPECT_EQ(registration->getPixelToWorld(1)(0, 3) - registration->getPixelToWorld(0)(0, 3), 1000.0);
  EXPECT_EQ(registration->getPixelToWorld(1)(0, 0), 20.0);
  std::map<std::string, std::string> images;
  for (const auto& image : storage->getOpticalImages()) {
    images[image->getName().toString()] = image->getMetaValue("Overview Image");
  }
  // A metadata value that is not set reads as empty text, which is how the second picture shows
  // that it is no overview.
  EXPECT_EQ(images, (std::map<std::string, std::string>{{"A", "true"}, {"B", ""}}));
}

// A source's region and the root take the outline of their children, the source's one region
// the rectangle around its spots.
TEST_F(ImporterRun, SourceRegionAndRootTakeTheOutlineOfTheirChildren) {
  tavri::test::ImzMlFixture fixture(dir_.path().string(), "A");
  Importer importer;
  importer.addSource(imzmlSource(fixture));
  const auto storage = run(importer, {100, 125, 150, 175, 200}, 6);
  ASSERT_NE(storage, nullptr);
  const auto sourceRegion = storage->getRootRegion()->getSubRegions().at(0);
  const auto child = sourceRegion->getSubRegions().at(0);
  // The corners of one polygon, each once, in order of x and y: a union starts and turns it
  // as it likes.
  const auto corners = [](const PolygonSet& polygons) {
    // The set removes a repeated closing point and the order of the corners at once.
    std::set<std::pair<double, double>> points;
    for (const auto& polygon : polygons.getPolygons()) {
      for (const auto& point : polygon) points.emplace(point.x, point.y);
    }
    // The number of polygons goes along with the points; otherwise a shape split in two could pass
    // if its corners were the same.
    return std::make_pair(polygons.size(), points);
  };
  const auto outline = corners(child->getPolygons());
  // Six spots in three columns and two rows lie at x 20, 40, 60 and y 20, 40. Half a pixel of 10
  // on each side gives 10 to 70 and 10 to 50.
  const std::set<std::pair<double, double>> rectangle{{10, 10}, {70, 10}, {70, 50}, {10, 50}};
  EXPECT_EQ(outline, std::make_pair(std::size_t{1}, rectangle));
  // With a single child on each level, the union of the children is the child's own outline, so
  // all three levels must agree.
  EXPECT_EQ(corners(sourceRegion->getPolygons()), outline);
  EXPECT_EQ(corners(storage->getRootRegion()->getPolygons()), outline);
}

TEST_F(ImporterRun, ExampleContinuousSpectraAreBitEqualToItsBinaryFile) {
  const std::string imzml = std::string(TAVRI_TEST_DATA_DIR) + "/imzml/Example_Continuous.imzML";
  const std::string ibd = std::string(TAVRI_TEST_DATA_DIR) + "/imzml/Example_Continuous.ibd";
  const imzml::ImzmlFileQuery query(imzml, sourceCallback_);
  auto source = std::make_unique<imzml::ImzmlSource>(query.validate().model(), ibd, sourceCallback_);
  // The project's axis is taken from the file itself, so the spectra fit without rebinning and
  // their intensities can arrive unchanged. This has to happen before the source is moved into the
  // importer.
  const auto axis = findFirstNonEmptySpectrum(*source).mzValues;
  Importer importer;
  importer.addSource(std::move(source));
  auto storage = run(importer, axis, 9);
  ASSERT_NE(storage, nullptr);
  EXPECT_THAT(callback_.errors_, IsEmpty());
  const auto fileName = storage->getFileName();
  // Releases the file for the Python process that opens it next.
  storage.reset();
  // The intensity arrays' offsets as the document declares them, read from the binary file.
  const std::string probe = "document = open('" + imzml + "', 'rb').read().decode('latin-1')\ndata = open('" + ibd + "', 'rb').read()\n" +
                            R"py(
import re
spectra = h5py.File(sys.argv[1], 'r')['SpectraGroups/InitialMeasurement/spectra'][()]
offsets = [int(o) for o in re.findall(r'name="external offset" value="(\d+)"', document)][1::2]
rows = [numpy.frombuffer(data, dtype='<f4', count=8399, offset=o) for o in offsets]
print(spectra.shape, all(numpy.array_equal(spectra[k].view('<u4'), rows[k].view('<u4')) for k in range(9)))
)py";
  // The probe collects the external offsets from the document and takes the second of each pair,
  // the intensity array's. It reads 8399 little-endian 32-bit floats there and compares them as
  // integers, so even a difference in the last bit would count.
  EXPECT_EQ(tavri::test::runH5py(dir_.path().string(), probe, fileName), "(9, 8399) True\n");
}

TEST_F(ImporterRun, EmptySpectraAndEmptyRegionsAreLeftOutWithWarnings) {
  auto spectra = importerSpectra(10);
  // Spot 7 stays in the source but has no intensities. From here on the spots of the source and
  // the stored indices part: 8 becomes 7 and 9 becomes 8.
  spectra[7] = importerSpectrum({}, 7);
  auto source = std::make_unique<MemorySource>(spectra, true, "S");
  // The importer will own the source; this pointer keeps it reachable for the checks after the run
  // and is valid as long as the importer holds it.
  auto* memory = source.get();
  // R holds only the empty spectrum; its child is not created either. The ignored region's
  // children land below the source's region.
  auto ignored = importerRegion("ignored", {0, 1, 2}, {importerRegion("left", {0, 1}), importerRegion("right", {8})});
  // An ignored region produces no region of its own and, as the warnings below show, no message
  // either.
  ignored->setIgnore(1);
  memory->getRegions() = {importerRegion("all", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}),
                          importerRegion("R", {7}, {importerRegion("inner", {7, 8})}), ignored};
  memory->getRegions()[0]->setColor("#123456");
  Importer importer;
  importer.addSource(std::move(source));
  // Nine, because the empty one of the ten spectra is not stored.
  const auto storage = run(importer, {100, 200, 300}, 9);
  ASSERT_NE(storage, nullptr);
  // Spectra are handled before regions, hence this order. The name in the second warning is the
  // path from the source's region down.
  EXPECT_THAT(callback_.warnings_, ElementsAre("Skipping empty spectrum 7 of source S",
                                               "Region \"S/R\" is empty and will not be imported."));
  // "inner" is missing although its spot 8 has a spectrum: with R left out, nothing below R is
  // created.
  EXPECT_THAT(importerTree(*storage),
              ElementsAre(testing::StartsWith("Regions #ff0000 [0 1 2 3 4 5 6 7 8]"),
                          "  S #0096FF [0 1 2 3 4 5 6 7 8]", "    all #123456 [0 1 2 3 4 5 6 7 8]",
                          testing::StartsWith("    left "), testing::StartsWith("    right ")));
  // Spot 8 of the source is the ninth stored spectrum, index 7.
  EXPECT_EQ(storage->getRootRegion()->getSubRegions()[0]->getSubRegions()[2]->getSpots().toVector(),
            (std::vector<std::uint64_t>{7}));
  // The source received one entry per stored spectrum, from its own spot to the stored index. Spot
  // 7 has none, and spot 8 maps to 7.
  EXPECT_EQ(memory->customData.size(), 9u);
  EXPECT_EQ(memory->customData.count(7), 0u);
  EXPECT_EQ(memory->customData.at(8), 7u);
  std::string names;
  for (int k = 0; k < 9; ++k) names += "Spectrum,";
  // One name for each stored spectrum; the skipped one leaves no gap in the list.
  EXPECT_EQ(storage->getGlobalMetaInformation().getValue("Spot Names"), names);
}

TEST_F(ImporterRun, RefusesWithoutSourcesBeforeAnythingIsRead) {
  Importer importer;
  // The fixture expects the builder to be used up here as well, although nothing was imported.
  EXPECT_EQ(run(importer, {100, 200, 300}, 1), nullptr);
  EXPECT_THAT(callback_.errors_, ElementsAre("The import has no sources."));
  EXPECT_THAT(callback_.statuses_, Not(Contains("Importing spectra")));
}

TEST_F(ImporterRun, NonUniformAxesWithoutRebinningAreRefused) {
  auto other = importerSpectra(2);
  // Both spectra of the second source get 200.5, so each source is uniform in itself and the
  // conflict lies between the two.
  other[1].mzValues[1] = 200.5;
  other[0].mzValues[1] = 200.5;
  Importer importer;
  importer.addSource(std::make_unique<MemorySource>(importerSpectra(2), true, "S1"));
  importer.addSource(std::make_unique<MemorySource>(other, true, "S2"));
  for (const auto id : importer.getSources()) {
    // The cast holds because each source in this importer was added as a MemorySource a few lines
    // above.
    static_cast<MemorySource&>(importer.getSource(id)).withRegionOfAll();
  }
  // Rebinning is off by default, which is what turns the different axes into a refusal.
  EXPECT_EQ(run(importer, {100, 200, 300}, 4), nullptr);
  EXPECT_THAT(callback_.errors_,
              ElementsAre("Datasets with non uniform mass axis can not be imported without rebinning."));
  EXPECT_THAT(callback_.statuses_, Not(Contains("Importing spectra")));
}

TEST_F(ImporterRun, PeakListsAndLineSpectraAreNotMixedAndNoSpectrumIsRead) {
  auto peaks = std::make_unique<MemorySource>(importerSpectra(2), true, "P");
  // Type 0 marks the source as peak lists; the other source keeps the default and counts as line
  // spectra.
  peaks->withRegionOfAll().withSpectraType(0);
  auto lines = std::make_unique<MemorySource>(importerSpectra(2), true, "L");
  lines->withRegionOfAll();
  // Plain pointers kept from before the move, for reading the counters after the run.
  const auto* peakSource = peaks.get();
  const auto* lineSource = lines.get();
  Importer importer;
  importer.addSource(std::move(peaks));
  importer.addSource(std::move(lines));
  // Rebinning is on, so the axes cannot be the reason for the refusal.
  EXPECT_EQ(run(importer, {100, 200, 300}, 4, true), nullptr);
  EXPECT_THAT(callback_.errors_,
              ElementsAre("Incompatible spectra types detected: Line spectra can not be mixed with peak lists."));
  // Counters do not go below zero, so a sum of 0 means that neither source was read.
  EXPECT_EQ(peakSource->spectrumReads + lineSource->spectrumReads, 0);
}

TEST_F(ImporterRun, ASpectrumOfAnotherLengthEndsTheRunNamingSourceAndSpot) {
  auto spectra = importerSpectra(5);
  // Two values against a project axis of three, placed in the middle so that the spectra before it
  // are taken in first.
  spectra[3] = importerSpectrum({1, 2}, 3, 0, {100, 200});
  auto source = std::make_unique<MemorySource>(spectra, true, "S");
  source->withRegionOfAll();
  Importer importer;
  importer.addSource(std::move(source));
  EXPECT_EQ(run(importer, {100, 200, 300}, 5), nullptr);
  ASSERT_EQ(callback_.errors_.size(), 1u);
  // Only the beginning is fixed, since the cause is appended after the colon. It names the spot
  // and the source, which is what a user needs to find the spectrum.
  EXPECT_THAT(callback_.errors_[0], testing::StartsWith("Spectrum 3 of source S cannot be imported: "));
  EXPECT_EQ(callback_.finished_, 0);
}

TEST_F(ImporterRun, ExceptionsOfSourcesLeaveTheRunAndTheBuilderIsDestroyed) {
  auto source = std::make_unique<MemorySource>(importerSpectra(2), true, "S");
  // Spot 5 does not exist among two spectra, so looking it up throws out of the run instead of
  // being reported through the callback.
  source->getRegions().push_back(importerRegion("beyond", {0, 5}));
  Importer importer;
  importer.addSource(std::move(source));
  // The builder is made here and not by the fixture's helper: the exception would skip that
  // helper's own check, and this test has to look at the pointer afterwards.
  std::unique_ptr<Builder> builder =
      std::make_unique<storage::hdf5::Hdf5StorageBuilder>(file(), std::vector<double>{100, 200, 300}, 3, "Spectra", false);
  EXPECT_THROW(importer.run(builder, callback_), std::out_of_range);
  EXPECT_EQ(builder, nullptr);
}

TEST_F(ImporterRun, ProgressEveryFiftySpectraAndNoNormalizationsWhenNoneAreAsked) {
  auto source = std::make_unique<MemorySource>(importerSpectra(120), true, "S");
  source->withRegionOfAll();
  Importer importer;
  importer.addSource(std::move(source));
  const auto storage = run(importer, {100, 200, 300}, 120);
  ASSERT_NE(storage, nullptr);
  // With 120 spectra, reports come after 50 and after 100, at about 41.7 and 83.3 percent.
  // Reaching the end brings no further report of this step.
  EXPECT_THAT(callback_.progressOfStep("Importing spectra of S"),
              ElementsAre(DoubleEq(100.0 / 120 * 50), DoubleEq(100.0 / 120 * 100)));
  // No normalisations were asked for, so the stage is not even announced.
  EXPECT_THAT(callback_.statuses_, Not(Contains("Calculating normalizations")));
  EXPECT_THAT(storage->getNormalizations(), IsEmpty());
  EXPECT_EQ(storage->getGlobalMetaInformation().getValue("SpectraType"), "LineSpectrum");
}

TEST_F(ImporterRun, CancelAfterASpectrumReturnsNothing) {
  // Sixty spectra are enough for one progress report, which comes after 50. With fewer than 50 the
  // rule would have no report of this step to cancel at.
  auto source = std::make_unique<MemorySource>(importerSpectra(60), true, "S");
  source->withRegionOfAll();
  Importer importer;
  importer.addSource(std::move(source));
  callback_.setRule(tavri::test::RecordingCallback::cancelledAfterProgress(1));
  EXPECT_EQ(run(importer, {100, 200, 300}, 60), nullptr);
  // Regions come after the spectra, so a missing status shows that the run stopped in between.
  EXPECT_THAT(callback_.statuses_, Not(Contains("Creating regions")));
}

// The digest taken beside the spectra's read is checked at the end of the run: a binary file
// changed after its document declared the SHA-1 leaves the run with the text of a failed check.
TEST_F(ImporterRun, AChangedBinaryFileIsRefusedWhenTheSpectraAreIn) {
  tavri::test::ImzMlFixture fixture(dir_.path().string());
  // Made before the file is changed: the document holds the digest of the intact file, and the
  // check is put off until the spectra are read.
  auto source = imzmlSource(fixture, imzml::ImzmlSource::DigestCheck::BesideTheRead);
  // One bit in the intensities of spectrum 3. The spectrum keeps its length and can still be
  // stored, so the digest is what has to notice.
  fixture.flipIbdBit(fixture.intensityOffset(3));
  Importer importer;
  importer.addSource(std::move(source));
  // The exception passes through the helper and out of the run. The message is compared in full,
  // so changing its text means changing it here too.
  EXPECT_THAT([&] { run(importer, {100, 125, 150, 175, 200}, 6); },
              testing::ThrowsMessage<imzml::InvalidImzmlException>(
                  StrEq("File integrity check failed. The .idb file (A.ibd) has not been correctly transfered.")));
  // The run had already reached this later stage when the check failed, which places the check at
  // its end.
  EXPECT_THAT(callback_.statuses_, Contains("Adding Custom Sources Data"));
}

// Cancelled, the run ends without the digest: no check, no failure, though the file changed.
TEST_F(ImporterRun, ACancelledRunEndsWithoutTheDigest) {
  tavri::test::ImzMlFixture fixture(dir_.path().string());
  // 40 times 25 gives 1000 spectra, so the first progress report, at 50, leaves most of the file
  // unread.
  fixture.withGrid(40, 25);
  auto source = imzmlSource(fixture, imzml::ImzmlSource::DigestCheck::BesideTheRead);
  // The change is in the last spectrum. In a run that reached its end, such a change would raise
  // the exception of the test above.
  fixture.flipIbdBit(fixture.intensityOffset(999));
  Importer importer;
  importer.addSource(std::move(source));
  callback_.setRule(tavri::test::RecordingCallback::cancelledAfterProgress(1));
  EXPECT_EQ(run(importer, {100, 125, 150, 175, 200}, 1000), nullptr);
  EXPECT_THAT(callback_.errors_, IsEmpty());
  EXPECT_THAT(callback_.statuses_, Not(Contains("Creating regions")));
}

// Spectra of peak lists: spot k of source s has a peak in bin (k + s) mod 3.
std::map<SpotId, ImportedSpectrum> importerPeakSpectra(std::uint64_t source, std::uint64_t count) {
  // For source 1 and four spots the peaks fall into bins 1, 2, 0 and 1, so its histogram is [1, 2,
  // 1].
  std::map<SpotId, ImportedSpectrum> spectra;
  for (std::uint64_t k = 0; k < count; ++k) {
    std::vector<float> intensities(3, 0.0f);
    // The height 5 differs from 1 on purpose of the count: a histogram that summed intensities
    // would come out five times too large.
    intensities[(k + source) % 3] = 5.0f;
    // The number of the source serves as y, which puts each source on a row of its own.
    spectra[k] = importerSpectrum(intensities, k, source);
  }
  return spectra;
}

TEST_F(ImporterRun, PeakListsOfThreeSourcesAddTheirHistogramsUp) {
  Importer importer;
  // Counts from 1 so that the number in the peaks' formula matches the number in the source's
  // name.
  for (std::uint64_t s = 1; s <= 3; ++s) {
    auto source = std::make_unique<MemorySource>(importerPeakSpectra(s, 4), true, "S" + std::to_string(s));
    source->withRegionOfAll().withSpectraType(0);
    importer.addSource(std::move(source));
  }
  const auto storage = run(importer, {100, 200, 300}, 12);
  ASSERT_NE(storage, nullptr);
  std::map<std::string, std::vector<double>> ranges;
  for (const auto& range : storage->getMzRanges()) {
    // The ranges come back as their base type; the per-bin values are available on the threshold
    // range only.
    const auto threshold = std::dynamic_pointer_cast<ThresholdMzRange>(range);
    ASSERT_NE(threshold, nullptr);
    EXPECT_EQ(threshold->getMetaValue("DataDescription"), "Count");
    // Collected by name in a map, so the order in which the storage lists its ranges does not
    // matter.
    ranges[range->getName().toString()] = threshold->getValues();
  }
  // Source s, spots 0..3: bins (s, s+1, s+2, s+3) mod 3, so the bin s mod 3 twice.
  EXPECT_EQ(ranges, (std::map<std::string, std::vector<double>>{{"Regions: Imported Peaks", {4, 4, 4}},
                                                                {"S1: Imported Peaks", {1, 2, 1}},
                                                                {"S2: Imported Peaks", {1, 1, 2}},
                                                                {"S3: Imported Peaks", {2, 1, 1}}}));
  EXPECT_EQ(storage->getGlobalMetaInformation().getValue("SpectraType"), "Peaks");
}

// With a single source the combined histogram would repeat the source's own, so the range named
// after the root is not stored.
TEST_F(ImporterRun, OnePeakListSourceHasNoCombinedRange) {
  auto source = std::make_unique<MemorySource>(importerPeakSpectra(1, 4), true, "S1");
  source->withRegionOfAll().withSpectraType(0);
  Importer importer;
  importer.addSource(std::move(source));
  const auto storage = run(importer, {100, 200, 300}, 4);
  ASSERT_NE(storage, nullptr);
  std::vector<std::string> names;
  for (const auto& range : storage->getMzRanges()) names.push_back(range->getName().toString());
  EXPECT_THAT(names, ElementsAre("S1: Imported Peaks"));
}

// A fixed set of attribute definitions, as a project source offers them.
class ImporterAttributes : public Attributes {
public:
  // Sets name and type alone. Colour and flags play no part in these tests, because a conflict is
  // decided by the type.
  explicit ImporterAttributes(std::vector<std::pair<std::string, AttributeRegionValueType>> definitions) {
    for (const auto& definition : definitions) {
      definitions_.push_back(std::make_shared<io::AttributeRegionImport>(definition.first, definition.second));
    }
  }
  bool isEmpty() const override { return definitions_.empty(); }
  std::uint64_t size() const override { return definitions_.size(); }
  std::vector<std::shared_ptr<io::AttributeRegionImport>> getAttributes() const override { return definitions_; }

private:
  std::vector<std::shared_ptr<io::AttributeRegionImport>> definitions_;
};

TEST_F(ImporterRun, AttributesOfTheSourcesAreMergedIntoTheProject) {
  Importer importer;
  const std::vector<std::vector<std::pair<std::string, AttributeRegionValueType>>> sets = {
      {{"Grade", AttributeRegionValueType::NUMBER}, {"Tissue", AttributeRegionValueType::STRING}},
      {{"Grade", AttributeRegionValueType::STRING}},
      {{"Grade", AttributeRegionValueType::NUMBER}, {"Tissue", AttributeRegionValueType::STRING}}};
  // Grade is a number, a text and again a number, so it is dropped. Tissue is missing from the
  // middle source, which is no conflict, and survives.
  for (std::size_t s = 0; s < sets.size(); ++s) {
    auto source = std::make_unique<MemorySource>(importerSpectra(1), true, "S" + std::to_string(s));
    source->withRegionOfAll().withAttributes(std::make_shared<ImporterAttributes>(sets[s]));
    importer.addSource(std::move(source));
  }
  const auto storage = run(importer, {100, 200, 300}, 3);
  ASSERT_NE(storage, nullptr);
  // Read back from the stored project, so the test covers the merge and the creation of the
  // attributes together.
  std::vector<std::string> names;
  for (const auto& attribute : storage->getAttributeRegions()) names.push_back(attribute->getName().toString());
  // "Date" is the predefined attribute every project has.
  EXPECT_THAT(names, testing::UnorderedElementsAre("Date", "Tissue"));
}

TEST_F(ImporterRun, OverviewImageComesFirstAndDefaultMetaInformationReachesNewObjects) {
  auto source = std::make_unique<MemorySource>(importerSpectra(2), true, "S");
  source->withRegionOfAll().withMetaValue("Source/Instrument", "X");
  // The image is expected under the name "scan": directory and extension are taken off. Its two
  // bytes are no real picture, so the run must get by without decoding what a source supplies.
  source->addOpticalImage(SourceOpticalImage("/slides/scan.png", TransformMatrix(), {{'s', 'c'}, ".png"}));
  Importer importer;
  importer.addSource(std::move(source));
  // An overview set on the importer takes the mark, and the source's own image goes without it,
  // unlike in the tests where a source's first picture becomes the overview.
  importer.setOverviewImage(SourceOpticalImage("overview.png", TransformMatrix(), {{'o', 'v'}, ".png"}));
  MetaInformation defaults;
  // Defaults are written to the objects the import creates; below they are looked for on images,
  // root and source region.
  defaults.setValue("Project/Owner", "lab");
  importer.setDefaultMetaInformation(defaults);
  MetaInformation global;
  // Global values, by contrast, belong to the project as a whole and are read from its global
  // metadata.
  global.setValue("Import/Project", "{}");
  importer.setGlobalMetaInformation(global);
  const auto storage = run(importer, {100, 200, 300}, 2);
  ASSERT_NE(storage, nullptr);
  std::map<std::string, std::string> images;
  for (const auto& image : storage->getOpticalImages()) {
    images[image->getName().toString()] = image->getMetaValue("Overview Image") + " " + image->getMetaValue("Project/Owner");
  }
  // The text before the space is the overview mark. "scan" has none, so its entry starts with the
  // space.
  EXPECT_EQ(images, (std::map<std::string, std::string>{{"Overview Image", "true lab"}, {"scan", " lab"}}));
  const auto sourceRegion = storage->getRootRegion()->getSubRegions().at(0);
  EXPECT_EQ(storage->getRootRegion()->getMetaValue("Project/Owner"), "lab");
  EXPECT_EQ(sourceRegion->getMetaValue("Project/Owner"), "lab");
  EXPECT_EQ(sourceRegion->getMetaValue("Source/Instrument"), "X");
  EXPECT_EQ(storage->getGlobalMetaInformation().getValue("Import/Project"), "{}");
}

TEST_F(ImporterRun, SourceWithoutImagesGetsAGreyTotalIonCountPicture) {
  // Total ion counts 2, 4, 6: factors 0.5, 1, 1.5 of the mean, drawn as 0, 127 and 255.
  std::map<SpotId, ImportedSpectrum> spectra;
  for (std::uint64_t k = 0; k < 3; ++k) {
    // Two equal intensities and a zero give spectrum k a total ion count of 2k + 2.
    spectra[k] = importerSpectrum({static_cast<float>(k + 1), static_cast<float>(k + 1), 0.0f}, k);
  }
  auto source = std::make_unique<MemorySource>(spectra, true, "S");
  source->withRegionOfAll();
  PolygonSet outline;
  // Thirty by ten for three spots in a row, which makes a raster step of 10 in both directions.
  outline.addPolygon({{0, 0}, {30, 0}, {30, 10}, {0, 10}});
  source->getRegions()[0]->setPolygons(outline);
  auto* memory = source.get();
  Importer importer;
  importer.addSource(std::move(source));
  importer.setNormalizations(1);
  const auto storage = run(importer, {100, 200, 300}, spectra.size());
  ASSERT_NE(storage, nullptr);
  // The source had no image before the run; the picture drawn by the import is added to the source
  // itself, then stored like any other.
  ASSERT_EQ(memory->getOpticalImages().size(), 1u);
  const auto& image = memory->getOpticalImages()[0];
  EXPECT_EQ(image.name, "S");
  const auto picture = test::decodePng(image.imageData);
  EXPECT_EQ(picture.width, 3u);
  EXPECT_EQ(picture.height, 1u);
  std::vector<unsigned char> greys;
  // Takes the red byte of each pixel; in a grey picture it stands for all three.
  for (std::size_t pixel = 0; pixel < picture.rgb.size(); pixel += 3) greys.push_back(picture.rgb[pixel]);
  EXPECT_THAT(greys, ElementsAre(0, 127, 255));
  // Raster step 10, spot k at grid (k, 0): a source image centres its pixel (k, 0) at (k + 1, 1),
  // which lies on the spot; stored, the pixel is (k, 0) itself.
  ASSERT_EQ(storage->getOpticalImages().size(), 1u);
  const auto stored = storage->getOpticalImages()[0];
  EXPECT_EQ(stored->getName().toString(), "S");
  EXPECT_EQ(stored->getMetaValue("Overview Image"), "true");
  for (std::uint64_t k = 0; k < 3; ++k) {
    const auto centre = multiplyTransform(image.transform, math::homogeneousPoint(double(k + 1), 1.0, 0.0));
    EXPECT_EQ(centre(0), 10.0 * double(k));
    EXPECT_EQ(centre(1), 0.0);
    // Goes the opposite way, from the spot's world position to the stored pixel, and allows for
    // the rounding in that matrix.
    const auto pixel = multiplyTransform(stored->getWorld2Px(), math::homogeneousPoint(10.0 * double(k), 0.0, 0.0));
    EXPECT_NEAR(pixel(0), double(k), 1e-9);
    EXPECT_NEAR(pixel(1), 0.0, 1e-9);
  }
}

TEST_F(ImporterRun, ASourceOfEmptySpectraOnlyGetsARegionWithoutSpots) {
  // Two spots with positions but without intensities, so the source contributes no stored spectrum
  // at all.
  std::map<SpotId, ImportedSpectrum> empty{{0, importerSpectrum({}, 0)}, {1, importerSpectrum({}, 1)}};
  Importer importer;
  importer.addSource(std::make_unique<MemorySource>(importerSpectra(2), true, "S1"));
  importer.addSource(std::make_unique<MemorySource>(empty, true, "S2"));
  for (const auto id : importer.getSources()) static_cast<MemorySource&>(importer.getSource(id)).withRegionOfAll();
  // With rebinning: a source without any spectrum has no axis to match the others'.
  const auto storage = run(importer, {100, 200, 300}, 2, true);
  ASSERT_NE(storage, nullptr);
  // The region of the empty source is still created, with its colour and without spots, while the
  // region "all" inside it is dropped with a warning.
  EXPECT_THAT(importerTree(*storage), ElementsAre("Regions #ff0000 [0 1]", "  S1 #0096FF [0 1]",
                                                  testing::StartsWith("    all "), "  S2 #E1FF00 []"));
  EXPECT_THAT(callback_.warnings_, ElementsAre("Skipping empty spectrum 0 of source S2", "Skipping empty spectrum 1 of source S2",
                                               "Region \"S2/all\" is empty and will not be imported."));
}

// The parameter tells whether the spectra are rebinned on their way into the project.
class ImporterStatistics : public ImporterRun, public testing::WithParamInterface<bool> {};

// The norms and the mean spectra of regions without sub-regions are taken while the spectra are
// stored: they are the same, to the bit, as the normalisation tool and the mean spectrum find
// reading the project afterwards. 300 spectra fill three blocks of the builder; spot 5 is empty
// and left out, so that spots and stored indices part.
TEST_P(ImporterStatistics, NormsAndMeanSpectraEqualThoseReadBackFromTheProject) {
  const bool rebinning = GetParam();
  std::map<SpotId, ImportedSpectrum> spectra;
  for (std::uint64_t k = 0; k < 300; ++k) {
    // Sevenths have no exact binary form, so a sum taken in another order could differ in its last
    // bits. The remainders vary the values from spot to spot: for k = 4, v(3, 11) is 12 mod 11 =
    // 1, divided by 7.
    const auto v = [k](std::uint64_t a, std::uint64_t m) { return static_cast<float>((k * a) % m) / 7.0F; };
    // Spots fill rows of twenty. For rebinning the masses lie between those of the project's axis,
    // so the stored spectra differ from the given ones. Spot 0 has nothing but zeros, yet it has
    // values and is stored, unlike the empty spot 5.
    spectra[k] = importerSpectrum({v(3, 11), 0.0F, v(5, 13), v(7, 17)}, k % 20, k / 20,
                                  rebinning ? std::vector<double>{100.5, 180, 260, 390} : std::vector<double>{100, 200, 300, 400});
  }
  spectra[5] = importerSpectrum({}, 5, 0);
  // The axis is declared as common to the project only when no rebinning is to take place.
  auto source = std::make_unique<MemorySource>(spectra, !rebinning, "S");
  std::set<SpotId> left;
  std::set<SpotId> right;
  std::set<SpotId> inner;
  for (SpotId k = 0; k < 150; ++k) left.insert(k);
  for (SpotId k = 150; k < 300; ++k) right.insert(k);
  // Every third spot from 3 to 288, 96 in all. They reach into both halves, so a stored spectrum
  // can belong to two of the regions whose means are taken.
  for (SpotId k = 3; k < 290; k += 3) inner.insert(k);
  auto skipped = importerRegion("skipped", inner, {importerRegion("inner", inner)});
  // The outer region is ignored, so "inner" lands directly below the source's region while "left"
  // and "right" stay one level deeper.
  skipped->setIgnore(1);
  std::set<SpotId> all = left;
  all.insert(right.begin(), right.end());
  source->getRegions().push_back(importerRegion("all", all, {importerRegion("left", left), importerRegion("right", right)}));
  source->getRegions().push_back(skipped);
  Importer importer;
  importer.addSource(std::move(source));
  importer.setNormalizations(tools::ToolNormalization::kTotalIonCount | tools::ToolNormalization::kRootMeanSquare |
                             tools::ToolNormalization::kMedian);
  const auto storage = run(importer, {100, 200, 300, 400}, 299, rebinning);
  ASSERT_NE(storage, nullptr);
  EXPECT_THAT(callback_.errors_, IsEmpty());

  const auto group = storage->getSpectraGroups();
  const auto normalizations = storage->getNormalizations();
  ASSERT_EQ(normalizations.size(), 3u);
  // Asks the storage anew on each call, so it also finds normalisations added since the run. An
  // unknown name gives a null pointer.
  const auto named = [&storage](const std::string& name) {
    for (const auto& normalization : storage->getNormalizations()) {
      if (normalization->getName().toString() == name) return normalization;
    }
    return std::shared_ptr<Normalization>();
  };
  // Runs over the list fetched before the loop; the normalisations added inside it are not
  // visited.
  for (const auto& normalization : normalizations) {
    const std::string name = normalization->getName().toString();
    // Translates the stored name back to the method, so that the tool repeats the same
    // calculation. Whatever is neither of the first two is taken as the median.
    const std::int32_t method = name == "Total Ion Count"    ? tools::ToolNormalization::kTotalIonCount
                                : name == "Root Mean Square" ? tools::ToolNormalization::kRootMeanSquare
                                                             : tools::ToolNormalization::kMedian;
    // The prefix keeps the new normalisation apart from the imported one, and both can be looked
    // up by name.
    tools::ToolNormalization again(storage, method, group, "again " + name);
    tavri::test::RecordingCallback quiet;
    ASSERT_TRUE(again.run(quiet)) << name;
    const auto read = named("again " + name);
    ASSERT_NE(read, nullptr) << name;
    // Exact equality on purpose: a tolerance would hide a calculation that adds in a different
    // order or precision.
    EXPECT_EQ(normalization->getValues(), read->getValues()) << name;
  }
  // Three from the import and three from the tool; none replaced another.
  EXPECT_EQ(storage->getNormalizations().size(), 6u);

  std::vector<std::shared_ptr<ms::Region>> leaves;
  for (const auto& source : storage->getRootRegion()->getSubRegions()) {
    for (const auto& region : source->getSubRegions()) {
      // Gathers the regions without sub-regions from both levels: "inner" below the source's
      // region, "left" and "right" below "all".
      if (region->getName().toString() == "inner") leaves.push_back(region);
      for (const auto& child : region->getSubRegions()) leaves.push_back(child);
    }
  }
  ASSERT_EQ(leaves.size(), 3u);
  for (const auto& leaf : leaves) {
    const auto imported = leaf->getMeanSpectrum(nullptr);
    // No calculation was started for this region here, so a mean spectrum that exists was stored
    // by the import.
    ASSERT_NE(imported, nullptr) << leaf->getName().toString();
    // A new region with the same spots has to work out its mean spectrum from the stored spectra,
    // which gives an independent value to compare with.
    const auto copy = storage->getRootRegion()->createSubRegionWithPolygons("copy of " + leaf->getName().toString(),
                                                                            leaf->getSpots(), PolygonSet());
    tavri::test::RecordingCallback quiet;
    copy->calculateMeanSpectrum(quiet);
    const auto read = copy->getMeanSpectrum(nullptr);
    ASSERT_NE(read, nullptr);
    // Intensities, variances and skyline are each compared bit for bit.
    EXPECT_EQ(imported->getIntensities(), read->getIntensities()) << leaf->getName().toString();
    EXPECT_EQ(imported->getVariances(), read->getVariances()) << leaf->getName().toString();
    EXPECT_EQ(imported->getSkyline(), read->getSkyline()) << leaf->getName().toString();
  }
}

// Runs the comparison once with the spectra stored as read and once rebinned.
INSTANTIATE_TEST_SUITE_P(Importer, ImporterStatistics, testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "rebinned" : "asRead"); });

TEST(Importer, SourcesAreHeldByHandle) {
  Importer importer;
  const auto first = importer.addSource(std::make_unique<MemorySource>(importerSpectra(1), true, "first"));
  const auto second = importer.addSource(std::make_unique<MemorySource>(importerSpectra(1), true, "second"));
  TransformMatrix shift;
  shift(1, 3) = 5;
  importer.setSourceTransform(second, shift);
  // The handles come back as a set, so the order of adding is not part of the promise.
  EXPECT_EQ(importer.getSources(), (std::set<SourceId>{first, second}));
  EXPECT_EQ(importer.getSourceTransform(second)(1, 3), 5.0);
  EXPECT_EQ(importer.getSourceTransform(first)(1, 3), 0.0);
  // Hands the ownership back to the caller; the source lives on outside the importer.
  const auto taken = importer.takeSource(second);
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->getName(), "second");
  // The transform went with the source: a handle that is no longer known reads as unshifted
  // instead of raising an error.
  EXPECT_EQ(importer.getSourceTransform(second)(1, 3), 0.0);
  // Taking a source twice gives null, not an exception.
  EXPECT_EQ(importer.takeSource(second), nullptr);
  importer.removeSource(first);
  EXPECT_THAT(importer.getSources(), IsEmpty());
  // Asking for spots is stricter than asking for the transform: a null handle throws, and the
  // message shows it as id 0.
  EXPECT_THAT([&] { importer.getSourceSpots(nullptr); },
              testing::ThrowsMessage<std::runtime_error>(StrEq("Unable to find source with id = 0.")));
}

}  // namespace
}  // namespace tavri::ms::importer
