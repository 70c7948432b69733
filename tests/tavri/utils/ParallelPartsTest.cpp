#include "tavri/utils/ParallelParts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using Range = std::pair<std::size_t, std::size_t>;

struct PartsCase {
  const char* name;
  std::size_t count;
  std::size_t parts;
  std::size_t alignment;
  std::vector<Range> expected;  // part by part
};

class ForEachPart : public testing::TestWithParam<PartsCase> {};

// The parts cover [0, count) in order, each value once, their inner bounds multiples of the
// alignment; only the last part holds fewer, and parts past the end are empty.
TEST_P(ForEachPart, CoversEveryValueOnceInOrderedParts) {
  const PartsCase& c = GetParam();
  std::mutex lock;
  std::vector<Range> ranges(c.expected.size(), {0, 0});
  std::vector<int> calls(c.expected.size(), 0);
  std::vector<int> seen(c.count, 0);
  tavri::utils::forEachPart(c.count, c.parts, c.alignment, [&](std::size_t part, std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) ++seen[i];  // parts never overlap: no lock needed
    const std::lock_guard<std::mutex> guard(lock);
    ASSERT_LT(part, ranges.size());
    ranges[part] = {begin, end};
    ++calls[part];
  });
  EXPECT_EQ(ranges, c.expected);
  EXPECT_THAT(calls, testing::Each(1));
  EXPECT_THAT(seen, testing::Each(1));
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, ForEachPart,
    testing::Values(PartsCase{"onePart", 10, 1, 4, {{0, 10}}},
                    // 23 in three: shares of 8, the last of 7.
                    PartsCase{"shareRoundedUpToTheAlignment", 23, 3, 4, {{0, 8}, {8, 16}, {16, 23}}},
                    // 20 in three by fours: 7 rounds up to 8, the last keeps 4.
                    PartsCase{"lastPartShorter", 20, 3, 4, {{0, 8}, {8, 16}, {16, 20}}},
                    // 8 in four by fours: two parts of four, two empty ones after them.
                    PartsCase{"emptyPartsAtTheEnd", 8, 4, 4, {{0, 4}, {4, 8}, {8, 8}, {8, 8}}},
                    PartsCase{"nothing", 0, 2, 4, {{0, 0}, {0, 0}}},
                    PartsCase{"noAlignment", 7, 2, 1, {{0, 4}, {4, 7}}},
                    // No part at all is one part.
                    PartsCase{"zeroPartsIsOne", 5, 0, 1, {{0, 5}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ForEachPartThreads, TheFirstPartRunsOnTheCallingThreadAndTheOthersElsewhere) {
  std::mutex lock;
  std::vector<std::thread::id> threads(3);
  tavri::utils::forEachPart(30, 3, 1, [&](std::size_t part, std::size_t, std::size_t) {
    const std::lock_guard<std::mutex> guard(lock);
    threads[part] = std::this_thread::get_id();
  });
  EXPECT_EQ(threads[0], std::this_thread::get_id());
  EXPECT_NE(threads[1], std::this_thread::get_id());
  EXPECT_NE(threads[2], std::this_thread::get_id());
  EXPECT_NE(threads[1], threads[2]);
}

// The threads of a call stay for the next one: a counter of the thread's own, which a new
// thread starts at 0, counts both calls' parts.
TEST(ForEachPartThreads, ThePartsOfALaterCallRunOnTheThreadsOfTheFirst) {
  static thread_local int partsRunHere = 0;
  std::mutex lock;
  std::vector<int> counted(3, 0);
  for (int call = 0; call < 2; ++call) {
    tavri::utils::forEachPart(30, 3, 1, [&](std::size_t part, std::size_t, std::size_t) {
      const int here = ++partsRunHere;
      const std::lock_guard<std::mutex> guard(lock);
      counted[part] = here;
    });
  }
  EXPECT_EQ(counted[1], 2);
  EXPECT_EQ(counted[2], 2);
}

// A part that splits its own work again runs all of it on its own thread, in order, and the
// call returns (a helper waiting for its own task would wait for ever).
TEST(ForEachPartThreads, APartSplittingItsWorkRunsItWhereItIs) {
  std::mutex lock;
  std::vector<std::size_t> inner;
  bool innerElsewhere = false;
  tavri::utils::forEachPart(30, 3, 1, [&](std::size_t part, std::size_t, std::size_t) {
    if (part != 1) return;
    const auto outer = std::this_thread::get_id();
    tavri::utils::forEachPart(9, 3, 1, [&](std::size_t innerPart, std::size_t, std::size_t) {
      const std::lock_guard<std::mutex> guard(lock);
      inner.push_back(innerPart);
      innerElsewhere |= std::this_thread::get_id() != outer;
    });
  });
  EXPECT_THAT(inner, testing::ElementsAre(0U, 1U, 2U));
  EXPECT_FALSE(innerElsewhere);
}

TEST(ForEachPartThreads, APartsExceptionReachesTheCallerOnceEveryPartHasRun) {
  std::mutex lock;
  std::vector<std::size_t> ran;
  const auto work = [&](std::size_t part, std::size_t, std::size_t) {
    {
      const std::lock_guard<std::mutex> guard(lock);
      ran.push_back(part);
    }
    if (part >= 1) throw std::runtime_error("part " + std::to_string(part));
  };
  try {
    tavri::utils::forEachPart(9, 3, 1, work);
    FAIL() << "no exception";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "part 1");
  }
  EXPECT_THAT(ran, testing::UnorderedElementsAre(0U, 1U, 2U));
}

// A part whose thread is still busy with an earlier call's part is run by the caller, which
// does not wait for that thread: here the thread waits for the very part it was given, so a
// caller waiting for it would wait for ever.
TEST(ForEachPartThreads, APartWhoseThreadIsBusyIsRunByTheCaller) {
  std::promise<void> busy;
  std::shared_future<void> begun = busy.get_future().share();
  std::promise<void> released;
  std::shared_future<void> release = released.get_future().share();
  // The earlier call's part 1 holds its thread until the later call's part 1 has run. Its
  // part 0 returns only once part 1 has begun elsewhere, so that part 1 is the thread's.
  std::thread earlier([&] {
    tavri::utils::forEachPart(2, 2, 1, [&](std::size_t part, std::size_t, std::size_t) {
      if (part == 0) {
        begun.wait();
      } else {
        busy.set_value();
        release.wait();
      }
    });
  });
  begun.wait();
  std::vector<std::thread::id> threads(2);
  std::vector<int> calls(2, 0);
  std::mutex lock;
  tavri::utils::forEachPart(
      2, 2, 1,
      [&](std::size_t part, std::size_t, std::size_t) {
        {
          const std::lock_guard<std::mutex> guard(lock);
          threads[part] = std::this_thread::get_id();
          ++calls[part];
        }
        if (part == 1) released.set_value();
      },
      tavri::utils::PartThreads::firstFree);
  earlier.join();
  EXPECT_EQ(threads[0], std::this_thread::get_id());
  EXPECT_EQ(threads[1], std::this_thread::get_id());
  EXPECT_THAT(calls, testing::Each(1));
}

// With idle threads as well: every part once,
// the first on the caller, and the exception of the first failing part.
TEST(ForEachPartThreads, FirstFreePartsRunOnceAndTheFirstFailureReachesTheCaller) {
  std::mutex lock;
  std::vector<int> calls(4, 0);
  std::thread::id first;
  try {
    tavri::utils::forEachPart(
        40, 4, 1,
        [&](std::size_t part, std::size_t, std::size_t) {
          {
            const std::lock_guard<std::mutex> guard(lock);
            ++calls[part];
            if (part == 0) first = std::this_thread::get_id();
          }
          if (part >= 2) throw std::runtime_error("part " + std::to_string(part));
        },
        tavri::utils::PartThreads::firstFree);
    FAIL() << "no exception";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "part 2");
  }
  EXPECT_THAT(calls, testing::Each(1));
  EXPECT_EQ(first, std::this_thread::get_id());
}

struct CountCase {
  std::size_t count;
  std::size_t partSize;
  std::size_t maxParts;
  std::size_t expected;
};

class PartCountFor : public testing::TestWithParam<CountCase> {};

TEST_P(PartCountFor, IsOnePerPartSizeBetweenOneAndTheMost) {
  const CountCase& c = GetParam();
  EXPECT_EQ(tavri::utils::partCountFor(c.count, c.partSize, c.maxParts), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Counts, PartCountFor,
                         testing::Values(CountCase{0, 100, 4, 1}, CountCase{199, 100, 4, 1}, CountCase{200, 100, 4, 2},
                                         CountCase{399, 100, 4, 3}, CountCase{1000000, 65536, 4, 4},
                                         CountCase{100000, 65536, 4, 1}, CountCase{50, 0, 3, 3}));

}  // namespace
