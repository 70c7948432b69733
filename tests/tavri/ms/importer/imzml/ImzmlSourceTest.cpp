/*
 * Builds a source from an imzML document and its ibd file and compares what it returns with what
 * the fixture wrote or with the bytes on disk. A test shapes a fixture, writes it, opens the pair
 * and then reads spectra, regions, overview, axis or meta information. Problems show up in three
 * places: in the recording callback, as an exception while the source is built, or as an exception
 * from reading a spectrum or from finishReading. When the integrity check runs beside the read,
 * finishReading gives its outcome, so it comes after the reads. Tests that alter the ibd after
 * writing open it by its paths, since another write would replace it.
 */
#include "tavri/ms/importer/imzml/ImzmlSource.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <numeric>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <typeinfo>
#include <vector>

#include "tavri/ms/algorithms/MassAxisType.h"
#include "tavri/ms/importer/imzml/ImzmlFileQuery.h"
#include "tavri/ms/importer/imzml/InvalidBinaryDataArrayException.h"
#include "tavri/ms/importer/imzml/InvalidImzmlException.h"
#include "tavri/ms/importer/imzml/parseImzmlFile.h"
#include "tavri/utils/HsvColor.h"
#include "tavri/utils/Md5.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/importer/DecodedPng.h"
#include "tests/tavri/ms/importer/EncodedDocument.h"
#include "tests/tavri/ms/importer/imzml/ImzMlFixture.h"

namespace tavri::ms::importer::imzml {
namespace {

using tavri::test::ImzMlFixture;
using testing::HasSubstr;
using testing::StrEq;

/// The source of a written pair, made the way the import makes it: the file query, checked
/// and validated, then the source, all with one recording callback.
struct ImzmlSourceRun {
  // Declared before the source, so it is destroyed after it: the source is built with a reference
  // to this callback.
  tavri::test::RecordingCallback callback;
  std::unique_ptr<ImzmlSource> source;

