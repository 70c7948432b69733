/*
 * Holds the numeric groundwork that the matrix factorisations build on: checking input, choosing
 * starting factors, dividing data by the current model and measuring residuals. A non-negative run
 * first passes through requireNonEmptyData and startNonNegativeFactorization, then calls the
 * arithmetic helpers in its iterations. These walk the raw storage column by column, taking
 * element (i, j) at i + j * rows, so they rely on column-major matrices. No state is kept between
 * calls; results go into the matrices passed in or are returned.
 */
#include "tavri/math/componentanalysis/FactorizationSteps.h"

#include <cstddef>
#include <new>
#include <string>
#include <boost/numeric/ublas/matrix.hpp>

#include "tavri/InvalidParameterException.h"
#include "tavri/TavriException.h"
#include "tavri/math/DenseMatrix.h"
#include "tavri/math/componentanalysis/InitializationMode.h"
#include "tavri/math/componentanalysis/MatrixInitialization.h"

namespace tavri::math::componentanalysis {

void requireNonEmptyData(const SampleMatrix& data) {
  if (data.size1() == 0 || data.size2() == 0) throw InvalidParameterException("The data matrix is empty.");
}

void checkSvdStatus(int status) {
  if (status == 0) return;
  if (status == -101 || status == -103) throw std::bad_alloc();
  throw TavriException("The singular value decomposition failed with status " + std::to_string(status) + ".");
}

bool hasNegativeElement(const SampleMatrix& matrix) {
  for (double value : matrix.data()) {
    if (value < 0.0) return true;
  }
  return false;
}

void normalizeColumns(SampleMatrix& matrix) {
  const std::size_t rows = matrix.size1();
  const auto columns = static_cast<std::ptrdiff_t>(matrix.size2());
  double* const data = matrix.data().begin();
#pragma omp parallel for schedule(static) if (matrix.data().size() >= factorizationParallelElements)
  for (std::ptrdiff_t j = 0; j < columns; ++j) {
    double* const column = data + j * rows;
    double sum = 0.0;
    for (std::size_t i = 0; i < rows; ++i) sum += column[i];
    // Skipping a zero sum avoids 0 / 0, which would fill an all-zero column with NaN. Otherwise a
    // column (1, 3) has the sum 4 and becomes (0.25, 0.75).
    if (sum == 0.0) continue;
    for (std::size_t i = 0; i < rows; ++i) column[i] /= sum;
  }
}

void divideByModel(const SampleMatrix& data, const SampleMatrix& w, const SampleMatrix& h, double epsilon,
                   SampleMatrix& ratio) {
  // ratio first receives the model W·H and is then overwritten in place. Each element is read
  // before it is replaced, so no second m × n buffer is needed.
  multiply(w, h, ratio);
  const std::size_t rows = data.size1();
  const auto columns = static_cast<std::ptrdiff_t>(data.size2());
  const double* const x = data.data().begin();
  double* const r = ratio.data().begin();
#pragma omp parallel for schedule(static) if (ratio.data().size() >= factorizationParallelElements)
  for (std::ptrdiff_t j = 0; j < columns; ++j) {
    // With non-negative factors a positive epsilon keeps the divisor above 0 even where the model
    // is 0.
    for (std::size_t i = j * rows; i < (j + 1) * rows; ++i) r[i] = x[i] / (r[i] + epsilon);
  }
}

// b is indexed with the row count of a, so differing shapes would pair the wrong elements or read
// past the end.
double squaredDistance(const SampleMatrix& a, const SampleMatrix& b) {
  const std::size_t rows = a.size1();
  const double* const x = a.data().begin();
  const double* const y = b.data().begin();
  return sumOverColumns(a.size2(), a.data().size(), [&](std::size_t j) {
    double sum = 0.0;
    for (std::size_t i = j * rows; i < (j + 1) * rows; ++i) {
      const double difference = x[i] - y[i];
      sum += difference * difference;
    }
    return sum;
  });
}

bool startNonNegativeFactorization(const SampleMatrix& data, std::size_t k, std::int32_t initializationMode,
                                   Callback& callback, SampleMatrix& w, SampleMatrix& h) {
  // This test comes before w and h are touched, which is what leaves them unchanged on refusal.
  if (hasNegativeElement(data)) {
    callback.error("Error: Data must be non-negative");
    return false;
  }
  if (initializationMode == SVD_INITIALIZATION) {
    callback.status(3, 5, "Creating initial matrices with SVD");
    // The result is held in a local first: if the decomposition throws, w and h still have their
    // old contents.
    auto initial = svdInitialization(data, k);
    w = std::move(initial.first);
    h = std::move(initial.second);
    return true;
  }
  if (initializationMode == RANDOM_INITIALIZATION) {
    callback.status(3, 5, "Creating random initial matrices");
    // W draws its random values before H; swapping the two lines would give different starting
    // factors for the same random sequence.
    w = randomMatrix(data.size1(), k);
    h = randomMatrix(k, data.size2());
    return true;
  }
  return false;
}

double squaredNorm(const SampleMatrix& matrix) {
  const std::size_t rows = matrix.size1();
  const double* const x = matrix.data().begin();
  return sumOverColumns(matrix.size2(), matrix.data().size(), [&](std::size_t j) {
    double sum = 0.0;
    for (std::size_t i = j * rows; i < (j + 1) * rows; ++i) sum += x[i] * x[i];
    return sum;
  });
}

}  // namespace tavri::math::componentanalysis
