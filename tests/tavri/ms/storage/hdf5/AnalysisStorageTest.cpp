/*
 * Tests that component analyses and classification models survive storing, reopening and removal.
 * Tests add results through storage(), compare what the returned objects give back, and in places
 * call reopen() to check the file rather than objects in memory. Small h5py scripts list the
 * datasets on disk, which shows element types, shapes and datasets left out, things the getters
 * cannot tell. Expected values are rounded to 32-bit floats where the file keeps floats and left
 * alone where it keeps doubles.
 */
#include <boost/numeric/interval.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tavri/ms/BinarySvmModel.h"
#include "tavri/ms/LDAComponentAnalysis.h"
#include "tavri/ms/LdaModel.h"
#include "tavri/ms/NMF.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/PCA.h"
#include "tavri/ms/PLSA.h"
#include "tavri/ms/SVMComponentAnalysis.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/StructuralSvmModel.h"
#include "tavri/ms/SvmModel.h"
#include "tests/tavri/ms/storage/hdf5/StoredResultsFixture.h"

namespace tavri::ms::storage::hdf5 {
namespace {

using testing::ElementsAre;

// Elements grow by 0.1 row by row, so they all differ and a misplaced one shows. analysisMatrix(3,
// 2, 1) has the rows 1.0 1.1, 1.2 1.3 and 1.4 1.5.
StorageMatrix analysisMatrix(std::size_t rows, std::size_t columns, double first) {
  StorageMatrix matrix(rows, columns);
  for (std::size_t row = 0; row < rows; ++row) {
    for (std::size_t column = 0; column < columns; ++column)
      matrix(row, column) = first + 0.1 * (row * columns + column);
  }
  return matrix;
}

// Flattening drops the shape: a 2 x 3 and a 3 x 2 matrix both give six numbers. Check size1() and
// size2() separately where the shape matters.
std::vector<double> analysisElements(const StorageMatrix& matrix) {
  return std::vector<double>(matrix.data().begin(), matrix.data().end());
}

std::vector<double> analysisFloats(const std::vector<double>& values) {
  std::vector<double> rounded;
  for (const double value : values) rounded.push_back(static_cast<float>(value));
  return rounded;
}

// Lists the datasets of a group, sorted, with their element types and shapes.
std::string analysisProbe(const std::string& path) {
  // The script ends with a line break and sets g itself, so several can be joined and run as one.
  // Python sorts capitals before small letters, which puts BASEVECTORS ahead of
  // IntervalProcessingMode.
  return "g = h5py.File(sys.argv[1], 'r')['" + path +
         "']\n"
         "for name in sorted(g.keys()):\n"
         "    d = g[name]\n"
         "    print(name, d.dtype if isinstance(d, h5py.Dataset) else 'group', d.shape if isinstance(d, h5py.Dataset) "
         "else '')\n";
}

class AnalysisStorage : public test::StoredResultsFixture {
protected:
  void SetUp() override {
    // A project has to be open before storage() can take the two objects below.
    open(newProject());
    positions_ = storage().addSamplePositions(ObjectName("Positions"), {100, 200, 300});
    normalization_ = storage().addNormalization(ObjectName("TIC"), std::vector<double>(6, 2.0), 1000.0);
  }

