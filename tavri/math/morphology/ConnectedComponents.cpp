/*
 * Counts blobs by flood fill over a flat array of flags marking the pixels not yet claimed. A
 * raster scan finds the first open pixel of each blob, and the stack then spreads from it until
 * the whole blob is cleared, so the scan cannot count it again.
 */
#include "tavri/math/morphology/ConnectedComponents.h"

#include <utility>
#include <vector>
#include <boost/numeric/ublas/matrix.hpp>

namespace tavri::math::morphology {

std::size_t countConnectedComponents(const boost::numeric::ublas::matrix<double>& image) {
  const std::size_t rows = image.size1();
  const std::size_t columns = image.size2();
  std::vector<char> open(rows * columns);
  const double* in = image.data().begin();
  for (std::size_t k = 0; k < rows * columns; ++k) {
    // A value that is not a number compares unequal to 0 and so counts as set.
    open[k] = in[k] != 0.0;
  }
  std::size_t components = 0;
  // An explicit stack: a component may span the whole image.
  std::vector<std::size_t> stack;
  for (std::size_t start = 0; start < rows * columns; ++start) {
    if (!open[start]) {
      continue;
    }
    ++components;
    open[start] = 0;
    stack.push_back(start);
    while (!stack.empty()) {
      const std::size_t k = stack.back();
      stack.pop_back();
      const std::size_t i = k / columns;
      const std::size_t j = k % columns;
      auto visit = [&](std::size_t neighbour) {
        if (open[neighbour]) {
          // Cleared when pushed, not when popped, so that a pixel with several set neighbours
          // enters the stack only once.
          open[neighbour] = 0;
          stack.push_back(neighbour);
        }
      };
      if (i > 0) visit(k - columns);
      if (i + 1 < rows) visit(k + columns);
      if (j > 0) visit(k - 1);
      if (j + 1 < columns) visit(k + 1);
    }
  }
  return components;
}

}  // namespace tavri::math::morphology
