/*
 * Pins down the exact text that the result list, clustering and clustering tree writers produce,
 * and how they fail. The first part calls the writers directly with small hand-made inputs; the
 * RastovueProject fixture then goes through exportToRastovue with objects stored in a project and
 * expects the same formats. Expected texts are put together from shared constants and helpers, so
 * a change of format shows up in both parts. Tests write into temporary folders, and many also
 * compare the folder listing, which catches a wrong suffix or a leftover file. The result list
 * writer also depends on two process-wide settings, which a guard object sets and resets around a
 * test.
 */
#include <boost/numeric/interval.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "tavri/ms/IStorage.h"
#include "tavri/ms/InteractiveLabels.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/exporter/ExporterRastovue.h"
#include "tavri/ms/exporter/writeClustering.h"
#include "tavri/ms/exporter/writeResultList.h"
#include "tavri/ms/importer/dornet/ResultListFile.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/exporter/ExportChecks.h"
#include "tests/tavri/ms/exporter/imzml/ExportFiles.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace tavri::ms::exporter {
namespace {

using imzml::test::exportFileBytes;
using math::clustering::MergeStep;
using test::folderNames;
using test::xmlProblems;
using Interval = MzRange::Interval;

// The largest 64-bit value marks a spot without a label. It must not count as a label when the
// largest one is sought, or the writer would try to list classes up to it.
constexpr std::uint64_t kRastovueNoLabel = std::numeric_limits<std::uint64_t>::max();

// last_modified is expected to be empty, so the text is the same on every run and can be compared
// byte for byte.
const std::string kResultListStart =
    "<ImagingResults RastovueVersion=\"3.0\" last_modified=\"\" created=\"Tavri export\">\r\n";
const std::string kResultListEnd = "</ImagingResults>\r\n";

// Masses come in as finished text, so the cases spell out the four decimals they expect. The
// colour is inserted as it is, which means a case with special characters has to pass it already
// escaped.
std::string resultLine(int name, const std::string& colour, const std::string& minMass, const std::string& maxMass) {
  return "<Result Type=\"PkFilter\" Name=\"" + std::to_string(name) + "\" Color=\"" + colour +
         "\" Show=\"0\" MinIntensity=\"0\" IntensityThreshold=\"100\" AbsIntens=\"0\" LogScale=\"0\" MinMass=\"" +
         minMass + "\" MaxMass=\"" + maxMass + "\" Integrate=\"0\" FindMass=\"0\" RelMass=\"1\"></Result>\r\n";
}

// Sets the two process-wide settings for one test and puts the defaults back.
class ResultListSettings {
public:
  // The writer takes no width or split argument, so the object has to be alive while
  // writeResultList runs.
  ResultListSettings(const Quantity& width, bool split) {
    resultListIntervalWidth = width;
    resultListSplitOverlaps = split;
  }
  // Runs also when a test leaves early through a failed assertion or an exception, so the next
  // test starts from the defaults. It sets fixed defaults and not the earlier values, so an inner
  // object would also end the settings of an outer one.
  ~ResultListSettings() {
    resultListIntervalWidth = Quantity();
    resultListSplitOverlaps = false;
  }
  // A copy would reset the settings when it is destroyed, while the first object is still in use.
  ResultListSettings(const ResultListSettings&) = delete;
  ResultListSettings& operator=(const ResultListSettings&) = delete;
};

// One input with the full text expected for it. The name becomes part of the test's name, so it
// has to be unique within the suite and made of letters, digits or underscores.
struct ResultListCase {
  const char* name;
  MzRange::Range intervals;
  // One colour per interval given, even where merging or dropping leaves fewer lines in the file.
  std::vector<std::string> colours;
  Quantity width;
  bool split;
  std::string expected;
};

class WriteResultList : public testing::TestWithParam<ResultListCase> {};

TEST_P(WriteResultList, WritesTheIntervalsInAscendingOrderWithCrLfLines) {
  const auto& c = GetParam();
  tavri::test::TempDir dir;
  // Has to stand before the write, since the settings are read from the globals and not from the
  // call.
  const ResultListSettings settings(c.width, c.split);
  writeResultList(c.intervals, c.colours, dir.file("list.vrl"));
  EXPECT_EQ(exportFileBytes(dir.file("list.vrl")), c.expected);
  EXPECT_EQ(xmlProblems(dir.file("list.vrl")), "");
  // The list must be the only entry, so a temporary file left by the writer fails the test.
  EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"list.vrl"});
}

