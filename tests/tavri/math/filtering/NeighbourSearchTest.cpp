#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <typeinfo>

#include "tavri/InvalidParameterException.h"
#include "tavri/NoCallback.h"
#include "tavri/TavriException.h"
#include "tavri/math/filtering/NeighbourSearch.h"
#include "tavri/math/metrics/l1Norm.h"
#include "tavri/math/metrics/l2Norm.h"
#include "tavri/math/metrics/linfNorm.h"
#include "tests/support/RecordingCallback.h"
#include "tests/tavri/math/filtering/FilterTestSupport.h"

namespace tavri::math::filtering {
namespace {

using Positions = std::vector<std::array<double, 3>>;

// Spots of a w x h raster of pitch 1, numbered row by row (x fastest).
Positions neighbourSearchRaster(std::size_t width, std::size_t height) {
  Positions positions;
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      positions.push_back({static_cast<double>(x), static_cast<double>(y), 0.0});
    }
  }
  return positions;
}

std::vector<std::size_t> neighbourSearchIndices(const std::vector<Neighbour>& records) {
  std::vector<std::size_t> out;
  for (const auto& record : records) {
    out.push_back(record.index);
  }
  return out;
}

std::vector<double> neighbourSearchDistances(const std::vector<Neighbour>& records) {
  std::vector<double> out;
  for (const auto& record : records) {
    out.push_back(record.distance);
  }
  return out;
}

// Index, distance and direction of every record, spot after spot, for a bitwise comparison.
std::vector<double> neighbourSearchFlat(const std::vector<std::vector<Neighbour>>& lists) {
  std::vector<double> out;
  for (const auto& records : lists) {
    out.push_back(-1.0);
    for (const auto& record : records) {
      out.push_back(static_cast<double>(record.index));
      out.push_back(record.distance);
      // The two records of a pair carry opposite directions, computed as the negation or as
      // the difference the other way round: signs of zeros and NaNs (coincident spots) aside.
      for (const double value : record.direction) out.push_back(std::isnan(value) ? std::nan("") : value + 0.0);
    }
  }
  return out;
}

// The plain single pass over the cells: each pair tested once, cells in order of x, then y,
// then z index, a processed cell dropped; every record offered to both sets of the pair.
std::vector<std::vector<Neighbour>> neighbourSearchSinglePass(const Positions& positions, const metrics::INorm& norm,
                                                              double radius, std::size_t most) {
  std::array<double, 3> lowest = positions[0];
  for (const auto& position : positions) {
    for (std::size_t axis = 0; axis < 3; ++axis) lowest[axis] = std::min(lowest[axis], position[axis]);
  }
  std::map<std::array<long, 3>, std::vector<std::size_t>> cells;
  for (std::size_t s = 0; s < positions.size(); ++s) {
    std::array<long, 3> cell{};
    for (std::size_t axis = 0; axis < 3; ++axis) {
      cell[axis] = static_cast<long>(std::floor((positions[s][axis] - lowest[axis]) / radius));
    }
    cells[cell].push_back(s);
  }
  std::vector<std::vector<Neighbour>> sets(positions.size());
  const auto offer = [&](std::vector<Neighbour>& set, const Neighbour& record) {
    if (!(record.distance <= radius) || (set.size() == most && !(record.distance < set.back().distance))) return;
    set.insert(std::upper_bound(set.begin(), set.end(), record.distance,
                                [](double d, const Neighbour& r) { return d < r.distance; }),
               record);
    if (set.size() > most) set.pop_back();
  };
  const auto testPair = [&](std::size_t a, std::size_t b) {
    boost::numeric::ublas::vector<double> d(3);
    for (std::size_t axis = 0; axis < 3; ++axis) d(axis) = positions[b][axis] - positions[a][axis];
    const double distance = norm.norm(d);
    offer(sets[a], {b, distance, {d(0) / distance, d(1) / distance, d(2) / distance}});
    offer(sets[b], {a, distance, {-(d(0) / distance), -(d(1) / distance), -(d(2) / distance)}});
  };
  while (!cells.empty()) {
    const auto [cell, spots] = *cells.begin();
    cells.erase(cells.begin());
    for (std::size_t a = 0; a + 1 < spots.size(); ++a) {
      for (std::size_t b = a + 1; b < spots.size(); ++b) testPair(spots[a], spots[b]);
    }
    std::vector<std::size_t> gathered;
    for (long x = cell[0] - 1; x <= cell[0] + 1; ++x) {
      for (long y = cell[1] - 1; y <= cell[1] + 1; ++y) {
        for (long z = cell[2] - 1; z <= cell[2] + 1; ++z) {
          const auto other = cells.find({x, y, z});
          if (other != cells.end()) gathered.insert(gathered.end(), other->second.begin(), other->second.end());
        }
      }
    }
    for (const std::size_t a : spots) {
      for (const std::size_t b : gathered) testPair(a, b);
    }
  }
  return sets;
}

