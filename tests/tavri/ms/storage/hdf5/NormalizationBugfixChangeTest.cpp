/*
 * Exercises the migration step that puts repaired copies beside affected normalisations and marks
 * the originals, together with the objects computed from them, as potentially invalid. A test
 * writes a version 19 project into a temporary directory, opens it as an HDF5File, and then runs
 * either the complete step or one of the free functions for collecting, marking, propagating and
 * filling in ids. Results are read through the open file or, once it has been closed, from text
 * dumps of the layout and attributes. The parameterised cases take away factors that the repair
 * depends on and expect marks and a log message instead of copies.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/Hdf5Exception.h"
#include "tavri/ms/storage/hdf5/NormalizationBugfixChange.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/LegacyProject.h"
#include "tests/tavri/ms/storage/hdf5/SchemaTestTools.h"

namespace tavri::ms::storage::hdf5 {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

constexpr char kBugfixNormalizations[] = "/SpectraGroups/InitialMeasurement/Normalizations";

// Takes the bare id, so "rms" gives the original and "rmsfixed" its repaired copy in the same
// group.
std::string bugfixPath(const std::string& id) { return std::string(kBugfixNormalizations) + "/" + id; }

class NormalizationBugfix : public testing::Test {
protected:
  // Returns the builder before write(), so a test can chain further normalisations, regions or
  // models onto the common three. The caller has to finish with write() before it opens fileName_.
  test::LegacyProject project() {
    // Six spots. Hand-computed repairs: RMS x TIC = 2, 4, ..., 12; Median x TIC x RMS (stored)
    // = 6·2·1, 5·2·2, 4·2·3, 3·2·4, 2·2·5, 1·2·6.
    return test::LegacyProject(fileName_)
        .version(19)
        .normalization("tic", "Total Ion Count", {2, 2, 2, 2, 2, 2})
        .normalization("rms", "Root Mean Square", {1, 2, 3, 4, 5, 6})
        .normalization("median", "Median", {6, 5, 4, 3, 2, 1});
  }
  // The factors are a child dataset named "Values" below the normalisation, one number per spot.
  std::vector<double> values(HDF5File& file, const std::string& path) {
    std::vector<double> result;
    file.readVector(Hdf5Path(path).append("Values"), result);
    return result;
  }
  bool marked(HDF5File& file, const std::string& path) { return isAffectedByBug(file, Hdf5Path(path)); }

  // Must stay declared before fileName_: members are initialised in declaration order, and
  // fileName_ calls dir_.file().
  test::TempDir dir_;
  const std::string fileName_ = dir_.file("p.tvl");
};

TEST_F(NormalizationBugfix, RepairedCopiesSitBesideTheMarkedNormalisations) {
  project().normalization("blank", "Root Mean Square ", {9, 9, 9, 9, 9, 9}).write();
  {
    // The block ends the lifetime of this object before the dumps below, which are given the file
    // name and not the open file.
    HDF5File file(fileName_, false);
    EXPECT_TRUE(NormalizationBugfixChange().apply(file).success);
    EXPECT_EQ(values(file, bugfixPath("rmsfixed")), (std::vector<double>{2, 4, 6, 8, 10, 12}));
    // The stored RMS goes into the product, not the repaired one: the third factor is 4·2·3 = 24,
    // whereas the repaired RMS of 6 would give 48.
    EXPECT_EQ(values(file, bugfixPath("medianfixed")), (std::vector<double>{12, 20, 24, 24, 20, 12}));
    // The original keeps its factors; the repair goes into the copy alone.
    EXPECT_EQ(values(file, bugfixPath("rms")), (std::vector<double>{1, 2, 3, 4, 5, 6}));
  }
  // Names are compared exactly: "Root Mean Square " is neither repaired nor marked.
  const std::string layout = test::dumpProjectLayout(dir_.path().string(), fileName_);
  // The expected text is one unbroken run from "blank" to "median", so an object or dataset listed
  // between the two would also fail this check.
  EXPECT_THAT(layout, HasSubstr(std::string(kBugfixNormalizations) + "/blank Normalization\n" + kBugfixNormalizations +
                                "/blank/Values = 9.0 9.0 9.0 9.0 9.0 9.0\n" + kBugfixNormalizations +
                                "/median Normalization\n"));
  EXPECT_THAT(layout, HasSubstr("/medianfixed Normalization\n"));
  EXPECT_THAT(layout, HasSubstr("/rmsfixed Normalization\n"));
  EXPECT_THAT(layout, testing::Not(HasSubstr("/ticfixed")));
  EXPECT_THAT(layout, testing::Not(HasSubstr("/blankfixed")));
  // The dump is compared as a whole, so a missing, changed or additional attribute fails the test,
  // not just a wrong mark.
  EXPECT_EQ(test::dumpAttributes(dir_.path().string(), fileName_, bugfixPath("rms")),
            "affected by bug = TVL-2896\nname = Root Mean Square (potentially invalid)\ntype = Normalization\n");
  EXPECT_EQ(test::dumpAttributes(dir_.path().string(), fileName_, bugfixPath("median")),
            "affected by bug = TVL-2896\nname = Median (potentially invalid)\ntype = Normalization\n");
  // The copies were made before the marks.
  EXPECT_EQ(test::dumpAttributes(dir_.path().string(), fileName_, bugfixPath("rmsfixed")),
            "name = Root Mean Square\ntype = Normalization\n");
  EXPECT_EQ(test::dumpAttributes(dir_.path().string(), fileName_, bugfixPath("medianfixed")),
            "name = Median\ntype = Normalization\n");
  // "tic" is an input of both repairs but needs none itself, so it keeps its plain name and gets
  // no mark.
  EXPECT_EQ(test::dumpAttributes(dir_.path().string(), fileName_, bugfixPath("tic")),
            "name = Total Ion Count\ntype = Normalization\n");
  EXPECT_EQ(test::dumpAttributes(dir_.path().string(), fileName_, bugfixPath("blank")),
            "name = Root Mean Square \ntype = Normalization\n");
}

// The marks start at "median" and travel through the model to the objects that read it. The
// further objects check what counts as a link: a path to a marked object, a path that leads
// nowhere, or the name of a marked source.
TEST_F(NormalizationBugfix, MarksSpreadAlongInputsUntilAPassFindsNothingNew) {
  project()
      .ldaModel("lda", "Median model", "median")
      .region("/Regions", "A", "A", {0, 1})
      .meanSpectrum("/Regions/A", "withMedian", "Mean spectrum, median", "median")
      .meanSpectrum("/Regions/A", "withTic", "Mean spectrum, TIC", "tic")
      .meanSpectrum("/Regions/A", "withLost", "Mean spectrum, lost normalisation", "lost")
      .write();
  {
    HDF5File file(fileName_, false);
    // "early" reads "consumer", which reads the model: "early" comes first in the object list,
    // so it is marked one pass later.
    test::addObject(file, "/ComponentAnalyses/early", "PLSA", "Early", {{"Tool/Input Data/Source", "/MzRanges/consumer"}});
    test::addObject(file, "/MzRanges/consumer", "MzRange", "Consumer", {{"Tool/Input Data/Model", "/ClasificationModels/lda"}});
    // Nothing exists at /Gone/away. An input that can no longer be found counts as affected, as it
    // does for "withLost" above.
    test::addObject(file, "/MzRanges/orphan", "MzRange", "Orphan", {{"Tool/Input Data/Spectra", "/Gone/away"}});
    // Neither attribute may spread a mark: the first value contains a slash but does not start
    // with one, and the second looks like a lost path but lies outside "Tool/Input Data".
    test::addObject(file, "/MzRanges/text", "ThresholdMzRange", "Text",
                 {{"Tool/Input Data/mz intervals", "100-101/Median"}, {"Tool/Other", "/Gone"}});
    // Linked to the model by its name alone, with no input path. The attribute holds the name
    // without the suffix, so the link has to be found although marking renames the model.
    test::addObject(file, "/MzRanges/derived", "MzRange", "Derived", {{"Created from name", "Median model"}});
    // Has the same name as the marked model but refers to nothing; sharing a name is not a link.
    test::addObject(file, "/MzRanges/copycat", "MzRange", "Median model", {});
    // Already carries the bug id as the second entry of a list. Its input is affected too, yet it
    // must keep its name and its list unchanged, as checked below.
    test::addObject(file, "/MzRanges/premarked", "MzRange", "Premarked",
                 {{"Tool/Input Data/Model", "/ClasificationModels/lda"}, {"affected by bug", "TVL-1, TVL-2896"}});

    EXPECT_TRUE(NormalizationBugfixChange().apply(file).success);

    for (const char* path : {"/ClasificationModels/lda", "/Regions/A/withMedian", "/Regions/A/withLost",
                             "/MzRanges/consumer", "/ComponentAnalyses/early", "/MzRanges/orphan",
                             "/MzRanges/derived", "/MzRanges/premarked"}) {
      EXPECT_TRUE(marked(file, path)) << path;
    }
    // /Regions/A holds two marked mean spectra and stays unmarked itself: a mark follows inputs,
    // not the containing group.
    for (const char* path : {"/Regions/A/withTic", "/MzRanges/text", "/MzRanges/copycat", "/Regions/A"}) {
      EXPECT_FALSE(marked(file, path)) << path;
    }
    EXPECT_EQ(file.getTag(Hdf5Path("/MzRanges/premarked"), "name"), "Premarked");
    EXPECT_EQ(file.getTag(Hdf5Path("/MzRanges/premarked"), "affected by bug"), "TVL-1, TVL-2896");
    EXPECT_EQ(file.getTag(Hdf5Path("/ClasificationModels/lda"), "name"), "Median model (potentially invalid)");
  }
  // The root always: without a name it gets the suffix alone.
  const std::string rootTags = test::dumpAttributes(dir_.path().string(), fileName_, "/");
  EXPECT_THAT(rootTags, HasSubstr("\naffected by bug = TVL-2896\n"));
  // The two blanks after the equals sign are intended: one belongs to the dump's " = ", the other
  // is the first character of the suffix.
  EXPECT_THAT(rootTags, HasSubstr("\nname =  (potentially invalid)\n"));
}

TEST_F(NormalizationBugfix, PropagationPassesReportWhetherTheyMarked) {
  project().ldaModel("lda", "Median model", "median").write();
  HDF5File file(fileName_, false);
  test::addObject(file, "/MzRanges/early", "MzRange", "Early", {{"Tool/Input Data/Model", "/MzRanges/late"}});
  test::addObject(file, "/MzRanges/late", "MzRange", "Late", {{"Tool/Input Data/Model", "/ClasificationModels/lda"}});
  // Collected once, before the first mark, and constant from then on. A later pass can therefore
  // learn of new marks from the file alone, not from these records.
  const auto objects = collectTypedObjects(file, Hdf5Path());
  // Sets the starting mark by hand, because the propagation functions are called here without the
  // rest of the step.
  markAffectedByBug(file, Hdf5Path(bugfixPath("median")));
  EXPECT_TRUE(propagateByInputPaths(file, objects));  // the model, then "late"
  EXPECT_FALSE(marked(file, "/MzRanges/early"));
  // "late" was marked after "early" had been visited, so it takes this second pass to reach
  // "early". The third finds nothing new and returns false, which is what ends a loop over the
  // passes.
  EXPECT_TRUE(propagateByInputPaths(file, objects));
  EXPECT_TRUE(marked(file, "/MzRanges/early"));
  EXPECT_FALSE(propagateByInputPaths(file, objects));
  EXPECT_FALSE(propagateByCreatedFromName(file, objects));
}

// A parent has to be listed before its children. The collection group /Regions is itself of type
// "Region" and therefore appears as the first match.
TEST_F(NormalizationBugfix, ObjectsArePreOrderedAndTheRootIsLeftOut) {
  project().region("/Regions", "A", "Region A", {0}).region("/Regions/A", "B", "Region B", {0}).write();
  HDF5File file(fileName_, false);
  std::vector<std::string> regions;
  for (const auto& record : collectTypedObjects(file, Hdf5Path())) {
    if (record.type == "Region") regions.push_back(record.path + " " + record.name);
    // Checked for each record and not just the regions, since the root would come with another
    // type.
    EXPECT_NE(record.path, "/");
  }
  EXPECT_THAT(regions, ElementsAre("/Regions Regions", "/Regions/A Region A", "/Regions/A/B Region B"));
}

// Runs fillNormalizationIds on its own with three inputs: a padded name that matches after
// trimming, a name of blanks, and a name whose id is already set.
TEST_F(NormalizationBugfix, NormalisationNamesAreTrimmedAndMissingIdsFilled) {
  project().write();
  {
    HDF5File file(fileName_, false);
    test::addObject(file, "/MzRanges/padded", "MzRange", "Padded", {{"Tool/Input Data/Normalization", " \t Median \n"}});
    test::addObject(file, "/MzRanges/blank", "MzRange", "Blank", {{"Tool/Input Data/Normalization", "  "}});
    test::addObject(file, "/MzRanges/known", "MzRange", "Known",
                 {{"Tool/Input Data/Normalization", "Median "}, {"Tool/Input Data/NormalizationID", "/elsewhere"}});
    const auto objects = collectTypedObjects(file, Hdf5Path());
    // The candidates for the lookup from name to path; "Median" is found among them and yields the
    // path of "median".
    std::vector<ObjectRecord> normalizations;
    for (const auto& record : objects) {
      if (record.type == "Normalization") normalizations.push_back(record);
    }
    fillNormalizationIds(file, objects, normalizations);
  }
  EXPECT_EQ(test::dumpAttributes(dir_.path().string(), fileName_, "/MzRanges/padded"),
            "Tool/Input Data/Normalization = Median\n"
            "Tool/Input Data/NormalizationID = /SpectraGroups/InitialMeasurement/Normalizations/median\n"
            "name = Padded\ntype = MzRange\n");
  // A name that is empty after trimming leaves neither a name nor an id attribute behind.
  EXPECT_EQ(test::dumpAttributes(dir_.path().string(), fileName_, "/MzRanges/blank"), "name = Blank\ntype = MzRange\n");
  // The existing id wins even though nothing was written at /elsewhere; the name beside it is
  // still trimmed.
  EXPECT_EQ(test::dumpAttributes(dir_.path().string(), fileName_, "/MzRanges/known"),
            "Tool/Input Data/Normalization = Median\nTool/Input Data/NormalizationID = /elsewhere\n"
            "name = Known\ntype = MzRange\n");
}

// Marking has to be repeatable, since an object can be reached along several paths. The second
// call must not append the suffix again.
TEST_F(NormalizationBugfix, MarkingTwiceAddsTheSuffixOnce) {
  project().write();
  HDF5File file(fileName_, false);
  const Hdf5Path tic(bugfixPath("tic"));
  EXPECT_FALSE(isAffectedByBug(file, tic));
  markAffectedByBug(file, tic);
  markAffectedByBug(file, tic);
  EXPECT_TRUE(isAffectedByBug(file, tic));
  EXPECT_EQ(file.getTag(tic, "name"), "Total Ion Count (potentially invalid)");
}

// Factors the repair needs but cannot have: the normalisation is marked, gets no copy, and the
// log says why. Nothing is read beyond the end of a vector.
struct BugfixMissingFactorsCase {
  // Becomes the test name's suffix, so it may contain only letters, digits and underscores.
  const char* name;
  std::vector<double> tic;     // empty: no "Total Ion Count" normalisation
  std::vector<double> rms;     // empty: no "Root Mean Square" normalisation
  // Whether a copy of "rms" is expected; this depends on "tic" covering the length of "rms", not
  // on the outcome for "median".
  bool rmsRepaired;
};

// Deriving from the fixture keeps dir_, fileName_ and the helpers, while WithParamInterface
// supplies GetParam().
class NormalizationBugfixMissingFactors : public NormalizationBugfix,
                                          public testing::WithParamInterface<BugfixMissingFactorsCase> {};

TEST_P(NormalizationBugfixMissingFactors, MarksWithoutRepairing) {
  const auto& param = GetParam();
  // Does not use project(), which would add complete "tic" and "rms" normalisations in each case.
  test::LegacyProject writer = test::LegacyProject(fileName_).version(19);
  if (!param.tic.empty()) writer.normalization("tic", "Total Ion Count", param.tic);
  if (!param.rms.empty()) writer.normalization("rms", "Root Mean Square", param.rms);
  writer.normalization("median", "Median", {6, 5, 4, 3, 2, 1}).write();
  // Has to exist before apply() runs, or the messages of the step would be missed.
  test::LogCapture log;
  HDF5File file(fileName_, false);
  EXPECT_TRUE(NormalizationBugfixChange().apply(file).success);
  EXPECT_FALSE(file.hasElement(Hdf5Path(bugfixPath("medianfixed"))));
  EXPECT_TRUE(marked(file, bugfixPath("median")));
  EXPECT_EQ(file.hasElement(Hdf5Path(bugfixPath("rmsfixed"))), param.rmsRepaired);
  // Contains leaves room for other messages in the same category. The 6 in the text is the number
  // of factors "median" has.
  EXPECT_THAT(log.messages("Migration"),
              testing::Contains("Normalization " + bugfixPath("median") +
                                " (\"Median\") cannot be repaired: the factors it needs are missing or shorter than "
                                "its own 6; it is only marked as potentially invalid"));
}

// In "shortRms" the two RMS values need just two of the six TIC values, so "rms" is repaired while
// "median", with six, is not. In "shortTic" three TIC values are too few for either.
INSTANTIATE_TEST_SUITE_P(
    Migration, NormalizationBugfixMissingFactors,
    testing::Values(BugfixMissingFactorsCase{"noTic", {}, {1, 2, 3, 4, 5, 6}, false},
                    BugfixMissingFactorsCase{"shortTic", {2, 2, 2}, {1, 2, 3, 4, 5, 6}, false},
                    BugfixMissingFactorsCase{"noRms", {2, 2, 2, 2, 2, 2}, {}, false},
                    BugfixMissingFactorsCase{"shortRms", {2, 2, 2, 2, 2, 2}, {1, 2}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A normalisation that lacks its "Values" dataset is treated differently from one that is absent
// or too short: the read error leaves apply() as an exception instead of becoming a log message.
TEST_F(NormalizationBugfix, ANormalisationWithoutFactorsStopsTheStep) {
  project().write();
  HDF5File file(fileName_, false);
  // Removes the dataset alone, so the group "rms" is still found as a normalisation and its
  // factors are requested.
  file.remove(Hdf5Path(bugfixPath("rms")).append("Values"));
  EXPECT_THAT([&] { NormalizationBugfixChange().apply(file); },
              testing::ThrowsMessage<Hdf5Exception>(testing::StrEq(
                  "HDF5File::readVector : Cannot open dataset "
                  "/SpectraGroups/InitialMeasurement/Normalizations/rms/Values: object 'Values' doesn't exist")));
}

}  // namespace
}  // namespace tavri::ms::storage::hdf5
