#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tavri/InvalidParameterException.h"
#include "tavri/math/filtering/Median.h"

namespace tavri::math::filtering {
namespace {

TEST(Median, TakesTheMiddleOrTheMeanOfTheTwoMiddleValues) {
  EXPECT_EQ(median({4, 1, 3, 2}), 2.5);
  EXPECT_EQ(median({5, -1, 3}), 3.0);
  EXPECT_EQ(median({7}), 7.0);
  EXPECT_EQ(median({2, 2, 9, 9}), 5.5);
}

TEST(Median, RefusesNoValues) {
  EXPECT_THAT([] { median({}); }, testing::ThrowsMessage<InvalidParameterException>(
                                      testing::StrEq("The median of no values is undefined")));
}

}  // namespace
}  // namespace tavri::math::filtering
