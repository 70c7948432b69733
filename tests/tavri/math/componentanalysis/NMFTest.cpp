/*
 * Compares NMF and NMFKL with plain reimplementations of their update rules. Both sides begin from
 * the same svdInitialization result, so differences in the factors come from the iterations alone.
 * The recording callback supplies the rest of the evidence: the number of progress reports stands
 * for the number of iterations, and steps, errors and the finished count show which path factorize
 * took. Further tests cover cancellation, the caller's thread count, clamping, runs without
 * iterations and refused input.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "tavri/math/componentanalysis/MatrixInitialization.h"
#include "tavri/math/componentanalysis/NMF.h"
#include "tavri/math/componentanalysis/NMFKL.h"
#include "tests/support/RecordingCallback.h"
#include "tests/tavri/math/MatrixFixtures.h"
#include "tests/tavri/math/componentanalysis/FactorizationFixtures.h"

namespace tavri::math::componentanalysis {
namespace {

using tavri::test::RecordingCallback;
using test::textbookProduct;
using test::textbookTranspose;

// Added to every denominator in textbookNmf so that a zero model entry does not cause a division
// by zero.
constexpr double nmfTestEpsilon = 2.220446049250313e-16;
// Every finite decrease is greater than minus infinity, even a negative one, so with this
// tolerance only the iteration limit ends a run.
constexpr double nmfTestNoTolerance = -std::numeric_limits<double>::infinity();

double nmfTestResidual(const SampleMatrix& x, const SampleMatrix& w, const SampleMatrix& h) {
  const SampleMatrix model = textbookProduct(w, h);
  double sum = 0.0;
  // Walks both matrices in storage order, which pairs the right elements because they have the
  // same type and shape.
  for (std::size_t i = 0; i < x.data().size(); ++i) sum += std::pow(x.data()[i] - model.data()[i], 2);
  return std::sqrt(sum);
}

// Lee and Seung's multiplicative updates for the Frobenius norm, stopping after the first
// iteration that lowers ‖X − WH‖ by no more than the tolerance; the first decrease counts as 1.
struct TextbookNmf {
  SampleMatrix w, h;
  std::size_t iterations = 0;
};

// W and H are taken by value, so the caller's starting matrices stay unchanged.
TextbookNmf textbookNmf(const SampleMatrix& x, SampleMatrix w, SampleMatrix h, double tolerance,
                        std::size_t maxIterations) {
  TextbookNmf result;
  double previous = nmfTestResidual(x, w, h);
  double decrease = 1.0;
  while (result.iterations < maxIterations && decrease > tolerance) {
    // Numerator and denominator are finished before W changes, so every element is updated from
    // the same old W.
    const SampleMatrix wNumerator = textbookProduct(x, textbookTranspose(h));
    const SampleMatrix wDenominator = textbookProduct(w, textbookProduct(h, textbookTranspose(h)));
    for (std::size_t i = 0; i < w.data().size(); ++i) {
      w.data()[i] *= wNumerator.data()[i] / (wDenominator.data()[i] + nmfTestEpsilon);
    }
    // H is updated from the W just computed, not from the one at the start of the iteration. Using
    // the old W would give a different sequence of factors.
    const SampleMatrix hNumerator = textbookProduct(textbookTranspose(w), x);
    const SampleMatrix hDenominator = textbookProduct(textbookProduct(textbookTranspose(w), w), h);
    for (std::size_t i = 0; i < h.data().size(); ++i) {
      h.data()[i] *= hNumerator.data()[i] / (hDenominator.data()[i] + nmfTestEpsilon);
    }
    ++result.iterations;
    const double residual = nmfTestResidual(x, w, h);
    // Signed on purpose: a residual that grows gives a negative decrease and ends the run for any
    // tolerance of zero or more.
    decrease = previous - residual;
    previous = residual;
  }
  result.w = w;
  result.h = h;
  return result;
}

struct NmfRunCase {
  const char* name;
  double tolerance;
  std::size_t maxIterations;
  // Set where the tolerance, not the limit, must end the run after more than one iteration; the
  // test checks this so that the case cannot quietly degenerate into one of the others.
  bool stopsEarly;
};

class NmfAgainstTextbook : public testing::TestWithParam<NmfRunCase> {};

TEST_P(NmfAgainstTextbook, NndsvdaStartAndUpdatesAgree) {
  const SampleMatrix data = test::uniformMatrix(30, 20, 8);
  NMF nmf(4, GetParam().tolerance, GetParam().maxIterations, SVD_INITIALIZATION);
  RecordingCallback callback;
  ASSERT_TRUE(nmf.factorize(data, callback));

  const auto start = svdInitialization(data, 4);
  const TextbookNmf expected =
      textbookNmf(data, start.first, start.second, GetParam().tolerance, GetParam().maxIterations);
  tavri::test::expectMatrixNear(nmf.getLoadings(), expected.w, 1e-6);
  tavri::test::expectMatrixNear(nmf.getScores(), expected.h, 1e-6);
  // One progress report is expected per iteration, so a stopping rule that is off by one shows up
  // here even when the factors agree within 1e-6.
  ASSERT_EQ(callback.progress_.size(), expected.iterations);
  if (GetParam().stopsEarly) {
    EXPECT_GT(expected.iterations, 1u);
    EXPECT_LT(expected.iterations, GetParam().maxIterations);
  }
  // Runs without iterations leave progress_ empty, and back() on an empty container is undefined.
  // Progress is a percentage of the limit, so stopping after 25 of 500 iterations would end at 5.
  if (expected.iterations > 0) {
    EXPECT_DOUBLE_EQ(callback.progress_.back(), 100.0 * expected.iterations / GetParam().maxIterations);
  }
  EXPECT_THAT(callback.steps_,
              testing::ElementsAre("3/5 Creating initial matrices with SVD", "4/5 Starting factorization"));
  EXPECT_EQ(callback.finished_, 1);
}

// noIterations and toleranceOfOne both expect the untouched start, the first because the limit is
// 0, the second because the initial decrease of 1 is not above the tolerance.
INSTANTIATE_TEST_SUITE_P(NMF, NmfAgainstTextbook,
                         testing::Values(NmfRunCase{"fiftyIterations", nmfTestNoTolerance, 50, false},
                                         NmfRunCase{"stopsOnSmallDecrease", 1e-3, 500, true},
                                         NmfRunCase{"noIterations", 1e-4, 0, false},
                                         NmfRunCase{"toleranceOfOne", 1.0, 500, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NMF, NearlyExactFitsStopLikeTheDirectResidual) {
  // Rank-2 data: the residual falls towards 0, where only its direct computation keeps the
  // digits that the stopping rule compares.
  const SampleMatrix data = textbookProduct(test::uniformMatrix(12, 2, 3), test::uniformMatrix(2, 9, 4));
  NMF nmf(2, 1e-8, 5000, SVD_INITIALIZATION);
  RecordingCallback callback;
  ASSERT_TRUE(nmf.factorize(data, callback));
  const auto start = svdInitialization(data, 2);
  const TextbookNmf expected = textbookNmf(data, start.first, start.second, 1e-8, 5000);
  EXPECT_EQ(callback.progress_.size(), expected.iterations);
  // Confirms that the tolerance ended the run; at the limit, equal counts would say nothing about
  // the stopping rule.
  EXPECT_LT(expected.iterations, 5000u);
  EXPECT_LT(nmfTestResidual(data, expected.w, expected.h), 1e-5);
  tavri::test::expectMatrixNear(nmf.getLoadings(), expected.w, 1e-6);
  tavri::test::expectMatrixNear(nmf.getScores(), expected.h, 1e-6);
}

TEST(NMF, CancellationKeepsTheFactorsOfTheLastIteration) {
  const SampleMatrix data = test::uniformMatrix(12, 9, 2);
  NMF nmf(3, nmfTestNoTolerance, 50, SVD_INITIALIZATION);
  RecordingCallback callback;
  // The run ends at the second progress report, so the factors must match two complete textbook
  // iterations, with no partial third one.
  callback.setRule(RecordingCallback::atProgress(2));
  EXPECT_FALSE(nmf.factorize(data, callback));
  EXPECT_EQ(callback.finished_, 0);
  const auto start = svdInitialization(data, 3);
  const TextbookNmf expected = textbookNmf(data, start.first, start.second, nmfTestNoTolerance, 2);
  tavri::test::expectMatrixNear(nmf.getLoadings(), expected.w, 1e-9);
  tavri::test::expectMatrixNear(nmf.getScores(), expected.h, 1e-9);
}

TEST(NMF, LeavesTheCallersThreadCountAsItWas) {
  const int before = omp_get_max_threads();
  // A fixed value makes the check meaningful whatever count the test process started with.
  omp_set_num_threads(3);
  NMF nmf(2, 1e-4, 20, SVD_INITIALIZATION);
  RecordingCallback callback;
  ASSERT_TRUE(nmf.factorize(test::uniformMatrix(10, 10, 1), callback));
  EXPECT_EQ(omp_get_max_threads(), 3);
  omp_set_num_threads(before);
}

// NMF-KL written out element by element: the positive root of α f² + B f − G = 0 for every
// element, clamped, then the rows of H scaled to unit length.
void textbookKlStep(const SampleMatrix& x, SampleMatrix& w, SampleMatrix& h, double epsilon) {
  const std::size_t m = x.size1(), n = x.size2(), k = w.size2();
  auto sign = [](double v) { return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0); };
  // Captures by reference, so each call uses the current W and H. Epsilon keeps the division
  // defined when the model is zero.
  auto ratio = [&] {
    SampleMatrix r = textbookProduct(w, h);
    for (std::size_t i = 0; i < r.data().size(); ++i) r.data()[i] = x.data()[i] / (r.data()[i] + epsilon);
    return r;
  };
  SampleMatrix r = ratio();
  SampleMatrix newW(m, k);
  for (std::size_t b = 0; b < m; ++b) {
    for (std::size_t c = 0; c < k; ++c) {
      double gradient = 0.0, total = 0.0;
      for (std::size_t j = 0; j < n; ++j) {
        gradient += r(b, j) * h(c, j);
        total += h(c, j);
      }
      const double g = w(b, c) * gradient;
      const double linear = total + 1e-9 * sign(w(b, c) - epsilon);
      // Uses the root in the form 2G / (B + √(B² + 4αG)), which avoids subtracting nearly equal
      // numbers when α is tiny. With α = 1, B = 3 and G = 4 it gives 8 / (3 + 5) = 1, and indeed 1
      // + 3 − 4 = 0. Here α is 1e-6.
      newW(b, c) = std::clamp(2 * g / (linear + std::sqrt(linear * linear + 4 * 1e-6 * g) + epsilon), 1e-300, 1e300);
    }
  }
  // Assigned only after the loops, because each element's G and sign read the old W.
  w = newW;
  // The ratio depends on W, so the one used for the W update is now stale.
  r = ratio();
  SampleMatrix newH(k, n);
  for (std::size_t c = 0; c < k; ++c) {
    for (std::size_t j = 0; j < n; ++j) {
      double gradient = 0.0, total = 0.0;
      for (std::size_t b = 0; b < m; ++b) {
        gradient += w(b, c) * r(b, j);
        total += w(b, c);
      }
      const double g = h(c, j) * gradient;
      // The added 0.5 enlarges B for elements above epsilon and so pulls them towards zero; the
      // matching term for W is only 1e-9. In the root below, α is 1e-9 instead of 1e-6.
      const double linear = total + 0.5 * sign(h(c, j) - epsilon);
      newH(c, j) = std::clamp(2 * g / (linear + std::sqrt(linear * linear + 4 * 1e-9 * g) + epsilon), 1e-300, 1e300);
    }
  }
  // Only H is rescaled. W is not multiplied by the norms in return, so the product WH changes and
  // the next iteration starts from that changed model.
  for (std::size_t c = 0; c < k; ++c) {
    double norm = 0.0;
    for (std::size_t j = 0; j < n; ++j) norm += newH(c, j) * newH(c, j);
    for (std::size_t j = 0; j < n; ++j) newH(c, j) /= std::sqrt(norm) + epsilon;
  }
  h = newH;
}

TEST(NMFKL, AgreesWithElementWiseUpdates) {
  const SampleMatrix data = test::uniformMatrix(15, 12, 6, 0.0, 10.0);
  const double epsilon = 1.4917e-154;
  NMFKL nmf(3, SVD_INITIALIZATION, epsilon, 4);
  RecordingCallback callback;
  ASSERT_TRUE(nmf.factorize(data, callback));
  auto [w, h] = svdInitialization(data, 3);
  // Four iterations match the limit given to NMFKL and end before its first convergence test, so
  // both sides do the same number of steps.
  for (int i = 0; i < 4; ++i) textbookKlStep(data, w, h, epsilon);
  tavri::test::expectMatrixNear(nmf.getLoadings(), w, 1e-9);
  tavri::test::expectMatrixNear(nmf.getScores(), h, 1e-9);
  EXPECT_THAT(callback.progress_, testing::ElementsAre(25.0, 50.0, 75.0, 100.0));
  EXPECT_THAT(callback.steps_,
              testing::ElementsAre("3/5 Creating initial matrices with SVD", "4/5 Calculating factorization"));
  EXPECT_EQ(callback.finished_, 1);
}

TEST(NMFKL, RowsOfHHaveUnitLengthAndWStaysInItsRange) {
  SampleMatrix data = test::uniformMatrix(20, 15, 3, 0.0, 5.0);
  // A zero row makes the ratio, and with it G, zero for every component, so the root is 0 and the
  // clamp lifts it to 1e-300.
  for (std::size_t j = 0; j < 15; ++j) data(4, j) = 0.0;  // a bin without signal drives W towards 0
  NMFKL nmf(3, RANDOM_INITIALIZATION, 1.4917e-154, 100);
  RecordingCallback callback;
  {
    const test::ScopedRandomSeed seed(21);
    ASSERT_TRUE(nmf.factorize(data, callback));
  }
  for (std::size_t c = 0; c < 3; ++c) {
    double norm = 0.0;
    for (std::size_t j = 0; j < 15; ++j) norm += nmf.getScores()(c, j) * nmf.getScores()(c, j);
    EXPECT_NEAR(std::sqrt(norm), 1.0, 1e-14);
  }
  for (double x : nmf.getLoadings().data()) {
    EXPECT_GE(x, 1e-300);
    EXPECT_LE(x, 1e300);
  }
  // Exact equality holds because the clamp returns its lower bound itself.
  EXPECT_EQ(nmf.getLoadings()(4, 0), 1e-300);
  // The convergence test runs after every fifth iteration only.
  EXPECT_EQ(callback.progress_.size() % 5, 0u);
  EXPECT_LE(callback.progress_.size(), 100u);
}

TEST(NMFKL, WithoutIterationsReturnsTheStart) {
  const SampleMatrix data = test::uniformMatrix(6, 5, 1);
  NMFKL nmf(2, SVD_INITIALIZATION, 1e-100, 0);
  RecordingCallback callback;
  ASSERT_TRUE(nmf.factorize(data, callback));
  const auto start = svdInitialization(data, 2);
  // The start is returned as it is: the rows of H are scaled only inside an iteration, so they
  // need not have unit length here.
  test::expectSameMatrix(nmf.getLoadings(), start.first);
  test::expectSameMatrix(nmf.getScores(), start.second);
  EXPECT_TRUE(callback.progress_.empty());
  EXPECT_EQ(callback.finished_, 1);
}

// Both non-negative factorisations refuse negative data before anything else.
struct NonNegativeCase {
  const char* name;
  // Takes the initialisation mode as an argument so that one test can pass a valid mode and the
  // other an unknown one.
  std::function<std::unique_ptr<IMatrixFactorization>(std::int32_t mode)> create;
};

class NonNegativeFactorization : public testing::TestWithParam<NonNegativeCase> {};

TEST_P(NonNegativeFactorization, RefusesNegativeData) {
  SampleMatrix data = test::uniformMatrix(4, 3, 1);
  // A tiny negative value in a single inner element shows that the check has no tolerance for
  // rounding and looks beyond the first entries.
  data(2, 1) = -1e-12;
  const auto factorization = GetParam().create(SVD_INITIALIZATION);
  RecordingCallback callback;
  EXPECT_FALSE(factorization->factorize(data, callback));
  EXPECT_THAT(callback.errors_, testing::ElementsAre("Error: Data must be non-negative"));
  EXPECT_TRUE(callback.hasError());
  // No step was announced and both factors are still empty, so the refusal comes before
  // initialisation.
  EXPECT_TRUE(callback.steps_.empty());
  EXPECT_EQ(factorization->getLoadings().size1(), 0u);
  EXPECT_EQ(factorization->getScores().size2(), 0u);
}

TEST_P(NonNegativeFactorization, AnUnknownInitialisationModeIsRefusedSilently) {
  const auto unknown = GetParam().create(7);
  RecordingCallback callback;
  // The false return is the only sign of failure here, so callers cannot rely on an error message.
  EXPECT_FALSE(unknown->factorize(test::uniformMatrix(4, 3, 1), callback));
  EXPECT_TRUE(callback.steps_.empty());
  EXPECT_TRUE(callback.errors_.empty());
}

// The constructors order their arguments differently: NMF takes the mode last, NMFKL takes it
// right after the component count. Swapping them could still compile, since the arguments are all
// numeric.
INSTANTIATE_TEST_SUITE_P(
    NMF, NonNegativeFactorization,
    testing::Values(NonNegativeCase{"euclidean", [](std::int32_t mode) { return std::make_unique<NMF>(2, 1e-4, 10, mode); }},
                    NonNegativeCase{"kullbackLeibler",
                                    [](std::int32_t mode) { return std::make_unique<NMFKL>(2, mode, 1e-100, 10); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavri::math::componentanalysis