const std::vector<std::string> kBlue2 = {"#5555ff", "#5555ff"};

// The split flag decides what becomes of overlaps. Without it, [100, 102] and [101, 103] become
// one line from 100 to 103. With it, they stay two lines that meet at 101.5, and the step of one
// ulp vanishes in four decimals. An interval wholly inside another, such as [102, 103] in [100,
// 110], gets no line of its own when splitting. The width applies to the whole interval: 0.2 about
// 500 gives 499.9 to 500.1, not 499.8 to 500.2.
INSTANTIATE_TEST_SUITE_P(
    ResultLists, WriteResultList,
    testing::Values(
        // Descending input comes out ascending; Name counts the written lines.
        ResultListCase{"TwoIntervals",
                       {Interval(612, 612.5), Interval(500.1, 500.3)},
                       kBlue2,
                       Quantity(),
                       false,
                       kResultListStart + resultLine(0, "#5555ff", "500.1000", "500.3000") +
                           resultLine(1, "#5555ff", "612.0000", "612.5000") + kResultListEnd},
        ResultListCase{"Empty", {}, {}, Quantity(), false, kResultListStart + kResultListEnd},
        // Overlap [101, 102]: both shrink about their centres 101 and 102 to meet at 101.5, the
        // second starting one ulp above it.
        ResultListCase{"OverlapSplit",
                       {Interval(100, 102), Interval(101, 103)},
                       kBlue2,
                       Quantity(),
                       true,
                       kResultListStart + resultLine(0, "#5555ff", "100.5000", "101.5000") +
                           resultLine(1, "#5555ff", "101.5000", "102.5000") + kResultListEnd},
        ResultListCase{"InsideDropped",
                       {Interval(100, 110), Interval(102, 103)},
                       kBlue2,
                       Quantity(),
                       true,
                       kResultListStart + resultLine(0, "#5555ff", "100.0000", "110.0000") + kResultListEnd},
        ResultListCase{"OverlapMerged",
                       {Interval(100, 102), Interval(101, 103)},
                       kBlue2,
                       Quantity(),
                       false,
                       kResultListStart + resultLine(0, "#5555ff", "100.0000", "103.0000") + kResultListEnd},
        // A point widened to 0.2 Da about its centre.
        ResultListCase{"Widened",
                       {Interval(500, 500)},
                       {"#5555ff"},
                       Quantity(0.2, QuantityUnit::DALTON),
                       false,
                       kResultListStart + resultLine(0, "#5555ff", "499.9000", "500.1000") + kResultListEnd},
        ResultListCase{"ColourEscaped",
                       {Interval(1, 2)},
                       {"<b>&\""},
                       Quantity(),
                       false,
                       kResultListStart + resultLine(0, "&lt;b&gt;&amp;&quot;", "1.0000", "2.0000") + kResultListEnd}),
    [](const auto& info) { return std::string(info.param.name); });

struct SuffixCase {
  const char* name;
  std::string given;
  std::string written;
};

class ResultListSuffix : public testing::TestWithParam<SuffixCase> {};

TEST_P(ResultListSuffix, AppendsVrlUnlessThePathEndsWithItExactly) {
  tavri::test::TempDir dir;
  // An empty list is enough here, because the writer still creates a file with the opening and
  // closing lines.
  writeResultList({}, {}, dir.file(GetParam().given));
  EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{GetParam().written});
}

