/*
 * Checks Pca against a plain PCA built on an independent SVD, and against small matrices solved by
 * hand. Data hold one bin per row and one spectrum per column; factorize yields the bin means, the
 * variance along each axis, the loadings and the scores. Singular vectors have arbitrary signs, so
 * the comparison works only because both sides follow the same sign convention. Other tests cover
 * the limits on the component count, a single bin, a single spectrum and the callback reports.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tavri/math/componentanalysis/Pca.h"
#include "tests/support/RecordingCallback.h"
#include "tests/tavri/math/MatrixFixtures.h"
#include "tests/tavri/math/componentanalysis/FactorizationFixtures.h"

namespace tavri::math::componentanalysis {
namespace {

using tavri::test::RecordingCallback;

// PCA written out plainly: centre the bins, take the full SVD of the centred spectra with
// one-sided Jacobi rotations, make every axis's largest absolute element positive.
struct TextbookPca {
  std::vector<double> means;
  // Variance along every axis, not just the k kept ones, in the order of the singular values.
  std::vector<double> latent;
  SampleMatrix loadings;  // m × k
  SampleMatrix scores;    // k × n
};

TextbookPca textbookPca(const SampleMatrix& data, std::size_t k) {
  const std::size_t m = data.size1(), n = data.size2();
  TextbookPca pca;
  // Transposed to one spectrum per row, n × m, so the right singular vectors run over the bins and
  // become the loadings.
  SampleMatrix centred = test::textbookTranspose(data);
  for (std::size_t b = 0; b < m; ++b) {
    double sum = 0.0;
    for (std::size_t j = 0; j < n; ++j) sum += centred(j, b);
    pca.means.push_back(sum / n);
    for (std::size_t j = 0; j < n; ++j) centred(j, b) -= pca.means.back();
  }
  const test::TextbookSvd svd = test::textbookSvd(centred);
  // Dividing by n − 1 gives the sample variance, so this helper needs at least two spectra.
  for (double sigma : svd.sigma) pca.latent.push_back(sigma * sigma / (n - 1));
  pca.loadings = SampleMatrix(m, k);
  for (std::size_t c = 0; c < k; ++c) {
    std::size_t largest = 0;
    for (std::size_t b = 0; b < m; ++b) {
      // The strict comparison keeps the first bin when two have equal magnitude, which makes the
      // choice of sign deterministic.
      if (std::abs(svd.v(b, c)) > std::abs(svd.v(largest, c))) largest = b;
    }
    const double sign = svd.v(largest, c) < 0 ? -1.0 : 1.0;
    for (std::size_t b = 0; b < m; ++b) pca.loadings(b, c) = sign * svd.v(b, c);
  }
  // Projects each centred spectrum on the axes. The sign was already applied to the loadings, so
  // the scores flip with them and the product of both is unaffected.
  pca.scores = test::textbookTranspose(test::textbookProduct(centred, pca.loadings));
  return pca;
}

struct PcaShapeCase {
  const char* name;
  std::size_t bins, spectra, k;
};

class PcaAgainstTextbook : public testing::TestWithParam<PcaShapeCase> {};

TEST_P(PcaAgainstTextbook, MeansLatentValuesLoadingsAndScoresAgree) {
  const PcaShapeCase& shape = GetParam();
  const SampleMatrix data = test::uniformMatrix(shape.bins, shape.spectra, 11);
  Pca pca(shape.k);
  RecordingCallback callback;
  ASSERT_TRUE(pca.factorize(data, callback));

  const TextbookPca expected = textbookPca(data, shape.k);
  ASSERT_EQ(pca.getMeans().size(), shape.bins);
  for (std::size_t b = 0; b < shape.bins; ++b) EXPECT_NEAR(pca.getMeans()[b], expected.means[b], 1e-12);
  // There is one latent value per possible axis, min(bins, spectra), which is 40 in every case
  // here although two of them keep only 10 components.
  ASSERT_EQ(pca.getLatent().size(), std::min(shape.bins, shape.spectra));
  for (std::size_t i = 0; i < expected.latent.size(); ++i) EXPECT_NEAR(pca.getLatent()[i], expected.latent[i], 1e-9);
  tavri::test::expectMatrixNear(pca.getLoadings(), expected.loadings, 1e-9);
  tavri::test::expectMatrixNear(pca.getScores(), expected.scores, 1e-9);
}

// Wide and tall data; the centred 500-bin case has rank 39, so its last axis is arbitrary and
// only the leading axes are compared.
INSTANTIATE_TEST_SUITE_P(Pca, PcaAgainstTextbook,
                         testing::Values(PcaShapeCase{"moreBinsThanSpectra", 500, 40, 10},
                                         PcaShapeCase{"moreSpectraThanBins", 40, 500, 10},
                                         PcaShapeCase{"allComponents", 40, 500, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PcaClipCase {
  const char* name;
  std::uint64_t asked, expected;
};

class PcaComponentClipping : public testing::TestWithParam<PcaClipCase> {};

// With 3 bins and 5 spectra the upper limit is 3, so a request for 100 gives 3 components, and a
// request for 0 is raised to 1.
TEST_P(PcaComponentClipping, KeepsBetweenOneAndMinOfBinsAndSpectra) {
  const SampleMatrix data = test::uniformMatrix(3, 5, 4);
  Pca pca(GetParam().asked);
  RecordingCallback callback;
  ASSERT_TRUE(pca.factorize(data, callback));
  EXPECT_EQ(pca.getLoadings().size1(), 3u);
  EXPECT_EQ(pca.getLoadings().size2(), GetParam().expected);
  EXPECT_EQ(pca.getScores().size1(), GetParam().expected);
  EXPECT_EQ(pca.getScores().size2(), 5u);
  EXPECT_EQ(pca.getLatent().size(), 3u) << "latent values of every axis, kept or not";
}

INSTANTIATE_TEST_SUITE_P(Pca, PcaComponentClipping,
                         testing::Values(PcaClipCase{"moreThanBins", 100, 3}, PcaClipCase{"zero", 0, 1},
                                         PcaClipCase{"fewer", 2, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Pca, OneBinGivesAPositiveUnitLoadingAndTheCentredIntensities) {
  // Mean 3; centred (-2, -1, 0, 3); latent (4 + 1 + 0 + 9) / 3.
  const SampleMatrix data = tavri::test::samplesFromRows({{1, 2, 3, 6}});
  // Five components are requested but one bin allows only one. Its loading must be +1 by the sign
  // convention, so the scores equal the centred intensities.
  Pca pca(5);
  RecordingCallback callback;
  ASSERT_TRUE(pca.factorize(data, callback));
  EXPECT_EQ(pca.getMeans()[0], 3.0);
  tavri::test::expectMatrixNear(pca.getLoadings(), tavri::test::samplesFromRows({{1}}), 1e-15);
  tavri::test::expectMatrixNear(pca.getScores(), tavri::test::samplesFromRows({{-2, -1, 0, 3}}), 1e-14);
  ASSERT_EQ(pca.getLatent().size(), 1u);
  EXPECT_NEAR(pca.getLatent()[0], 14.0 / 3.0, 1e-14);
}

// With one spectrum, n − 1 is 0 and the plain variance formula would be 0 / 0. The spectrum equals
// its own mean, so the centred data and the score are zero.
TEST(Pca, SingleSpectrumHasZeroVarianceNotNaN) {
  const SampleMatrix data = tavri::test::samplesFromRows({{1}, {2}, {3}});
  Pca pca(2);
  RecordingCallback callback;
  ASSERT_TRUE(pca.factorize(data, callback));
  // min(3, 1) leaves one axis, although two components were requested.
  ASSERT_EQ(pca.getLatent().size(), 1u);
  EXPECT_EQ(pca.getLatent()[0], 0.0);
  tavri::test::expectMatrixNear(pca.getScores(), tavri::test::samplesFromRows({{0}}));
}

TEST(Pca, ReportsTwoStepsAndNothingElse) {
  Pca pca(2);
  RecordingCallback callback;
  ASSERT_TRUE(pca.factorize(test::uniformMatrix(4, 6, 1), callback));
  EXPECT_THAT(callback.steps_, testing::ElementsAre("0/2 Initializing", "1/2 Calculating PCA"));
  EXPECT_TRUE(callback.progress_.empty());
  // A successful PCA does not report completion to the callback, unlike NMF and NMFKL, whose tests
  // expect exactly one such report.
  EXPECT_EQ(callback.finished_, 0);
}

}  // namespace
}  // namespace tavri::math::componentanalysis
