/*
 * Builds the item vectors that the clustering tests feed to the algorithms, either from literal
 * rows or from a seeded generator.
 */
#pragma once

#include <initializer_list>
#include <random>
#include <vector>

#include <boost/numeric/ublas/vector.hpp>

namespace tavri::math::clustering::test {

using Item = boost::numeric::ublas::vector<double>;

inline std::vector<Item> makeItems(std::initializer_list<std::initializer_list<double>> rows) {
  std::vector<Item> items;
  for (const auto& row : rows) {
    // Sized from its own row, so rows of unequal length give ragged data.
    Item item(row.size());
    std::copy(row.begin(), row.end(), item.begin());
    items.push_back(item);
  }
  return items;
}

/// n items of the given length, uniform in [0, 1), the same for the same seed.
inline std::vector<Item> randomItems(std::size_t n, std::size_t length, unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  std::vector<Item> items(n, Item(length));
  // Values are drawn item by item: a larger n keeps the earlier items, another length changes
  // them.
  for (auto& item : items) {
    for (double& value : item) value = uniform(generator);
  }
  return items;
}

}  // namespace tavri::math::clustering::test
