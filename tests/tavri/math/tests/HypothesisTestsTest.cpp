/*
 * Checks five hypothesis tests that take one matrix per group, with samples in rows and bins in
 * columns, and return one p-value per bin. Expected values come from fixed references and from
 * plain textbook formulas written out here, which are run on the same random data as the tests.
 * The textbook functions build on two helpers, one for mean and variance and one for pooled ranks.
 * Further cases cover constant bins, the exceptions for unsuitable input, and empty input.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <stdexcept>

#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <boost/numeric/ublas/matrix.hpp>

#include "tavri/math/tests/AndersonDarling.h"
#include "tavri/math/tests/Anova.h"
#include "tavri/math/tests/KruskalWallis.h"
#include "tavri/math/tests/TTest.h"
#include "tavri/math/tests/WilcoxonRankSum.h"

namespace tavri::math::tests {
namespace {

using Matrix = boost::numeric::ublas::matrix<double>;
using Groups = std::vector<Matrix>;
using Values = std::vector<std::vector<double>>;

/// One bin: a matrix with one column.
Matrix hypothesisColumn(const std::vector<double>& values) {
  Matrix m(values.size(), 1);
  for (std::size_t i = 0; i < values.size(); ++i) m(i, 0) = values[i];
  return m;
}

/// Several bins: one matrix row per sample.
Matrix hypothesisRows(std::initializer_list<std::initializer_list<double>> rows) {
  // The width is taken from the first row, so there must be at least one row and all rows must
  // have its length.
  Matrix m(rows.size(), rows.begin()->size());
  std::size_t r = 0;
  for (const auto& row : rows) {
    std::size_t c = 0;
    for (double value : row) m(r, c++) = value;
    ++r;
  }
  return m;
}

// Turns each group into a one-column matrix and returns the p-value of that single bin. At least
// one group is needed, because an empty group list can give an empty result with no element 0.
double firstP(const ITest& test, const Values& groups) {
  Groups matrices;
  for (const auto& group : groups) matrices.push_back(hypothesisColumn(group));
  return test.test(matrices)[0];
}

// Textbook formulas for the comparison on random data: two-pass mean and variance, and ranks
// counted directly (values below, plus half of the equal ones beyond itself).
struct TextbookGroup {
  double mean = 0.0;
  double variance = 0.0;
  double n = 0.0;
};

// Divides by n - 1, so a group needs at least two values. {1, 2, 3} gives mean 2 and variance (1 +
// 0 + 1) / 2 = 1.
TextbookGroup textbookMoments(const std::vector<double>& x) {
  TextbookGroup g;
  g.n = static_cast<double>(x.size());
  for (double v : x) g.mean += v;
  g.mean /= g.n;
  for (double v : x) g.variance += (v - g.mean) * (v - g.mean);
  g.variance /= g.n - 1.0;
  return g;
}

// Two-sided t-test with a pooled variance, which assumes equal variances in both groups. For {1,
// 2, 3} and {4, 5, 6}: df = 4, pooled = 1, t = -3 / sqrt(2 / 3) = -3.674.
double textbookTTest(const Values& groups) {
  const TextbookGroup a = textbookMoments(groups[0]);
  const TextbookGroup b = textbookMoments(groups[1]);
  const double df = a.n + b.n - 2.0;
  const double pooled = ((a.n - 1.0) * a.variance + (b.n - 1.0) * b.variance) / df;
  const double t = (a.mean - b.mean) / std::sqrt(pooled * (1.0 / a.n + 1.0 / b.n));
  // Doubling the lower tail at -|t| gives both tails without computing 1 - cdf, which would lose
  // digits for small p-values.
  return 2.0 * boost::math::cdf(boost::math::students_t(df), -std::abs(t));
}

// Compares the spread of the group means with the spread inside the groups. For {1, 2, 3} and {4,
// 5, 6}: grand mean 3.5, between = 2 * 3 * 1.5^2 = 13.5, within = 4, so f = 13.5 / (4 / 4) = 13.5,
// the square of the t value above. A within of 0 would divide by zero.
double textbookAnova(const Values& groups) {
  double total = 0.0, n = 0.0;
  for (const auto& g : groups) {
    for (double v : g) total += v;
    n += static_cast<double>(g.size());
  }
  const double grand = total / n;
  double between = 0.0, within = 0.0;
  for (const auto& g : groups) {
    const TextbookGroup m = textbookMoments(g);
    between += m.n * (m.mean - grand) * (m.mean - grand);
    for (double v : g) within += (v - m.mean) * (v - m.mean);
  }
  const double k = static_cast<double>(groups.size());
  const double f = (between / (k - 1.0)) / (within / (n - k));
  return 1.0 - boost::math::cdf(boost::math::fisher_f(k - 1.0, n - k), f);
}

// Rank sums in the order of the groups, with ranks taken over the pooled values. tieFactor is 1
// without ties and shrinks as more values coincide.
struct TextbookRanks {
  std::vector<double> sums;
  double n = 0.0;
  double tieFactor = 1.0;
  bool ties = false;
};

TextbookRanks textbookRanks(const Values& groups) {
  std::vector<double> all;
  for (const auto& g : groups) all.insert(all.end(), g.begin(), g.end());
  TextbookRanks r;
  r.n = static_cast<double>(all.size());
  for (const auto& g : groups) {
    double sum = 0.0;
    for (double v : g) {
      double below = 0.0, equal = 0.0;
      for (double w : all) {
        below += w < v ? 1.0 : 0.0;
        equal += w == v ? 1.0 : 0.0;
      }
      // Tied values share the mean of the ranks they occupy: in {1, 2, 2} each 2 has one value
      // below and two equal, so its rank is 1 + 3 / 2 = 2.5.
      sum += below + (equal + 1.0) / 2.0;
    }
    r.sums.push_back(sum);
  }
  double correction = 0.0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    // Skips a value already met earlier, so that each set of equal values enters the correction
    // once.
    if (std::find(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(i), all[i]) != all.begin() + static_cast<std::ptrdiff_t>(i)) continue;
    const auto t = static_cast<double>(std::count(all.begin(), all.end(), all[i]));
    // A value that occurs once adds 1 - 1 = 0. In {1, 2, 2} the pair adds 8 - 2 = 6, and the
    // factor becomes 1 - 6 / 24 = 0.75.
    correction += t * t * t - t;
    r.ties = r.ties || t > 1.0;
  }
  // If all values are equal the factor is 0, and the two functions below that divide by it or by
  // its root have no usable result.
  r.tieFactor = 1.0 - correction / (r.n * r.n * r.n - r.n);
  return r;
}

// Measures how far each group's mean rank lies from the overall mean rank (n + 1) / 2. For {1, 2,
// 3} and {4, 5, 6} the mean ranks are 2 and 5 around 3.5, so h = 13.5 * 12 / 42 = 3.857 with one
// degree of freedom.
double textbookKruskalWallis(const Values& groups) {
  const TextbookRanks r = textbookRanks(groups);
  double h = 0.0;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const auto size = static_cast<double>(groups[g].size());
    const double meanRank = r.sums[g] / size;
    h += size * (meanRank - (r.n + 1.0) / 2.0) * (meanRank - (r.n + 1.0) / 2.0);
  }
  h *= 12.0 / (r.n * (r.n + 1.0)) / r.tieFactor;
  return 1.0 - boost::math::cdf(boost::math::chi_squared(static_cast<double>(groups.size()) - 1.0), h);
}

// Normal approximation for the rank sum of the first group, with the tie factor reducing the
// variance.
double textbookWilcoxon(const Values& groups) {
  const TextbookRanks r = textbookRanks(groups);
  const auto n0 = static_cast<double>(groups[0].size());
  const auto n1 = static_cast<double>(groups[1].size());
  const double mean = n0 * (r.n + 1.0) / 2.0;
  const double sigma = std::sqrt(n0 * n1 * (r.n + 1.0) / 12.0 * r.tieFactor);
  // The continuity correction of 0.5 applies only when no two pooled values are equal; the
  // reference values for tied data below follow the same rule.
  const double deviation = std::abs(r.sums[0] - mean) - (r.ties ? 0.0 : 0.5);
  return 2.0 * (1.0 - boost::math::cdf(boost::math::normal(), deviation / sigma));
}

TEST(HypothesisTests, SmallSamplesGiveTheKnownValues) {
  const Values groups = {{1, 2, 3}, {4, 5, 6}};
  // Wilcoxon: R0 = 6, sigma = sqrt(5.25), d = 4.5 - 0.5; the three agree with scipy.stats
  // (mannwhitneyu asymptotic with continuity, ttest_ind, kruskal).
  EXPECT_NEAR(firstP(WilcoxonRankSum(), groups), 0.0808556, 1e-7);
  EXPECT_NEAR(firstP(TTest(), groups), 0.0213116, 1e-7);
  EXPECT_NEAR(firstP(KruskalWallis(), groups), 0.0495346, 1e-7);
}

TEST(HypothesisTests, AgreeWithScipyOnFixedData) {
  const Values three = {{2.1, 3.4, 1.9, 5.0, 4.2, 3.3, 2.8}, {4.4, 5.1, 6.3, 3.9, 5.5, 4.8}, {1.2, 2.2, 3.1, 2.0, 1.7, 2.5, 2.9, 1.1}};
  // TTest and WilcoxonRankSum accept exactly two groups, so they get the first two of the three.
  const Values two(three.begin(), three.begin() + 2);
  const Values tied = {{1, 2, 2, 3, 3, 3, 5}, {2, 3, 4, 4, 5, 6}};
  // Reference values from scipy.stats 1.10: f_oneway, kruskal, ttest_ind, mannwhitneyu
  // (asymptotic; with continuity where there are no ties, without it for the tied data).
  EXPECT_NEAR(firstP(Anova(), three), 5.3454762630709357e-05, 1e-12);
  EXPECT_NEAR(firstP(KruskalWallis(), three), 0.0017165750172246843, 1e-12);
  EXPECT_NEAR(firstP(TTest(), two), 0.00886761954756158, 1e-12);
  EXPECT_NEAR(firstP(WilcoxonRankSum(), two), 0.01841616057630396, 1e-12);
  // The two expected values for the tied data agree to about 14 digits for a reason: with two
  // groups and no continuity correction, the Kruskal-Wallis statistic is the square of the
  // Wilcoxon one, and chi-squared with one degree of freedom is the square of a standard normal.
  EXPECT_NEAR(firstP(KruskalWallis(), tied), 0.10802203343404612, 1e-12);
  EXPECT_NEAR(firstP(WilcoxonRankSum(), tied), 0.10802203343404657, 1e-12);
}

TEST(HypothesisTests, AgreeWithTextbookFormulasOnRandomData) {
  // The seed is fixed, but standard libraries may turn it into different normal values. That does
  // no harm, since both sides of each comparison use the same data.
  std::mt19937 generator(17);
  std::normal_distribution<double> normal(10.0, 3.0);
  for (int round = 0; round < 20; ++round) {
    // Rounded to whole numbers for ties in the ranks; a shift in group 1 for some signal.
    Values groups(3);
    for (std::size_t g = 0; g < groups.size(); ++g) {
      // Sizes range from 5 to 11 and differ between the groups of a round: round 6 gives 11, 5 and
      // 6. This exercises the weighting by group size.
      groups[g].resize(5 + (round + g) % 7);
      for (double& v : groups[g]) v = std::round(normal(generator) + (g == 1 ? 2.0 : 0.0));
    }
    const Values two(groups.begin(), groups.begin() + 2);
    // Adds the round number to any failure message below.
    SCOPED_TRACE(round);
    EXPECT_NEAR(firstP(Anova(), groups), textbookAnova(groups), 1e-10);
    EXPECT_NEAR(firstP(KruskalWallis(), groups), textbookKruskalWallis(groups), 1e-10);
    EXPECT_NEAR(firstP(TTest(), two), textbookTTest(two), 1e-10);
    EXPECT_NEAR(firstP(WilcoxonRankSum(), two), textbookWilcoxon(two), 1e-10);
  }
}

TEST(HypothesisTests, ConstantBinsGiveAResultAndTheOtherBinsGoOn) {
  // Bin 0 is 5 everywhere, bin 1 varies, bin 2 is constant per group with different values.
  const Groups groups = {hypothesisRows({{5, 1, 1}, {5, 2, 1}, {5, 3, 1}}), hypothesisRows({{5, 4, 2}, {5, 5, 2}, {5, 6, 2}})};
  const auto anova = Anova().test(groups);
  const auto tTest = TTest().test(groups);
  // With no spread inside the groups the usual quotient cannot be formed. Equal group means give p
  // = 1, and different ones, as in bin 2, give p = 0.
  EXPECT_EQ(anova[0], 1.0);
  EXPECT_EQ(tTest[0], 1.0);
  EXPECT_NEAR(anova[1], 0.0213116, 1e-7);  // two-group analysis of variance is the t-test
  EXPECT_NEAR(tTest[1], 0.0213116, 1e-7);
  EXPECT_EQ(anova[2], 0.0);
  EXPECT_EQ(tTest[2], 0.0);

  const auto kruskal = KruskalWallis().test(groups);
  const auto wilcoxon = WilcoxonRankSum().test(groups);
  // All six values tie, so the tie correction is 210 / 210 and the factor 0; the expected result
  // is 1 rather than NaN.
  EXPECT_EQ(kruskal[0], 1.0);
  EXPECT_EQ(wilcoxon[0], 1.0);
  EXPECT_NEAR(kruskal[1], 0.0495346, 1e-7);
  EXPECT_NEAR(wilcoxon[1], 0.0808556, 1e-7);

  // 0.1 summed three times is not 0.3: the one-pass mean must still see no spread.
  EXPECT_EQ(firstP(TTest(), {{0.1, 0.1, 0.1}, {0.1, 0.1}}), 1.0);
  EXPECT_EQ(firstP(Anova(), {{0.1, 0.1, 0.1}, {0.1, 0.1}, {0.1, 0.1, 0.1, 0.1}}), 1.0);
}

// Without a lower limit on d, sigma = sqrt(4 * 5 / 12) = 1.29 would give a p-value of about 1.30.
TEST(HypothesisTests, ContinuityCorrectionNeverPushesWilcoxonAboveOne) {
  // R0 = 1 + 4 = 5 is exactly its expectation 2 * 5 / 2; the correction would make d = -0.5.
  EXPECT_EQ(firstP(WilcoxonRankSum(), {{1, 4}, {2, 3}}), 1.0);
}

TEST(HypothesisTests, RefuseWhatTheyCannotTest) {
  using testing::StrEq;
  using testing::ThrowsMessage;
  // Each group has two samples, so the group count is the only rule broken here.
  EXPECT_THAT([] { firstP(TTest(), {{1, 2}, {3, 4}, {5, 6}}); },
              ThrowsMessage<std::invalid_argument>(StrEq("Number of groups must be 2")));
  EXPECT_THAT([] { firstP(WilcoxonRankSum(), {{1, 2}}); },
              ThrowsMessage<std::invalid_argument>(StrEq("Number of groups must be 2")));
  // One sample leaves n - 1 = 0 degrees of freedom for a variance.
  EXPECT_THAT([] { firstP(TTest(), {{1}, {3, 4}}); },
              ThrowsMessage<std::invalid_argument>(StrEq("Number of samples per group must be at least 2")));
  EXPECT_THAT([] { firstP(Anova(), {{1, 2}, {3, 4}, {5}}); },
              ThrowsMessage<std::invalid_argument>(StrEq("Number of samples per group must be at least 2")));
  // Both groups have two rows, so the sample count is fine and only the differing number of
  // columns can cause the exception.
  const Groups ragged = {hypothesisRows({{1, 2}, {3, 4}}), hypothesisRows({{1}, {2}})};
  EXPECT_THAT([&] { Anova().test(ragged); },
              ThrowsMessage<std::invalid_argument>(StrEq("Number of bins must be the same in all groups")));
  EXPECT_THAT([&] { KruskalWallis().test(ragged); },
              ThrowsMessage<std::invalid_argument>(StrEq("Number of bins must be the same in all groups")));
  // A single group has no degrees of freedom: the distribution's own error comes through, in
  // whatever words the installed Boost has for it.
  EXPECT_THROW((firstP(KruskalWallis(), {{1, 2, 3}})), std::domain_error);

  // No groups at all gives an empty result, not the exception about the group count.
  EXPECT_EQ(TTest().test({}).size(), 0u);
  EXPECT_EQ(KruskalWallis().test({}).size(), 0u);
}

struct AndersonDarlingCase {
  const char* name;
  std::vector<double> values;
  double expected;
};

class AndersonDarlingCases : public testing::TestWithParam<AndersonDarlingCase> {};

// The braces around the values make them the one group that this test expects.
TEST_P(AndersonDarlingCases, GivesThePValueOfEachRange) {
  EXPECT_NEAR(firstP(AndersonDarling(), {GetParam().values}), GetParam().expected, 1e-10);
}

// Expected: A^2 from scipy.stats.anderson (sample standard deviation), adjusted by
// (1 + 0.75/n + 2.25/n^2) and mapped by the piecewise formula.
INSTANTIATE_TEST_SUITE_P(
    HypothesisTests, AndersonDarlingCases,
    testing::Values(
        AndersonDarlingCase{"BelowPoint2", {2.1, 3.4, 1.9, 5.0, 4.2, 3.3, 2.8, 4.4, 5.1, 6.3, 3.9, 5.5, 4.8}, 0.9498383514804333},
        AndersonDarlingCase{"BelowPoint34", {1, 2, 3, 5, 8}, 0.5853777752703438},
        AndersonDarlingCase{"BelowPoint6", {1, 2, 4, 5, 9, 10, 11}, 0.457591855707676},
        AndersonDarlingCase{"BelowSeven", {1, 1, 1, 2, 2, 3, 5, 8, 13, 21}, 0.007219263744188893},
        AndersonDarlingCase{"SevenOrMore", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100}, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike the other tests, which return 1 for a bin that is constant throughout, this one throws:
// the values have to be divided by their standard deviation, which is 0 here.
TEST(HypothesisTests, AndersonDarlingRefusesOtherGroupCountsAndConstantBins) {
  using testing::StrEq;
  using testing::ThrowsMessage;
  EXPECT_THAT([] { firstP(AndersonDarling(), {{1, 2, 3}, {4, 5, 6}}); },
              ThrowsMessage<std::invalid_argument>(StrEq("Number of groups must be 1")));
  EXPECT_THAT([] { firstP(AndersonDarling(), {{2, 2, 2}}); },
              ThrowsMessage<std::invalid_argument>(StrEq("Anderson-Darling is undefined for zero variance")));
}

}  // namespace
}  // namespace tavri::math::tests
