/*
 * Tests the CSV export of stored objects by comparing the written files with the full text
 * expected. An ExporterCSV is opened for a path, writes one object and then refuses a second;
 * comment lines about the origin come first, then an empty line, then the table for that kind of
 * object. Most tests build a small project in one temporary folder and export into another, so
 * that a folder listing shows exactly what the exporter left behind. The clock is held fixed
 * throughout, since the files contain times.
 */
#include <boost/numeric/interval.hpp>
#include <boost/numeric/ublas/matrix.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <filesystem>
#include <limits>
#include <locale>
#include <stdexcept>
#include <string>
#include <vector>

#include "tavri/Callback.h"
#include "tavri/ms/CorrelationMzRange.h"
#include "tavri/ms/HypothesisTestMzRange.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Labels.h"
#include "tavri/ms/LdaModel.h"
#include "tavri/ms/MeanSpectrum.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/PCA.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/ThresholdMzRange.h"
#include "tavri/ms/exporter/ExporterCSV.h"
#include "tests/support/FixedLocalTime.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/exporter/ExportChecks.h"
#include "tests/tavri/ms/exporter/imzml/ExportFiles.h"
#include "tests/tavri/ms/exporter/imzml/ExportProject.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace tavri::ms::exporter {
namespace {

using imzml::test::CommaDecimalLocale;
using tavri::test::RecordingCallback;
using imzml::test::exportFileBytes;
using test::folderNames;
using Interval = MzRange::Interval;

// The value that marks a spot without a label. It is written to the file as the plain number
// 18446744073709551615.
constexpr std::uint64_t kCsvNoLabel = std::numeric_limits<std::uint64_t>::max();
const std::string kStamp = "26-03-05 07:08:09";  // FixedLocalTime's moment

// Fills the matrix from values listed row by row: with three columns, k = 4 goes to row 1, column
// 1. The list must have exactly rows * columns values, as more would run past the last row and
// fewer would leave elements unset.
StorageMatrix csvMatrix(std::size_t rows, std::size_t columns, const std::vector<double>& rowMajor) {
  StorageMatrix matrix(rows, columns);
  for (std::size_t k = 0; k < rowMajor.size(); ++k) matrix(k / columns, k % columns) = rowMajor[k];
  return matrix;
}

// Four spectra over the m/z values 100, 200, 300, 400; spot k at pixel (k, 1) of a raster of
// 20 µm pixels shifted by (12.5, -4), so at world (20 k + 12.5, 16).
class CsvProject : public testing::Test {
protected:
  // The members are constructed before this body runs, so the folder exists and the clock is
  // already fixed when the project and its creation times are written.
  CsvProject() {
    storage_ = tavri::test::buildProjectAt(
        projectFile(), {100, 200, 300, 400}, {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}},
        {{0, 0, 1}, {0, 1, 1}, {0, 2, 1}, {0, 3, 1}}, {tavri::test::exportPixelToWorld()});
  }
  std::string projectFile() const { return projectDir_.file("p.tvl"); }
  std::string csvFile() const { return dir_.file("out.csv"); }
  /// The file's lines after the comment lines of the exporter and the object and the empty line.
  std::string body() const {
    // Cuts at the first empty line only, so empty lines inside a table stay in the result. When
    // there is none, the whole file is returned behind a note, and the failing comparison then
    // shows what was written.
    const std::string bytes = exportFileBytes(csvFile());
    const std::size_t start = bytes.find("\n\n");
    return start == std::string::npos ? "(no empty line) " + bytes : bytes.substr(start + 2);
  }
  // Fits exports made with the comment "Tavri Lab Version 2.1" alone. The export time and the
  // creation time are equal because both are read from the fixed clock.
  std::string header(const StorageObject& object) const {
    return "# Exported with Tavri Lab Version 2.1\n# Export time: " + kStamp +
           "\n# Generated from file: " + projectFile() + "\n# Object Full Name: " + object.getName().toString() +
           "\n# Object ID: " + object.getId() + "\n# Object type: " + object.getType() +
           "\n# Object creation time: " + kStamp + "\n\n";
  }
  std::shared_ptr<SamplePositions> axis(const std::vector<double>& positions) {
    return storage_->addSamplePositions(ObjectName("Axis"), positions);
  }
  /// What python's csv and numpy read from the written file.
  std::string readBack() const {
    // The error output and a failing exit status become part of the returned text, so a script
    // that cannot run fails the comparison with its own message.
    return test::exportCheck("/usr/bin/python3 '" TAVRI_EXPORTER_CSV_DIR "/csv_values.py' '" + csvFile() + "'");
  }

