#include "tavri/math/morphology/ExtremumFilter.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "tavri/math/filtering/BorderPadding.h"
#include "tavri/math/filtering/MaskOffsets.h"
#include "tavri/math/filtering/ScratchBuffer.h"

namespace tavri::math::morphology {

namespace {

// Vector loops may go parallel for masks of more than 128 elements or signals of more than 32
// entries, matrix loops for more than 1024 rows; but a team of threads costs more than it
// saves below about 8 million element visits (a 10^5-bin spectrum takes 0.2 ms on one thread
// and several times as long on all of them), so that much work is needed as well.
constexpr std::size_t kExtremumParallelMaskLength = 128;
constexpr std::size_t kExtremumParallelSignalLength = 32;
constexpr std::size_t kExtremumParallelImageRows = 1024;
constexpr std::size_t kExtremumParallelVisits = std::size_t{1} << 23;
// From this length on an all-true vector mask takes the block prefix/suffix pass, which
// visits every entry about three times whatever the mask length.
constexpr std::size_t kExtremumBlockPassLength = 5;
constexpr std::size_t kExtremumBlockPassVisits = 3;

struct ExtremumPaddedTag;
struct ExtremumPrefixTag;
struct ExtremumSuffixTag;

struct ExtremumLarger {
  static constexpr double initial = -std::numeric_limits<double>::max();
  // The running value a is replaced only by a strictly larger b: ties keep the earlier value
  // and a b that is not a number never wins.
  static double pick(double a, double b) { return a < b ? b : a; }
};

struct ExtremumSmaller {
  static constexpr double initial = std::numeric_limits<double>::max();
  static double pick(double a, double b) { return b < a ? b : a; }
};

// van Herk / Gil-Werman: over blocks of `length` padded entries, prefix extrema from each
// block's start and suffix extrema to its end; a window then spans one suffix and one prefix.
// Every partial result starts from the initial value, so pick is associative on what it sees
// and the outputs equal the straight scan, ties included.
template <typename Order>
void extremumBlockPass(const double* padded, std::size_t paddedLength, std::size_t length, double* out,
                       std::size_t outLength, bool parallel) {
  constexpr double initial = Order::initial;
  double* prefix = filtering::scratchBuffer<ExtremumPrefixTag>(paddedLength).data();
  double* suffix = filtering::scratchBuffer<ExtremumSuffixTag>(paddedLength).data();
  const auto blocks = static_cast<std::ptrdiff_t>((paddedLength + length - 1) / length);
  const auto outputs = static_cast<std::ptrdiff_t>(outLength);
#pragma omp parallel if (parallel)
  {
#pragma omp for schedule(static)
    for (std::ptrdiff_t b = 0; b < blocks; ++b) {
      const std::size_t first = static_cast<std::size_t>(b) * length;
      const std::size_t end = std::min(first + length, paddedLength);
      double running = initial;
      for (std::size_t k = first; k < end; ++k) {
        running = Order::pick(running, padded[k]);
        prefix[k] = running;
      }
      running = initial;
      for (std::size_t k = end; k-- > first;) {
        running = Order::pick(Order::pick(initial, padded[k]), running);
        suffix[k] = running;
      }
    }
#pragma omp for schedule(static)
    for (std::ptrdiff_t i = 0; i < outputs; ++i) {
      out[i] = Order::pick(suffix[i], prefix[i + length - 1]);
    }
  }
}

template <typename Order>
void extremumVector(boost::numeric::ublas::vector<double>& signal, const boost::numeric::ublas::vector<bool>& mask,
                    int borderMode) {
  constexpr double initial = Order::initial;
  const std::size_t n = signal.size();
  const std::size_t length = mask.size();
  if (n == 0) {
    return;
  }
  const std::vector<std::size_t> offsets = filtering::maskOffsets(mask);
  double* out = signal.data().begin();
  if (offsets.empty()) {
    std::fill(out, out + n, initial);
    return;
  }
  std::vector<double>& padded = filtering::scratchBuffer<ExtremumPaddedTag>(0);
  filtering::padVector(signal, length, borderMode, padded);
  const double* in = padded.data();
  const bool blockPass = offsets.size() == length && length >= kExtremumBlockPassLength;
  const std::size_t visits = n * (blockPass ? kExtremumBlockPassVisits : offsets.size());
  const bool parallel = (length > kExtremumParallelMaskLength || n > kExtremumParallelSignalLength) &&
                        visits >= kExtremumParallelVisits;
  if (blockPass) {
    extremumBlockPass<Order>(in, padded.size(), length, out, n, parallel);
    return;
  }
  const std::size_t count = offsets.size();
  const std::size_t* offset = offsets.data();
#pragma omp parallel for schedule(static) if (parallel)
  for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(n); ++i) {
    const double* window = in + i;
    double running = initial;
    for (std::size_t k = 0; k < count; ++k) {
      running = Order::pick(running, window[offset[k]]);
    }
    out[i] = running;
  }
}

template <typename Order>
void extremumMatrix(boost::numeric::ublas::matrix<double>& image, const boost::numeric::ublas::matrix<bool>& mask,
                    int borderMode) {
  constexpr double initial = Order::initial;
  const std::size_t rows = image.size1();
  const std::size_t columns = image.size2();
  const boost::numeric::ublas::matrix<double> padded =
      filtering::padMatrix(image, mask.size1(), mask.size2(), borderMode);
  const std::size_t paddedColumns = padded.size2();
  const std::vector<std::size_t> offsets = filtering::maskOffsets(mask, paddedColumns);
  const std::size_t count = offsets.size();
  const std::size_t* offset = offsets.data();
  const double* in = padded.data().begin();
  double* out = image.data().begin();
  const bool parallel = rows > kExtremumParallelImageRows && rows * columns * count >= kExtremumParallelVisits;
#pragma omp parallel for schedule(static) if (parallel)
  for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(rows); ++i) {
    for (std::size_t j = 0; j < columns; ++j) {
      const double* window = in + static_cast<std::size_t>(i) * paddedColumns + j;
      double running = initial;
      for (std::size_t k = 0; k < count; ++k) {
        running = Order::pick(running, window[offset[k]]);
      }
      out[static_cast<std::size_t>(i) * columns + j] = running;
    }
  }
}

}  // namespace

void maximumFilter(boost::numeric::ublas::vector<double>& signal, const boost::numeric::ublas::vector<bool>& mask,
                   int borderMode) {
  extremumVector<ExtremumLarger>(signal, mask, borderMode);
}

void minimumFilter(boost::numeric::ublas::vector<double>& signal, const boost::numeric::ublas::vector<bool>& mask,
                   int borderMode) {
  extremumVector<ExtremumSmaller>(signal, mask, borderMode);
}

void maximumFilter(boost::numeric::ublas::matrix<double>& image, const boost::numeric::ublas::matrix<bool>& mask,
                   int borderMode) {
  extremumMatrix<ExtremumLarger>(image, mask, borderMode);
}

void minimumFilter(boost::numeric::ublas::matrix<double>& image, const boost::numeric::ublas::matrix<bool>& mask,
                   int borderMode) {
  extremumMatrix<ExtremumSmaller>(image, mask, borderMode);
}

}  // namespace tavri::math::morphology
