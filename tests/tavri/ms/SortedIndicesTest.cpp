/*
 * Checks helpers that treat ascending vectors of 64-bit indices as sets: whether one list includes
 * another, whether two are the same, and whether one index is contained. The first two run over a
 * table of small lists, and the search is measured against std::binary_search. The last test pins
 * down the one value for which the two searches differ.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "tavri/ms/SortedIndices.h"

namespace tavri::ms {
namespace {

using Indices = std::vector<std::uint64_t>;

// The question is whether a holds all of b, not the reverse: {1} includes {}, but {} does not
// include {1}.
struct SortedIndicesCase {
  const char* name;
  Indices a;
  Indices b;
  bool includes;
  bool same;
};

// Case names, not bytes, in test listings and ctest names.
void PrintTo(const SortedIndicesCase& c, std::ostream* out) { *out << c.name; }

class SortedIndicesIncludes : public testing::TestWithParam<SortedIndicesCase> {};

TEST_P(SortedIndicesIncludes, ComparesSortedLists) {
  EXPECT_EQ(includesAll(GetParam().a, GetParam().b), GetParam().includes);
  EXPECT_EQ(sameIndices(GetParam().a, GetParam().b), GetParam().same);
  // Derived from the same column, since this function has to be the exact opposite of sameIndices.
  EXPECT_EQ(notSameIndices(GetParam().a, GetParam().b), !GetParam().same);
}

INSTANTIATE_TEST_SUITE_P(SortedIndices, SortedIndicesIncludes,
                         testing::Values(SortedIndicesCase{"subset", {1, 2, 3}, {1, 3}, true, false},
                                         SortedIndicesCase{"missingElement", {1, 3}, {1, 2}, false, false},
                                         SortedIndicesCase{"bothEmpty", {}, {}, true, true},
                                         SortedIndicesCase{"emptyRequired", {1}, {}, true, false},
                                         SortedIndicesCase{"emptyList", {}, {1}, false, false},
                                         SortedIndicesCase{"equal", {4, 8, 15}, {4, 8, 15}, true, true},
                                         // the intersection {2} is shorter than the required {2, 2}
                                         SortedIndicesCase{"repeatedRequired", {1, 2}, {2, 2}, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SortedIndices, ContainsAgreesWithBinarySearchOnEveryListShape) {
  // Lists 0, 2, 4, ... of lengths 0 to 9 probe every bound configuration of the search.
  for (std::size_t length = 0; length < 10; ++length) {
    Indices list;
    for (std::size_t i = 0; i < length; ++i) list.push_back(2 * i);
    // The longest list ends in 16, so indices up to 20 cover hits, the odd gaps between them and
    // values past the end.
    for (std::uint64_t index = 0; index < 21; ++index) {
      EXPECT_EQ(sortedContains(list, index), std::binary_search(list.begin(), list.end(), index))
          << "length " << length << ", index " << index;
    }
  }
}

TEST(SortedIndices, TheInvalidIndexMarkerIsNeverContained) {
  const std::uint64_t marker = std::numeric_limits<std::uint64_t>::max();
  // The largest 64-bit value is refused even though the list holds it, while the value just below
  // it is an ordinary index.
  EXPECT_FALSE(sortedContains({1, marker}, marker));
  EXPECT_FALSE(sortedContains({marker}, marker));
  EXPECT_TRUE(sortedContains({1, marker - 1}, marker - 1));
}

}  // namespace
}  // namespace tavri::ms
