/*
 * Builds enlarged copies of vectors and matrices so that a sliding mask can read past the edges
 * without bounds checks. One index function decides which input entry a border position repeats,
 * or that it is zero. The vector overloads share a fill routine and differ only in who owns the
 * result, while the matrix version applies the same function to rows and columns separately, which
 * also settles the corners.
 */
#include "tavri/math/filtering/BorderPadding.h"

#include <algorithm>
#include <vector>
#include <boost/numeric/ublas/matrix.hpp>

#include "tavri/InvalidParameterException.h"
#include "tavri/math/filtering/BorderMode.h"

namespace tavri::math::filtering {

namespace {

// Input index that padded position `offset` (relative to the first input entry, may be
// negative or past the end) reads under the border mode; -1 for a zero entry.
std::ptrdiff_t borderPaddingSource(std::ptrdiff_t offset, std::ptrdiff_t length, int borderMode) {
  if (offset >= 0 && offset < length) {
    return offset;
  }
  // Must come before the switch: with no entries, REPLICATE would return an index that does not
  // exist and MIRROR would take a remainder by 0.
  if (length == 0) {
    return -1;
  }
  switch (borderMode) {
    case REPLICATE:
      return offset < 0 ? 0 : length - 1;
    case MIRROR: {
      // Symmetric extension has period 2n: ... v1 v0 | v0 v1 ... v(n-1) | v(n-1) v(n-2) ...
      const std::ptrdiff_t period = 2 * length;
      // The remainder keeps the sign of the offset, hence the shift into 0 .. period - 1. For
      // length 3, offset -1 becomes 5 and reads entry 0, offset 3 reads entry 2, and offset 7
      // wraps to 1.
      std::ptrdiff_t k = offset % period;
      if (k < 0) {
        k += period;
      }
      return k < length ? k : period - 1 - k;
    }
    default:
      return -1;
  }
}

}  // namespace

namespace {

// Writes all n + 2h entries of out, so the caller must provide that much room but need not clear
// it. The input must not overlap it.
void borderPaddingFill(const double* in, std::ptrdiff_t n, std::ptrdiff_t h, int borderMode, double* out) {
  std::copy(in, in + n, out + h);
  for (std::ptrdiff_t j = 0; j < h; ++j) {
    const std::ptrdiff_t before = borderPaddingSource(j - h, n, borderMode);
    const std::ptrdiff_t after = borderPaddingSource(n + j, n, borderMode);
    out[j] = before < 0 ? 0.0 : in[before];
    out[h + n + j] = after < 0 ? 0.0 : in[after];
  }
}

}  // namespace

boost::numeric::ublas::vector<double> padVector(const boost::numeric::ublas::vector<double>& input,
                                                std::size_t maskLength, int borderMode) {
  // The border is the same on both sides even for an even mask: lengths 4 and 5 both give h = 2.
  const auto h = static_cast<std::ptrdiff_t>(maskLength / 2);
  boost::numeric::ublas::vector<double> padded(input.size() + 2 * static_cast<std::size_t>(h));
  borderPaddingFill(input.data().begin(), static_cast<std::ptrdiff_t>(input.size()), h, borderMode,
                    padded.data().begin());
  return padded;
}

void padVector(const boost::numeric::ublas::vector<double>& input, std::size_t maskLength, int borderMode,
               std::vector<double>& padded) {
  const auto h = static_cast<std::ptrdiff_t>(maskLength / 2);
  padded.resize(input.size() + 2 * static_cast<std::size_t>(h));
  borderPaddingFill(input.data().begin(), static_cast<std::ptrdiff_t>(input.size()), h, borderMode, padded.data());
}

boost::numeric::ublas::matrix<double> padMatrix(const boost::numeric::ublas::matrix<double>& input,
                                                std::size_t maskRows, std::size_t maskColumns,
                                                int borderMode) {
  // A size of 0 would make the unsigned top or left offset below come out as -1 and shrink the
  // padded size instead of growing it.
  if (maskRows == 0 || maskColumns == 0) {
    throw InvalidParameterException("Matrix padding needs a mask with at least one row and one column");
  }
  const auto rows = static_cast<std::ptrdiff_t>(input.size1());
  const auto columns = static_cast<std::ptrdiff_t>(input.size2());
  const auto paddedRows = static_cast<std::ptrdiff_t>(input.size1() + maskRows - 1);
  const auto paddedColumns = static_cast<std::ptrdiff_t>(input.size2() + maskColumns - 1);
  // An even mask gets the smaller share in front: 4 rows give 1 above and 2 below, 3 rows give 1
  // and 1.
  const auto top = static_cast<std::ptrdiff_t>((maskRows + 1) / 2) - 1;
  const auto left = static_cast<std::ptrdiff_t>((maskColumns + 1) / 2) - 1;
  boost::numeric::ublas::matrix<double> padded(paddedRows, paddedColumns);
  double* out = padded.data().begin();
  const double* in = input.data().begin();
  // The column mapping is the same for every row, so it is worked out once.
  std::vector<std::ptrdiff_t> sourceColumns(static_cast<std::size_t>(paddedColumns));
  for (std::ptrdiff_t j = 0; j < paddedColumns; ++j) {
    sourceColumns[j] = borderPaddingSource(j - left, columns, borderMode);
  }
  for (std::ptrdiff_t i = 0; i < paddedRows; ++i) {
    double* outRow = out + i * paddedColumns;
    const std::ptrdiff_t sourceRow = borderPaddingSource(i - top, rows, borderMode);
    // A row without a source is zero throughout, corners included; skipping the rest also keeps a
    // negative index out of the pointer arithmetic.
    if (sourceRow < 0) {
      std::fill(outRow, outRow + paddedColumns, 0.0);
      continue;
    }
    const double* inRow = in + sourceRow * columns;
    for (std::ptrdiff_t j = 0; j < left; ++j) {
      outRow[j] = sourceColumns[j] < 0 ? 0.0 : inRow[sourceColumns[j]];
    }
    std::copy(inRow, inRow + columns, outRow + left);
    for (std::ptrdiff_t j = left + columns; j < paddedColumns; ++j) {
      outRow[j] = sourceColumns[j] < 0 ? 0.0 : inRow[sourceColumns[j]];
    }
  }
  return padded;
}

}  // namespace tavri::math::filtering
