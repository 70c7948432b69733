/*
 * Exercises the PLSA factorisation and the AICc search that picks a component count, both on small
 * synthetic spectra. Planted mixtures give a known answer for the recovered factors. A recording
 * callback collects step texts, progress values and finish calls, and the tests read from them how
 * many runs were made and where a run ended. When the component limit lies above two, the search
 * makes one run at the limit besides its candidate runs from two components upwards. Random starts
 * are seeded wherever the outcome depends on them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>

#include "tavri/math/componentanalysis/AicPlsa.h"
#include "tavri/math/componentanalysis/Plsa.h"
#include "tests/support/RecordingCallback.h"
#include "tests/tavri/math/MatrixFixtures.h"
#include "tests/tavri/math/componentanalysis/FactorizationFixtures.h"

namespace tavri::math::componentanalysis {
namespace {

using tavri::test::RecordingCallback;

// Component spectra on disjoint bins (0–3, 4–7, …), each a distribution, mixed with random
// weights into 40 spectra of total 100. The first spectra are pure components, which makes
// the factorisation unique up to the order of the components.
struct PlsaMixture {
  // The components are bins × componentCount and the data bins × 40. The weights are not kept, so
  // the scores are checked by their column sums and through the model product.
  SampleMatrix components, data;
};

// componentCount must not exceed 40, because the loop for the pure spectra writes one weight
// column per component.
PlsaMixture plsaMixture(std::size_t componentCount) {
  PlsaMixture mixture;
  const std::size_t bins = 4 * componentCount;
  mixture.components = SampleMatrix(boost::numeric::ublas::zero_matrix<double>(bins, componentCount));
  const double shape[4] = {0.1, 0.4, 0.3, 0.2};
  // Component c is the shape rotated by c places within its own four rows. For c = 1, rows 4 to 7
  // hold 0.4, 0.3, 0.2, 0.1, and its other rows stay zero.
  for (std::size_t c = 0; c < componentCount; ++c) {
    for (std::size_t b = 0; b < 4; ++b) mixture.components(4 * c + b, c) = shape[(b + c) % 4];
  }
  SampleMatrix weights = test::uniformMatrix(componentCount, 40, 17, 0.1, 1.0);
  // Must come before the scaling below, which turns each 1 into 100 like any other weight column.
  for (std::size_t j = 0; j < componentCount; ++j) {
    for (std::size_t c = 0; c < componentCount; ++c) weights(c, j) = c == j ? 1.0 : 0.0;
  }
  // The component columns sum to 1, so a weight column that sums to 100 gives a spectrum of total
  // 100. The sum is complete before the first entry changes, hence two inner loops.
  for (std::size_t j = 0; j < 40; ++j) {
    double sum = 0.0;
    for (std::size_t c = 0; c < componentCount; ++c) sum += weights(c, j);
    for (std::size_t c = 0; c < componentCount; ++c) weights(c, j) *= 100.0 / sum;
  }
  mixture.data = test::textbookProduct(mixture.components, weights);
  return mixture;
}

double plsaTestColumnSum(const SampleMatrix& m, std::size_t j) {
  double sum = 0.0;
  for (std::size_t i = 0; i < m.size1(); ++i) sum += m(i, j);
  return sum;
}

// The tests count "4/5 Iterating", which a Plsa run reports as it starts to iterate, so the count
// is the number of runs.
std::size_t plsaTestCount(const std::vector<std::string>& texts, const std::string& text) {
  return static_cast<std::size_t>(std::count(texts.begin(), texts.end(), text));
}

TEST(Plsa, RecoversDisjointComponentsAsDistributions) {
  const PlsaMixture mixture = plsaMixture(3);
  Plsa plsa(3, 1e-12, 2000, SVD_INITIALIZATION);
  RecordingCallback callback;
  ASSERT_TRUE(plsa.factorize(mixture.data, callback));
  const SampleMatrix& w = plsa.getLoadings();
  const SampleMatrix& h = plsa.getScores();
  // Loadings are distributions over bins and scores are distributions over components, so the
  // totals of 100 in the data do not show up in either factor.
  for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(plsaTestColumnSum(w, c), 1.0, 1e-12);
  for (std::size_t j = 0; j < 40; ++j) EXPECT_NEAR(plsaTestColumnSum(h, j), 1.0, 1e-12);
  // Every fitted component is one of the planted ones, in some order.
  for (std::size_t c = 0; c < 3; ++c) {
    // The row of the largest entry, divided by 4, names the planted block: a peak in bin 11
    // belongs to component 2.
    std::size_t planted = 0;
    for (std::size_t b = 0; b < 12; ++b) {
      if (w(b, c) > w(planted, c)) planted = b;
    }
    planted /= 4;
    for (std::size_t b = 0; b < 12; ++b) EXPECT_NEAR(w(b, c), mixture.components(b, planted), 1e-4);
  }
  // The stored log-likelihood is Σ X ln(W·H + ε) of the result.
  const SampleMatrix model = test::textbookProduct(w, h);
  // The small addend keeps the logarithm finite where the model is 0. Without it, a data entry of
  // 0 would contribute 0 × -infinity, which is NaN.
  double expected = 0.0;
  for (std::size_t i = 0; i < model.data().size(); ++i) {
    expected += mixture.data.data()[i] * std::log(model.data()[i] + 2.220446049250313e-16);
  }
  EXPECT_NEAR(plsa.getLogLikelihood(), expected, 1e-9 * std::abs(expected));
  EXPECT_EQ(callback.steps_.back(), "4/5 Calculating log-likelihood");
  EXPECT_EQ(callback.finished_, 1);
}

TEST(Plsa, ASpectrumOfZerosGetsZeroScoresAndDoesNotChangeTheLoadings) {
  const SampleMatrix data = test::uniformMatrix(6, 5, 9);
  SampleMatrix withZeros(6, 6);
  // Column 2 is the inserted zero spectrum, so columns 3 to 5 take data columns 2 to 4, hence j -
  // 1.
  for (std::size_t j = 0; j < 6; ++j) {
    for (std::size_t i = 0; i < 6; ++i) withZeros(i, j) = j < 2 ? data(i, j) : j == 2 ? 0.0 : data(i, j - 1);
  }
  Plsa plain(2, 1e-4, 40, RANDOM_INITIALIZATION), zeros(2, 1e-4, 40, RANDOM_INITIALIZATION);
  RecordingCallback callback;
  {
    const test::ScopedRandomSeed seed(4);
    ASSERT_TRUE(plain.factorize(data, callback));
  }
  {
    // The same seed as for the plain run: from different random starts the loadings would not
    // agree to 1e-12.
    const test::ScopedRandomSeed seed(4);
    ASSERT_TRUE(zeros.factorize(withZeros, callback));
  }
  // Exactly 0 and not NaN: scores that sum to 0 cannot be normalised by dividing by their sum.
  EXPECT_EQ(zeros.getScores()(0, 2), 0.0);
  EXPECT_EQ(zeros.getScores()(1, 2), 0.0);
  tavri::test::expectMatrixNear(zeros.getLoadings(), plain.getLoadings(), 1e-12);
}

TEST(Plsa, CancellationAtTheFirstReportEndsAfterOneIteration) {
  Plsa plsa(2, 1e-4, 500, RANDOM_INITIALIZATION);
  RecordingCallback callback;
  callback.setRule(RecordingCallback::atProgress(1));
  const test::ScopedRandomSeed seed(1);
  EXPECT_FALSE(plsa.factorize(test::uniformMatrix(5, 4, 2), callback));
  EXPECT_THAT(callback.progress_, testing::ElementsAre(0.2));  // (0 + 1) / 500 × 100
  // After a cancellation neither the log-likelihood step nor the finish call follows.
  EXPECT_THAT(callback.steps_, testing::ElementsAre("3/5 Creating random initial matrices", "4/5 Iterating"));
  EXPECT_EQ(callback.finished_, 0);
}

TEST(Plsa, ReportsProgressEveryTwentyFifthIteration) {
  Plsa plsa(2, -1.0, 60, RANDOM_INITIALIZATION);  // a negative tolerance never stops early
  RecordingCallback callback;
  const test::ScopedRandomSeed seed(1);
  ASSERT_TRUE(plsa.factorize(test::uniformMatrix(5, 4, 2), callback));
  // Iterations 0, 25 and 50 report (i + 1) / 60 × 100.
  ASSERT_EQ(callback.progress_.size(), 3u);
  EXPECT_DOUBLE_EQ(callback.progress_[1], 26.0 / 60.0 * 100.0);
  EXPECT_DOUBLE_EQ(callback.progress_[2], 51.0 / 60.0 * 100.0);
}

TEST(Plsa, AnUnknownInitialisationModeIsRefusedSilently) {
  // The constructor takes mode 2 without complaint. The refusal comes from factorize, before its
  // first step, and the return value is the only sign of it.
  Plsa plsa(2, 1e-4, 10, 2);
  RecordingCallback callback;
  EXPECT_FALSE(plsa.factorize(test::uniformMatrix(3, 3, 1), callback));
  EXPECT_TRUE(callback.steps_.empty());
  EXPECT_TRUE(callback.errors_.empty());
}

TEST(AicPlsa, TwoComponentsMakeOneRun) {
  AicPlsa aic(2, 1e-4, 500);
  RecordingCallback callback;
  const test::ScopedRandomSeed seed(2);
  ASSERT_TRUE(aic.factorize(plsaMixture(2).data, callback));
  // The limit equals the smallest count the search tries, so one run serves for everything.
  EXPECT_EQ(plsaTestCount(callback.steps_, "4/5 Iterating"), 1u);
  EXPECT_EQ(aic.getLoadings().size2(), 2u);
  EXPECT_EQ(aic.getScores().size1(), 2u);
  // Guards front() and the index size() - 2 below.
  ASSERT_GE(callback.steps_.size(), 3u);
  EXPECT_EQ(callback.steps_.front(), "0/0 Calculating stopping bound");
  EXPECT_TRUE(std::regex_match(callback.steps_[callback.steps_.size() - 2],
                               std::regex("0/0 Maximal log-likelihood: -[0-9]+\\.[0-9]{6}")));
  EXPECT_EQ(callback.steps_.back(), "0/0 Iterating");
  EXPECT_EQ(callback.finished_, 2);  // the run's and the search's
}

TEST(AicPlsa, ThreeComponentsRunOnceMoreAndReturnTwo) {
  AicPlsa aic(3, 1e-4, 500);
  RecordingCallback callback;
  const test::ScopedRandomSeed seed(2);
  ASSERT_TRUE(aic.factorize(plsaMixture(3).data, callback));
  // One run has the limit of 3 components and one has 2. The two-component result is returned
  // although the data were mixed from three.
  EXPECT_EQ(plsaTestCount(callback.steps_, "4/5 Iterating"), 2u);
  EXPECT_EQ(aic.getLoadings().size2(), 2u);
  EXPECT_EQ(aic.getScores().size1(), 2u);
  EXPECT_TRUE(std::regex_match(callback.steps_.back(),
                               std::regex("0/0 Check for penalty bound -?[0-9]+\\.[0-9]{6} > AICc -?[0-9]+\\.[0-9]{6}")));
}

TEST(AicPlsa, KeepsTheRunWithTheLowestCriterion) {
  // Three planted components under noise: the criterion is lowest for 3 components, but the
  // bound lets the search try 4 before it stops, so the last run is not the best one.
  SampleMatrix data = plsaMixture(3).data;
  const SampleMatrix noise = test::uniformMatrix(data.size1(), data.size2(), 8, 0.0, 2.0);
  data += noise;
  AicPlsa aic(6, 1e-4, 500);
  RecordingCallback callback;
  const test::ScopedRandomSeed seed(5);
  ASSERT_TRUE(aic.factorize(data, callback));
  // The penalty check is reported once per candidate run, so this count leaves out the run at the
  // limit of 6.
  const auto checks = std::count_if(callback.steps_.begin(), callback.steps_.end(),
                                    [](const std::string& text) { return text.find("Check for penalty") != std::string::npos; });
  EXPECT_EQ(checks, 3) << "runs with 2, 3 and 4 components";
  EXPECT_EQ(aic.getLoadings().size2(), 3u);
  EXPECT_EQ(aic.getScores().size1(), 3u);
}

TEST(AicPlsa, CancellationReturnsFalseAndKeepsThePreviousFactors) {
  AicPlsa aic(4, 1e-4, 100);
  RecordingCallback callback;
  // The search's own report; the runs report more than 0.
  callback.setRule([](const RecordingCallback::Report& report) {
    return report.kind == RecordingCallback::Kind::Progress && report.percent == 0.0;
  });
  const test::ScopedRandomSeed seed(3);
  EXPECT_FALSE(aic.factorize(plsaMixture(2).data, callback));
  // No factorisation has completed on this object yet, so the previous factors are the empty ones.
  EXPECT_EQ(aic.getLoadings().size1(), 0u);
  EXPECT_EQ(plsaTestCount(callback.steps_, "4/5 Iterating"), 2u);

  RecordingCallback stopInRun;
  // The first progress report comes from a run, because the search sends its own only after two
  // runs have iterated.
  stopInRun.setRule(RecordingCallback::atProgress(1));
  EXPECT_FALSE(aic.factorize(plsaMixture(2).data, stopInRun));
  EXPECT_EQ(stopInRun.finished_, 0);
}

TEST(AicPlsa, MoreParametersThanDataNeverWin) {
  // 2 × 2 data: N = 4 entries, but two components already have 2 × (2 + 2) parameters.
  AicPlsa aic(4, 1e-4, 50);
  RecordingCallback callback;
  const test::ScopedRandomSeed seed(3);
  ASSERT_TRUE(aic.factorize(tavri::test::samplesFromRows({{1, 2}, {3, 4}}), callback));
  EXPECT_EQ(aic.getLoadings().size2(), 4u) << "the K-component run stays";
  // The runs have 4 and 2 components; no run with 3 follows.
  EXPECT_EQ(plsaTestCount(callback.steps_, "4/5 Iterating"), 2u);
  for (double x : aic.getLoadings().data()) EXPECT_TRUE(std::isfinite(x));
}

}  // namespace
}  // namespace tavri::math::componentanalysis