  // First among the members, so the clock is fixed before the project is created and released
  // after everything else is gone.
  tavri::test::FixedLocalTime time_;
  tavri::test::TempDir projectDir_;  // beside the exports: the project keeps a journal file
  tavri::test::TempDir dir_;
  std::shared_ptr<IStorage> storage_;
};

// given is the path handed to the exporter and written the file name that must result;
// exportedWith is its comment text and start the first line it must produce, or nothing.
struct CsvStartCase {
  const char* name;
  std::string given;
  std::string exportedWith;
  std::string written;
  std::string start;
};

class CsvStart : public testing::TestWithParam<CsvStartCase> {};

// An object without a table of its own gives the comment lines and the empty line only.
TEST_P(CsvStart, WritesTheCommentLinesToTheCsvPath) {
  const auto& c = GetParam();
  const tavri::test::FixedLocalTime time;
  tavri::test::TempDir projectDir;
  tavri::test::TempDir dir;
  const auto storage = tavri::test::buildProject(projectDir.file("p.tvl"), {100}, {{1}});
  const auto normalization = storage->addNormalization(ObjectName("TIC"), {2}, 1);
  // The exporter is a temporary that ends with this statement, so its file is complete before it
  // is read below.
  ExporterCSV(dir.file(c.given), c.exportedWith).writeObject(normalization);
  EXPECT_EQ(exportFileBytes(dir.file(c.written)),
            c.start + "# Export time: " + kStamp + "\n# Generated from file: " + projectDir.file("p.tvl") +
                "\n# Object Full Name: TIC\n# Object ID: " + normalization->getId() +
                "\n# Object type: Normalization\n# Object creation time: " + kStamp + "\n\n");
  // The exact listing also shows that no second file, such as a temporary one, remains.
  EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{c.written});
}

// The ending is compared with case, so a.CSV gets another .csv. An empty comment leaves out its
// line altogether, and a line break in the comment becomes a space, as the rest would otherwise
// stand on a line without its #.
INSTANTIATE_TEST_SUITE_P(Csv, CsvStart,
                         testing::Values(CsvStartCase{"Plain", "a", "Tavri Lab Version 2.1", "a.csv",
                                                      "# Exported with Tavri Lab Version 2.1\n"},
                                         CsvStartCase{"Csv", "a.csv", "X", "a.csv", "# Exported with X\n"},
                                         CsvStartCase{"Capitals", "a.CSV", "", "a.CSV.csv", ""},
                                         CsvStartCase{"LineBreakInComment", "a", "Tavri\nLab", "a.csv",
                                                      "# Exported with Tavri Lab\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CsvErrors, AFileThatCannotBeOpenedIsReportedAndNothingIsLeft) {
  tavri::test::TempDir dir;
  // The constructor itself throws, before an object is given to it: here because the parent folder
  // does not exist, below because a folder already has the name of the file.
  EXPECT_THAT(
      [&] { ExporterCSV(dir.file("missing/a"), ""); },
      testing::ThrowsMessage<std::runtime_error>(testing::StrEq("ExporterCSV: Unable to open file for export")));
  std::filesystem::create_directory(dir.file("folder.csv"));
  EXPECT_THAT(
      [&] { ExporterCSV(dir.file("folder.csv"), ""); },
      testing::ThrowsMessage<std::runtime_error>(testing::StrEq("ExporterCSV: Unable to open file for export")));
  // An exporter that wrote no object leaves no file.
  { ExporterCSV unused(dir.file("a"), "X"); }
  EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"folder.csv"});
}