  // These come from the storage opened in SetUp(), and no test here passes them on after a
  // reopen(). Fetch them again if a new test needs them there.
  std::shared_ptr<SamplePositions> positions_;
  std::shared_ptr<Normalization> normalization_;
};

TEST_F(AnalysisStorage, WritesTheOptionalDatasetsOfAnAnalysisOnlyWhenGiven) {
  // Three sample positions go with three rows of base vectors, and four spots with four columns of
  // coefficients. Mode 1 and strength 2 differ, so swapped arguments would show.
  const auto bare = storage().addPca(*positions_, ObjectName("Bare"), analysisMatrix(3, 2, 1), analysisMatrix(2, 4, 5),
                                     {}, {}, {}, {}, {}, {0, 1, 2, 3}, nullptr, 1, 2);
  EXPECT_TRUE(bare->getLatent().empty());
  EXPECT_TRUE(bare->getMeans().empty());
  EXPECT_TRUE(bare->getScalingOffset().empty());
  EXPECT_TRUE(bare->getScalingQuotient().empty());
  EXPECT_TRUE(bare->getRanges().empty());
  EXPECT_EQ(bare->getNormalization(), nullptr);
  EXPECT_EQ(bare->getIntervalProcessingMode(), 1);
  EXPECT_EQ(bare->getSmoothingStrength(), 2);
  // Compares pointers: the analysis hands out the very object that was added in SetUp(), not an
  // equal one.
  EXPECT_EQ(bare->getSamplePositions(), positions_);
  EXPECT_EQ(bare->getSpots(), SpotList({0, 1, 2, 3}));
  // Base vectors as 32-bit floats with the caller's shape.
  const auto baseVectors = bare->getBaseVectors();
  EXPECT_EQ(baseVectors.size1(), 3u);
  EXPECT_EQ(baseVectors.size2(), 2u);
  // Exact comparison works because the expected side is rounded too; the plain 1.1 would not equal
  // the stored float.
  EXPECT_EQ(analysisElements(baseVectors), analysisFloats(analysisElements(analysisMatrix(3, 2, 1))));
  EXPECT_EQ(bare->getCoefficients().size2(), 4u);

  // Everything optional is given here. Latent values, means and scalings are exact in 32 bits, so
  // they can be compared without rounding.
  const auto full = storage().addPca(*positions_, ObjectName("Full"), analysisMatrix(3, 2, 1), analysisMatrix(2, 4, 5),
                                     {{100, 150}, {250, 300}}, {3, 2}, {0.5, 0.25, 0.125}, {1, 2, 3}, {4, 5, 6}, {0, 1},
                                     normalization_, 0, 0);
  EXPECT_THAT(full->getLatent(), ElementsAre(3, 2));
  EXPECT_THAT(full->getMeans(), ElementsAre(0.5, 0.25, 0.125));
  EXPECT_THAT(full->getScalingQuotient(), ElementsAre(4, 5, 6));
  EXPECT_EQ(full->getRanges().size(), 2u);
  EXPECT_EQ(full->getNormalization(), normalization_);
  // An NMF keeps no latent values or means.
  const auto nmf = storage().addNmf(*positions_, ObjectName("Nmf"), analysisMatrix(1, 1, 1), analysisMatrix(1, 1, 1),
                                    {}, {}, {}, {0}, nullptr, 0, 0);
  EXPECT_TRUE(nmf->getLatent().empty());

  const std::string bareId = bare->getId();
  const std::string fullId = full->getId();
  // An optional value that was not given leaves no dataset at all, not an empty one: the first
  // list lacks Latent, Means, NormalizationId, Range and both scalings. The two ranges of the
  // second analysis become one flat Range of four doubles.
  EXPECT_EQ(h5py(analysisProbe("ComponentAnalyses/" + bareId) + analysisProbe("ComponentAnalyses/" + fullId)),
            "BASEVECTORS float32 (3, 2)\nCOEFFICIENTS float32 (2, 4)\nIntervalProcessingMode int32 (1,)\n"
            "SamplePositionsId |S36 (1,)\nSmoothingStrength int32 (1,)\nSpotList uint64 (4,)\n"
            "BASEVECTORS float32 (3, 2)\nCOEFFICIENTS float32 (2, 4)\nIntervalProcessingMode int32 (1,)\n"
            "Latent float32 (2,)\nMeans float32 (3,)\nNormalizationId |S36 (1,)\nRange float64 (4,)\n"
            "SamplePositionsId |S36 (1,)\nScalingOffset float32 (3,)\nScalingQuotient float32 (3,)\n"
            "SmoothingStrength int32 (1,)\nSpotList uint64 (2,)\n");
}

TEST_F(AnalysisStorage, ListsTheAnalysisKindsInTheirOrder) {
  const auto matrix = analysisMatrix(1, 1, 1);
  // The log has to exist before the first add to see all five signals, one for each analysis.
  test::SignalLog signals(storage());
  // The kinds are added in exactly the reverse of the expected order, so a list in order of
  // creation would fail.
  storage().addSvmComponentAnalysis(*positions_, ObjectName("S"), matrix, matrix, {}, {}, {}, {0}, nullptr, 0, 0);
  storage().addLdaComponentAnalysis(*positions_, ObjectName("L"), matrix, matrix, {}, {}, {}, {0}, nullptr, 0, 0);
  storage().addNmf(*positions_, ObjectName("N"), matrix, matrix, {}, {}, {}, {0}, nullptr, 0, 0);
  storage().addPlsa(*positions_, ObjectName("P"), matrix, matrix, {}, {}, {}, {0}, nullptr, 0, 0);
  storage().addPca(*positions_, ObjectName("C"), matrix, matrix, {}, {}, {}, {}, {}, {0}, nullptr, 0, 0);
  EXPECT_EQ(signals.entries().size(), 5u);
  // Asks storage() afresh on each call, so the same lambda serves before and after the reopen.
  const auto kinds = [this] {
    std::vector<std::string> types;
    for (const auto& analysis : storage().getComponentAnalyses()) types.push_back(analysis->getType());
    return types;
  };
  EXPECT_THAT(kinds(), ElementsAre("PCA", "PLSA", "NMF", "LDA", "SVM"));
  reopen();
  EXPECT_THAT(kinds(), ElementsAre("PCA", "PLSA", "NMF", "LDA", "SVM"));
  // Positions 3 and 4 follow from the order checked above; the casts show that the classes, not
  // just the type names, are restored from the file.
  EXPECT_TRUE(std::dynamic_pointer_cast<LDAComponentAnalysis>(storage().getComponentAnalyses()[3]));
  EXPECT_TRUE(std::dynamic_pointer_cast<SVMComponentAnalysis>(storage().getComponentAnalyses()[4]));
}

TEST_F(AnalysisStorage, LinksAnLdaModelsAnalysisThatOutlivesTheModel) {
  const auto analysis = storage().addPca(*positions_, ObjectName("Projection"), analysisMatrix(3, 2, 1),
                                         analysisMatrix(2, 2, 1), {}, {}, {}, {}, {}, {0, 1}, nullptr, 0, 0);
  // The model without options: the scores have no rows, and there are no scalings, ranges,
  // normalization or analysis.
  const auto plain = storage().addLdaModel(ObjectName("Plain"), {1, 2}, analysisMatrix(2, 3, 0), StorageMatrix(0, 3),
                                           {}, {}, {}, 1, nullptr, nullptr);
  EXPECT_TRUE(plain->getRanges().empty());
  EXPECT_EQ(plain->getComponentAnalysis(), nullptr);
  EXPECT_EQ(plain->getScores().size1(), 0u);
  EXPECT_TRUE(plain->getScalingOffset().empty());

  const auto model =
      storage().addLdaModel(ObjectName("Projected"), {0.25, 0.5}, analysisMatrix(2, 3, 0), analysisMatrix(2, 2, 7),
                            {1, 2}, {3, 4}, {{100, 110}}, 0, normalization_, analysis);
  EXPECT_THAT(model->getCoefficients(), ElementsAre(0.25, 0.5));
  EXPECT_EQ(model->getGroupMeans().size2(), 3u);
  EXPECT_EQ(model->getScores().size1(), 2u);
  EXPECT_THAT(model->getScalingOffset(), ElementsAre(1, 2));
  EXPECT_EQ(model->getNormalization(), normalization_);
  EXPECT_EQ(model->getIntervalProcessingMode(), 0);
  const auto linked = model->getComponentAnalysis();
  ASSERT_TRUE(linked);
  EXPECT_EQ(linked->getType(), "PCA");
  // The model reaches the analysis under an id of its own, while the data behind both ids is the
  // same. That separate id is what lets the link go without the analysis.
  EXPECT_NE(linked->getId(), analysis->getId());
  EXPECT_EQ(analysisElements(linked->getBaseVectors()), analysisElements(analysis->getBaseVectors()));
  EXPECT_EQ(storage().getLdaModels().size(), 2u);

  // The ids are copied out now because the lookups below happen after the model is removed and the
  // project reopened.
  const std::string modelId = model->getId();
  const std::string plainId = plain->getId();
  const std::string analysisId = analysis->getId();
  const std::string linkedId = linked->getId();
  storage().removeObject(*model);
  EXPECT_EQ(storage().getLdaModels().size(), 1u);
  EXPECT_EQ(storage().getObject(linkedId), nullptr) << "the model's own link to the analysis is gone";
  // The original must still be readable at once, and again after the reopen, when the data can
  // only come from the file.
  EXPECT_EQ(analysis->getBaseVectors().size1(), 3u);
  reopen();
  EXPECT_EQ(std::dynamic_pointer_cast<PCA>(storage().getObject(analysisId))->getBaseVectors().size1(), 3u);
  // Unlike a component analysis, an LDA model without ranges still writes Range, with length 0.
  // Scores without rows leave no dataset.
  EXPECT_EQ(h5py(analysisProbe("ClassificationModels/" + plainId)),
            "Coefficients float64 (2,)\nGroupMeans float32 (2, 3)\nIntervalProcessingMode int32 (1,)\n"
            "Range float64 (0,)\n");
}

TEST_F(AnalysisStorage, KeepsAnSvmModelWithItsBinaryParts) {
  // Just one of the two scalings is given, so a mix-up of offset and quotient would be noticed
  // below.
  const auto model = storage().addSvmModel(ObjectName("Svm"), {0, 1, 2}, analysisMatrix(2, 2, 0), StorageMatrix(), {},
                                           {7}, {{1, 2}}, 1, nullptr);
  // Created after the model, so that the log counts the three binary parts alone.
  test::SignalLog signals(storage());
  for (std::uint64_t group = 0; group < 3; ++group) {
    storage().addBinarySvmModel(*model, ObjectName("Part " + std::to_string(group)), {0.5, -0.5},
                                analysisMatrix(2, 3, 0.123456789), 0.25 * group, 1.5, group);
  }
  EXPECT_EQ(signals.entries().size(), 3u);
  const auto parts = model->getBinarySvmModels();
  ASSERT_EQ(parts.size(), 3u);
  std::vector<std::uint64_t> groups;
  for (const auto& part : parts) groups.push_back(part->getGroup());
  // The order of the parts is left open. That is why the checks on parts[0] below use values that
  // all three parts share, and not the group.
  EXPECT_THAT(groups, testing::UnorderedElementsAre(0u, 1u, 2u));
  // Support vectors keep their doubles exactly.
  EXPECT_EQ(analysisElements(parts[0]->getBaseVectors()), analysisElements(analysisMatrix(2, 3, 0.123456789)));
  EXPECT_EQ(parts[0]->getGamma(), 1.5);
  EXPECT_THAT(parts[0]->getAlphas(), ElementsAre(0.5, -0.5));
  EXPECT_THAT(model->getGroups(), ElementsAre(0u, 1u, 2u));
  EXPECT_EQ(model->getLoadings().size1(), 2u);
  EXPECT_EQ(model->getScores().size1(), 0u);
  EXPECT_TRUE(model->getScalingOffset().empty());
  EXPECT_THAT(model->getScalingQuotient(), ElementsAre(7));
  EXPECT_EQ(model->getRanges().size(), 1u);
  EXPECT_EQ(model->getNormalization(), nullptr);
  EXPECT_EQ(storage().getSvmModels().size(), 1u);
  reopen();
  EXPECT_EQ(storage().getSvmModels().front()->getBinarySvmModels().size(), 3u);

  // Removing the model takes its binary parts with it, in the file and in the index.
  const auto stored = storage().getSvmModels().front();
  const std::string partId = stored->getBinarySvmModels().front()->getId();
  // Without this check, the null result after the removal would prove nothing, as the id might
  // never have been found.
  ASSERT_TRUE(storage().getObject(partId));
  storage().removeObject(*stored);
  EXPECT_EQ(storage().getObject(partId), nullptr);
}

TEST_F(AnalysisStorage, KeepsAStructuralSvmModel) {
  const auto model =
      HDF5StorageTestAccess::addStructuralSvmModel(storage(), "Structural", {0.125, 0.25}, {1.1, 2.2}, {{5, 6}});
  EXPECT_THAT(model->getWeights(), ElementsAre(0.125, 0.25));
  // The parameters pass through 32-bit floats, so 1.1 comes back slightly changed. The weights are
  // exact in either width and need no rounding.
  EXPECT_EQ(model->getParameter(), analysisFloats({1.1, 2.2}));
  EXPECT_EQ(model->getRange().size(), 1u);
  EXPECT_EQ(storage().getStructuralSvmModels().size(), 1u);
}

}  // namespace
}  // namespace tavri::ms::storage::hdf5
