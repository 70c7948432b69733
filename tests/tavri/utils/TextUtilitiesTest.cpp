/*
 * Checks the small helpers for text, identifiers, time, sizes, colours and grid offsets, mostly by
 * fixed input and expected output. Where a result depends on the surroundings, the test takes
 * control of them: the clock is replaced by a fixed one for a scope, and the global locale is
 * changed and put back. Random identifiers are checked by their form and by being different.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <locale>
#include <regex>
#include <set>

#include "tavri/utils/ByteSize.h"
#include "tavri/utils/LocalClock.h"
#include "tavri/utils/Encoding.h"
#include "tavri/utils/HsvColor.h"
#include "tavri/utils/SpiralOffsets.h"
#include "tavri/utils/StringUtils.h"
#include "tavri/utils/TimeStamp.h"
#include "tavri/utils/Uuid.h"
#include "tests/support/FixedLocalTime.h"

namespace tavri::utils {
namespace {

using Pieces = std::vector<std::string>;

TEST(StringUtils, SplitAndJoin) {
  // A separator ends a piece, so nothing follows the last one: "a,,b," gives three pieces, "," one
  // empty piece and "" none. Joining therefore doesn't bring back a trailing separator.
  EXPECT_EQ(splitString("a,,b,", ','), (Pieces{"a", "", "b"}));
  EXPECT_EQ(splitString("", ','), Pieces{});
  EXPECT_EQ(splitString(",", ','), Pieces{""});
  EXPECT_EQ(joinStrings({"a", "b"}, ';'), "a;b");
  EXPECT_EQ(joinStrings({"a"}, ';'), "a");
  EXPECT_EQ(joinStrings({}, ';'), "");
}

TEST(StringUtils, ReplaceStartsEndsLowerTrim) {
  EXPECT_EQ(replaceAll("a/b/c", "/", "_"), "a_b_c");
  EXPECT_EQ(replaceAll("\"x\"y\"", "\"", ""), "xy");
  EXPECT_EQ(replaceAll("aaa", "a", "b"), "bbb");
  EXPECT_EQ(replaceFirst("a/b/c", "/", "::"), "a::b/c");
  EXPECT_EQ(replaceFirst("abc", "x", "y"), "abc");
  EXPECT_FALSE(startsWith("ab", "abc"));
  EXPECT_TRUE(startsWith("abc", "ab"));
  EXPECT_TRUE(endsWith("project.tvl", ".tvl"));
  EXPECT_TRUE(endsWith(".tvl", ".tvl"));
  EXPECT_FALSE(endsWith("tvl", ".tvl"));
  EXPECT_EQ(toLowerCase("Organ ABC"), "organ abc");
  EXPECT_EQ(trimmed(" \t name \n"), "name");
  EXPECT_EQ(trimmed("   "), "");
}

TEST(Encoding, IsTheIdentityOnAUtf8System) {
  const std::string text = "Gewebe \xC3\xBC / \xE6\x97\xA5";
  EXPECT_EQ(utf8ToLocal8Bit(text), text);
  EXPECT_EQ(local8BitToUtf8(text), text);
}

TEST(Uuid, IsARandomVersion4Text) {
  // The third group starts with the version, 4, and the fourth with 8, 9, a or b, the digits whose
  // top two bits are 10.
  const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const std::string id = generateUuid();
    EXPECT_TRUE(std::regex_match(id, form)) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 100u);
}

TEST(TimeStamp, HasTheTwoDigitYearForm) {
  EXPECT_TRUE(std::regex_match(getTimeStamp(), std::regex("[0-9]{2}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}")));
}

TEST(TimeStamp, ReadsTheLocalClock) {
  test::FixedLocalTime clock(2009, 12, 31, 23, 59, 59);
  EXPECT_EQ(getTimeStamp(), "09-12-31 23:59:59");
  // One second carries through every field, from the seconds up to the year.
  clock.advance(1);
  EXPECT_EQ(getTimeStamp(), "10-01-01 00:00:00");
}

// The replacements nest: the end of the inner scope brings back the outer clock, and the end of
// the outer one the system's.
TEST(LocalClock, GoesBackToTheReplacedSource) {
  {
    const test::FixedLocalTime outer(2001, 2, 3, 4, 5, 6);
    {
      const test::FixedLocalTime inner;
      // tm_year counts from 1900, so 126 is 2026, the year of the default fixed time.
      EXPECT_EQ(LocalClock::now().tm_year, 126);
    }
    EXPECT_EQ(getTimeStamp(), "01-02-03 04:05:06");
  }
  // The system's clock again: this test was not written in 2001.
  EXPECT_GT(LocalClock::now().tm_year, 101);
  EXPECT_FALSE(LocalClock::setSource(nullptr)) << "no source left behind";
}

struct ByteSizeCommaDecimal : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

TEST(ByteSize, UnitsAndTwoDecimalsWhateverTheLocale) {
  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new ByteSizeCommaDecimal));
  // Units change at powers of 1024: 1023 is still in bytes, and 1536 / 1024 gives 1.50 KB. PB is
  // the largest unit, so 2 to the 60th is written as 1024 of them.
  const std::vector<std::pair<std::uint64_t, std::string>> cases = {
      {0, "0.00 B"},          {1023, "1023.00 B"},   {1024, "1.00 KB"}, {1536, "1.50 KB"},
      {1048576, "1.00 MB"},   {1ULL << 50, "1.00 PB"}, {1ULL << 60, "1024.00 PB"}};
  for (const auto& [bytes, text] : cases) EXPECT_EQ(formatByteSize(bytes), text) << bytes;
  std::locale::global(previous);
}

TEST(HsvColor, NamesMapToStableColours) {
  const HsvColor abc = colorFromName("abc");
  EXPECT_EQ(abc.hue, 339.0);
  EXPECT_EQ(toHexColor(abc), "#FF0059");
  HsvColor next = abc;
  // Changes its argument: the hue moves on by 222.49223595 degrees, about 0.618 of the circle, and
  // wraps at 360, so 339 becomes 561.49223595 - 360 = 201.49223595.
  EXPECT_EQ(nextHexColor(next), "#00A3FF");
  EXPECT_DOUBLE_EQ(next.hue, 201.49223595);
  EXPECT_EQ(colorFromName("").hue, 0.0);
  EXPECT_EQ(toHexColor({360.0, 1.0, 1.0}), toHexColor({0.0, 1.0, 1.0}));
  // Channels are cut off, not rounded: 0.5 * 255 = 127.5 gives 7F, where rounding up would give
  // 80.
  EXPECT_EQ(toHexColor({123.0, 0.0, 0.5}), "#7F7F7F");
}

TEST(SpiralOffsets, WalksRingByRing) {
  using O = SpiralOffsets::Offset;
  const SpiralOffsets three(3);
  EXPECT_EQ(std::vector<O>(three.begin(), three.end()),
            (std::vector<O>{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}}));
  const SpiralOffsets five(5);
  ASSERT_EQ(five.size(), 25u);
  // The centre and the first ring take indexes 0 to 8, so the second ring starts at 9; its 16
  // offsets end at 24.
  EXPECT_EQ(five[9], O(2, -1));
  EXPECT_EQ(five[24], O(2, -2));
  std::set<O> covered(five.begin(), five.end());
  // 25 different offsets, all within 2 of the centre, can only be the full square of 5 by 5.
  EXPECT_EQ(covered.size(), 25u);
  for (const auto& [x, y] : covered) EXPECT_TRUE(std::abs(x) <= 2 && std::abs(y) <= 2);
}

}  // namespace
}  // namespace tavri::utils