TEST_F(CsvProject, AFailedWriteThrowsAndLeavesNoFile) {
  // Stored before the limit is set, since the limit holds for all files of the process, the
  // project included.
  const auto normalization = storage_->addNormalization(ObjectName("TIC"), {1, 2, 3, 4}, 1);
  {
    ExporterCSV exporter(csvFile(), "");
    // The lines for the two times and the object type alone take 33 + 42 + 29 = 104 bytes, so 100
    // cannot hold the file. Declared after the exporter, the limit is lifted before the exporter
    // is destroyed.
    const test::FileSizeLimit limit(100);
    EXPECT_THAT(
        [&] { exporter.writeObject(normalization); },
        testing::ThrowsMessage<std::runtime_error>(testing::StrEq("ExporterCSV: Unable to write file " + csvFile())));
  }
  // Checked after the block, when the exporter is gone and has had its chance to remove the
  // partial file.
  EXPECT_TRUE(folderNames(dir_.path()).empty());
}

TEST_F(CsvProject, ASecondWriterIsRefused) {
  const auto normalization = storage_->addNormalization(ObjectName("TIC"), {1, 2, 3, 4}, 1);
  ExporterCSV exporter(csvFile(), "");
  exporter.writeObject(normalization);
  EXPECT_THAT(
      [&] { exporter.writeObject(normalization); },
      testing::ThrowsMessage<std::logic_error>(testing::StrEq("ExporterCSV: the file has already been written")));
}

TEST_F(CsvProject, ThresholdRangesListTheirValuesAndPValues) {
  const auto positions = axis({100, 200, 300});
  // Values are stored as floats: these are exact in float.
  const auto threshold = storage_->addThresholdMzRange(*positions, {0.5, -1.25, 3}, ObjectName("T"), 0);
  // The DataDescription becomes the title of the value column. The correlation range below has
  // none, which leaves its title empty but keeps the separators: "m/z, , P-Values".
  threshold->setMetaValue("DataDescription", "Correlation");
  ExporterCSV(csvFile(), "Tavri Lab Version 2.1").writeThresholdMzRange(threshold);
  EXPECT_EQ(exportFileBytes(csvFile()), header(*threshold) + "m/z, Correlation\n100, 0.5\n200, -1.25\n300, 3\n");

  const auto correlation =
      storage_->addCorrelationMzRange(*positions, {0.5, -1.25, 3}, {0.25, 0.0625, 0.5}, ObjectName("C"), 0, 0.05, 1);
  ExporterCSV(dir_.file("c"), "").writeThresholdMzRange(correlation);
  EXPECT_THAT(exportFileBytes(dir_.file("c.csv")),
              testing::EndsWith("\n\nm/z, , P-Values\n100, 0.5, 0.25\n200, -1.25, 0.0625\n300, 3, 0.5\n"));
}

// Benjamini–Hochberg of 0.125, 0.5, 0.25: ranks 1, 3, 2 give 0.375, 0.5, 0.375, which the running
// minimum from the largest rank down keeps.
TEST_F(CsvProject, HypothesisTestRangesListRawThenAdjustedPValues) {
  const auto pValues =
      storage_->addHypothesisTestMzRange(*axis({100, 200, 300}), {0.125, 0.5, 0.25}, ObjectName("H"), 0.05);
  pValues->setMetaValue("DataDescription", "p-Value");
  ExporterCSV(csvFile(), "").writeThresholdMzRange(pValues);
  // The rows follow the mass axis, not the ranks, so the largest p-value stays in the middle row.
  EXPECT_EQ(body(), "m/z, p-Value, Corrected P-Values\n100, 0.125, 0.375\n200, 0.5, 0.5\n300, 0.25, 0.375\n");
}

TEST_F(CsvProject, ComponentAnalysesGiveLoadingsAndScores) {
  // Two components over the m/z values 100 and 200, scores for the spots 1 and 3.
  const auto pca = storage_->addPca(*axis({100, 200}), ObjectName("PCA"), csvMatrix(2, 2, {0.5, 0.25, 1.5, -2}),
                                    csvMatrix(2, 2, {1, 2, 3, 4}), {}, {}, {}, {}, {}, {1, 3}, nullptr, 0, 0);
  // The last argument selects the table: 1 writes the loadings, 0 the scores.
  ExporterCSV(csvFile(), "").writeComponentAnalysis(pca, 1);
  EXPECT_EQ(body(), "m/z, Component 1, Component 2\n100, 0.5, 0.25\n200, 1.5, -2\n");
  ExporterCSV(dir_.file("scores"), "").writeComponentAnalysis(pca, 0);
  EXPECT_THAT(exportFileBytes(dir_.file("scores.csv")),
              testing::EndsWith("\n\nSpot index, Coefficient 1, Coefficient 2\n1, 1, 3\n3, 2, 4\n"));

  // Class names of a classifier's projection name the columns; a comma in one is quoted.
  pca->setMetaValue("NameOfClass0", "Tumour");
  pca->setMetaValue("NameOfClass1", "Stroma, fat");
  // The comma separates columns, so without the quotes this name would be read as two titles and
  // the header would have four columns over rows of three.
  ExporterCSV(dir_.file("named"), "").writeComponentAnalysis(pca, 0);
  EXPECT_THAT(exportFileBytes(dir_.file("named.csv")),
              testing::EndsWith("\n\nSpot index, Tumour, \"Stroma, fat\"\n1, 1, 3\n3, 2, 4\n"));
}

