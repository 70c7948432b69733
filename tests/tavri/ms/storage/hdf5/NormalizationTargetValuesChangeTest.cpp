/*
 * Exercises the migration step that stores a target value with each normalisation and passes it on
 * to the classification models that use it. The parameterised fixture checks the formula chosen by
 * the normalisation's name against spectra worked out by hand. The second fixture writes a project
 * with models and covers how they find their value, the move of their collection to a new path,
 * and inputs such as empty or zero factors. Tests write a version 20 project, apply the step and
 * read single numbers back; the last one tests the block read helper without running the step.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/numeric/ublas/matrix.hpp>

#include <cmath>
#include <limits>

#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/Hdf5Exception.h"
#include "tavri/ms/storage/hdf5/NormalizationTargetValuesChange.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/LegacyProject.h"
#include "tests/tavri/ms/storage/hdf5/SchemaTestTools.h"

namespace tavri::ms::storage::hdf5 {
namespace {

// Starts from 0.0, which no test here expects, so a value that was never filled in cannot pass as
// a correct one.
double targetValuesRead(HDF5File& file, const std::string& path) {
  double value = 0.0;
  file.readValue(Hdf5Path(path), value);
  return value;
}

std::string targetValuesNormalization(const std::string& id) {
  return "/SpectraGroups/InitialMeasurement/Normalizations/" + id + "/TargetValue";
}

// One spectrum with its first factor, and the target values expected for three of the four
// normalisation names; "Maximum" has no field because its result does not vary.
struct TargetValueCase {
  const char* name;
  std::vector<double> spectrum;
  double factor;
  double tic;
  double median;
  double rms;
};

class NormalizationTargetValues : public testing::TestWithParam<TargetValueCase> {
protected:
  test::TempDir dir_;
};

// Target values from the first spectrum divided by the first factor, derived by hand.
TEST_P(NormalizationTargetValues, FollowTheNormalisationsName) {
  const auto& param = GetParam();
  // Only the first factor may count. The 100s expose a wrong index: in "evenBins" the sum would be
  // 10 / 100 = 0.1 instead of 10 / 2 = 5.
  const std::vector<double> factors = {param.factor, 100, 100, 100, 100, 100};
  const std::string fileName = test::LegacyProject(dir_.file("p.tvl"))
                                   .version(20)
                                   .firstSpectrum(param.spectrum)
                                   .normalization("tic", "Total Ion Count", factors)
                                   .normalization("median", "Median", factors)
                                   .normalization("rms", "Root Mean Square", factors)
                                   .normalization("max", "Maximum", factors)
                                   .write();
  HDF5File file(fileName, false);
  EXPECT_TRUE(NormalizationTargetValuesChange().apply(file).success);
  // The four normalisations share the same factors, so differing results can come only from their
  // names.
  EXPECT_DOUBLE_EQ(targetValuesRead(file, targetValuesNormalization("tic")), param.tic);
  EXPECT_DOUBLE_EQ(targetValuesRead(file, targetValuesNormalization("median")), param.median);
  // EXPECT_DOUBLE_EQ allows a few units in the last place, so it does not matter whether the root
  // is taken before or after dividing by the number of bins.
  EXPECT_DOUBLE_EQ(targetValuesRead(file, targetValuesNormalization("rms")), param.rms);
  // Fixed at 1 whatever the spectrum: the scaled peak in "evenBins" would be 4 / 2 = 2.
  EXPECT_DOUBLE_EQ(targetValuesRead(file, targetValuesNormalization("max")), 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Migration, NormalizationTargetValues,
    testing::Values(
        // x / f = 0.5, 1, 1.5, 2: sum 5, median (1 + 1.5) / 2, sqrt(7.5) / sqrt(4).
        TargetValueCase{"evenBins", {1, 2, 3, 4}, 2.0, 5.0, 1.25, std::sqrt(7.5) / 2.0},
        // Absolute values only for the sum: 1 + 2 + 3 + 4; sorted -3, -1, 2, 4; sqrt(30) / 2.
        TargetValueCase{"negativeIntensities", {-1, 2, -3, 4}, 1.0, 10.0, 0.5, std::sqrt(30.0) / 2.0},
        // Odd count: the middle value after sorting; sqrt(35 / 3).
        TargetValueCase{"oddBins", {5, 1, 3}, 1.0, 9.0, 3.0, std::sqrt(35.0 / 3.0)}),
    [](const auto& info) { return std::string(info.param.name); });

// Provides a project with three LDA models: one with a lasting normalisation, one whose
// normalisation a test can remove, and one without any.
class NormalizationTargetValuesModels : public testing::Test {
protected:
  // Returns the file name. The normalisation "gone" is written like the other, so the model
  // "orphan" starts with a valid reference and loses it only in the test that removes the group.
  std::string write(std::uint64_t version = 20) {
    return test::LegacyProject(dir_.file("p.tvl"))
        .version(version)
        .normalization("tic", "Total Ion Count", {2, 1, 1, 1, 1, 1})
        .normalization("gone", "Median", {2, 1, 1, 1, 1, 1})
        .ldaModel("lda", "LDA", "tic")
        .ldaModel("orphan", "LDA of a removed normalisation", "gone")
        .ldaModel("plain", "LDA without normalisation", "")
        .write();
  }

  test::TempDir dir_;
};

TEST_F(NormalizationTargetValuesModels, ModelsTakeTheTargetValueOfTheirNormalisation) {
  const std::string fileName = write();
  HDF5File file(fileName, false);
  // Done after writing, so that "orphan" keeps an id that now leads nowhere.
  file.remove(Hdf5Path("/SpectraGroups/InitialMeasurement/Normalizations/gone"));
  // The three types carry the same valid id; only "SvmModel" is expected to receive a value, so
  // the model's type decides as well as its reference.
  for (const auto& [id, type] : std::vector<std::pair<std::string, std::string>>{
           {"svm", "SvmModel"}, {"binary", "BinarySvmModel"}, {"structural", "StructuralSvmModel"}}) {
    test::addObject(file, "/ClasificationModels/" + id, type, "",
                    {{"Tool/Input Data/NormalizationID", "/SpectraGroups/InitialMeasurement/Normalizations/tic"}});
  }
  EXPECT_TRUE(NormalizationTargetValuesChange().apply(file).success);
  // The step also moves the collection to the new spelling, which is why the models are written
  // under one path and read under the other.
  EXPECT_FALSE(file.hasElement(Hdf5Path("/ClasificationModels")));
  // Spectrum 1, 2, 3, 4 over factor 2: the sum 5.
  EXPECT_DOUBLE_EQ(targetValuesRead(file, "/ClassificationModels/lda/TargetNormValue"), 5.0);
  EXPECT_DOUBLE_EQ(targetValuesRead(file, "/ClassificationModels/svm/TargetNormValue"), 5.0);
  // Without a normalisation to look up, the target value falls back to 1, for a dangling id as
  // well as for an empty one.
  EXPECT_DOUBLE_EQ(targetValuesRead(file, "/ClassificationModels/orphan/TargetNormValue"), 1.0);
  EXPECT_DOUBLE_EQ(targetValuesRead(file, "/ClassificationModels/plain/TargetNormValue"), 1.0);
  // These types must not get the dataset at all, not even with the fallback value.
  EXPECT_FALSE(file.hasElement(Hdf5Path("/ClassificationModels/binary/TargetNormValue")));
  EXPECT_FALSE(file.hasElement(Hdf5Path("/ClassificationModels/structural/TargetNormValue")));
}

TEST_F(NormalizationTargetValuesModels, AnExistingFinalCollectionStaysWhereItIs) {
  HDF5File file(write(20), false);
  // Puts the models at the final path beforehand, so the step finds nothing at the old one and
  // still has to fill in their values.
  file.move(Hdf5Path("/ClasificationModels"), Hdf5Path("/ClassificationModels"));
  EXPECT_TRUE(NormalizationTargetValuesChange().apply(file).success);
  EXPECT_DOUBLE_EQ(targetValuesRead(file, "/ClassificationModels/lda/TargetNormValue"), 5.0);
}

// A missing collection is an error and not the same as a collection without models. The message
// names the new spelling because the models are listed there, after the point where the move would
// have happened.
TEST_F(NormalizationTargetValuesModels, WithoutAnyModelCollectionTheStepFails) {
  HDF5File file(write(20), false);
  file.remove(Hdf5Path("/ClasificationModels"));
  EXPECT_THAT([&] { NormalizationTargetValuesChange().apply(file); },
              testing::ThrowsMessage<Hdf5Exception>(
                  testing::StrEq("HDF5File::getChildElements : Cannot open group /ClassificationModels: object "
                                 "'ClassificationModels' doesn't exist")));
}

// Here "Values" exists but has no elements, so there is no first factor to divide by. The step
// logs this, stores 1 and still succeeds.
TEST_F(NormalizationTargetValuesModels, EmptyFactorsGiveTargetValueOne) {
  test::LogCapture log;
  HDF5File file(write(20), false);
  file.remove(Hdf5Path("/SpectraGroups/InitialMeasurement/Normalizations/tic/Values"));
  file.writeVector(Hdf5Path("/SpectraGroups/InitialMeasurement/Normalizations/tic/Values"), std::vector<double>{});
  EXPECT_TRUE(NormalizationTargetValuesChange().apply(file).success);
  EXPECT_DOUBLE_EQ(targetValuesRead(file, targetValuesNormalization("tic")), 1.0);
  EXPECT_THAT(log.messages("Migration"),
              testing::Contains("Normalization /SpectraGroups/InitialMeasurement/Normalizations/tic (\"Total Ion "
                                "Count\") has no factor or the data set no first spectrum; target value 1"));
}

// The division is not guarded: positive intensities over 0 give infinity in floating point, and
// that is stored while the step reports success.
TEST_F(NormalizationTargetValuesModels, AZeroFactorIsWrittenAsItComes) {
  HDF5File file(write(20), false);
  file.writeVector(Hdf5Path("/SpectraGroups/InitialMeasurement/Normalizations/tic/Values"),
                   std::vector<double>{0, 1, 1, 1, 1, 1});
  EXPECT_TRUE(NormalizationTargetValuesChange().apply(file).success);
  EXPECT_EQ(targetValuesRead(file, targetValuesNormalization("tic")), std::numeric_limits<double>::infinity());
}

// The last four arguments are first and last row, then first and last column. The last index is
// inclusive, and -1 stands for the end of that dimension.
TEST_F(NormalizationTargetValuesModels, BlockReadsTakeMinusOneAsTheLastIndex) {
  HDF5File file(write(20), false);
  const Hdf5DataSet spectra = file.openDataSet(Hdf5Path("/SpectraGroups/InitialMeasurement/spectra"));
  HDF5File::DoubleMatrix block;
  readMatrixBlock(file, spectra, block, 1, -1, 2, -1);
  // Spots 1 to 5, bins 2 and 3: first spectrum 1, 2, 3, 4 plus 10 per spot.
  ASSERT_EQ(block.size1(), 5u);
  ASSERT_EQ(block.size2(), 2u);
  // Block indices start at 0 again: (0, 0) is spot 1, bin 2, so 3 + 10 = 13, and (4, 1) is spot 5,
  // bin 3, so 4 + 50 = 54.
  EXPECT_EQ(block(0, 0), 13.0);
  EXPECT_EQ(block(4, 1), 54.0);
}

}  // namespace
}  // namespace tavri::ms::storage::hdf5
