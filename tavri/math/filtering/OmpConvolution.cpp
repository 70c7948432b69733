#include "tavri/math/filtering/OmpConvolution.h"

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tavri/InvalidParameterException.h"
#include "tavri/math/BlasIndex.h"
#include "tavri/math/filtering/NaiveFilter.h"

namespace tavri::math::filtering {

namespace {

// The factor and the atom matrix grow by this many atoms beyond the initial capacity.
constexpr std::size_t kOmpGrowth = 10;
// An atom whose part outside the span of the chosen ones has less than this share of its
// squared norm is taken as dependent on them.
constexpr double kOmpDependentShare = 1e-12;

void ompCheckFinite(const boost::numeric::ublas::vector<double>& values, const std::string& what) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!std::isfinite(values(i))) {
      throw InvalidParameterException("Matching pursuit " + what + " value " + std::to_string(i) + " is not finite");
    }
  }
}

// Least squares of y on the chosen atoms, grown one atom at a time through the lower
// Cholesky factor F (packed row by row) of their Gram matrix.
class OmpLeastSquares {
public:
  OmpLeastSquares(const boost::numeric::ublas::vector<double>& y, std::size_t capacity)
      : y_(y.begin(), y.end()), n_(toBlasIndex(y.size())), capacity_(capacity),
        atoms_(y.size() * capacity), factor_(capacity * (capacity + 1) / 2) {}

  // False, and nothing added, when the atom lies (numerically) in the span of those held.
  bool addAtom(const std::vector<double>& atom) {
    if (size_ == capacity_) {
      capacity_ += kOmpGrowth;
      atoms_.resize(static_cast<std::size_t>(n_) * capacity_);
      factor_.resize(capacity_ * (capacity_ + 1) / 2);
    }
    const std::size_t s = size_;
    double* column = atoms_.data() + s * static_cast<std::size_t>(n_);
    std::copy(atom.begin(), atom.end(), column);

    std::vector<double> products(s + 1);
    cblas_dgemv(CblasColMajor, CblasTrans, n_, toBlasIndex(s + 1), 1.0, atoms_.data(), n_, atom.data(), 1, 0.0,
                products.data(), 1);
    double* row = factor_.data() + s * (s + 1) / 2;
    double squares = 0.0;
    for (std::size_t i = 0; i < s; ++i) {
      const double* rowI = factor_.data() + i * (i + 1) / 2;
      double sum = products[i];
      for (std::size_t j = 0; j < i; ++j) {
        sum -= row[j] * rowI[j];
      }
      row[i] = sum / rowI[i];
      squares += row[i] * row[i];
    }
    const double remainder = products[s] - squares;
    if (!(remainder > kOmpDependentShare * products[s])) {
      return false;
    }
    row[s] = std::sqrt(remainder);

    const double projection = cblas_ddot(n_, y_.data(), 1, atom.data(), 1);
    double z = projection;
    for (std::size_t i = 0; i < s; ++i) {
      z -= row[i] * z_[i];
    }
    z_.push_back(z / row[s]);
    ++size_;
    return true;
  }

  // Back substitution with the transposed factor: the coefficients in the order of the atoms.
  std::vector<double> solution() const {
    std::vector<double> beta = z_;
    for (std::size_t i = size_; i-- > 0;) {
      double sum = beta[i];
      for (std::size_t j = i + 1; j < size_; ++j) {
        sum -= factor_[j * (j + 1) / 2 + i] * beta[j];
      }
      beta[i] = sum / factor_[i * (i + 1) / 2 + i];
    }
    return beta;
  }

  // y minus the chosen atoms weighted by beta.
  boost::numeric::ublas::vector<double> residual(const std::vector<double>& beta) const {
    boost::numeric::ublas::vector<double> r(static_cast<std::size_t>(n_));
    std::copy(y_.begin(), y_.end(), r.begin());
    cblas_dgemv(CblasColMajor, CblasNoTrans, n_, toBlasIndex(size_), -1.0, atoms_.data(), n_, beta.data(), 1,
                1.0, r.data().begin(), 1);
    return r;
  }

private:
  std::vector<double> y_;
  int n_;
  std::size_t capacity_;
  std::vector<double> atoms_;  // column-major, n rows, one column per atom
  std::vector<double> factor_;
  std::vector<double> z_;  // solution of F z = (atom . y)
  std::size_t size_ = 0;
};

}  // namespace

OmpResult ompConvolution(const boost::numeric::ublas::vector<double>& kernel,
                         const boost::numeric::ublas::vector<double>& y, std::size_t maxAtoms, double tolerance,
                         Callback& callback) {
  callback.status(0, 0, "Starting omp for a convolution operator");
  ompCheckFinite(kernel, "kernel");
  ompCheckFinite(y, "signal");
  const std::size_t n = y.size();
  OmpResult result;
  result.residual = y;
  // The pursuit never takes more atoms than the signal has entries.
  OmpLeastSquares leastSquares(y, std::min(maxAtoms, n) + 1);

  callback.status(0, 0, "Initialized adjoint filter");
  // Like a filter's mask the kernel is made odd; the adjoint correlates with it reversed, and
  // the atoms are placed directly rather than filtered from unit vectors.
  boost::numeric::ublas::vector<double> stored(kernel.size() % 2 == 1 ? kernel.size() : kernel.size() + 1, 0.0);
  std::copy(kernel.begin(), kernel.end(), stored.begin());
  const std::size_t length = stored.size();
  const std::size_t half = length / 2;
  boost::numeric::ublas::vector<double> reversed(length);
  for (std::size_t j = 0; j < length; ++j) {
    reversed(j) = stored(length - 1 - j);
  }
  NaiveFilter adjoint;
  adjoint.setMask(reversed);
  boost::numeric::ublas::vector<double> correlations = y;
  adjoint.apply(correlations);

  callback.status(0, 0, "Initialized");
  if (callback.isCancelled()) {
    return result;
  }

  std::vector<double> beta;
  std::vector<double> atom(n);
  for (std::size_t i = 1; i <= maxAtoms; ++i) {
    if (i > n) {
      break;
    }
    std::size_t k = 0;
    double largest = -1.0;
    for (std::size_t j = 0; j < n; ++j) {
      const double magnitude = std::abs(correlations(j));
      if (magnitude > largest) {
        largest = magnitude;
        k = j;
      }
    }
    if (tolerance >= largest) {
      break;
    }
    // The residual is orthogonal to every chosen atom: a chosen one can only lead by rounding.
    if (std::find(result.support.begin(), result.support.end(), k) != result.support.end()) {
      break;
    }
    result.support.push_back(k);
    if (callback.progress(static_cast<double>(i) / static_cast<double>(maxAtoms))) {
      return result;
    }

    // Atom k: the kernel placed around k, (A e_k)[p] = K[k - p + h].
    std::fill(atom.begin(), atom.end(), 0.0);
    for (std::size_t j = 0; j < length; ++j) {
      if (k + half >= j && k + half - j < n) {
        atom[k + half - j] = stored(j);
      }
    }
    if (!leastSquares.addAtom(atom)) {
      result.support.pop_back();
      break;
    }
    beta = leastSquares.solution();
    result.residual = leastSquares.residual(beta);
    correlations = result.residual;
    adjoint.apply(correlations);
  }

  callback.status(0, 0, "Finished iterations, building full output vector");
  result.coefficients = boost::numeric::ublas::zero_vector<double>(n);
  for (std::size_t j = 0; j < result.support.size(); ++j) {
    result.coefficients(result.support[j]) = beta[j];
  }
  callback.finished();
  return result;
}

}  // namespace tavri::math::filtering
