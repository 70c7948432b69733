/*
 * Runs the exporter on small projects in a temporary folder and checks the .imzML and .ibd pair it
 * leaves. The usual path is to build or import a storage, pass its groups, a region, m/z intervals
 * and an optional normalisation to exportSpectra, then look at the callback's errors before the
 * files. Written pairs are read back with the project's own importer, with a Python script, or
 * with both, so that a mistake shared by writer and importer can still show. Refusals, cancelling
 * and exceptions are checked by listing the folder, which must hold no new output.
 */
#include "tavri/ms/exporter/imzml/ExporterImzml.h"

#include <boost/numeric/interval.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tavri/ms/IStorage.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/importer/imzml/ImzmlFileQuery.h"
#include "tavri/ms/importer/imzml/ImzmlSource.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/exporter/imzml/ExportFiles.h"
#include "tests/tavri/ms/exporter/imzml/ExportProject.h"
#include "tests/tavri/ms/exporter/imzml/ImzmlChecks.h"
#include "tests/tavri/ms/importer/imzml/ImzMlFixture.h"
#include "tests/tavri/ms/importproject/ImportedImzml.h"

namespace tavri::ms::exporter::imzml {
namespace {

using tavri::test::RecordingCallback;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StrEq;

// One interval that takes in every bin. It starts at lowest() because min() of a double is the
// smallest positive value, not the most negative one.
const MzRange::Range kAllOfTheAxis{{std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max()}};

// The exporter takes its free-space query as a function. This one ignores the path and answers a
// fixed number of bytes, so the space check can be tested to the byte whatever the real disk
// holds.
ExporterImzml exporterWithSpace(std::uint64_t bytes) {
  return ExporterImzml([bytes](const std::string&) { return bytes; });
}

// Spot k holds k + 1, 2 (k + 1), 3 (k + 1) on the axis 200, 201, 202; 2 × 2 pixels of 20 µm.
tavri::test::ExportProject exporterProject() {
  tavri::test::ExportProject project;
  project.massAxis = {200, 201, 202};
  for (int k = 0; k < 4; ++k) {
    project.spectra.push_back({float(k + 1), float(2 * (k + 1)), float(3 * (k + 1))});
  }
  // Spots 0 and 1 fall in pixel row 0, spots 2 and 3 in pixel row 1.
  project.width = 2;
  project.pixelToWorld = tavri::test::exportPixelToWorld();
  return project;
}

// The files of a folder, without the open project's journal.
std::vector<std::string> exporterFilesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".journal") continue;
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives no fixed order, so the names are sorted for ElementsAre. The order is
  // by byte, which puts "Run.ibd" before "p.h5".
  std::sort(names.begin(), names.end());
  return names;
}

// The name handed to the exporter and the two files it must produce, all relative to the test's
// folder.
struct NameCase {
  const char* name;
  const char* chosen;
  const char* document;
  const char* binary;
};

class ExporterImzmlNames : public testing::TestWithParam<NameCase> {};

TEST_P(ExporterImzmlNames, KeepTheCaseAndCutOnlyATrailingSuffix) {
  tavri::test::TempDir dir;
  // Made for every case, not just the nested one. A listing of the top folder therefore has 4
  // entries (d.imzml, p.h5 and the two outputs), while the nested case lists only its own 2.
  std::filesystem::create_directory(dir.path() / "d.imzml");
  const auto storage = exporterProject().build(dir.file("p.h5"));
  RecordingCallback callback;
  ExporterImzml().exportSpectra(storage->getSpectraGroups(), storage->getRootRegion(), kAllOfTheAxis, nullptr,
                                dir.file(GetParam().chosen), callback, false);
  // The streamed front() is evaluated only when the assertion fails, that is when there is an
  // error to show, so it never touches an empty list.
  EXPECT_TRUE(callback.errors_.empty()) << callback.errors_.front();
  EXPECT_EQ(callback.finished_, 1);
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.file(GetParam().document)));
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.file(GetParam().binary)));
  // Nothing else is left beside them: the temporary names are gone.
  EXPECT_EQ(exporterFilesIn(std::filesystem::path(dir.file(GetParam().document)).parent_path()).size(),
            std::string(GetParam().chosen).find('/') == std::string::npos ? 4U : 2U);
}