// Half the l1 norm: a norm the search knows only through its virtual operation.
class NeighbourSearchHalfL1 : public metrics::INorm {
public:
  double norm(const boost::numeric::ublas::vector<double>& x) const override { return 0.5 * metrics::l1Norm().norm(x); }
};

TEST(NeighbourSearch, RasterKeepsAxisNeighboursAndBreaksTiesByTestingOrder) {
  // 4 x 4 raster, radius 3: cells of side 3, so spots with x, y < 3 share the first cell.
  // Spot 0 is offered 1 (d 1), 2 (d 2), 4 (d 1), 5 (d 2) first; 8 = (0, 2) at d 2 comes after
  // the set is full and does not displace an equal distance.
  metrics::l1Norm l1;
  NeighbourSearch search(l1, 3.0, 4);
  NoCallback callback;
  search.findNeighbours(neighbourSearchRaster(4, 4), callback);
  const auto& lists = search.getNeighbours();
  ASSERT_EQ(lists.size(), 16U);
  EXPECT_THAT(neighbourSearchIndices(lists[0]), testing::ElementsAre(1, 4, 2, 5));
  EXPECT_THAT(neighbourSearchDistances(lists[0]), testing::ElementsAre(1, 1, 2, 2));
  EXPECT_THAT(neighbourSearchIndices(lists[5]), testing::ElementsAre(1, 4, 6, 9));
  EXPECT_THAT(neighbourSearchDistances(lists[5]), testing::Each(1.0));
  // Spot 15, the far corner, alone in the last cell, is offered the spots of the first cell
  // (6, 9 at d 3, 10 at d 2), then of the cell x < 3, y = 3 (12, 13, 14 at d 3, 2, 1), then of
  // the cell x = 3, y < 3 (3, 7, 11 at d 3, 2, 1): 7 comes too late to displace 13.
  EXPECT_THAT(neighbourSearchIndices(lists[15]), testing::ElementsAre(14, 11, 10, 13));
  // l1 direction of the diagonal neighbour (1, 1, 0) is (0.5, 0.5, 0).
  EXPECT_THAT(lists[0][3].direction, testing::ElementsAre(0.5, 0.5, 0.0));
  EXPECT_THAT(lists[5][0].direction, testing::ElementsAre(0.0, -1.0, 0.0));
}

TEST(NeighbourSearch, KeepsTheNearestSpotsWithinTheRadiusInBothSets) {
  std::mt19937 engine(4);
  std::uniform_real_distribution<double> coordinate(0.0, 20.0);
  Positions positions(400);
  for (auto& position : positions) {
    position = {coordinate(engine), coordinate(engine), std::floor(coordinate(engine) / 5.0)};
  }
  const std::vector<std::shared_ptr<metrics::INorm>> metrics = {std::make_shared<metrics::l1Norm>(),
                                                                 std::make_shared<metrics::l2Norm>(),
                                                                 std::make_shared<metrics::linfNorm>()};
  for (const auto& metric : metrics) {
    for (const std::size_t maxNeighbours : {3U, 1000U}) {
      NeighbourSearch search(*metric, 2.5, maxNeighbours);
      NoCallback callback;
      search.findNeighbours(positions, callback);
      const auto& lists = search.getNeighbours();
      for (std::size_t s = 0; s < positions.size(); ++s) {
        // All pairs within the radius, by brute force.
        std::vector<double> within;
        for (std::size_t t = 0; t < positions.size(); ++t) {
          boost::numeric::ublas::vector<double> d(3);
          for (std::size_t axis = 0; axis < 3; ++axis) {
            d(axis) = positions[t][axis] - positions[s][axis];
          }
          const double distance = metric->norm(d);
          if (t != s && distance <= 2.5) {
            within.push_back(distance);
          }
        }
        std::sort(within.begin(), within.end());
        within.resize(std::min(within.size(), maxNeighbours));
        ASSERT_EQ(neighbourSearchDistances(lists[s]), within) << "spot " << s;
        for (const Neighbour& record : lists[s]) {
          const auto& back = lists[record.index];
          const auto mirror = std::find_if(back.begin(), back.end(), [&](const Neighbour& r) { return r.index == s; });
          if (maxNeighbours == 1000U) {
            ASSERT_NE(mirror, back.end());
            EXPECT_EQ(mirror->distance, record.distance);
            for (std::size_t axis = 0; axis < 3; ++axis) {
              EXPECT_EQ(mirror->direction[axis], -record.direction[axis]);
              EXPECT_EQ(record.direction[axis], (positions[record.index][axis] - positions[s][axis]) / record.distance);
            }
          }
        }
      }
    }
  }
}