// [100, 102] and [101, 103] shrink about their centres 101 and 102 to meet at 101.5; the second
// starts one ulp above, which 15 digits do not show.
TEST_F(CsvProject, LdaModelsListConstantsGroupMeansAndSplitIntervals) {
  // The intervals are passed with the higher one first and are written in ascending order. Each
  // loses 0.5 at both ends, so [100, 102] becomes [100.5, 101.5] and keeps its centre.
  const auto model =
      storage_->addLdaModel(ObjectName("LDA"), {1.5, -2}, csvMatrix(2, 3, {1, 2, 3, 4, 5, 6}), StorageMatrix(), {}, {},
                            {Interval(101, 103), Interval(100, 102)}, 0, nullptr, nullptr);
  ExporterCSV(csvFile(), "").writeLdaModel(model, true, Quantity());
  // The sections are separated by empty lines of their own, and the title of the last one ends
  // with a space before the line break.
  EXPECT_EQ(body(),
            "Coefficients\n1.5, -2\n\nGroup Means\n1, 2, 3\n4, 5, 6\n\nMz Intervals: \n100.5, 101.5\n101.5, 102.5\n");
}

TEST_F(CsvProject, LabelsListSpotIndexSpotNameAndLabel) {
  MetaInformation global = storage_->getGlobalMetaInformation();
  global.setPath("");
  // One text holds the names of all spots, separated by commas and looked up by spot index. Spot 2
  // therefore gets r2, although it is the second spot in the list of labels.
  global.setValue("Dornet importer/SpotNames", "r0,r1,r2");
  storage_->setGlobalMetaInformation(global);
  // The labels run parallel to the spots in the second list, so spot 2 is the one without a label.
  const auto labels = storage_->addLabels(ObjectName("Seg"), {4, kCsvNoLabel, 0}, {0, 2, 3});
  ExporterCSV(csvFile(), "").writeObject(labels);
  // Spot 3 lies beyond the names.
  EXPECT_EQ(body(), "SpotIndex, DornetSpotName, Label\n0, r0, 4\n2, r2, 18446744073709551615\n3, , 0\n");
}

// The project file keeps variances with every mean spectrum, so all four columns are written.
TEST_F(CsvProject, MeanSpectraListIntensitiesVariancesAndSkyline) {
  const auto root = storage_->getRootRegion();
  const auto normalization = storage_->addNormalization(ObjectName("TIC"), {1, 2, 3, 4}, 1);
  const auto mean = storage_->addMeanSpectrum(*root, normalization, {7, 8.25, 9, 10}, {0.5, 1, 2, 4},
                                              {13, 14, 15, 16.5}, ObjectName("Mean"), root->getSpots());
  ASSERT_TRUE(mean);
  ExporterCSV(csvFile(), "").writeObject(mean);
  // The line for the normalisation comes after the empty line that ends the object's comments and
  // is followed by an empty line of its own, so here it belongs to the body.
  EXPECT_EQ(
      body(),
      "# Normalization: TIC\n\nm/z, intensities, variances, skyline\n100, 7, 0.5, 13\n200, 8.25, 1, 14\n300, 9, 2, 15\n"
      "400, 10, 4, 16.5\n");
}

