/*
 * Tests two schema steps for classification models, each applied directly to a legacy project
 * file. Change2015b moves the models from /LDAModels to /ClasificationModels; Change2015bBugFix
 * then replaces the name of a model's normalisation with the path of that normalisation. The tests
 * write a project of the version that a step starts from, apply the step in a block of its own and
 * compare text dumps of the layout or the tags. Where a step cannot go on, the exact exception
 * text is checked. The group name is spelled this way in the files and must match to the letter.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tavri/ms/storage/hdf5/Change2015b.h"
#include "tavri/ms/storage/hdf5/Change2015bBugFix.h"
#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/Hdf5Exception.h"
#include "tavri/ms/storage/hdf5/listNormalizations.h"
#include "tavri/utils/StringUtils.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/LegacyProject.h"
#include "tests/tavri/ms/storage/hdf5/SchemaTestTools.h"

namespace tavri::ms::storage::hdf5 {
namespace {

using testing::ElementsAre;

class ClassificationModelSteps : public testing::Test {
protected:
  std::string folder() const { return dir_.path().string(); }

  test::TempDir dir_;
};

TEST_F(ClassificationModelSteps, WithoutLdaModelsOnlyTheNewCollectionAppears) {
  const std::string fileName = test::LegacyProject(dir_.file("p.tvl")).version(16).write();
  const std::string before = test::dumpProjectLayout(folder(), fileName);
  {
    // The inner block closes the file before the dump opens it by name; the same pattern returns
    // in the tests below.
    HDF5File file(fileName, false);
    EXPECT_TRUE(Change2015b().apply(file).success);
  }
  // The new collection sorts between "/ComponentAnalyses" and "/Labels".
  std::string expected = before;
  // The insertion point is looked up in the old dump. If that line were missing, find() would
  // return npos and insert() would throw, so the test cannot pass by accident.
  expected.insert(expected.find("/ComponentAnalyses -"), "/ClasificationModels -\n");
  EXPECT_EQ(test::dumpProjectLayout(folder(), fileName), expected);
}

TEST_F(ClassificationModelSteps, LdaModelsMoveWithTheirDataAndTags) {
  const std::string fileName = test::LegacyProject(dir_.file("p.tvl"))
                                   .version(16)
                                   .normalization("tic", "Total Ion Count", {1, 1, 1, 1, 1, 1})
                                   .ldaModel("first", "First model", "tic")
                                   .ldaModel("second", "Second model", "")
                                   .write();
  const std::string before = test::dumpProjectLayout(folder(), fileName);
  // Taken before the step, because the old path no longer exists afterwards.
  const std::string tagsBefore = test::dumpAttributes(folder(), fileName, "/LDAModels/first");
  {
    HDF5File file(fileName, false);
    EXPECT_TRUE(Change2015b().apply(file).success);
    EXPECT_FALSE(file.hasElement(Hdf5Path("/LDAModels")));
    // One link each: the old one is gone, not the model.
    EXPECT_EQ(file.getReferenceCount(Hdf5Path("/ClasificationModels/first")), 1u);
  }
  // The renamed group sorts to another place in the dump, so both sides are sorted by line. What
  // remains is that the layouts differ only in the path prefix.
  EXPECT_EQ(test::sortedLines(test::dumpProjectLayout(folder(), fileName)),
            test::sortedLines(utils::replaceAll(before, "/LDAModels", "/ClasificationModels")));
  // The tags move unchanged. The normalisation is still given by its name here; only the later
  // step turns it into a path.
  EXPECT_EQ(test::dumpAttributes(folder(), fileName, "/ClasificationModels/first"), tagsBefore);
  EXPECT_EQ(tagsBefore,
            "Tool/Input Data/Normalization = Total Ion Count\n"
            "Tool/Parameters/Interval processing mode = Maximum\n"
            "name = First model\n"
            "type = LdaModel\n");
}

TEST_F(ClassificationModelSteps, AnExistingCollectionStopsTheStep) {
  const std::string fileName = test::LegacyProject(dir_.file("p.tvl")).version(16).write();
  HDF5File file(fileName, false);
  // The project has no models, so the existing group alone stops the step. A first run leaves such
  // a project in this same state, which means that the step cannot simply be applied twice.
  file.createGroup(Hdf5Path("/ClasificationModels"));
  EXPECT_THAT([&] { Change2015b().apply(file); },
              testing::ThrowsMessage<Hdf5Exception>(testing::StrEq(
                  "HDF5File::createGroup : Cannot create group /ClasificationModels: name already exists")));
}

// Sets up one model for each case of the lookup: a name shared by two normalisations, a unique
// name, no name, and a name that no normalisation has. From version 18 on the test project is used
// with its models already under /ClasificationModels, as the paths below show.
class ClassificationModelBugFix : public ClassificationModelSteps {
protected:
  void SetUp() override {
    // Two normalisations named "Total Ion Count": the first in name order is "a_tic".
    fileName_ = test::LegacyProject(dir_.file("p.tvl"))
                    .version(18)
                    .normalization("a_tic", "Total Ion Count", {1, 1, 1, 1, 1, 1})
                    .normalization("b_tic", "Total Ion Count", {2, 2, 2, 2, 2, 2})
                    .normalization("rms", "Root Mean Square", {3, 3, 3, 3, 3, 3})
                    .ldaModel("tic", "TIC model", "b_tic")
                    .ldaModel("rms", "RMS model", "rms")
                    .ldaModel("plain", "Model without normalisation", "")
                    .ldaModel("unknown", "Model of a lost normalisation", "")
                    .write();
    HDF5File file(fileName_, false);
    // No normalisation in the project is called "Median", so looking up this name finds nothing.
    file.setTag(Hdf5Path("/ClasificationModels/unknown"), "Tool/Input Data/Normalization", "Median");
  }

  std::string fileName_;
};

TEST_F(ClassificationModelBugFix, NormalisationsAreListedInFileOrderWithTheirPaths) {
  HDF5File file(fileName_, false);
  // Only entries of the right type are listed. With its type changed, "rms" drops out and two of
  // the three normalisations remain.
  file.setTag(Hdf5Path("/SpectraGroups/InitialMeasurement/Normalizations/rms"), "type", "Other");
  const auto entries = listNormalizations(file);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "Total Ion Count");
  EXPECT_EQ(entries[0].path, "/SpectraGroups/InitialMeasurement/Normalizations/a_tic");
  EXPECT_EQ(entries[1].path, "/SpectraGroups/InitialMeasurement/Normalizations/b_tic");
}

TEST_F(ClassificationModelBugFix, ModelsNameTheirNormalisationByPath) {
  {
    HDF5File file(fileName_, false);
    EXPECT_TRUE(Change2015bBugFix().apply(file).success);
  }
  // Named by its name only, the model gets the first normalisation of that name.
  EXPECT_EQ(test::dumpAttributes(folder(), fileName_, "/ClasificationModels/tic"),
            "Tool/Input Data/NormalizationID = /SpectraGroups/InitialMeasurement/Normalizations/a_tic\n"
            "Tool/Parameters/Interval processing mode = Maximum\n"
            "Tool/Parameters/Normalization = Total Ion Count\n"
            "name = TIC model\n"
            "type = LdaModel\n");
  // A unique name leads to the model's own normalisation. The old tag under "Tool/Input Data" is
  // gone, and its text now stands under "Tool/Parameters/Normalization".
  EXPECT_EQ(test::dumpAttributes(folder(), fileName_, "/ClasificationModels/rms"),
            "Tool/Input Data/NormalizationID = /SpectraGroups/InitialMeasurement/Normalizations/rms\n"
            "Tool/Parameters/Interval processing mode = Maximum\n"
            "Tool/Parameters/Normalization = Root Mean Square\n"
            "name = RMS model\n"
            "type = LdaModel\n");
  // With no match the step still succeeds: the name becomes "none", the lost name "Median" is not
  // kept, and no NormalizationID is written.
  EXPECT_EQ(test::dumpAttributes(folder(), fileName_, "/ClasificationModels/unknown"),
            "Tool/Parameters/Interval processing mode = Maximum\n"
            "Tool/Parameters/Normalization = none\n"
            "name = Model of a lost normalisation\n"
            "type = LdaModel\n");
  // Without the old tag the model is left as it was.
  EXPECT_EQ(test::dumpAttributes(folder(), fileName_, "/ClasificationModels/plain"),
            "Tool/Parameters/Interval processing mode = Maximum\n"
            "name = Model without normalisation\n"
            "type = LdaModel\n");
}

TEST_F(ClassificationModelBugFix, WithoutModelsNothingIsRead) {
  HDF5File file(fileName_, false);
  // Both groups are removed. Listing the normalisations would throw, as the next test shows, so
  // success here means that the step looks for models first.
  file.remove(Hdf5Path("/ClasificationModels"));
  file.remove(Hdf5Path("/SpectraGroups/InitialMeasurement/Normalizations"));
  EXPECT_TRUE(Change2015bBugFix().apply(file).success);
}

TEST_F(ClassificationModelBugFix, ModelsWithoutNormalisationFolderStopTheStep) {
  HDF5File file(fileName_, false);
  // The models stay, so the step has to list the normalisations and fails on the absent folder.
  // The exception comes from HDF5File and passes through the step unchanged.
  file.remove(Hdf5Path("/SpectraGroups/InitialMeasurement/Normalizations"));
  EXPECT_THAT([&] { Change2015bBugFix().apply(file); },
              testing::ThrowsMessage<Hdf5Exception>(testing::StrEq(
                  "HDF5File::getChildElements : Cannot open group /SpectraGroups/InitialMeasurement/Normalizations: "
                  "object 'Normalizations' doesn't exist")));
}

}  // namespace
}  // namespace tavri::ms::storage::hdf5