TEST(NeighbourSearch, ListsAndTiesEqualThoseOfThePlainSinglePass) {
  // Integer coordinates on cell borders and repeated spots make many equal distances; three
  // z levels, radii that are and are not multiples of the pitch, few and many kept records.
  std::mt19937 engine(15);
  std::uniform_int_distribution<int> level(0, 2);
  Positions positions;
  for (std::size_t y = 0; y < 23; ++y) {
    for (std::size_t x = 0; x < 31; ++x) {
      positions.push_back({static_cast<double>(x), static_cast<double>(y), static_cast<double>(level(engine))});
    }
  }
  for (std::size_t s = 0; s < 40; ++s) positions.push_back(positions[s * 13]);
  const std::vector<std::shared_ptr<metrics::INorm>> metrics = {
      std::make_shared<metrics::l1Norm>(), std::make_shared<metrics::l2Norm>(), std::make_shared<metrics::linfNorm>(),
      std::make_shared<NeighbourSearchHalfL1>()};
  NoCallback callback;
  for (const auto& metric : metrics) {
    for (const double radius : {1.0, 2.5, 3.0}) {
      for (const std::size_t most : {1U, 4U, 8U, 26U}) {
        NeighbourSearch search(*metric, radius, most);
        search.findNeighbours(positions, callback);
        EXPECT_TRUE(test::sameBits(neighbourSearchFlat(search.getNeighbours()),
                                   neighbourSearchFlat(neighbourSearchSinglePass(positions, *metric, radius, most))))
            << typeid(*metric).name() << " radius " << radius << " keeping " << most;
      }
    }
  }
}