// The comparison is case-sensitive and a different extension is kept, not replaced: x.VRL becomes
// x.VRL.vrl and x.xml becomes x.xml.vrl.
INSTANTIATE_TEST_SUITE_P(ResultLists, ResultListSuffix,
                         testing::Values(SuffixCase{"Plain", "x", "x.vrl"}, SuffixCase{"Vrl", "x.vrl", "x.vrl"},
                                         SuffixCase{"Capitals", "x.VRL", "x.VRL.vrl"},
                                         SuffixCase{"Xml", "x.xml", "x.xml.vrl"},
                                         SuffixCase{"ShorterThanSuffix", "vrl", "vrl.vrl"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ResultListRoundTrip, TheResultListReaderReadsTheWrittenIntervals) {
  tavri::test::TempDir dir;
  // The bounds have at most three decimals and are exact in binary, so four written decimals lose
  // nothing and the doubles can be compared with EXPECT_EQ. The intervals go in descending and are
  // read back ascending.
  writeResultList({Interval(700.25, 700.75), Interval(100.5, 101.125)}, kBlue2, dir.file("r"));
  const auto ranges = importer::dornet::ResultListFile(dir.file("r.vrl")).getMassRanges();
  // ASSERT stops the test here, since the lines below index into the ranges.
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges[0].lower(), 100.5);
  EXPECT_EQ(ranges[0].upper(), 101.125);
  EXPECT_EQ(ranges[1].lower(), 700.25);
  EXPECT_EQ(ranges[1].upper(), 700.75);
}

TEST(ResultListErrors, TooFewColoursAreRefused) {
  tavri::test::TempDir dir;
  EXPECT_THAT(
      [&] { writeResultList({Interval(1, 2)}, {}, dir.file("r")); },
      testing::ThrowsMessage<std::invalid_argument>(testing::StrEq("A result list needs one colour per interval")));
  // The refusal must leave nothing behind, neither the target nor a partly written file.
  EXPECT_TRUE(folderNames(dir.path()).empty());
}

// Every writer names the file it could not create.
TEST(ExportFileErrors, AFileThatCannotBeCreatedThrowsWithItsPath) {
  tavri::test::TempDir dir;
  // The folder "missing" is never created, so no file can be opened below it. The messages are
  // expected to name the path with its suffix added, not the path as given.
  const std::string missing = dir.file("missing") + "/out";
  EXPECT_THAT([&] { writeResultList({}, {}, missing); },
              testing::ThrowsMessage<std::runtime_error>(testing::StrEq("Unable to create file " + missing + ".vrl")));
  EXPECT_THAT([&] { writeClustering({0}, {"a"}, missing); },
              testing::ThrowsMessage<std::runtime_error>(testing::StrEq("Unable to create file " + missing + ".xml")));
  EXPECT_THAT([&] { writeClusteringTree({}, {"a"}, missing); },
              testing::ThrowsMessage<std::runtime_error>(testing::StrEq("Unable to create file " + missing + ".xml")));
  // A folder in the target's place is not overwritten either.
  std::filesystem::create_directory(dir.file("taken.vrl"));
  EXPECT_THAT(
      [&] { writeResultList({}, {}, dir.file("taken.vrl")); },
      testing::ThrowsMessage<std::runtime_error>(testing::StrEq("Unable to create file " + dir.file("taken.vrl"))));
}

TEST(ExportFileErrors, AWriteThatFailsLeavesTheOldFileAndNoTemporaryOne) {
  tavri::test::TempDir dir;
  {
    // The block closes the stream, so the old text is on disk before the writer runs.
    std::ofstream old(dir.file("r.vrl"));
    old << "old list";
  }
  {
    // The opening line of the list alone is longer than 40 bytes, so the write has to fail part
    // way. The block ends the limit before the checks below.
    const test::FileSizeLimit limit(40);
    EXPECT_THAT(
        [&] { writeResultList({Interval(1, 2)}, {"#5555ff"}, dir.file("r.vrl")); },
        testing::ThrowsMessage<std::runtime_error>(testing::StrEq("Unable to write file " + dir.file("r.vrl"))));
  }
  // The old text survives only if the target is left alone until the new text has been written in
  // full.
  EXPECT_EQ(exportFileBytes(dir.file("r.vrl")), "old list");
  EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"r.vrl"});
}