// The suffix is recognised in any case and rewritten as ".imzML", while the stem keeps its
// capitals: "Run.IMZML" gives "Run.imzML". The last two cases hold ".imzml" where it must stay, in
// a folder's name and in the middle of a file name.
INSTANTIATE_TEST_SUITE_P(Export, ExporterImzmlNames,
                         testing::Values(NameCase{"upperCaseSuffix", "Run.IMZML", "Run.imzML", "Run.ibd"},
                                         NameCase{"noSuffix", "scan", "scan.imzML", "scan.ibd"},
                                         NameCase{"folderNamedLikeTheSuffix", "d.imzml/x.imzML", "d.imzml/x.imzML",
                                                  "d.imzml/x.ibd"},
                                         NameCase{"suffixInside", "a.imzml.b", "a.imzml.b.imzML", "a.imzml.b.ibd"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExporterImzml, CompleteSpectraReadBackNormalisedAndPlaced) {
  tavri::test::TempDir dir;
  // Stays in force until the test ends, so the project is built and the files are written under
  // it. A number sent through a stream with the global locale would come out as "12,5", which the
  // checks below would not accept.
  const test::CommaDecimalLocale german;
  const auto storage = exporterProject().build(dir.file("p.h5"));
  // One divisor for each spot in order. Spot 0 holds 1, 2, 3 and is divided by 1; spot 1 holds 2,
  // 4, 6 and is divided by 2, so both must read 1, 2, 3.
  const auto normalization = storage->addNormalization(ObjectName("TIC"), {1, 2, 4, 8}, 1.0);
  RecordingCallback callback;
  ExporterImzml().exportSpectra(storage->getSpectraGroups(), storage->getRootRegion(), kAllOfTheAxis, normalization,
                                dir.file("Run"), callback, false);
  ASSERT_TRUE(callback.errors_.empty()) << callback.errors_.front();
  // The expected text is all that xmllint prints on success. A failed run has its exit status
  // appended and cannot match.
  EXPECT_EQ(test::validateImzml(dir.file("Run.imzML")), dir.file("Run.imzML") + " validates\n");
  EXPECT_EQ(test::checkImzmlTerms(dir.file("Run.imzML")), "ok\n");
  const std::string read = test::readImzmlPair(dir.file("Run.imzML"), dir.file("Run.ibd"));
  EXPECT_THAT(read, HasSubstr("uuid matches version 4 braced\nmd5 matches\nmode continuous\n"));
  // 2 × 2 pixels, then the extent: 2 × 20 = 40 and 2 × 30 = 60. The 20 and 30 are the pixel size
  // given to addRaster, not the spacing of the transform, which is 20 both ways.
  EXPECT_THAT(read, HasSubstr("IMS:1000042=2 IMS:1000043=2 IMS:1000044=40 IMS:1000045=60"));
  // Pixel (x, y) at world (20 x + 12.5, 20 y - 4); row 1 holds the larger world y. Spot 3 ÷ 8:
  // 0.5, 1, 1.5; spot 2 ÷ 4: 0.75, 1.5, 2.25.
  EXPECT_THAT(read, HasSubstr("count 4\n"
                              "spectrum spectrum=0 0 0 x=1 y=2 world=12.500000,-4.000000,0.000000 "
                              "mz=200,201,202 intensities=1,2,3\n"
                              "spectrum spectrum=1 1 1 x=2 y=2 world=32.500000,-4.000000,0.000000 "
                              "mz=200,201,202 intensities=1,2,3\n"
                              "spectrum spectrum=2 2 2 x=1 y=1 world=12.500000,16.000000,0.000000 "
                              "mz=200,201,202 intensities=0.75,1.5,2.25\n"
                              "spectrum spectrum=3 3 3 x=2 y=1 world=32.500000,16.000000,0.000000 "
                              "mz=200,201,202 intensities=0.5,1,1.5\n"));
}

TEST(ExporterImzml, AnExportOpensWithTheImzmlImportSource) {
  tavri::test::TempDir dir;
  const auto storage = exporterProject().build(dir.file("p.h5"));
  RecordingCallback callback;
  ExporterImzml().exportSpectra(storage->getSpectraGroups(), storage->getRootRegion(), kAllOfTheAxis, nullptr,
                                dir.file("Run.imzML"), callback, false);
  ASSERT_TRUE(callback.errors_.empty());

  // A callback of its own, so that errors of the import are not mixed with those of the export.
  RecordingCallback importing;
  const importer::imzml::ImzmlFileQuery query(dir.file("Run.imzML"), importing);
  const importer::imzml::ImzmlSource source(query.validate().model(), dir.file("Run.ibd"), importing);
  EXPECT_TRUE(importing.errors_.empty()) << importing.errors_.front();
  ASSERT_EQ(source.getNumberOfSpectra(), 4U);
  EXPECT_TRUE(source.hasCommonMassAxis());
  // Spot 2 sits at project pixel (0, 1) and holds 3, 6, 9. Its world y of 16 is the larger one, so
  // the file places it in row 1.
  const importer::ImportedSpectrum spectrum = source.getSpectrum(2);
  EXPECT_THAT(spectrum.mzValues, ElementsAre(200, 201, 202));
  EXPECT_THAT(spectrum.intensities, ElementsAre(3, 6, 9));
  // Positions in the file count from 1 and run downwards from the largest world y: spot 2 is at
  // (1, 1), and spot 1, at project pixel (1, 0), is at (2, 2).
  EXPECT_EQ(*source.getModel().spectra()[2].scan().positionX(), 1U);
  EXPECT_EQ(*source.getModel().spectra()[2].scan().positionY(), 1U);
  EXPECT_EQ(*source.getModel().spectra()[1].scan().positionX(), 2U);
  EXPECT_EQ(*source.getModel().spectra()[1].scan().positionY(), 2U);
  // Back in the project's grid, file row 1 of 2 is the upper row again, as spot 2 was.
  EXPECT_EQ(spectrum.x, 1U);
  EXPECT_EQ(spectrum.y, 2U);
  // The other row, to show a real flip and not a constant: file row 2 of 2 becomes row 1.
  EXPECT_EQ(source.getSpectrum(1).x, 2U);
  EXPECT_EQ(source.getSpectrum(1).y, 1U);
}

// What a file says, spectrum by spectrum: "(x, y)" to its intensities, read with the project's
// own imzML reader.
std::map<std::string, std::vector<float>> exporterFileByPosition(const std::string& imzml, const std::string& ibd) {
  RecordingCallback reading;
  const importer::imzml::ImzmlFileQuery query(imzml, reading);
  const importer::imzml::ImzmlSource source(query.validate().model(), ibd, reading);
  // EXPECT and not ASSERT, because a fatal assertion needs a function returning void. After a
  // failure the reading goes on, and the caller's comparison reports the rest.
  EXPECT_TRUE(reading.errors_.empty()) << reading.errors_.front();
  // Keyed by position, so two files compare equal whatever the order of their spectra. Two spectra
  // at one position would leave a single entry, the later one.
  std::map<std::string, std::vector<float>> spectra;
  for (std::uint64_t k = 0; k < source.getNumberOfSpectra(); ++k) {
    // The position comes from the file's model and not from the ImportedSpectrum, whose y is
    // already turned into the project's grid. Index k means the same spectrum in both.
    const auto& scan = source.getModel().spectra()[k].scan();
    spectra["(" + std::to_string(*scan.positionX()) + ", " + std::to_string(*scan.positionY()) + ")"] =
        source.getSpectrum(k).intensities;
  }
  return spectra;
}

// The same, read by the standard library's reader of the tests: "(x, y)" to the intensities text.
std::map<std::string, std::string> exporterPlainReadByPosition(const std::string& imzml, const std::string& ibd) {
  std::map<std::string, std::string> spectra;
  std::istringstream read(test::readImzmlPair(imzml, ibd));
  for (std::string line; std::getline(read, line);) {
    // Keeps lines that start with "spectrum " and passes over the others, such as "mode
    // continuous" and "count 4".
    if (line.rfind("spectrum ", 0) != 0) continue;
    // The line's words: "x=…", "y=…" and "intensities=…" among them.
    std::map<std::string, std::string> words;
    std::istringstream fields(line);
    for (std::string word; fields >> word;) {
      // Words without "=", such as the bare indices, are dropped. "spectrum spectrum=2 2 2 x=1 y=1
      // … intensities=3,6,9" ends up as "(1, 1)" to "3,6,9". Lists are joined by commas without
      // blanks, so each stays one word.
      const auto equals = word.find('=');
      if (equals != std::string::npos) words[word.substr(0, equals)] = word.substr(equals + 1);
    }
    spectra["(" + words["x"] + ", " + words["y"] + ")"] = words["intensities"];
  }
  return spectra;
}

// Size of the imported grid; the name becomes part of the test's name.
struct ExportGridCase {
  const char* name;
  std::uint64_t columns;
  std::uint64_t rows;
};

class ExporterImzmlRoundTrip : public testing::TestWithParam<ExportGridCase> {};

// An imported file, exported again: every spectrum is written at the position it was read from.
TEST_P(ExporterImzmlRoundTrip, WritesEverySpectrumWhereTheImportedFileHadIt) {
  tavri::test::TempDir dir;
  tavri::test::ImzMlFixture fixture(dir.path().string(), "grid");
  fixture.withGrid(GetParam().columns, GetParam().rows).write();
  const auto storage = tavri::test::importImzml(fixture.imzmlPath(), dir.path() / "p.tvl");
  // Fatal, because the storage is used in the export that follows.
  ASSERT_NE(storage, nullptr);
  RecordingCallback callback;
  ExporterImzml().exportSpectra(storage->getSpectraGroups(), storage->getRootRegion(), kAllOfTheAxis, nullptr,
                                dir.file("back"), callback, false);
  ASSERT_TRUE(callback.errors_.empty()) << callback.errors_.front();

  // Spectrum k of the fixture: 1 + k, 0, 2 + 2k, 0, 1 at (1 + k mod columns, 1 + k div columns).
  std::map<std::string, std::vector<float>> expected;
  // The same expectation in the form of each reader: floats for the project's importer, text for
  // the Python script.
  std::map<std::string, std::string> expectedText;
  for (const auto& spectrum : fixture.spectra()) {
    const std::string position = "(" + std::to_string(spectrum.x) + ", " + std::to_string(spectrum.y) + ")";
    expected[position] = spectrum.intensities;
    // The values are whole, and the script prints them without decimals. Without the cast to int,
    // to_string would give "5.000000" for a 5. Spectrum 4 becomes "5,0,10,0,1"; its zeros are
    // expected in the file too.
    expectedText[position] = std::to_string(int(spectrum.intensities[0])) + ",0," +
                             std::to_string(int(spectrum.intensities[2])) + ",0,1";
  }
  // Whole maps are compared, so a missing or an extra position fails as well as a wrong value.
  EXPECT_EQ(exporterFileByPosition(dir.file("back.imzML"), dir.file("back.ibd")), expected);
  EXPECT_EQ(exporterPlainReadByPosition(dir.file("back.imzML"), dir.file("back.ibd")), expectedText);
}

// In the grids that are not square, swapping columns and rows leads outside: (3, 2) of the 3 × 2
// grid would become (2, 3), where the imported file has no spectrum.
INSTANTIATE_TEST_SUITE_P(Fixtures, ExporterImzmlRoundTrip,
                         testing::Values(ExportGridCase{"square", 3, 3}, ExportGridCase{"wide", 3, 2},
                                         ExportGridCase{"tall", 2, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// The standard's example, imported and exported: both readers find the same spectra at the same
// positions in the export as in the original.
TEST(ExporterImzml, TheStandardsExampleComesBackAtItsPositions) {
  tavri::test::TempDir dir;
  const std::string example = std::string(TAVRI_TEST_DATA_DIR) + "/imzml/Example_Continuous";
  const auto storage = tavri::test::importImzml(example + ".imzML", dir.path() / "p.tvl", 100.0);
  ASSERT_NE(storage, nullptr);
  RecordingCallback callback;
  ExporterImzml().exportSpectra(storage->getSpectraGroups(), storage->getRootRegion(), kAllOfTheAxis, nullptr,
                                dir.file("back"), callback, false);
  ASSERT_TRUE(callback.errors_.empty()) << callback.errors_.front();
  const auto original = exporterPlainReadByPosition(example + ".imzML", example + ".ibd");
  // Guards the comparisons below. If the script failed to run, both maps would be empty and
  // therefore equal.
  EXPECT_EQ(original.size(), 9u);
  EXPECT_EQ(exporterPlainReadByPosition(dir.file("back.imzML"), dir.file("back.ibd")), original);
  EXPECT_EQ(exporterFileByPosition(dir.file("back.imzML"), dir.file("back.ibd")),
            exporterFileByPosition(example + ".imzML", example + ".ibd"));
}

TEST(ExporterImzml, SquareAxisAndCentroidExportsAreProcessed) {
  tavri::test::TempDir dir;
  tavri::test::ExportProject project = exporterProject();
  project.attributes = {{"AxisType", "Square"}};
  // Only the middle bin is above zero. Processed spectra leave zero bins out, so one point is
  // expected below, 5 at 201, and not three.
  project.spectra[0] = {0, 5, 0};
  const auto storage = project.build(dir.file("p.h5"));
  RecordingCallback callback;
  ExporterImzml().exportSpectra(storage->getSpectraGroups(), storage->getRootRegion(), kAllOfTheAxis, nullptr,
                                dir.file("square"), callback, false);
  ASSERT_TRUE(callback.errors_.empty());
  const std::string square = test::readImzmlPair(dir.file("square.imzML"), dir.file("square.ibd"));
  EXPECT_THAT(square, HasSubstr("mode processed\n"));
  EXPECT_THAT(square, HasSubstr("instrument MS:1001548 source:MS:1000075 analyzer:MS:1000079 detector:MS:1000624\n"));
  EXPECT_THAT(square, HasSubstr("spectrum=0 0 0 x=1 y=2 world=12.500000,-4.000000,0.000000 mz=201 intensities=5\n"));

  // A second project under another file name, since the first is still open in p.h5. It lacks the
  // AxisType attribute, so here the processed mode goes with the centroid flag and not with the
  // axis.
  const auto plain = exporterProject().build(dir.file("q.h5"));
  RecordingCallback centroid;
  // The first interval takes the bins 200 and 201, its upper end included, and the second takes
  // 202 alone, though it reaches far past the axis. Each yields one point: the m/z is the mean
  // weighted by intensity, and the intensity is the largest in the interval. For spot 1 that is 4
  // out of 2 and 4, not their sum 6.
  ExporterImzml().exportSpectra(plain->getSpectraGroups(), plain->getRootRegion(), {{199, 201}, {202, 300}},
                                nullptr, dir.file("centroid"), centroid, true);
  ASSERT_TRUE(centroid.errors_.empty());
  EXPECT_EQ(test::validateImzml(dir.file("centroid.imzML")), dir.file("centroid.imzML") + " validates\n");
  const std::string read = test::readImzmlPair(dir.file("centroid.imzML"), dir.file("centroid.ibd"));
  EXPECT_THAT(read, HasSubstr("mode processed\n"));
  EXPECT_THAT(read, HasSubstr("group spectrum MS:1000294 MS:1000127\n"));
  // Spot 1: 2 at 200 and 4 at 201 give (400 + 804) / 6; 6 at 202 alone.
  EXPECT_THAT(read, testing::ContainsRegex("spectrum spectrum=1 1 1 [^\n]* mz=200\\.666666666666[0-9]*,202 "
                                           "intensities=4,6\n"));
}

TEST(ExporterImzml, AnExistingOutputFileIsNamedAndNothingIsWritten) {
  tavri::test::TempDir dir;
  const auto storage = exporterProject().build(dir.file("p.h5"));
  // The temporary stream is closed at the end of the statement, so the file is on disk before the
  // export starts. Only the binary file's name is taken; the document's is free.
  std::ofstream(dir.file("Run.ibd")) << "old";
  RecordingCallback callback;
  ExporterImzml().exportSpectra(storage->getSpectraGroups(), storage->getRootRegion(), kAllOfTheAxis, nullptr,
                                dir.file("Run.imzML"), callback, false);
  EXPECT_THAT(callback.errors_, ElementsAre("File " + dir.file("Run.ibd") + " already exists."));
  // A refused export does not report itself finished, whereas a cancelled one does.
  EXPECT_EQ(callback.finished_, 0);
  EXPECT_THAT(exporterFilesIn(dir.path()), ElementsAre("Run.ibd", "p.h5"));
}

// With both names taken there is one error, not two, and it names the document. The old content
// must survive.
TEST(ExporterImzml, AnExistingDocumentIsNamedFirst) {
  tavri::test::TempDir dir;
  const auto storage = exporterProject().build(dir.file("p.h5"));
  std::ofstream(dir.file("Run.imzML")) << "old";
  std::ofstream(dir.file("Run.ibd")) << "old";
  RecordingCallback callback;
  ExporterImzml().exportSpectra(storage->getSpectraGroups(), storage->getRootRegion(), kAllOfTheAxis, nullptr,
                                dir.file("Run"), callback, false);
  EXPECT_THAT(callback.errors_, ElementsAre("File " + dir.file("Run.imzML") + " already exists."));
  EXPECT_EQ(test::exportFileBytes(dir.file("Run.imzML")), "old");
}

// 1,000 spots, 200 intervals of two bins each, centroids: processed, 12 bytes a point.
struct ExporterSpaceProject {
  // Declared before the storage, so it is destroyed after it: the project file is released before
  // the folder object goes.
  tavri::test::TempDir dir;
  std::shared_ptr<IStorage> storage;
  MzRange::Range intervals;

  ExporterSpaceProject() {
    tavri::test::ExportProject project;
    // Bins at 100, 101 … 499, all with intensity 1 in every spot, so no interval comes out empty.
    for (int bin = 0; bin < 400; ++bin) project.massAxis.push_back(100 + bin);
    project.spectra.assign(1000, std::vector<float>(400, 1.0F));
    storage = project.build(dir.file("p.h5"));
    // Interval k covers the bins 2k and 2k + 1, the last one 498 and 499. A centroid export writes
    // one point for each, 200 a spectrum.
    for (int k = 0; k < 200; ++k) intervals.push_back({100.0 + 2 * k, 101.0 + 2 * k});
  }
};

TEST(ExporterImzml, TheSpaceNeededCountsIdentifierMzAndIntensities) {
  ExporterSpaceProject project;
  // The two messages below must show "2.51772" with a point although the global locale would write
  // a comma.
  const test::CommaDecimalLocale german;
  tavri::test::LogCapture log;
  RecordingCallback callback;
  // (16 + 12 × 200 × 1,000) × 1.1 = 2,640,017.6: equal free space is not enough.
  exporterWithSpace(2640017)
      .exportSpectra(project.storage->getSpectraGroups(), project.storage->getRootRegion(), project.intervals,
                     nullptr, project.dir.file("Run"), callback, true);
  // 2,640,017.6 bytes divided by 1024 × 1024 is 2.51772 to six digits. The log line shows the same
  // figure for the free space, because the two differ by less than one byte.
  EXPECT_THAT(callback.errors_, ElementsAre("Not enough disk space for export. 2.51772MB are needed."));
  EXPECT_EQ(callback.finished_, 0);
  // The space is checked before any output is created, so there is nothing to clear away.
  EXPECT_FALSE(std::filesystem::exists(project.dir.file("Run.imzML")));
  EXPECT_FALSE(std::filesystem::exists(project.dir.file("Run.ibd")));
  EXPECT_THAT(log.messages("ExporterImzml"), ElementsAre("Available space on disk: 2.51772MB"));

  // A fresh callback, since the first one still holds the refusal.
  RecordingCallback enough;
  exporterWithSpace(2640018)
      .exportSpectra(project.storage->getSpectraGroups(), project.storage->getRootRegion(), project.intervals,
                     nullptr, project.dir.file("Run"), enough, true);
  EXPECT_TRUE(enough.errors_.empty());
  // The real size is 2,400,016 bytes. The factor 1.1 is a margin of the check only and does not
  // show in the file. A point takes 12 bytes: 8 for the m/z and 4 for the intensity.
  EXPECT_EQ(std::filesystem::file_size(project.dir.file("Run.ibd")), 16U + 12U * 200 * 1000);
}

// Where to cancel, counted in progress reports from 0.
struct CancelCase {
  const char* name;
  int stopAt;  // 0: during the binary data file; 200: while the document takes its spectra
};

class ExporterImzmlCancel : public testing::TestWithParam<CancelCase> {};

TEST_P(ExporterImzmlCancel, LeavesNoFile) {
  ExporterSpaceProject project;
  RecordingCallback callback;
  // stopAt counts from 0, and the callback is given one more: 0 becomes 1 and 200 becomes 201.
  callback.cancelFromProgress(GetParam().stopAt + 1);
  ExporterImzml().exportSpectra(project.storage->getSpectraGroups(), project.storage->getRootRegion(),
                                project.intervals, nullptr, project.dir.file("Run"), callback, true);
  // Shows that the chosen report was reached. An export with fewer reports would run to its end,
  // and the test would not have tried a cancel at all.
  EXPECT_TRUE(callback.cancelled());
  // Cancelling still ends with finished(), unlike a refusal, so a caller cannot take that call
  // alone as success.
  EXPECT_EQ(callback.finished_, 1);
  EXPECT_THAT(exporterFilesIn(project.dir.path()), ElementsAre("p.h5"));
}

INSTANTIATE_TEST_SUITE_P(Export, ExporterImzmlCancel,
                         testing::Values(CancelCase{"whileWritingTheBinaryFile", 0},
                                         CancelCase{"whileBuildingTheDocument", 200}),
                         [](const auto& info) { return std::string(info.param.name); });

// Throws from the second progress report on, as a failing read would halfway through.
bool exporterThrowsFromSecondProgress(const RecordingCallback::Report& report) {
  // Other kinds of report are let through. The first progress report passes too, so the exception
  // comes when writing is already under way.
  if (report.kind == RecordingCallback::Kind::Progress && report.progressReports >= 2) {
    throw std::runtime_error("read failed");
  }
  return false;
}

TEST(ExporterImzml, AnExceptionWhileWritingRemovesBothFilesAndPassesOn) {
  ExporterSpaceProject project;
  RecordingCallback callback(exporterThrowsFromSecondProgress);
  // ThrowsMessage needs something it can call, hence the lambda. The exception must arrive with
  // its own text, not wrapped or turned into a callback error.
  EXPECT_THAT([&] {
    ExporterImzml().exportSpectra(project.storage->getSpectraGroups(), project.storage->getRootRegion(),
                                  project.intervals, nullptr, project.dir.file("Run"), callback, true);
  }, testing::ThrowsMessage<std::runtime_error>(StrEq("read failed")));
  EXPECT_THAT(exporterFilesIn(project.dir.path()), ElementsAre("p.h5"));
}

// m/z values without a short binary form: 1200/11 = 109.0909..., 1/3 above 110, and one of
// more digits than a 32-bit float holds.
struct MzPrecisionCase {
  // A mass axis whose values must survive the way through the file bit for bit.
  const char* name;
  std::vector<double> massAxis;
};

class ExporterImzmlMzPrecision : public testing::TestWithParam<MzPrecisionCase> {};

// Exported and imported again, the project has the m/z values it held, and the file holds them
// exactly in the number type it declares.
TEST_P(ExporterImzmlMzPrecision, ARoundTripKeepsEveryMzValueExactly) {
  tavri::test::TempDir dir;
  tavri::test::ExportProject project;
  project.massAxis = GetParam().massAxis;
  // Spot k holds k + 1 in every bin; the intensities do not matter here, only that there are as
  // many as m/z values.
  for (int k = 0; k < 4; ++k) project.spectra.push_back(std::vector<float>(project.massAxis.size(), float(k + 1)));
  project.width = 2;
  project.pixelToWorld = tavri::test::exportPixelToWorld();
  const auto storage = project.build(dir.file("p.h5"));
  std::vector<double> held;
  // The reference is read from the storage and not taken from massAxis, so the comparison is with
  // what the project really holds.
  storage->getSpectraGroups()->getGlobalMassAxis()->getPositions(held);
  RecordingCallback callback;
  ExporterImzml().exportSpectra(storage->getSpectraGroups(), storage->getRootRegion(), kAllOfTheAxis, nullptr,
                                dir.file("Run"), callback, false);
  ASSERT_TRUE(callback.errors_.empty()) << callback.errors_.front();

  RecordingCallback reading;
  const importer::imzml::ImzmlFileQuery query(dir.file("Run.imzML"), reading);
  const importer::imzml::ImzmlSource source(query.validate().model(), dir.file("Run.ibd"), reading);
  ASSERT_TRUE(reading.errors_.empty()) << reading.errors_.front();
  // Compared with == on doubles, without a tolerance: one value rounded to 32 bits is enough to
  // fail.
  for (std::uint64_t k = 0; k < source.getNumberOfSpectra(); ++k) EXPECT_EQ(source.getSpectrum(k).mzValues, held);

  // The second half of the round trip: a whole project is imported from the file, and its global
  // axis must equal the first one's.
  const auto back = tavri::test::importImzml(dir.file("Run.imzML"), dir.path() / "back.tvl");
  ASSERT_NE(back, nullptr);
  std::vector<double> imported;
  back->getSpectraGroups()->getGlobalMassAxis()->getPositions(imported);
  EXPECT_EQ(imported, held);
}

// In "manyDigits" the first two values lie 0.000000001 apart. Near 1234 neighbouring 32-bit floats
// are about 0.00012 apart, so both would become the same number there.
INSTANTIATE_TEST_SUITE_P(
    Export, ExporterImzmlMzPrecision,
    testing::Values(MzPrecisionCase{"elevenths", {1200.0 / 11, 1201.0 / 11, 1202.0 / 11}},
                    MzPrecisionCase{"thirds", {110 + 1.0 / 3, 110 + 2.0 / 3, 111 + 1.0 / 3}},
                    MzPrecisionCase{"manyDigits", {1234.567891234, 1234.567891235, 2345.678901234}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExporterImzml, AnEmptyRegionIsRefusedBeforeAnyFile) {
  tavri::test::TempDir dir;
  const auto storage = exporterProject().build(dir.file("p.h5"));
  // A region below the root without any spots and with an empty outline. The intervals cover the
  // whole axis, so the region is the only thing wrong with this export.
  const auto empty = storage->addRegion(*storage->getRootRegion(), ObjectName("Empty"), {}, PolygonSet());
  RecordingCallback callback;
  ExporterImzml().exportSpectra(storage->getSpectraGroups(), empty, kAllOfTheAxis, nullptr, dir.file("Run"),
                                callback, false);
  EXPECT_THAT(callback.errors_, ElementsAre("Cannot export an empty region."));
  EXPECT_THAT(exporterFilesIn(dir.path()), ElementsAre("p.h5"));
}

}  // namespace
}  // namespace tavri::ms::exporter::imzml