TEST(NeighbourSearch, SingleDistantAndCoincidentSpots) {
  metrics::l2Norm l2;
  NoCallback callback;
  NeighbourSearch single(l2, 1.0, 8);
  single.findNeighbours({{1.0, 2.0, 3.0}}, callback);
  ASSERT_EQ(single.getNeighbours().size(), 1U);
  EXPECT_TRUE(single.getNeighbours()[0].empty());

  NeighbourSearch search(l2, 1.0, 8);
  search.findNeighbours({{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {5.0, 0.0, 0.0}}, callback);
  const auto& lists = search.getNeighbours();
  ASSERT_EQ(lists[0].size(), 1U);
  EXPECT_EQ(lists[0][0].index, 1U);
  EXPECT_EQ(lists[0][0].distance, 0.0);
  EXPECT_TRUE(std::isnan(lists[0][0].direction[0]));
  EXPECT_EQ(lists[1][0].index, 0U);
  EXPECT_TRUE(lists[2].empty());
}

TEST(NeighbourSearch, ReportsProgressAndStopsWhenCancelled) {
  metrics::l1Norm l1;
  tavri::test::RecordingCallback complete;
  NeighbourSearch search(l1, 3.0, 4);
  search.findNeighbours(neighbourSearchRaster(4, 1), complete);
  // Three phase checks, then one per batch of cells (a single batch here).
  EXPECT_THAT(complete.calls_, testing::ElementsAre("status 0/1 Finding Neighbours", "isCancelled", "isCancelled",
                                                    "isCancelled", "isCancelled", "finished"));

  // 300 x 300 spots make two batches: cancelled after the first, the spots of the first
  // cells have their lists and the last spot has none.
  tavri::test::RecordingCallback cancelled;
  cancelled.setRule(tavri::test::RecordingCallback::atQuery(4));
  NeighbourSearch partial(l1, 3.0, 4);
  partial.findNeighbours(neighbourSearchRaster(300, 300), cancelled);
  EXPECT_EQ(cancelled.calls_.back(), "isCancelled");
  EXPECT_EQ(partial.getNeighbours()[0].size(), 4U);
  EXPECT_TRUE(partial.getNeighbours()[300 * 300 - 1].empty());

  tavri::test::RecordingCallback early;
  early.setRule(tavri::test::RecordingCallback::atQuery(1));
  NeighbourSearch none(l1, 3.0, 4);
  none.findNeighbours(neighbourSearchRaster(4, 1), early);
  EXPECT_THAT(early.calls_, testing::ElementsAre("status 0/1 Finding Neighbours", "isCancelled"));
  EXPECT_THAT(none.getNeighbours(), testing::Each(testing::IsEmpty()));
}

TEST(NeighbourSearch, ResultsDoNotDependOnTheThreadCountWhichStaysAsItWas) {
  // 200 x 200 spots with some jitter and several z levels: enough to run on all threads.
  std::mt19937 engine(9);
  std::uniform_real_distribution<double> jitter(-0.3, 0.3);
  Positions positions;
  for (std::size_t y = 0; y < 200; ++y) {
    for (std::size_t x = 0; x < 200; ++x) {
      positions.push_back({x + jitter(engine), y + jitter(engine), static_cast<double>((x * y) % 3)});
    }
  }
  metrics::l2Norm l2;
  bool countKept = false;
  const auto [single, all] = test::runOnOneAndAllThreads<std::vector<double>>(
      [&] {
        NeighbourSearch search(l2, 2.0, 6);
        NoCallback callback;
        search.findNeighbours(positions, callback);
        std::vector<double> out;
        for (const auto& records : search.getNeighbours()) {
          for (const auto& record : records) {
            out.push_back(static_cast<double>(record.index));
            out.push_back(record.distance);
            out.insert(out.end(), record.direction.begin(), record.direction.end());
          }
        }
        return out;
      },
      countKept);
  EXPECT_TRUE(test::sameBits(single, all));
  EXPECT_TRUE(countKept);
}

TEST(NeighbourSearch, ASecondSearchStartsFromEmptyLists) {
  metrics::l1Norm l1;
  NoCallback callback;
  NeighbourSearch search(l1, 3.0, 4);
  search.findNeighbours(neighbourSearchRaster(3, 3), callback);
  const auto first = search.getNeighbours();
  search.findNeighbours(neighbourSearchRaster(3, 3), callback);
  ASSERT_EQ(search.getNeighbours().size(), first.size());
  for (std::size_t s = 0; s < first.size(); ++s) {
    EXPECT_EQ(neighbourSearchIndices(search.getNeighbours()[s]), neighbourSearchIndices(first[s]));
  }
}

TEST(NeighbourSearch, RefusesSettingsAndPositionsItCannotSearch) {
  metrics::l1Norm l1;
  NoCallback callback;
  EXPECT_THAT([&] { NeighbourSearch(l1, 0.0, 4); },
              testing::ThrowsMessage<InvalidParameterException>(
                  testing::StrEq("The neighbour search radius must be a finite number greater than 0")));
  EXPECT_THAT([&] { NeighbourSearch(l1, 1.0, 0); },
              testing::ThrowsMessage<InvalidParameterException>(
                  testing::StrEq("The neighbour search must keep at least one neighbour per spot")));
  NeighbourSearch search(l1, 1.0, 4);
  EXPECT_THAT([&] { search.findNeighbours({}, callback); },
              testing::ThrowsMessage<InvalidParameterException>(
                  testing::StrEq("The neighbour search needs at least one spot position")));
  EXPECT_THAT([&] { search.findNeighbours({{0, 0, 0}, {1, std::nan(""), 0}}, callback); },
              testing::ThrowsMessage<InvalidParameterException>(testing::StrEq("Position of spot 1 is not finite")));
  // A grid of more cells than memory can hold is refused before anything is allocated.
  NeighbourSearch tiny(l1, std::ldexp(1.0, -30), 4);
  EXPECT_THAT([&] { tiny.findNeighbours({{0, 0, 0}, {1024, 1024, 1024}}, callback); },
              testing::ThrowsMessage<TavriException>(testing::StrEq(
                  "The neighbour search grid of 1099511627778 x 1099511627778 x 1099511627778 cells does not fit "
                  "into memory")));
}

}  // namespace
}  // namespace tavri::math::filtering