// Starts the clustering and tree files; a result list begins directly with its root element.
const std::string kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// A clustering file around its classes.
std::string clusteringText(const std::string& classes) {
  // The classes are inserted unchanged, so the caller supplies tabs, CRLF line ends and escaped
  // names.
  return kXmlDeclaration + "<KelveraClustering Version=\"0.2\">\r\n" + classes + "</KelveraClustering>\r\n";
}

// labels[i] belongs to the spot names[i]. Labels count from 0 while the written class numbers
// count from 1, so label 2 is found in class 3.
struct ClusteringCase {
  const char* name;
  std::vector<std::uint64_t> labels;
  std::vector<std::string> names;
  std::string expected;
};

class WriteClustering : public testing::TestWithParam<ClusteringCase> {};

TEST_P(WriteClustering, ListsTheNamesOfEveryClassFromZeroToTheLargestLabel) {
  tavri::test::TempDir dir;
  // Given without a suffix, so the test also covers the added .xml.
  writeClustering(GetParam().labels, GetParam().names, dir.file("c"));
  EXPECT_EQ(exportFileBytes(dir.file("c.xml")), GetParam().expected);
  EXPECT_EQ(xmlProblems(dir.file("c.xml")), "");
}

// In the first case a and d carry label 0 and fill class 1 with Index 1 and 2, then b carries
// label 2 and gets Index 3 in class 3. Index therefore counts written elements and says nothing of
// a spot's position: d is the fourth spot but has Index 2. With unlabelled spots only, one empty
// class is still written.
INSTANTIATE_TEST_SUITE_P(Clusterings, WriteClustering,
                         testing::Values(
                             // Labels 0 and 2 only: the middle class is empty and Index runs on across classes; the
                             // unlabelled spot is in no class.
                             ClusteringCase{"GapAndUnlabelled",
                                            {0, 2, kRastovueNoLabel, 0},
                                            {"a", "b", "c", "d"},
                                            clusteringText("\t<Class Number=\"1\">\r\n"
                                                           "\t\t<Element Index=\"1\" Spot=\"a\"/>\r\n"
                                                           "\t\t<Element Index=\"2\" Spot=\"d\"/>\r\n"
                                                           "\t</Class>\r\n"
                                                           "\t<Class Number=\"2\">\r\n"
                                                           "\t</Class>\r\n"
                                                           "\t<Class Number=\"3\">\r\n"
                                                           "\t\t<Element Index=\"3\" Spot=\"b\"/>\r\n"
                                                           "\t</Class>\r\n")},
                             ClusteringCase{"OnlyUnlabelled",
                                            {kRastovueNoLabel},
                                            {"a"},
                                            clusteringText("\t<Class Number=\"1\">\r\n"
                                                           "\t</Class>\r\n")},
                             ClusteringCase{
                                 "NameEscaped",
                                 {0},
                                 {"<b>&\""},
                                 clusteringText("\t<Class Number=\"1\">\r\n"
                                                "\t\t<Element Index=\"1\" Spot=\"&lt;b&gt;&amp;&quot;\"/>\r\n"
                                                "\t</Class>\r\n")}),
                         [](const auto& info) { return std::string(info.param.name); });

