#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tavri/Callback.h"
#include "tavri/math/SampleMatrix.h"

namespace tavri::math::componentanalysis {

// Steps shared by the factorisations. Loops over columns run as OpenMP loops with a static
// schedule; sums over a whole matrix add per-column partial sums in column order, so results
// do not depend on the number of threads.

/// Below this many elements a loop stays on the calling thread: waking the team for every
/// small step of an iteration costs more than the loop, most of all on a busy machine.
inline constexpr std::size_t factorizationParallelElements = std::size_t(1) << 16;

/// The sum over the columns of columnSum(j), added in column order; the columns are computed
/// in parallel when they hold at least factorizationParallelElements elements in all.
template <typename ColumnSum>
double sumOverColumns(std::size_t columns, std::size_t elements, ColumnSum columnSum) {
  std::vector<double> sums(columns);
  const auto count = static_cast<std::ptrdiff_t>(columns);
#pragma omp parallel for schedule(static) if (elements >= factorizationParallelElements)
  for (std::ptrdiff_t j = 0; j < count; ++j) sums[j] = columnSum(static_cast<std::size_t>(j));
  double total = 0.0;
  for (double sum : sums) total += sum;
  return total;
}

/// InvalidParameterException "The data matrix is empty." for 0 rows or columns.
void requireNonEmptyData(const SampleMatrix& data);

/// Turns the status of the SVD wrapper into an exception: std::bad_alloc for its allocation
/// codes, TavriException for any other non-zero status.
void checkSvdStatus(int status);

/// True when any element is below 0.
bool hasNegativeElement(const SampleMatrix& matrix);

/// Divides every column by its sum; columns whose sum is exactly 0 stay as they are.
void normalizeColumns(SampleMatrix& matrix);

/// ratio = X ./ (W·H + ε), element by element; ratio must already have the shape of X.
void divideByModel(const SampleMatrix& data, const SampleMatrix& w, const SampleMatrix& h, double epsilon,
                   SampleMatrix& ratio);

/// Sum of the squared element differences of two matrices of the same shape.
double squaredDistance(const SampleMatrix& a, const SampleMatrix& b);

/// The start of the non-negative factorisations: refuses negative data (callback error
/// "Error: Data must be non-negative") and unknown initialisation modes, otherwise reports the
/// initialisation and sets W (m × k) and H (k × n), random or from the SVD. False when refused;
/// W and H are then unchanged.
bool startNonNegativeFactorization(const SampleMatrix& data, std::size_t k, std::int32_t initializationMode,
                                   Callback& callback, SampleMatrix& w, SampleMatrix& h);

/// Sum of the squared elements.
double squaredNorm(const SampleMatrix& matrix);

}  // namespace tavri::math::componentanalysis
