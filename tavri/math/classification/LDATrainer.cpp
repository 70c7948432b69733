#include "tavri/math/classification/LDATrainer.h"

#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <boost/numeric/ublas/matrix_proxy.hpp>
#include <boost/numeric/ublas/triangular.hpp>

#include "tavri/Assert.h"
#include "tavri/math/BlasIndex.h"
#include "tavri/math/classification/LDAClassifier.h"
#include "tavri/platform/SystemMemory.h"

namespace tavri::math::classification {

namespace ublas = boost::numeric::ublas;

namespace {

// Upper triangular factor R' of the group-centred samples (n x d) with R'^T R' = Y^T Y / (n - g),
// the pooled within-group covariance. Rows beyond n count as zero.
ublas::triangular_matrix<double, ublas::upper> ldaCovarianceFactor(ublas::matrix<double, ublas::column_major>& centred,
                                                                   std::size_t groupCount) {
  const std::size_t n = centred.size1();
  const std::size_t d = centred.size2();
  std::vector<double> tau(d);
  // A fixed workspace of 32 doubles per feature rather than one asked from LAPACK.
  std::vector<double> work(std::max<std::size_t>(1, 32 * d));
  const lapack_int info = LAPACKE_dgeqrf_work(LAPACK_COL_MAJOR, toBlasIndex(n), toBlasIndex(d), &centred.data()[0],
                                              leadingDimension(n), tau.data(), work.data(),
                                              toBlasIndex(work.size()));
  if (info != 0) throw std::invalid_argument("QR factorization failed");

  const double divisor = std::sqrt(static_cast<double>(n - groupCount));
  ublas::triangular_matrix<double, ublas::upper> factor(d, d);
  for (std::size_t j = 0; j < d; ++j) {
    for (std::size_t i = 0; i <= j; ++i) factor(i, j) = i < n ? centred(i, j) / divisor : 0.0;
  }
  return factor;
}

// A zero or not-a-number diagonal element makes the covariance singular. An all-zero diagonal
// must fail too, although the relative bound is then 0.
void ldaCheckDefinite(const ublas::triangular_matrix<double, ublas::upper>& factor) {
  double largest = 0.0;
  for (std::size_t i = 0; i < factor.size1(); ++i) largest = std::max(largest, std::abs(factor(i, i)));
  const double bound = 1e-15 * largest;
  bool definite = largest > 0.0;
  for (std::size_t i = 0; i < factor.size1() && definite; ++i) definite = std::abs(factor(i, i)) >= bound;
  if (!definite) throw std::invalid_argument("Covariance is not positive definite");
}

// The samples scaled, as the scaling scales a whole matrix, into the rows of `transposed`, and
// summed per group into `sums` in sample order. A block of samples at a time: each cache line of
// a column of `transposed` is then filled at once.
void ldaScaledTranspose(const SampleMatrix& samples, const std::vector<std::uint64_t>& groups,
                        const scaling::IScaling& scaling, ublas::matrix<double, ublas::column_major>& transposed,
                        ublas::matrix<double>& sums) {
  constexpr std::size_t kBlockColumns = 64;
  const std::size_t d = samples.size1();
  const std::size_t n = samples.size2();
  SampleMatrix block;
  for (std::size_t first = 0; first < n; first += kBlockColumns) {
    const std::size_t count = std::min(kBlockColumns, n - first);
    block.resize(d, count, false);
    // Column-major both: the block's columns are one contiguous run of the samples.
    const auto begin = samples.data().begin() + first * d;
    std::copy(begin, begin + count * d, block.data().begin());
    scaling.scale(block);
    for (std::size_t b = 0; b < count; ++b) {
      const std::uint64_t group = groups[first + b];
      for (std::size_t j = 0; j < d; ++j) sums(group, j) += block(j, b);
    }
    for (std::size_t j = 0; j < d; ++j) {
      double* target = &transposed(first, j);
      for (std::size_t b = 0; b < count; ++b) target[b] = block(j, b);
    }
  }
}

}  // namespace

AbstractClassificationModel& LDATrainer::train(const SampleMatrix& data, const std::vector<std::uint64_t>& groups,
                                               const ublas::vector<double>& priors,
                                               std::shared_ptr<scaling::IScaling> scaling) {
  TAVRI_ASSERT_NOT_NULL(scaling);
  const std::size_t d = data.size1();
  const std::size_t n = data.size2();
  if (n == 0 || d == 0) throw std::invalid_argument("Training is empty");
  if (groups.size() != n) throw std::invalid_argument("Size of groups does not match size of training");
  // n - g must be positive: it divides the pooled covariance. Comparing before adding 1 also
  // keeps a huge group number from wrapping around.
  const std::uint64_t largestGroup = *std::max_element(groups.begin(), groups.end());
  if (largestGroup >= n - 1) throw std::invalid_argument("Training needs more samples than groups");
  const std::size_t g = largestGroup + 1;
  if (priors.size() < g) throw std::invalid_argument("Too few priors for the number of groups");

  // The samples' one copy: scaled, transposed (one row per sample, as the factorisation wants
  // them) and then centred in place.
  ublas::matrix<double, ublas::column_major> centred(n, d);
  platform::preferHugePages(&centred.data()[0], n * d * sizeof(double));
  ublas::matrix<double> means(g, d, 0.0);
  ldaScaledTranspose(data, groups, *scaling, centred, means);
  std::vector<std::size_t> counts(g, 0);
  for (const std::uint64_t group : groups) ++counts[group];
  for (std::size_t k = 0; k < g; ++k) {
    if (counts[k] > 0) ublas::row(means, k) /= static_cast<double>(counts[k]);
  }
  for (std::size_t j = 0; j < d; ++j) {
    double* feature = &centred(0, j);
    for (std::size_t i = 0; i < n; ++i) feature[i] -= means(groups[i], j);
  }
  const ublas::triangular_matrix<double, ublas::upper> factor = ldaCovarianceFactor(centred, g);
  ldaCheckDefinite(factor);

  ublas::vector<double> constants(g);
  ublas::matrix<double> coefficients(g, d, 0.0);
  for (std::size_t k = 0; k < g; ++k) {
    if (counts[k] == 0) {
      // A group without samples has no mean; it must never win.
      constants[k] = -std::numeric_limits<double>::infinity();
      continue;
    }
    // z solves R'^T z = mean, so z.z = mean^T Sigma^-1 mean; w solves R' w = z, so w = Sigma^-1 mean.
    ublas::vector<double> z = ublas::row(means, k);
    ublas::inplace_solve(z, factor, ublas::upper_tag());
    constants[k] = priors[k] - 0.5 * ublas::inner_prod(z, z);
    ublas::inplace_solve(factor, z, ublas::upper_tag());
    ublas::row(coefficients, k) = z;
  }

  model_ = LDAModel(constants, coefficients, scaling);
  classifier_ = std::make_shared<LDAClassifier>(model_);
  return model_;
}

}  // namespace tavri::math::classification