  // The query is gone when this constructor returns, yet tests call getModel() on the source
  // later, so the source has to keep the model alive without the query.
  ImzmlSourceRun(const std::string& imzmlPath, const std::string& ibdPath,
                 ImzmlSource::DigestCheck digestCheck = ImzmlSource::DigestCheck::AtConstruction) {
    const ImzmlFileQuery query(imzmlPath, callback);
    source = std::make_unique<ImzmlSource>(query.validate().model(), ibdPath, callback, digestCheck);
  }
  // The order in which the two arguments are evaluated is unspecified, so ibdPath() has to give
  // the same path before and after write().
  explicit ImzmlSourceRun(ImzMlFixture& fixture) : ImzmlSourceRun(fixture.write(), fixture.ibdPath()) {}
};

/// The source of a document that the query would not validate: straight from the parse.
std::unique_ptr<ImzmlSource> imzmlSourceOfParse(ImzMlFixture& fixture, tavri::test::RecordingCallback& callback) {
  // The document must be on disk before it is parsed. The model starts out with just the path;
  // parseImzmlFile fills it, and only then may the source be built from it.
  const std::string imzmlPath = fixture.write();
  MzML model(imzmlPath);
  parseImzmlFile(model, imzmlPath, callback);
  return std::make_unique<ImzmlSource>(model, fixture.ibdPath(), callback);
}

/// The source's construction with the first failure's text, "" when it was built.
std::string imzmlSourceFailure(ImzMlFixture& fixture) {
  // What reaches the callback without an exception is dropped with it, so a check that merely
  // reports gives "" here just as a success does. The tests using this helper therefore have to
  // expect thrown refusals.
  try {
    tavri::test::RecordingCallback callback;
    imzmlSourceOfParse(fixture, callback);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// TAVRI_TEST_DATA_DIR has to be defined by the build as the path of the test data folder, without
// a trailing slash.
std::string imzmlSourceExample(const std::string& name) { return std::string(TAVRI_TEST_DATA_DIR) + "/imzml/" + name; }

// Fixture A's values on a 40 x 25 grid, 200 values per array: 1000 spectra, batches of them
// read ahead.
ImzMlFixture& imzmlSourceManySpectra(ImzMlFixture& fixture, bool processed) {
  // The grid comes first because it sets the number of spectra the loop below fills: 40 x 25 =
  // 1000.
  fixture.withGrid(40, 25);
  if (processed) fixture.processed();
  for (std::size_t k = 0; k < fixture.spectra().size(); ++k) {
    auto& spectrum = fixture.spectra()[k];
    spectrum.mz.resize(200);
    spectrum.intensities.resize(200);
    for (std::size_t i = 0; i < 200; ++i) {
      // Continuous data share one m/z array, so the values must not depend on k there. For
      // processed data spectrum k is shifted by 0.001 × k, at most 0.999 for spectrum 999, which
      // stays below the spacing of 1 and makes an m/z array taken from the wrong spectrum show up.
      spectrum.mz[i] = 100.0 + static_cast<double>(i) + (processed ? 0.001 * static_cast<double>(k) : 0.0);
      // Spectrum 500 holds 500, 501, ... 699. The first value alone names the spectrum, and whole
      // numbers up to 1198 are exact in a float, so tests may compare with ==.
      spectrum.intensities[i] = static_cast<float>(k + i);
    }
  }
  return fixture;
}

/// Reads every spectrum with its m/z values, on as many threads as given at once, thread t the
/// spots t, t + threads, ... in order; each read goes to check.
void imzmlSourceReadAll(const ImzmlSource& source, unsigned threads,
                        const std::function<void(SpotId, const ImportedSpectrum&)>& check = {}) {
  // With threads = 0 neither loop body runs and nothing is read, which the "NothingRead" cases
  // use. An exception leaving a reader's lambda would end the whole process, so this helper is for
  // spectra that are expected to read without failing. The check is called from several threads at
  // once and must cope with that.
  std::vector<std::thread> readers;
  for (unsigned t = 0; t < threads; ++t) {
    readers.emplace_back([&source, &check, t, threads] {
      // One spectrum object is reused for the thread's whole share, so readSpectrum has to replace
      // the values of the previous spot rather than add to them.
      ImportedSpectrum spectrum;
      // With 4 threads and 1000 spectra, thread 1 reads 1, 5, 9, ... 997. The shares do not
      // overlap and together cover each spot once.
      for (SpotId spot = t; spot < source.getNumberOfSpectra(); spot += threads) {
        source.readSpectrum(spot, spectrum, true);
        if (check) check(spot, spectrum);
      }
    });
  }
  // The lambdas hold references to source and check, so the threads have to end before this
  // function returns.
  for (auto& reader : readers) reader.join();
}

// The reference case: six profile spectra of a continuous file on a 3 x 2 grid with pixels of 20.
// Several later tests change one property of this fixture and check just what that changes.
TEST(ImzmlSource, FixtureA) {
  const tavri::test::TempDir dir;
  ImzMlFixture fixture(dir.path().string());
  ImzmlSourceRun run(fixture);
  const ImzmlSource& source = *run.source;
  EXPECT_THAT(run.callback.warnings_, testing::IsEmpty());
  EXPECT_THAT(run.callback.errors_, testing::IsEmpty());
  EXPECT_EQ(run.callback.finished_, 2);  // the query, then the source

  ASSERT_EQ(source.getNumberOfSpectra(), 6u);
  for (SpotId k = 0; k < 6; ++k) {
    const auto spectrum = source.getSpectrum(k);
    EXPECT_EQ(spectrum.mzValues, (std::vector<double>{100, 125, 150, 175, 200}));
    const auto f = static_cast<float>(k);
    // The five values add up to 4 + 3k, the TIC from which the overview's brightness is worked out
    // further down.
    EXPECT_EQ(spectrum.intensities, (std::vector<float>{1 + f, 0, 2 + 2 * f, 0, 1}));
    EXPECT_EQ(spectrum.x, 1 + k % 3);
    // The file's rows 1 and 2 trade places: its first row lies highest.
    EXPECT_EQ(spectrum.y, 2 - k / 3);
    EXPECT_EQ(spectrum.rasterId, 0u);
    EXPECT_EQ(spectrum.spotName, "Spectrum");
  }
  EXPECT_TRUE(source.hasCommonMassAxis());
  // 1 stands for profile data and 0 for centroid data, in step with the "Source/Description" text
  // checked below and in the centroid test.
  EXPECT_EQ(source.getSpectraType(), 1);
  const auto axis = source.getMassAxisDefinition();
  EXPECT_EQ(axis.type, algorithms::CONSTANT);
  EXPECT_EQ(axis.minMz, 100.0);
  EXPECT_EQ(axis.maxMz, 200.0);
  // Profile data keep one axis point per stored value, here 5 from 100 to 200, whereas centroid
  // data get a hundredfold axis.
  EXPECT_EQ(axis.dataPoints, 5u);

  ASSERT_EQ(source.getRegions().size(), 1u);
  const Region& region = *source.getRegions().front();
  EXPECT_EQ(region.getName(), "A");
  EXPECT_EQ(region.getInitialName(), "A");
  EXPECT_EQ(region.getSpots(), (std::set<SpotId>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(region.getColor(), utils::toHexColor(utils::colorFromName("A")));
  // spot centres 20..60 × 20..40, widened by half a pixel
  const auto box = region.getPolygons().getBoundingBox();
  EXPECT_EQ(box.x, 10.0);
  EXPECT_EQ(box.y, 10.0);
  EXPECT_EQ(box.width, 60.0);
  EXPECT_EQ(box.height, 40.0);

  const TransformMatrix raster = source.getRasterTransform(0);
  // The two scales are set and the remaining entries keep what a default matrix holds. Comparing
  // all 16 entries also catches a change in a place the raster has no reason to touch.
  TransformMatrix expected;
  expected(0, 0) = 20;
  expected(1, 1) = 20;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      EXPECT_EQ(raster(row, column), expected(row, column)) << row << "," << column;
    }
  }
  EXPECT_EQ(source.getRasterStep(0), std::make_pair(std::uint64_t{20}, std::uint64_t{20}));

  const auto& meta = source.getMetaInformation();
  EXPECT_EQ(meta.getValue("Source/Name"), "ImzMlSource");
  EXPECT_EQ(meta.getValue("Source/Description"), "ImzMl profile spectrum data");
  EXPECT_EQ(meta.getValue("Source/Spot size"), "20");
  EXPECT_EQ(meta.getValue("Source/Number of spectra in dataset"), "6");
  EXPECT_EQ(meta.getValue("Source/FileInformation/ibd binary type"), "continuous");
  EXPECT_EQ(meta.getValue("Source/Spectrum/scan polarity"), "positive scan");
  EXPECT_EQ(meta.getValue("Source/Software/Software 1/name"), "custom unreleased software tool: fixture");
  EXPECT_EQ(meta.getValue("Source/Instrument configuration/Configuration 1/id"), "IC1");

  ASSERT_EQ(source.getOpticalImages().size(), 1u);
  const auto& overview = source.getOpticalImages().front();
  EXPECT_EQ(overview.name, "A");
  EXPECT_EQ(overview.imageType, ".png");
  EXPECT_EQ(overview.transform(0, 3), 0.0);  // the smallest position is 1
  // Rows run down from file row 1, at world y 40: the centre of picture row 0 (at 1) lies there.
  EXPECT_EQ(overview.transform(1, 1), -20.0);
  // A picture row r has its centre at r + 1, so its world height is -20 × (r + 1) + 60: 40 for row
  // 0 and 20 for row 1, the heights of the file's first and second row.
  EXPECT_EQ(overview.transform(1, 3), 60.0);
  const auto picture = test::decodePng(overview.imageData);
  EXPECT_EQ(picture.width, 3u);
  EXPECT_EQ(picture.height, 2u);
  // TIC 4 + 3k scaled by 255 / 19: spot 0 → 53, spot 5 (the largest) → 255, white
  EXPECT_EQ(picture.rgb[0], 53);
  // The index is (row × width + column) × 3 for three colour bytes per pixel: row 1, column 2 of a
  // picture 3 wide starts at byte 15, and this is its red value.
  EXPECT_EQ(picture.rgb[(1 * 3 + 2) * 3], 255);
}

// Spectra at (3, 5) and (4, 7) of 20 µm pixels. imzML rows run down from the top and world y
// runs up, so file row 5 lies at grid row 7 (world y 140) and row 7 at grid row 5 (world 100);
// the grid keeps the file's extent. The overview reads like the file: spot 0 in its top-left
// pixel, spot 1 (the brighter) in the bottom-right one, each pixel centred on its spot.
TEST(ImzmlSource, TheFirstRowOfTheFileLiesHighestAndTheOverviewReadsTopDown) {
  const tavri::test::TempDir dir;
  ImzMlFixture fixture(dir.path().string());
  fixture.spectra().resize(2);
  fixture.spectra()[0].x = 3;
  fixture.spectra()[0].y = 5;
  fixture.spectra()[1].x = 4;
  fixture.spectra()[1].y = 7;
  ImzmlSourceRun run(fixture);
  const ImzmlSource& source = *run.source;
  EXPECT_EQ(source.getSpectrum(0).x, 3u);
  // A file row is mirrored within the rows in use: smallest + largest - row, here 5 + 7 - 5 = 7.
  // Mirroring about the extent instead of 0 keeps the data set in its original place.
  EXPECT_EQ(source.getSpectrum(0).y, 7u);
  EXPECT_EQ(source.getSpectrum(1).x, 4u);
  EXPECT_EQ(source.getSpectrum(1).y, 5u);
  // Takes a spot to world coordinates the way a viewer would, by applying the raster transform to
  // its grid position: (3, 7) becomes (60, 140) with a scale of 20.
  const auto world = [&](SpotId spot) {
    const auto spectrum = source.getSpectrum(spot);
    return multiplyTransform(source.getRasterTransform(0),
                             math::homogeneousPoint(double(spectrum.x), double(spectrum.y), 0.0));
  };
  EXPECT_EQ(world(0)(0), 60.0);
  EXPECT_EQ(world(0)(1), 140.0);
  EXPECT_EQ(world(1)(0), 80.0);
  EXPECT_EQ(world(1)(1), 100.0);
  const auto box = source.getRegions().front()->getPolygons().getBoundingBox();
  // Spot centres run from 60 to 80 and from 100 to 140. Half a pixel, 10, on each side gives x 50
  // with width 40 and y 90 with height 60.
  EXPECT_EQ(box.x, 50.0);
  EXPECT_EQ(box.y, 90.0);
  EXPECT_EQ(box.width, 40.0);
  EXPECT_EQ(box.height, 60.0);

  ASSERT_EQ(source.getOpticalImages().size(), 1u);
  const auto& overview = source.getOpticalImages().front();
  const auto picture = test::decodePng(overview.imageData);
  ASSERT_EQ(picture.width, 2u);
  ASSERT_EQ(picture.height, 3u);
  // TIC 4 and 7: 4 / 7 × 255 = 145.7 top left, 255 bottom right, the rest unmeasured.
  EXPECT_EQ(picture.rgb[0], 145);
  // Row 2, column 1 of a picture 2 wide: (2 × 2 + 1) × 3 = 15.
  EXPECT_EQ(picture.rgb[(2 * 2 + 1) * 3], 255);
  for (const auto& [pixel, spot] : {std::pair{std::pair{0.0, 0.0}, SpotId{0}}, std::pair{std::pair{1.0, 2.0}, SpotId{1}}}) {
    // The picture's transform expects pixel 0 to be centred at 1, hence the + 1. Pixel (1, 2) goes
    // in as (2, 3) and has to land on spot 1 at (80, 100). The raster and the overview have
    // separate transforms, so this is what ties the two together.
    const auto centre =
        multiplyTransform(overview.transform, math::homogeneousPoint(pixel.first + 1, pixel.second + 1, 0.0));
    EXPECT_EQ(centre(0), world(spot)(0));
    EXPECT_EQ(centre(1), world(spot)(1));
  }
}

TEST(ImzmlSource, TakesTheCommittedConfiguration) {
  const tavri::test::TempDir dir;
  ImzMlFixture fixture(dir.path().string());
  // Leaves pixel size and representation out of the document, so that the query needs them from
  // its configuration.
  fixture.withScanSettingsParams("").withoutRepresentation();
  tavri::test::RecordingCallback callback;
  ImzmlFileQuery query(fixture.write(), callback);
  // A copy is edited, and the query learns of the changes through commitConfig. That call has to
  // come before validate(), whose model the source is built from.
  ImzmlConfig config(query.config());
  // 25, 30 and centroid differ from the 20, 20 and profile of the reference fixture, so a value
  // that did not come from the configuration would be noticed. Two different sizes also reveal x
  // and y being swapped.
  config.pixelSizeX.value = 25;
  config.pixelSizeY.value = 30;
  config.representationType.value = RepresentationType::centroid;
  config.setStatusOfAll(ImzmlConfigStatus::OK);
  query.commitConfig(config);
  const ImzmlSource source(query.validate().model(), fixture.ibdPath(), callback);
  const TransformMatrix raster = source.getRasterTransform(0);
  EXPECT_EQ(raster(0, 0), 25.0);
  EXPECT_EQ(raster(1, 1), 30.0);
  EXPECT_EQ(source.getRasterStep(0), std::make_pair(std::uint64_t{25}, std::uint64_t{30}));
  EXPECT_EQ(source.getSpectraType(), 0);
  EXPECT_EQ(source.getMetaInformation().getValue("Source/Description"), "ImzMl centroid spectrum data");
  EXPECT_EQ(source.getMassAxisDefinition().dataPoints, 500u);  // centroids: 100 × the longest spectrum
}

TEST(ImzmlSource, ProcessedDataScanEverySpectrumAndCentroidsGetAHundredfoldAxis) {
  const tavri::test::TempDir dir;
  ImzMlFixture fixture(dir.path().string());
  fixture.processed().centroid();
  // Spectrum 3 is both the longest and the one with the widest range, 50 to 50 + 1199 = 1249,
  // while the others run from 100 to 200. The axis can be right only if the scan reaches past the
  // first spectrum. Both arrays get 1200 values because unequal lengths are refused.
  fixture.spectra()[3].mz = std::vector<double>(1200);
  fixture.spectra()[3].intensities = std::vector<float>(1200, 1.0f);
  for (std::size_t i = 0; i < 1200; ++i) {
    fixture.spectra()[3].mz[i] = 50.0 + static_cast<double>(i);
  }
  ImzmlSourceRun run(fixture);
  EXPECT_FALSE(run.source->hasCommonMassAxis());
  EXPECT_EQ(run.source->getSpectraType(), 0);
  EXPECT_EQ(run.callback.progress_.size(), 6u);  // one mass range per spectrum
  const auto axis = run.source->getMassAxisDefinition();
  EXPECT_EQ(axis.minMz, 50.0);
  EXPECT_EQ(axis.maxMz, 1249.0);
  // 100 × 1200 values of the longest spectrum.
  EXPECT_EQ(axis.dataPoints, 120000u);
  EXPECT_EQ(run.source->getSpectrum(3).mzValues, fixture.spectra()[3].mz);
}

/// Raw little-endian floats of the file at an offset.
std::vector<float> imzmlSourceRawFloats(const std::string& path, std::uint64_t offset, std::uint64_t count) {
  // Goes round the importer and takes the bytes as they lie, so the values are right on a
  // little-endian host. If the file ends early, the rest of the vector keeps the zeros it was
  // created with.
  std::ifstream file(path, std::ios::binary);
  file.seekg(static_cast<std::streamoff>(offset));
  std::vector<float> values(count);
  file.read(reinterpret_cast<char*>(values.data()), static_cast<std::streamsize>(count * sizeof(float)));
  return values;
}

// The parameter is the common stem of the .imzML and .ibd file names.
class ImzmlSourceExample : public testing::TestWithParam<std::string> {};

TEST_P(ImzmlSourceExample, SpectraAreTheArraysAtTheirDeclaredOffsets) {
  const std::string stem = GetParam();
  ImzmlSourceRun run(imzmlSourceExample(stem + ".imzML"), imzmlSourceExample(stem + ".ibd"));
  const ImzmlSource& source = *run.source;
  EXPECT_THAT(run.callback.errors_, testing::IsEmpty());
  EXPECT_THAT(run.callback.warnings_, testing::IsEmpty());  // SHA-1 and UUID pass
  EXPECT_EQ(source.getRasterStep(0), std::make_pair(std::uint64_t{100}, std::uint64_t{100}));
  EXPECT_EQ(source.hasCommonMassAxis(), stem == "Example_Continuous");

  ASSERT_EQ(source.getNumberOfSpectra(), 9u);
  const std::string ibd = imzmlSourceExample(stem + ".ibd");
  for (SpotId k = 0; k < 9; ++k) {
    const auto& declared = source.getModel().spectra()[k];
    const auto spectrum = source.getSpectrum(k);
    ASSERT_EQ(spectrum.intensities.size(), 8399u);
    // The expected values come straight from the binary file at the offset the document declares,
    // which makes this comparison independent of the source's own reading code.
    EXPECT_EQ(spectrum.intensities, imzmlSourceRawFloats(ibd, *declared.intensityArray()->externalOffset(), 8399));
    const auto mz = imzmlSourceRawFloats(ibd, *declared.mzArray()->externalOffset(), 8399);
    // These examples store m/z as 4-byte floats. Widening a float to double is exact, so the
    // comparison needs no tolerance.
    EXPECT_EQ(spectrum.mzValues, std::vector<double>(mz.begin(), mz.end()));
  }
  ASSERT_EQ(source.getOpticalImages().size(), 1u);
  const auto picture = test::decodePng(source.getOpticalImages().front().imageData);
  EXPECT_EQ(picture.width, 3u);
  EXPECT_EQ(picture.height, 3u);
}

INSTANTIATE_TEST_SUITE_P(Standard, ImzmlSourceExample, testing::Values("Example_Continuous", "Example_Processed"));

const std::string kImzmlSourceWrongSha1 = "0000000000000000000000000000000000000000";

// The change is applied to the fixture before it is written. Both lists are compared in full and
// in order, so an additional message fails the case too. A case with errors also expects that no
// region was made.
struct ImzmlSourceDigestCase {
  const char* name;
  std::function<void(ImzMlFixture&)> modify;
  std::vector<std::string> warnings;
  std::vector<std::string> errors;
};

class ImzmlSourceDigest : public testing::TestWithParam<ImzmlSourceDigestCase> {};

// In the default mode a wrong digest reaches the callback as an error and the constructor still
// returns, leaving a source without regions. With the check beside the read, the same text is
// thrown by finishReading instead.
TEST_P(ImzmlSourceDigest, ReportsThroughTheCallback) {
  const tavri::test::TempDir dir;
  ImzMlFixture fixture(dir.path().string());
  GetParam().modify(fixture);
  ImzmlSourceRun run(fixture);
  EXPECT_EQ(run.callback.warnings_, GetParam().warnings);
  EXPECT_EQ(run.callback.errors_, GetParam().errors);
  // a failed digest stops the construction before the region is made
  EXPECT_EQ(run.source->getRegions().size(), GetParam().errors.empty() ? 1u : 0u);
}

// Compared character by character, both with the error in the callback and with the exception of
// finishReading, so it has to follow the source's wording exactly. It gives the file name without
// its folder.
const std::string kImzmlSourceFailedDigest =
    "File integrity check failed. The .idb file (A.ibd) has not been correctly transfered.";

INSTANTIATE_TEST_SUITE_P(
    Checks, ImzmlSourceDigest,
    testing::Values(
        ImzmlSourceDigestCase{"wrongSha1", [](ImzMlFixture& f) { f.withSha1(kImzmlSourceWrongSha1); }, {},
                              {kImzmlSourceFailedDigest}},
        ImzmlSourceDigestCase{"upperCaseSha1", [](ImzMlFixture& f) { f.withUpperCaseSha1(); }, {}, {}},
        ImzmlSourceDigestCase{
            "noDigest", [](ImzMlFixture& f) { f.withoutChecksum(); },
            {"The provided imzML file does not provide a hash value. Unable to check file integrity."}, {}},
        // an empty MD5 is no digest: the SHA-1 beside it decides
        ImzmlSourceDigestCase{"emptyMd5BesideSha1", [](ImzMlFixture& f) { f.withMd5(""); }, {}, {}},
        ImzmlSourceDigestCase{"wrongMd5BesideRightSha1",
                              [](ImzMlFixture& f) { f.withMd5("00000000000000000000000000000000"); }, {},
                              {kImzmlSourceFailedDigest}},
        ImzmlSourceDigestCase{
            "wrongUuid",
            [](ImzMlFixture& f) {
              // Values below 16 must be printed with a leading zero and letters in lower case, as
              // in the expected text. A UUID that does not match is a warning and not an error, so
              // the region is still made.
              f.withIbdUuid({0xAB, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0xEF});
            },
            {"Ibd file is not correct for given imzMl file. UUIDs do not match, found "
             "ab010203-0405-0607-0809-0a0b0c0d0eef expected 554a27fa-79d2-4766-9a2c-862e6d78b1f3"},
            {}}),
    [](const auto& info) { return std::string(info.param.name); });

/// The MD5 of the file, computed from its bytes, in hexadecimal digits of the given case.
std::string imzmlSourceMd5(const std::string& path, const char* digits) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The digest is read after finalize(), which closes the calculation; update() has to come before
  // it.
  utils::Md5 md5;
  md5.update(bytes);
  md5.finalize();
  std::string hex;
  // The bytes are taken as unsigned so that byte >> 4 stays within 0 to 15. The high half comes
  // first: 0x5A gives digits[5] and digits[10], "5a" or "5A" depending on the 16 characters passed
  // in.
  for (unsigned char byte : md5.getDigest()) {
    hex += digits[byte >> 4];
    hex += digits[byte & 15];
  }
  return hex;
}

// The binary file of many spectra with a gap before every array and bytes after the last.
ImzMlFixture& imzmlSourceDigestFixture(ImzMlFixture& fixture, bool processed) {
  // The 24 bytes before an array and the 1000 at the end belong to no spectrum. A digest fed from
  // the spectra alone would miss them and come out wrong.
  return imzmlSourceManySpectra(fixture, processed).withGapsBeforeArrays(24).withTrailingBytes(1000);
}

struct ImzmlSourceBesideCase {
  const char* name;
  bool processed;
  /// Threads reading the spectra; 0: none is read before the check.
  unsigned readers;
};

class ImzmlSourceDigestBesideTheRead : public testing::TestWithParam<ImzmlSourceBesideCase> {};

// The declared SHA-1 is Crypto++'s of the whole file as the fixture wrote it (gaps, trailing
// bytes and UUID included): the digest taken beside the read, or without any read, equals it.
TEST_P(ImzmlSourceDigestBesideTheRead, IsTheSha1OfTheWholeFile) {
  const tavri::test::TempDir dir;
  ImzMlFixture fixture(dir.path().string());
  imzmlSourceDigestFixture(fixture, GetParam().processed);
  // Written once and opened with the check beside the read, so building the source must neither
  // report a result nor announce the check in its status texts.
  ImzmlSourceRun run(fixture.write(), fixture.ibdPath(), ImzmlSource::DigestCheck::BesideTheRead);
  // nothing is reported before the spectra are read
  EXPECT_THAT(run.callback.errors_, testing::IsEmpty());
  EXPECT_THAT(run.callback.statuses_, testing::Not(testing::Contains("Checking file integrity. This may take some time.")));
  imzmlSourceReadAll(*run.source, GetParam().readers);
  // finishReading reports to the callback it is given, not to the one used for construction, so a
  // fresh one shows its messages alone.
  tavri::test::RecordingCallback check;
  EXPECT_TRUE(run.source->finishReading(check));
  EXPECT_THAT(check.errors_, testing::IsEmpty());
  // The source must stay readable after the check has ended; spot 999 is the last of the 1000
  // spectra.
  EXPECT_EQ(run.source->getSpectrum(999).intensities, fixture.spectra()[999].intensities);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ImzmlSourceDigestBesideTheRead,
    testing::Values(ImzmlSourceBesideCase{"continuousOneReader", false, 1},
                    ImzmlSourceBesideCase{"continuousFourReaders", false, 4},
                    ImzmlSourceBesideCase{"continuousNothingRead", false, 0},
                    ImzmlSourceBesideCase{"processedOneReader", true, 1},
                    ImzmlSourceBesideCase{"processedFourReaders", true, 4},
                    ImzmlSourceBesideCase{"processedNothingRead", true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The place is a function of the fixture because the offsets and the file size are known only once
// the pair has been written.
struct ImzmlSourceChangedByteCase {
  const char* name;
  bool processed;
  /// The offset of the changed byte in the written file.
  std::function<std::uint64_t(const ImzMlFixture&)> offset;
};

class ImzmlSourceChangedByte : public testing::TestWithParam<ImzmlSourceChangedByteCase> {};

// One byte of the binary file changed after the document declared its SHA-1: refused with the
// text of a failed check at construction, wherever the byte lies and whether a spectrum reads it.
TEST_P(ImzmlSourceChangedByte, IsRefusedWhenTheReadEnds) {
  const tavri::test::TempDir dir;
  ImzMlFixture fixture(dir.path().string());
  // The order matters: writing declares the SHA-1 of the intact bytes, then one bit is flipped.
  // The source below is opened by the paths, as another write() would bring the intact file back.
  imzmlSourceDigestFixture(fixture, GetParam().processed).write();
  fixture.flipIbdBit(GetParam().offset(fixture));
  ImzmlSourceRun run(fixture.imzmlPath(), fixture.ibdPath(), ImzmlSource::DigestCheck::BesideTheRead);
  // Reading raises nothing here, since a changed byte merely gives another value. The refusal has
  // to come from finishReading.
  imzmlSourceReadAll(*run.source, 2);
  tavri::test::RecordingCallback check;
  EXPECT_THAT([&] { run.source->finishReading(check); },
              testing::ThrowsMessage<InvalidImzmlException>(StrEq(kImzmlSourceFailedDigest)));
}

// The m/z values take 8 bytes and the intensities 4, so + 800 and + 400 both hit value 100 of
// their array. One byte before intensityOffset(500) is the end of the 24-byte gap in front of that
// array, and the file's last byte lies in the 1000 trailing bytes, which no spectrum reads.
INSTANTIATE_TEST_SUITE_P(
    Places, ImzmlSourceChangedByte,
    testing::Values(
        ImzmlSourceChangedByteCase{"theSharedMzArray", false, [](const ImzMlFixture& f) { return f.mzOffset(0) + 800; }},
        ImzmlSourceChangedByteCase{"aSpectrumsIntensities", false,
                                   [](const ImzMlFixture& f) { return f.intensityOffset(500) + 400; }},
        ImzmlSourceChangedByteCase{"aProcessedSpectrumsMz", true, [](const ImzMlFixture& f) { return f.mzOffset(700); }},
        ImzmlSourceChangedByteCase{"aGap", false, [](const ImzMlFixture& f) { return f.intensityOffset(500) - 1; }},
        ImzmlSourceChangedByteCase{"theLastByte", true,
                                   [](const ImzMlFixture& f) {
                                     return std::filesystem::file_size(f.ibdPath()) - 1;
                                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImzmlSource, ADeclaredMd5IsTakenBesideTheReadInPlaceOfTheSha1) {
  const tavri::test::TempDir dir;
  ImzMlFixture fixture(dir.path().string());
  // The first write gives the bytes to hash. The loop writes the pair again with the digests
  // declared, which works because the new digests do not change the binary file.
  imzmlSourceDigestFixture(fixture, false).write();
  const std::string md5 = imzmlSourceMd5(fixture.ibdPath(), "0123456789abcdef");
  for (const auto& [md5Text, refused] : {std::make_pair(md5, false), std::make_pair(std::string(32, '0'), true)}) {
    // The SHA-1 is wrong in both rounds, so the round that is accepted shows that the MD5 alone
    // decided.
    fixture.withSha1(kImzmlSourceWrongSha1).withMd5(md5Text);
    ImzmlSourceRun run(fixture.write(), fixture.ibdPath(), ImzmlSource::DigestCheck::BesideTheRead);
    imzmlSourceReadAll(*run.source, 1);
    tavri::test::RecordingCallback check;
    if (refused) {
      EXPECT_THROW(run.source->finishReading(check), InvalidImzmlException);
    } else {
      EXPECT_TRUE(run.source->finishReading(check));
    }
  }
}

// The file shrank after the source opened it: the digest cannot read its end.
TEST(ImzmlSource, ABinaryFileThatShrinksBeforeTheDigestEndsIsRefused) {
  const tavri::test::TempDir dir;
  ImzMlFixture fixture(dir.path().string());
  imzmlSourceDigestFixture(fixture, false).write();
  ImzmlSourceRun run(fixture.imzmlPath(), fixture.ibdPath(), ImzmlSource::DigestCheck::BesideTheRead);
  // The 10 bytes are cut from the 1000 trailing ones, so the arrays stay complete and just the
  // digest runs into the missing end. Cutting after the source was built matters: a file already
  // short when opened would be a different case. No spectrum is read, which leaves the entire
  // digest to finishReading.
  std::filesystem::resize_file(fixture.ibdPath(), std::filesystem::file_size(fixture.ibdPath()) - 10);
  tavri::test::RecordingCallback check;
  EXPECT_THAT([&] { run.source->finishReading(check); },
              testing::ThrowsMessage<InvalidImzmlException>(StrEq("Unable to read file: " + fixture.ibdPath())));
}

TEST(ImzmlSource, RightMd5IsCheckedInPlaceOfTheSha1) {
  const tavri::test::TempDir dir;
  ImzMlFixture fixture(dir.path().string());
  fixture.write();
  // The digest is given in upper case, so the comparison has to ignore the case of the digits. The
  // wrong SHA-1 beside it would fail the check if it were used.
  fixture.withSha1(kImzmlSourceWrongSha1).withMd5(imzmlSourceMd5(fixture.ibdPath(), "0123456789ABCDEF"));
  ImzmlSourceRun run(fixture);
  EXPECT_THAT(run.callback.errors_, testing::IsEmpty());
}

// The last array of the file: its two bytes too many overlap no other array.
TEST(ImzmlSource, WrongEncodedLengthIsRefusedWhenTheSpectrumIsRead) {
  const tavri::test::TempDir dir;
  ImzMlFixture fixture(dir.path().string());
  fixture.spectra()[5].intensities = std::vector<float>(100, 1.0f);
  fixture.spectra()[5].mz = std::vector<double>(100, 1.0);
  // The second and third entries are the declared number of values and of bytes: 402 bytes where
  // 100 × 4 = 400 are stored. Building the source accepts this, and the mismatch comes out when
  // the spectrum is read.
  fixture.processed().withIntensityArray(5, {std::nullopt, 100, 402, std::nullopt});
  ImzmlSourceRun run(fixture);
  EXPECT_THAT([&] { run.source->getSpectrum(5); },
              testing::ThrowsMessage<InvalidBinaryDataArrayException>(StrEq(
                  "Invalid data type. The .ibd file may contain a different data type than the .imzML file has "
                  "specifed. Spectrum 5 (id \"Scan=6\"), intensity array: 402 bytes for 100 values of 4 bytes.")));
  // One bad array does not spoil the source: another spectrum still gives its five values after
  // the failure.
  EXPECT_EQ(run.source->getSpectrum(1).intensities.size(), 5u);
}

TEST(ImzmlSource, MissingIbdIsNamed) {
  const tavri::test::TempDir dir;
  ImzMlFixture fixture(dir.path().string());
  fixture.write();
  std::remove(fixture.ibdPath().c_str());
  // The constructor taking the paths is needed here, because the one taking the fixture would
  // write the removed file again.
  EXPECT_THAT([&] { ImzmlSourceRun(fixture.imzmlPath(), fixture.ibdPath()); },
              testing::ThrowsMessage<std::runtime_error>(
                  StrEq("Unable to open ibd file: " + fixture.ibdPath() + " (No such file or directory)")));
}

// A folder in place of the binary file is refused as an unreadable one, before anything is read.
TEST(ImzmlSource, IbdThatIsAFolderIsNamed) {
  const tavri::test::TempDir dir;
  ImzMlFixture fixture(dir.path().string());
  fixture.write();
  std::filesystem::remove(fixture.ibdPath());
  std::filesystem::create_directory(fixture.ibdPath());
  // On Linux a folder can be opened for reading and fails at the first read, so it needs a check
  // of its own. Both modes are tried because one reads the file for its digest during construction
  // and the other does not.
  for (const auto digestCheck : {ImzmlSource::DigestCheck::AtConstruction, ImzmlSource::DigestCheck::BesideTheRead}) {
    EXPECT_THAT([&] { ImzmlSourceRun(fixture.imzmlPath(), fixture.ibdPath(), digestCheck); },
                testing::ThrowsMessage<InvalidImzmlException>(
                    StrEq("Unable to open ibd file: " + fixture.ibdPath() + " (Is a directory)")));
  }
}

// These cases go through imzmlSourceFailure, which skips the query's validation, so the refusal
// comes from the parse or from the source itself.
struct ImzmlSourceRefusalCase {
  const char* name;
  std::function<void(ImzMlFixture&)> modify;
  std::string message;  ///< "<ibd>" stands for the binary file's path, "<imzml>" for the document's
};

class ImzmlSourceRefusal : public testing::TestWithParam<ImzmlSourceRefusalCase> {};

TEST_P(ImzmlSourceRefusal, NamesTheProblem) {
  const tavri::test::TempDir dir;
  ImzMlFixture fixture(dir.path().string());
  GetParam().modify(fixture);
  std::string message = GetParam().message;
  // The temporary folder is known only when the test runs, so the table holds placeholders. The
  // first occurrence of a key is replaced, and a message without it stays as it is.
  const auto replace = [&message](const std::string& key, const std::string& value) {
    if (const auto at = message.find(key); at != std::string::npos) {
      message.replace(at, key.size(), value);
    }
  };
  replace("<ibd>", fixture.ibdPath());
  replace("<imzml>", fixture.imzmlPath());
  // Should the construction succeed against expectation, the helper returns "" and the comparison
  // fails with the expected text shown.
  EXPECT_EQ(imzmlSourceFailure(fixture), message);
}

// In unequalArrays the 4 values and 16 bytes agree with each other (4 × 4), so what remains to
// refuse is 4 intensities against 5 m/z values. 2^31 + 1 = 2147483649 is the first position past
// the limit of 2147483648 named in the message.
INSTANTIATE_TEST_SUITE_P(
    Construction, ImzmlSourceRefusal,
    testing::Values(
        ImzmlSourceRefusalCase{"noSpectra", [](ImzMlFixture& f) { f.spectra().clear(); },
                               "The imzML file <imzml> holds no spectra."},
        ImzmlSourceRefusalCase{"unequalArrays",
                               [](ImzMlFixture& f) { f.processed().withIntensityArray(4, {std::nullopt, 4, 16, std::nullopt}); },
                               "Spectrum 4 (id \"Scan=5\"): the m/z array holds 5 values but the intensity array 4."},
        // "-1" reads as 2^64 - 1
        ImzmlSourceRefusalCase{"positionMinusOne", [](ImzMlFixture& f) { f.spectra()[1].y = ~std::uint64_t{0}; },
                               "Spectrum 1 (id \"Scan=2\"): position (2, 18446744073709551615) lies beyond "
                               "2147483648."},
        ImzmlSourceRefusalCase{"positionAbove2To31",
                               [](ImzMlFixture& f) { f.spectra()[0].x = (std::uint64_t{1} << 31) + 1; },
                               "Spectrum 0 (id \"Scan=1\"): position (2147483649, 1) lies beyond 2147483648."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImzmlSource, IbdShorterThanItsUuidIsRefused) {
  const tavri::test::TempDir dir;
  ImzMlFixture fixture(dir.path().string());
  // Without a declared checksum no digest can fail first, so the length check is what refuses the
  // file. The ten bytes replace the written content, and the temporary stream is closed at the end
  // of its statement, before the source opens the file.
  fixture.withoutChecksum().write();
  std::ofstream(fixture.ibdPath(), std::ios::binary | std::ios::trunc) << "0123456789";
  EXPECT_THAT([&] { ImzmlSourceRun(fixture.imzmlPath(), fixture.ibdPath()); },
              testing::ThrowsMessage<std::runtime_error>(
                  StrEq("The ibd file " + fixture.ibdPath() + " holds 10 bytes, fewer than the 16 bytes of its UUID.")));
}

TEST(ImzmlSource, OverviewAboveThePixelCapIsSkippedWithAWarning) {
  const tavri::test::TempDir dir;
  ImzMlFixture fixture(dir.path().string());
  // Moving one spot stretches the raster to 10000 x 10000 = 100,000,000 pixels, above the cap of
  // 67,108,864 (8192 x 8192). The picture's size follows from the extent of the positions, not
  // from the number of spectra, which is still six.
  fixture.spectra()[5].x = 10000;
  fixture.spectra()[5].y = 10000;
  ImzmlSourceRun run(fixture);
  EXPECT_EQ(run.callback.warnings_,
            std::vector<std::string>{"No overview image: the raster of 10000 x 10000 pixels exceeds 67108864 pixels."});
  EXPECT_TRUE(run.source->getOpticalImages().empty());
  EXPECT_EQ(run.source->getRegions().size(), 1u);
}

TEST(ImzmlSource, MissingTicSkipsTheOverviewWithAWarning) {
  const tavri::test::TempDir dir;
  ImzMlFixture fixture(dir.path().string());
  // One missing TIC among six spectra is enough to drop the whole overview; no picture with a hole
  // in it is made.
  fixture.spectra()[4].tic.reset();
  ImzmlSourceRun run(fixture);
  EXPECT_EQ(run.callback.warnings_, std::vector<std::string>{"Not all spectra contain a TIC value."});
  EXPECT_TRUE(run.source->getOpticalImages().empty());
}

/// The spectrum's values, or the type and text of what reading it threw.
struct ImzmlSourceRead {
  std::vector<double> mz;
  std::vector<float> intensities;
  std::string failure;
  // Values are compared exactly. A NaN is unequal to itself, so a spectrum holding one could not
  // match its own copy; this works because such a spectrum fails to read and is compared by its
  // failure text.
  bool operator==(const ImzmlSourceRead& other) const {
    return mz == other.mz && intensities == other.intensities && failure == other.failure;
  }
};

ImzmlSourceRead imzmlSourceRead(const ImzmlSource& source, SpotId spot) {
  ImzmlSourceRead read;
  try {
    ImportedSpectrum spectrum;
    source.readSpectrum(spot, spectrum, true);
    // Copied after the read has succeeded, so a failed read leaves both vectors empty.
    read.mz = spectrum.mzValues;
    read.intensities = spectrum.intensities;
  } catch (const std::exception& e) {
    // typeid on the caught reference gives the exception's actual class, so two failures with the
    // same text but different types still count as different.
    read.failure = std::string(typeid(e).name()) + ": " + e.what();
  }
  return read;
}

// Spectra read one after another are read ahead in batches of several spectra (of a
// continuous file too, whose spectra share one m/z array); forwards, backwards and far ahead,
// each read is what a source reading that spectrum alone gives, failures included, and the
// spectra beside a failing one still read.
class ImzmlSourceReadAhead : public testing::TestWithParam<bool> {};

TEST_P(ImzmlSourceReadAhead, SpectraReadInAnyOrderAreTheOnesReadAlone) {
  const bool processed = GetParam();
  const tavri::test::TempDir dir;
  ImzMlFixture fixture(dir.path().string());
  // 30 x 20 = 600 spectra, enough for the reads to run through several batches.
  fixture.withGrid(30, 20);
  if (processed) fixture.processed();
  for (std::size_t k = 0; k < fixture.spectra().size(); ++k) {
    auto& spectrum = fixture.spectra()[k];
    spectrum.mz.resize(300);
    spectrum.intensities.resize(300);
    for (std::size_t i = 0; i < 300; ++i) {
      spectrum.mz[i] = 100.0 + 0.5 * static_cast<double>(i) + (processed ? 0.001 * static_cast<double>(k) : 0.0);
      spectrum.intensities[i] = static_cast<float>(k + i);
    }
  }
  // Three failures of different kinds: a NaN in spectrum 200, an infinity in 421, and for 350 a
  // declared offset of 999999999, far beyond a file of a few megabytes.
  fixture.spectra()[200].intensities[7] = std::numeric_limits<float>::quiet_NaN();
  auto& longer = fixture.spectra()[421];
  // A continuous file's spectra all have the one m/z array's length.
  if (processed) longer.mz.push_back(longer.mz.back() + 0.5);
  // The processed spectrum 421 grows to 301 values, so spectra of different lengths are read in
  // one run. The infinity set below then lies in its last value.
  if (processed) longer.intensities.push_back(0.0f);
  longer.intensities.back() = -std::numeric_limits<float>::infinity();
  fixture.withIntensityArray(350, {std::string("999999999"), std::nullopt, std::nullopt, std::nullopt});
  ImzmlSourceRun run(fixture);
  const std::vector<SpotId> failing = {200, 350, 421};
  std::map<SpotId, ImzmlSourceRead> alone;
  for (const SpotId spot : failing) {
    // A fresh source for one spot, opened on the files already written, gives the failure as it is
    // when no other spectrum was read before. The assertion makes sure there is a failure at all;
    // without it an empty text could match an empty text.
    ImzmlSourceRun lone(fixture.imzmlPath(), fixture.ibdPath());
    alone[spot] = imzmlSourceRead(*lone.source, spot);
    ASSERT_FALSE(alone[spot].failure.empty()) << spot;
  }
  const auto expected = [&](SpotId spot) {
    if (alone.count(spot) != 0) return alone[spot];
    const auto& written = fixture.spectra()[spot];
    return ImzmlSourceRead{written.mz, written.intensities, ""};
  };
  std::vector<SpotId> order(fixture.spectra().size());
  std::iota(order.begin(), order.end(), SpotId{0});
  // After one pass in order come jumps: far ahead to 590, back to 3, through the neighbours on
  // both sides of 200 and 350, straight to 421, and back to the start. Spectra already read once
  // are thus asked for again, failing ones included.
  for (const SpotId spot : {5, 6, 7, 590, 591, 3, 4, 400, 401, 402, 199, 200, 201, 599, 349, 350, 351, 421, 0, 1}) {
    order.push_back(spot);
  }
  for (const SpotId spot : order) {
    EXPECT_TRUE(imzmlSourceRead(*run.source, spot) == expected(spot)) << "spectrum " << spot;
  }
}

// Several threads reading at once, each its share of the spectra in order: every read is the
// spectrum written.
TEST_P(ImzmlSourceReadAhead, SpectraReadOnSeveralThreadsAtOnceAreTheOnesWritten) {
  const tavri::test::TempDir dir;
  ImzMlFixture fixture(dir.path().string());
  ImzmlSourceRun run(imzmlSourceManySpectra(fixture, GetParam()));
  // Both rounds use the same source, so the four threads start again at the front after two
  // threads have read it to the end.
  for (const unsigned threads : {2U, 4U}) {
    // Runs on the reader threads. It only looks at the fixture and does not change it, so no lock
    // is needed.
    imzmlSourceReadAll(*run.source, threads, [&](SpotId spot, const ImportedSpectrum& spectrum) {
      EXPECT_EQ(spectrum.intensities, fixture.spectra()[spot].intensities) << spot;
      EXPECT_EQ(spectrum.mzValues, fixture.spectra()[spot].mz) << spot;
    });
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, ImzmlSourceReadAhead, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "processed" : "continuous"; });

// Below 4 GiB an offset that goes backwards is legal: arrays stored out of order stay where
// the document puts them.
TEST(ImzmlSource, BackwardOffsetsOfASmallFileAreReadAsWritten) {
  const tavri::test::TempDir dir;
  ImzMlFixture fixture(dir.path().string());
  fixture.write();
  // continuous: m/z at 16 (40 bytes), then the six intensity arrays of 20 bytes from 56
  fixture.withIntensityArray(0, {std::string("76"), std::nullopt, std::nullopt, std::nullopt})
      .withIntensityArray(1, {std::string("56"), std::nullopt, std::nullopt, std::nullopt});
  ImzmlSourceRun run(fixture);
  // The declared offsets are exchanged while the stored bytes stay where they are, so the two
  // spectra give each other's values. Taking the step from 76 back to 56 for a wrapped offset
  // would add 2^32 and point far beyond this small file.
  EXPECT_EQ(run.source->getSpectrum(0).intensities, fixture.spectra()[1].intensities);
  EXPECT_EQ(run.source->getSpectrum(1).intensities, fixture.spectra()[0].intensities);
}

// A writer of a file above 4 GiB wrote the offsets modulo 2^32: 100, 4294967000 and then
// 50, which stands for 2^32 + 50.
TEST(ImzmlSource, OffsetsWrittenModulo2To32AreRepairedAbove4GiB) {
  const tavri::test::TempDir dir;
  ImzMlFixture fixture(dir.path().string());
  fixture.spectra().resize(3);
  // The binary file is changed by hand after the fixture has written it, so a declared checksum
  // would no longer fit.
  fixture.withoutChecksum()
      .withIntensityArray(0, {std::string("100"), std::nullopt, std::nullopt, std::nullopt})
      .withIntensityArray(1, {std::string("4294967000"), std::nullopt, std::nullopt, std::nullopt})
      .withIntensityArray(2, {std::string("50"), std::nullopt, std::nullopt, std::nullopt});
  fixture.write();
  {
    // sparse: only the written blocks take space
    std::fstream ibd(fixture.ibdPath(), std::ios::binary | std::ios::in | std::ios::out);
    // The true places of the arrays; the last is 4294967296 + 50. Writing at 100 leaves the shared
    // m/z array in bytes 16 to 55 intact.
    const std::uint64_t offsets[] = {100, 4294967000ull, 4294967346ull};
    for (std::size_t k = 0; k < 3; ++k) {
      ibd.seekp(static_cast<std::streamoff>(offsets[k]));
      // Five floats of 4 bytes. Writing past the end makes the file grow to 4294967346 + 20 =
      // 4294967366 bytes, the size asserted below. The enclosing block closes the stream first, so
      // the bytes have arrived by then.
      ibd.write(reinterpret_cast<const char*>(fixture.spectra()[k].intensities.data()), 20);
    }
    ASSERT_TRUE(ibd.good());
  }
  ASSERT_EQ(std::filesystem::file_size(fixture.ibdPath()), 4294967366u);
  ImzmlSourceRun run(fixture.imzmlPath(), fixture.ibdPath());
  const auto& spectra = run.source->getModel().spectra();
  EXPECT_EQ(*spectra[0].intensityArray()->externalOffset(), 100u);
  EXPECT_EQ(*spectra[1].intensityArray()->externalOffset(), 4294967000u);
  EXPECT_EQ(*spectra[2].intensityArray()->externalOffset(), 4294967346u);
  // The shared m/z array's offset of 16 is also smaller than the intensity offsets before it, yet
  // it is real and must not be moved up by 2^32.
  EXPECT_EQ(*spectra[2].mzArray()->externalOffset(), 16u);
  for (SpotId k = 0; k < 3; ++k) {
    EXPECT_EQ(run.source->getSpectrum(k).intensities, fixture.spectra()[k].intensities) << k;
  }
}

using test::DocumentEncoding;

// What an import takes from a source: every spectrum with its position, the region, the
// overview, the mass axis, the meta information and the warnings.
void expectSameImport(const ImzmlSourceRun& expected, const ImzmlSourceRun& actual) {
  // A failed ASSERT leaves this function but not the test that called it. The sizes are asserted
  // before the loop and before front(), so nothing is read past the end of a shorter result.
  EXPECT_THAT(actual.callback.errors_, testing::IsEmpty());
  EXPECT_EQ(actual.callback.warnings_, expected.callback.warnings_);
  const ImzmlSource& want = *expected.source;
  const ImzmlSource& got = *actual.source;
  ASSERT_EQ(got.getNumberOfSpectra(), want.getNumberOfSpectra());
  for (SpotId spot = 0; spot < want.getNumberOfSpectra(); ++spot) {
    const auto wanted = want.getSpectrum(spot);
    const auto spectrum = got.getSpectrum(spot);
    ASSERT_EQ(spectrum.mzValues, wanted.mzValues) << spot;
    ASSERT_EQ(spectrum.intensities, wanted.intensities) << spot;
    ASSERT_EQ(std::make_pair(spectrum.x, spectrum.y), std::make_pair(wanted.x, wanted.y)) << spot;
  }
  EXPECT_EQ(got.getMetaInformation().getValues(), want.getMetaInformation().getValues());
  ASSERT_EQ(got.getRegions().size(), 1u);
  const auto box = got.getRegions().front()->getPolygons().getBoundingBox();
  const auto wantedBox = want.getRegions().front()->getPolygons().getBoundingBox();
  EXPECT_EQ(std::make_tuple(box.x, box.y, box.width, box.height),
            std::make_tuple(wantedBox.x, wantedBox.y, wantedBox.width, wantedBox.height));
  EXPECT_EQ(got.getRegions().front()->getSpots(), want.getRegions().front()->getSpots());
  ASSERT_EQ(got.getOpticalImages().size(), want.getOpticalImages().size());
  // Having no overview is a valid result as long as both sources agree on it; the size comparison
  // above covers that case.
  if (!want.getOpticalImages().empty()) {
    EXPECT_EQ(got.getOpticalImages().front().imageData, want.getOpticalImages().front().imageData);
  }
  const auto axis = got.getMassAxisDefinition();
  const auto wantedAxis = want.getMassAxisDefinition();
  EXPECT_EQ(std::make_tuple(axis.minMz, axis.maxMz, axis.type, axis.dataPoints),
            std::make_tuple(wantedAxis.minMz, wantedAxis.maxMz, wantedAxis.type, wantedAxis.dataPoints));
  EXPECT_EQ(got.getSpectraType(), want.getSpectraType());
}

class ImzmlSourceEncoding : public testing::TestWithParam<DocumentEncoding> {};

// The same document in another encoding is the same data set: the standard's examples, and a
// fixture whose software is named beyond ASCII.
TEST_P(ImzmlSourceEncoding, ImportsAsTheUtf8Document) {
  const tavri::test::TempDir dir;
  // Both documents are called A.imzML, so they need a folder each, and a file stream does not
  // create folders by itself.
  std::filesystem::create_directory(dir.file("utf8"));
  std::filesystem::create_directory(dir.file("encoded"));
  const auto readText = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  // The stem names the source, its region and its overview: the same in both folders.
  const auto expectSameAsUtf8 = [&](const std::string& document, const std::string& ibdPath) {
    const std::string utf8Path = dir.file("utf8/A.imzML");
    const std::string encodedPath = dir.file("encoded/A.imzML");
    // The reference relies on documentEncodings() listing UTF-8 first: the document is written
    // here without conversion, just with that encoding declared.
    std::ofstream(utf8Path, std::ios::binary) << test::declaringEncoding(document, test::documentEncodings().front());
    // The declaration is put into the text before the conversion, because it is part of the
    // document and has to be encoded with the rest.
    std::ofstream(encodedPath, std::ios::binary) << test::encodedText(test::declaringEncoding(document, GetParam()),
                                                                      GetParam());
    // Both documents share one ibd file, so a difference between the two imports can come only
    // from the reading of the document.
    const ImzmlSourceRun expected(utf8Path, ibdPath);
    const ImzmlSourceRun actual(encodedPath, ibdPath);
    expectSameImport(expected, actual);
    // Returned by value, since both sources end with this lambda.
    return actual.source->getMetaInformation();
  };
  for (const std::string stem : {"Example_Continuous", "Example_Processed"}) {
    SCOPED_TRACE(stem);
    // Written in ISO-8859-1, with letters beyond ASCII in its contact.
    const auto document = test::convertedText(readText(imzmlSourceExample(stem + ".imzML")), "ISO-8859-1", "UTF-8");
    const auto meta = expectSameAsUtf8(document, imzmlSourceExample(stem + ".ibd"));
    EXPECT_EQ(meta.getValue("Source/Number of spectra in dataset"), "9");
  }
  ImzMlFixture fixture(dir.path().string());
  // µ and ä take different bytes in UTF-8 than in other encodings, so a wrongly decoded document
  // shows in the software's name.
  fixture.withSoftwareXml(
      "<cvParam cvRef=\"MS\" accession=\"MS:1000799\" name=\"custom unreleased software tool\" value=\"Kalibrierung "
      "\u00b5m \u00e4\"/>");
  const auto meta = expectSameAsUtf8(readText(fixture.write()), fixture.ibdPath());
  EXPECT_EQ(meta.getValue("Source/Software/Software 1/name"),
            "custom unreleased software tool: Kalibrierung \u00b5m \u00e4");
}

INSTANTIATE_TEST_SUITE_P(ImzML, ImzmlSourceEncoding, testing::ValuesIn(test::documentEncodings()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavri::ms::importer::imzml