const std::string kThreeSpotTree = kXmlDeclaration +
                                   "<KelveraClusteringTree Version=\"0.2\">\r\n"
                                   "\t<Singletons>\r\n"
                                   "\t\t<Element ClusterIndex=\"1\" Spot=\"s0\"/>\r\n"
                                   "\t\t<Element ClusterIndex=\"2\" Spot=\"s1\"/>\r\n"
                                   "\t\t<Element ClusterIndex=\"3\" Spot=\"s2\"/>\r\n"
                                   "\t</Singletons>\r\n"
                                   "\t<NewClusters>\r\n"
                                   "\t\t<Element ClusterIndex=\"4\">\r\n"
                                   "\t\t\t<Index1>1</Index1>\r\n"
                                   "\t\t\t<Index2>2</Index2>\r\n"
                                   "\t\t\t<Distance>0.500000</Distance>\r\n"
                                   "\t\t</Element>\r\n"
                                   "\t\t<Element ClusterIndex=\"5\">\r\n"
                                   "\t\t\t<Index1>4</Index1>\r\n"
                                   "\t\t\t<Index2>3</Index2>\r\n"
                                   "\t\t\t<Distance>1.250000</Distance>\r\n"
                                   "\t\t</Element>\r\n"
                                   "\t</NewClusters>\r\n"
                                   "</KelveraClusteringTree>\r\n";

// After (0, 1) position 0 stands for cluster 4, so (0, 2) joins 4 and 3.
TEST(WriteClusteringTree, NumbersNewClustersOnFromTheSingletons) {
  tavri::test::TempDir dir;
  writeClusteringTree({MergeStep(0, 1, 0.5f), MergeStep(0, 2, 1.25f)}, {"s0", "s1", "s2"}, dir.file("t.xml"));
  EXPECT_EQ(exportFileBytes(dir.file("t.xml")), kThreeSpotTree);
  EXPECT_EQ(xmlProblems(dir.file("t.xml")), "");
}

TEST(WriteClusteringTree, AMergeBeyondTheSpotsIsRefusedAndWritesNothing) {
  tavri::test::TempDir dir;
  EXPECT_THAT(
      [&] {
        // Two spots have the positions 0 and 1, so 2 is the first position out of range.
        writeClusteringTree({MergeStep(0, 2, 1.0f)}, {"a", "b"}, dir.file("t"));
      },
      testing::ThrowsMessage<std::invalid_argument>(
          testing::StrEq("The merge list refers to a position beyond the 2 spots")));
  EXPECT_TRUE(folderNames(dir.path()).empty());
}

// A project of three spots; with spot names the global group of a Rastovue import.
class RastovueProject : public testing::Test {
protected:
  // Has to come first in a test, as storage_ is null until then. spotNames holds the names
  // separated by commas in spot order, and is ignored when withNames is false.
  std::shared_ptr<IStorage> build(const std::string& spotNames, bool withNames) {
    storage_ = tavri::test::buildProject(projectDir_.file("p.tvl"), {100, 200}, {{1, 2}, {3, 4}, {5, 6}});
    if (withNames) {
      MetaInformation global = storage_->getGlobalMetaInformation();
      global.setPath("");
      global.setValue("Dornet importer/SpotNames", spotNames);
      storage_->setGlobalMetaInformation(global);
    }
    return storage_;
  }
  /// The bytes of the one file that the export wrote.
  std::string exported(const std::shared_ptr<StorageObject>& object, const std::string& name) {
    // The name may lack its suffix: the folder is listed afterwards and whatever file appeared is
    // read.
    exportToRastovue(object, dir_.file(name));
    const std::vector<std::string> written = folderNames(dir_.path());
    // The marker text equals no expected file, so a missing or additional file fails the caller's
    // comparison with a readable message.
    return written.size() == 1 ? exportFileBytes(dir_.file(written[0])) : "(not one file)";
  }

  tavri::test::TempDir projectDir_;  // beside the exports: the project keeps a journal file
  tavri::test::TempDir dir_;
  // Declared after the folders and so destroyed before them, which lets the fixture give up its
  // hold on the project while the project's folder object still exists.
  std::shared_ptr<IStorage> storage_;
};