TEST_F(CsvProject, RegionsListTheirSpotsWithTheirCoordinates) {
  const auto root = storage_->getRootRegion();
  const auto region = storage_->addRegion(*root, ObjectName("Left"), std::vector<std::uint64_t>{0, 2});
  ExporterCSV(csvFile(), "").writeObject(region);
  const std::string bytes = exportFileBytes(csvFile());
  // The full name is the path through the parent regions, joined with a slash.
  EXPECT_THAT(bytes, testing::HasSubstr("\n# Object Full Name: " + root->getName().toString() + "/Left\n"));
  // Spot 2 at pixel (2, 1) lies at x = 20 * 2 + 12.5 = 52.5 and y = 20 * 1 - 4 = 16. The
  // coordinates are world positions, not pixels.
  EXPECT_EQ(body(), "Spot index, x, y\n0, 12.5, 16\n2, 52.5, 16\n");
}

struct SpectraCase {
  const char* name;
  bool inColumns;
  bool normalized;
  std::string expected;
};

// Adds the parameter through WithParamInterface, because CsvProject already derives from
// testing::Test and TestWithParam would bring in that base a second time.
class CsvSpectra : public CsvProject, public testing::WithParamInterface<SpectraCase> {};

// The spots 1 and 3 at the bins of 200 and 300 (both inside [150, 310]); the normalisation
// divides spot 1 by 2 and spot 3 by 4.
TEST_P(CsvSpectra, WritesTheSelectedBinsOfTheSpots) {
  const auto& c = GetParam();
  const auto root = storage_->getRootRegion();
  const auto region = storage_->addRegion(*root, ObjectName("Pair"), std::vector<std::uint64_t>{1, 3});
  const auto normalization = storage_->addNormalization(ObjectName("TIC"), {1, 2, 3, 4}, 1);
  RecordingCallback callback;
  ExporterCSV(csvFile(), "")
      .writeSpectraGroup(storage_->getSpectraGroups(), region, {Interval(150, 310)}, "Peaks",
                         c.normalized ? normalization : nullptr, c.inColumns, callback);
  const std::string bytes = exportFileBytes(csvFile());
  EXPECT_THAT(bytes, testing::HasSubstr("\n# Object type: Region\n# Object creation time: " + kStamp +
                                        "\n# MzRange Name: Peaks\n# Normalization: " + (c.normalized ? "TIC" : "None") +
                                        "\n\n"));
  // The titles count spots from 1, so index 1 appears as Spot 2, unlike the tables that list the
  // spot index itself. Normalised, spot index 1 gives 6 / 2 = 3 and 7 / 2 = 3.5, and spot index 3
  // gives 14 / 4 = 3.5 and 15 / 4 = 3.75.
  EXPECT_EQ(body(), c.expected);
  EXPECT_EQ(callback.statuses_, (std::vector<std::string>{"Creating file", "Collecting information", "Exporting"}));
  // Two lines: a step of 1, so progress after each.
  EXPECT_EQ(callback.progress_, (std::vector<double>{0, 50}));
  EXPECT_TRUE(callback.errors_.empty());
  EXPECT_EQ(callback.finished_, 1);
}

