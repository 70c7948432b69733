/*
 * Checks the text form of a merge list in both directions: writing steps, reading them back and
 * refusing malformed text. Round trips go through a plain step struct and one comparing helper,
 * which allows for float rounding and lets NaN match NaN. Two parameterized suites then feed
 * literal texts to the reader alone: NaN spellings of several runtimes, and broken lists for which
 * the exact exception message is expected.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tavri/TavriException.h"
#include "tavri/ms/MergeListText.h"

namespace tavri::ms {
namespace {

using math::clustering::MergeList;
using math::clustering::MergeStep;

// An aggregate, so that expected steps can be written in braces, as in {0, 1, 0.5f}.
struct MergeListTextStep {
  std::size_t first;
  std::size_t second;
  float height;  // NaN where the text holds a NaN
};

std::vector<MergeListTextStep> mergeListTextSteps(const MergeList& list) {
  std::vector<MergeListTextStep> steps;
  for (const auto& step : list) steps.push_back({step.first, step.second, step.height});
  return steps;
}

// A wrong step count ends this helper at the ASSERT, before the loop could index past the end of
// expected; the calling test itself goes on.
void expectMergeListTextSteps(const MergeList& list, const std::vector<MergeListTextStep>& expected) {
  const auto steps = mergeListTextSteps(list);
  ASSERT_EQ(steps.size(), expected.size());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].first, expected[i].first) << i;
    EXPECT_EQ(steps[i].second, expected[i].second) << i;
    // NaN is unequal to everything, itself included, so a NaN height needs its own check. The sign
    // of the NaN is not compared.
    if (std::isnan(expected[i].height)) {
      EXPECT_TRUE(std::isnan(steps[i].height)) << i;
    } else {
      EXPECT_FLOAT_EQ(steps[i].height, expected[i].height) << i;
    }
  }
}

// The count follows the colon directly, and a space follows every value, the last one included. An
// empty list still has its header, "NoRemove:0 ", and reads back as no steps.
TEST(MergeListText, WritesTheStoredForm) {
  EXPECT_EQ(writeMergeList({MergeStep(0, 1, 0.5f), MergeStep(0, 2, 1.25f)}), "NoRemove:2 0 1 0.5 0 2 1.25 ");
  EXPECT_EQ(writeMergeList({}), "NoRemove:0 ");
  EXPECT_TRUE(readMergeList("NoRemove:0 ").empty());
}

// Heights lose digits in the text: 0.123456789 comes back as 0.123457 and 12345678 as 1.23457e7.
// Indices must stay exact up to 18446744073709551615, the largest 64-bit value, which a detour
// through a signed or floating type would spoil. That last step also shows that the first index
// may be the greater one.
TEST(MergeListText, RoundTripsWithSixSignificantDigits) {
  const MergeList written = {MergeStep(0, 1, 0.123456789f), MergeStep(2, 3, 1e-7f), MergeStep(0, 2, 12345678.0f),
                             MergeStep(18446744073709551615ULL, 0, 3.0f)};
  expectMergeListTextSteps(readMergeList(writeMergeList(written)),
                           {{0, 1, 0.123457f}, {2, 3, 1e-7f}, {0, 2, 1.23457e7f}, {18446744073709551615ULL, 0, 3.0f}});
}

// The ordinary height between two NaNs shows that reading goes on correctly after a NaN. The last
// one is written from -nan, and only its being NaN is expected back.
TEST(MergeListText, ANotANumberHeightReadsBackInEveryStep) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const MergeList written = {MergeStep(0, 1, nan), MergeStep(0, 2, 0.75f), MergeStep(0, 3, -nan)};
  const std::string text = writeMergeList(written);
  expectMergeListTextSteps(readMergeList(text), {{0, 1, nan}, {0, 2, 0.75f}, {0, 3, nan}});
}

struct MergeListNanCase {
  const char* name;
  const char* text;
};

class MergeListOtherPlatformsNan : public testing::TestWithParam<MergeListNanCase> {};

// The texts other runtimes print for NaN, in the middle and at the end of the list.
TEST_P(MergeListOtherPlatformsNan, ReadsBackAsNotANumber) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::string nanText = GetParam().text;
  expectMergeListTextSteps(readMergeList("NoRemove:3 0 1 " + nanText + " 0 2 1.25 0 3 " + nanText + " "),
                           {{0, 1, nan}, {0, 2, 1.25f}, {0, 3, nan}});
}

// Test names may hold only letters, digits and underscores, so texts such as "-nan(ind)" cannot
// name their own case and each case carries a separate, unique name.
INSTANTIATE_TEST_SUITE_P(MergeListText, MergeListOtherPlatformsNan,
                         testing::Values(MergeListNanCase{"linux", "nan"}, MergeListNanCase{"linuxNegative", "-nan"},
                                         MergeListNanCase{"windowsIndefinite", "-nan(ind)"},
                                         MergeListNanCase{"olderWindowsQuiet", "1.#QNAN"},
                                         MergeListNanCase{"olderWindowsIndefinite", "-1.#IND"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct MergeListErrorCase {
  const char* name;
  std::string text;
  std::string message;
};

class MergeListRefusedText : public testing::TestWithParam<MergeListErrorCase> {};

// Forged or cut texts are refused instead of giving garbage steps or exhausting memory.
TEST_P(MergeListRefusedText, NamesTheProblem) {
  // The matcher calls the lambda itself to catch the exception. StrEq compares the whole message,
  // so any change to the reader's wording must be made in the table below too.
  EXPECT_THAT([&] { readMergeList(GetParam().text); },
              testing::ThrowsMessage<TavriException>(testing::StrEq(GetParam().message)));
}

// Each step takes three values, so the header's count must be a third of the values that follow: 2
// steps need 6, and "shortText" has 5. In "noCount" the space after the colon ends the header, so
// the 0 behind it is not taken as the count. Steps are numbered from 1 in the messages: the bad
// height in the second step is reported as "step 2".
INSTANTIATE_TEST_SUITE_P(
    MergeListText, MergeListRefusedText,
    testing::Values(MergeListErrorCase{"empty", "  ", "Invalid merge list: the text is empty"},
                    MergeListErrorCase{"noCount", "NoRemove: 0 1 0.5 ",
                                       "Invalid merge list: the header \"NoRemove:\" holds no step count"},
                    MergeListErrorCase{"wordCount", "NoRemove:two 0 1 0.5 ",
                                       "Invalid merge list: the header \"NoRemove:two\" holds no step count"},
                    MergeListErrorCase{"negativeCount", "NoRemove:-1 ",
                                       "Invalid merge list: the header \"NoRemove:-1\" holds no step count"},
                    MergeListErrorCase{
                        "hugeCount", "NoRemove:100000000000000 0 1 0.5 ",
                        "Invalid merge list: the header announces 100000000000000 steps, but 3 values follow"},
                    MergeListErrorCase{"shortText", "NoRemove:2 0 1 0.5 0 2 ",
                                       "Invalid merge list: the header announces 2 steps, but 5 values follow"},
                    MergeListErrorCase{"extraSteps", "NoRemove:1 0 1 0.5 0 2 1.25 ",
                                       "Invalid merge list: the header announces 1 steps, but 6 values follow"},
                    MergeListErrorCase{"badIndex", "NoRemove:1 0 x 0.5 ",
                                       "Invalid merge list: step 1 names cluster \"x\", which is not an index"},
                    MergeListErrorCase{"negativeIndex", "NoRemove:1 -1 1 0.5 ",
                                       "Invalid merge list: step 1 names cluster \"-1\", which is not an index"},
                    MergeListErrorCase{"badHeight", "NoRemove:2 0 1 0.5 0 2 high ",
                                       "Invalid merge list: step 2 has the height \"high\", which is not a number"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavri::ms