TEST_F(RastovueProject, AnMzRangeBecomesAResultListInBlue) {
  build("", false);
  // The range carries no colours of its own here; the export has to supply #5555ff for each
  // interval. No settings object is used, so the default width and split apply.
  const auto range = storage_->addMzRange({Interval(612, 612.5), Interval(500.1, 500.3)}, ObjectName("Peaks"));
  EXPECT_TRUE(canExportToRastovue(range));
  EXPECT_EQ(exported(range, "r.vrl"), kResultListStart + resultLine(0, "#5555ff", "500.1000", "500.3000") +
                                          resultLine(1, "#5555ff", "612.0000", "612.5000") + kResultListEnd);
}

TEST_F(RastovueProject, LabelsBecomeAClusteringNamedBySpotNames) {
  build("A1,<B2>,C3", true);
  // The first list holds labels, the second the spots they belong to. Spot 1, "<B2>", has label 0
  // and so comes first in class 1, while spots 0 and 2 follow in class 2. The name is stored raw
  // and escaped only on writing.
  const auto labels = storage_->addLabels(ObjectName("Segments"), {1, 0, 1}, {0, 1, 2});
  EXPECT_TRUE(canExportToRastovue(labels));
  EXPECT_EQ(exported(labels, "c.xml"), clusteringText("\t<Class Number=\"1\">\r\n"
                                                      "\t\t<Element Index=\"1\" Spot=\"&lt;B2&gt;\"/>\r\n"
                                                      "\t</Class>\r\n"
                                                      "\t<Class Number=\"2\">\r\n"
                                                      "\t\t<Element Index=\"2\" Spot=\"A1\"/>\r\n"
                                                      "\t\t<Element Index=\"3\" Spot=\"C3\"/>\r\n"
                                                      "\t</Class>\r\n"));
}

// Without "SpotNames" every spot has the empty name; such labels are not offered, but export.
TEST_F(RastovueProject, LabelsOfAProjectWithoutSpotNamesHaveEmptySpots) {
  build("", false);
  // Only spots 0 and 2 are labelled, so two elements are expected although the project has three
  // spots.
  const auto labels = storage_->addLabels(ObjectName("Segments"), {0, 0}, {0, 2});
  EXPECT_FALSE(canExportToRastovue(labels));
  EXPECT_EQ(exported(labels, "c"), clusteringText("\t<Class Number=\"1\">\r\n"
                                                  "\t\t<Element Index=\"1\" Spot=\"\"/>\r\n"
                                                  "\t\t<Element Index=\"2\" Spot=\"\"/>\r\n"
                                                  "\t</Class>\r\n"));
}

TEST_F(RastovueProject, InteractiveLabelsBecomeAClusteringTree) {
  build("s0,s1,s2", true);
  // The same merges and names as in the direct writer test, so the stored object must give the
  // same text.
  const auto labels = storage_->addInteractiveLabels(ObjectName("Hierarchy"),
                                                     {MergeStep(0, 1, 0.5f), MergeStep(0, 2, 1.25f)}, {0, 1, 2});
  EXPECT_TRUE(canExportToRastovue(labels));
  EXPECT_EQ(exported(labels, "t.xml"), kThreeSpotTree);
}

TEST_F(RastovueProject, OtherObjectsAreNeitherOfferedNorWritten) {
  // Spot names are set, so their absence cannot be the reason for the refusal below; the kind of
  // object is.
  build("s0", true);
  const auto region = storage_->getRootRegion();
  EXPECT_FALSE(canExportToRastovue(region));
  // An object of an unsupported kind is passed over without an exception and without creating a
  // file.
  exportToRastovue(region, dir_.file("x.vrl"));
  EXPECT_TRUE(folderNames(dir_.path()).empty());
}

}  // namespace
}  // namespace tavri::ms::exporter