// The column layout is the row layout transposed, with the m/z values down the side and one column
// for each spot.
INSTANTIATE_TEST_SUITE_P(
    Csv, CsvSpectra,
    testing::Values(SpectraCase{"Rows", false, false, "m/z, 200, 300\nSpot 2, 6, 7\nSpot 4, 14, 15\n"},
                    SpectraCase{"RowsNormalized", false, true, "m/z, 200, 300\nSpot 2, 3, 3.5\nSpot 4, 3.5, 3.75\n"},
                    SpectraCase{"Columns", true, false, "m/z, Spot 2, Spot 4\n200, 6, 14\n300, 7, 15\n"},
                    SpectraCase{"ColumnsNormalized", true, true, "m/z, Spot 2, Spot 4\n200, 3, 3.5\n300, 3.5, 3.75\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CsvProject, SpectraOutsideTheIntervalsGiveTheErrorAndNoFile) {
  RecordingCallback callback;
  ExporterCSV(csvFile(), "")
      .writeSpectraGroup(storage_->getSpectraGroups(), storage_->getRootRegion(), {Interval(500, 600)}, "Far", nullptr,
                         false, callback);
  // The message reaches the caller through the callback and not as an exception, so the call
  // returns normally and the missing file is the other sign of failure.
  EXPECT_EQ(callback.errors_, std::vector<std::string>{"The SpectraGroup does not contain data for the given MzRange"});
  EXPECT_TRUE(folderNames(dir_.path()).empty());
}

TEST_F(CsvProject, ACancelledSpectraExportLeavesNoFile) {
  RecordingCallback callback;
  // Cancels from the second progress report on. The root region has four spots and so four lines
  // of 25 percent each, which makes 25 the last value reported.
  callback.cancelFromProgress(2);
  ExporterCSV(csvFile(), "")
      .writeSpectraGroup(storage_->getSpectraGroups(), storage_->getRootRegion(), {Interval(0, 1000)}, "All", nullptr,
                         false, callback);
  EXPECT_EQ(callback.progress_, (std::vector<double>{0, 25}));
  // A cancelled export still reports that it finished, so finished alone does not mean that a file
  // exists.
  EXPECT_EQ(callback.finished_, 1);
  EXPECT_TRUE(folderNames(dir_.path()).empty());
}

// Under a "," decimal locale numbers keep their "." and the process locale stays as it was.
TEST_F(CsvProject, NumpyReadsTheStoredDoublesUnderACommaLocale) {
  // Stored as floats: 2^-13, 100.125 and 1234567.5 are exact, 1/3 becomes 0.333333343267440796...
  const auto pValues = storage_->addHypothesisTestMzRange(*axis({0.0001220703125, 100.125, 1234567.5}),
                                                          {std::ldexp(1.0, -40), 1.0 / 3, 0.5}, ObjectName("H"), 0.05);
  pValues->setMetaValue("DataDescription", "p-Value");
  // Copied into a string because the pointer from setlocale may be overwritten by a later call,
  // such as the ones that switch to the comma locale.
  const std::string cLocale = std::setlocale(LC_ALL, nullptr);
  {
    const CommaDecimalLocale comma;
    ExporterCSV(csvFile(), "").writeThresholdMzRange(pValues);
    // Asked while the comma locale is still in force: the exporter has to write its points without
    // replacing the global C++ locale.
    EXPECT_EQ(std::use_facet<std::numpunct<char>>(std::locale()).decimal_point(), ',');
  }
  EXPECT_EQ(std::setlocale(LC_ALL, nullptr), cLocale);
  // At 15 significant digits: 2^-40 = 9.094947017729282...e-13; Benjamini–Hochberg gives it
  // 3 × 2^-40 = 2.7284841053187847...e-12, and the stored 1/3 × 3 / 2 = 0.50000001... gives way to
  // the 0.5 of the largest rank.
  EXPECT_EQ(readBack(),
            "m/z|p-Value|Corrected P-Values\n"
            "0.0001220703125 9.09494701772928e-13 2.72848410531878e-12\n"
            "100.125 0.333333343267441 0.5\n"
            "1234567.5 0.5 0.5\n");
}

TEST(CanExportToCsv, OffersTheObjectsWithATable) {
  const tavri::test::FixedLocalTime time;
  tavri::test::TempDir dir;
  const auto storage = tavri::test::buildProject(dir.file("p.tvl"), {100, 200}, {{1, 2}});
  const auto positions = storage->addSamplePositions(ObjectName("Axis"), {100, 200});
  EXPECT_TRUE(canExportToCsv(storage->addThresholdMzRange(*positions, {1, 2}, ObjectName("T"), 0)));
  EXPECT_TRUE(canExportToCsv(storage->addLabels(ObjectName("L"), {0}, {0})));
  EXPECT_TRUE(canExportToCsv(storage->getRootRegion()));
  EXPECT_TRUE(canExportToCsv(storage->addPca(*positions, ObjectName("PCA"), csvMatrix(2, 1, {1, 2}),
                                             csvMatrix(1, 1, {1}), {}, {}, {}, {}, {}, {0}, nullptr, 0, 0)));
  // Mass ranges, sample positions and normalisations have no table. A normalisation can still be
  // passed to writeObject, which then gives the comment lines alone, so this answer tells what is
  // worth offering and not what the exporter accepts.
  EXPECT_FALSE(canExportToCsv(storage->addMzRange({Interval(1, 2)}, ObjectName("R"))));
  EXPECT_FALSE(canExportToCsv(positions));
  EXPECT_FALSE(canExportToCsv(storage->addNormalization(ObjectName("N"), {1}, 1)));
}

}  // namespace
}  // namespace tavri::ms::exporter
