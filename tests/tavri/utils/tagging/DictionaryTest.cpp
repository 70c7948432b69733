/*
 * Exercises a dictionary of tag filters and rule filters: how ids are handed out, how a filter
 * decides whether a set of tag ids matches, and how the whole is written to and read from a Boost
 * text archive. Rules refer to other filters of the same dictionary, so removing a filter, loading
 * an archive or closing a cycle changes what a rule resolves to. A reference that cannot be
 * resolved acts as a default filter with id -1 that matches nothing.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tavri/utils/tagging/Dictionary.h"

namespace tavri::utils::tagging {
namespace {

// Tags A (0) and B (1), a rule filter F (2) with the rule (MATCHES, 0) in mode ALL_RULES.
void dictionaryFillExample(Dictionary& dictionary) {
  // The reference is used after two more filters have been added, so later additions must leave it
  // valid.
  const TagFilter& a = dictionary.addTag("A");
  dictionary.addTag("B");
  RuleFilter& f = dictionary.addRuleFilter("F");
  f.addRule(MATCHES, a);
}

TEST(Dictionary, GivesIdsFromOneCounterThatNeverShrinks) {
  Dictionary dictionary;
  EXPECT_EQ(dictionary.addTag("x").getId(), 0);
  EXPECT_EQ(dictionary.addRuleFilter("f").getId(), 1);
  const TagFilter& y = dictionary.addTag("y");
  EXPECT_EQ(y.getId(), 2);
  // Removal retires id 2: the next tag gets 3, and looking up 2 yields the default filter, which
  // does not match even a set that contains 2.
  dictionary.removeFilter(y);
  EXPECT_EQ(dictionary.addTag("z").getId(), 3);
  EXPECT_EQ(dictionary.getFilter(2).getId(), -1);
  EXPECT_EQ(dictionary.getFilter(2).getName(), "");
  EXPECT_FALSE(dictionary.getFilter(2).matches({0, 1, 2, 3}));
  EXPECT_EQ(dictionary.getFilter(1).getName(), "f");
}

TEST(Dictionary, RuleFiltersCombineTheirRules) {
  Dictionary dictionary;
  const TagFilter& a = dictionary.addTag("A");
  const TagFilter& b = dictionary.addTag("B");
  RuleFilter& any = dictionary.addRuleFilter("any");
  any.setMode(ANY_RULE);
  any.addRule(MATCHES, a);
  any.addRule(DOES_NOT_MATCH, b);
  EXPECT_TRUE(any.matches({a.getId()}));
  // Holds through the second rule alone, as B is absent from the empty set.
  EXPECT_TRUE(any.matches({}));
  // With only B present both rules fail: A is missing and B matches.
  EXPECT_FALSE(any.matches({b.getId()}));

  RuleFilter& all = dictionary.addRuleFilter("all");
  all.addRule(MATCHES, any);  // rule filters may refer to rule filters
  all.addRule(MATCHES, a);
  EXPECT_TRUE(all.matches({a.getId()}));
  // The empty set satisfies the nested filter through its negated rule, yet the second rule still
  // demands A, and the mode left at its default needs both.
  EXPECT_FALSE(all.matches({}));

  RuleFilter& none = dictionary.addRuleFilter("none");
  none.setMode(NO_RULE);
  EXPECT_TRUE(none.matches({})) << "no rules: modes 0 and 1 match everything";
  none.addRule(MATCHES, b);
  EXPECT_FALSE(none.matches({b.getId()}));
  EXPECT_TRUE(none.matches({a.getId()}));

  RuleFilter& empty = dictionary.addRuleFilter("empty");
  empty.setMode(ANY_RULE);
  // This mode needs one rule that holds, so without rules it matches nothing, unlike the other two
  // modes.
  EXPECT_FALSE(empty.matches({a.getId()}));

  dictionary.removeFilter(b);  // the rule now resolves to the default filter
  EXPECT_EQ(any.getRuleFilter(1).getId(), -1);
  // A is not in {7}, so the result comes from the negated rule: the default filter never matches,
  // which makes DOES_NOT_MATCH true.
  EXPECT_TRUE(any.matches({7}));
}

TEST(Dictionary, SavedFormIsTheVersion14TextArchive) {
  Dictionary dictionary;
  dictionaryFillExample(dictionary);
  const std::string text = dictionary.toArchiveText();
  // Each filter is written as name length, name and id: "1 A 0", "1 B 1", "1 F 2". The closing 3
  // is the next id.
  EXPECT_EQ(text,
            "22 serialization::archive 14 0 0 0 0 2 0 0 0 0 0 1 A 0 1 B 1 0 0 1 0 0 0 1 F 2 0 0 1 0 0 0 0 0 0 3\n")
      << "Boost's text archive ends with a line feed";

  Dictionary back;
  // Gives the target a tag and an advanced counter of its own, so the equal text below proves that
  // loading replaces both instead of adding to them.
  back.addTag("replaced");
  back.fromArchiveText(text);
  EXPECT_EQ(back.toArchiveText(), text);
  EXPECT_EQ(back.getNextId(), 3);
  ASSERT_EQ(back.getRuleFilters().size(), 1u);
  const RuleFilter& f = back.getRuleFilters().front();
  EXPECT_EQ(f.getRuleFilter(0).getName(), "A") << "rule filters are linked to the dictionary that read them";
  EXPECT_TRUE(f.matches({0}));
}

TEST(Dictionary, ClassRecordsComeOnFirstUse) {
  Dictionary onlyFilters;
  onlyFilters.addRuleFilter("F");
  // dictionary class; empty tag list (class, 0, 0); filter list (class, 1, 0); rule-filter class
  // directly followed by the filter-base class record; F, 0; empty rule list; mode 0; next id 1
  EXPECT_EQ(onlyFilters.toArchiveText(), "22 serialization::archive 14 0 0 0 0 0 0 0 0 1 0 0 0 0 0 1 F 0 0 0 0 0 0 1\n");
}

TEST(Dictionary, RefusesTextsThatAreNotArchives) {
  Dictionary dictionary;
  EXPECT_THAT([&] { dictionary.fromArchiveText("not an archive"); },
              testing::ThrowsMessage<std::exception>(testing::StrEq("input stream error")));
  // The header is valid, but the data stops right after the tag count, which promises five tags.
  EXPECT_THAT([&] { dictionary.fromArchiveText("22 serialization::archive 14 0 0 0 0 5"); },
              testing::ThrowsMessage<std::exception>(testing::StrEq("input stream error")));
}

TEST(Dictionary, ReadsArchivesOfOlderLibraryVersions) {
  // The same body follows each version number. Unlike the written form it has no closing line
  // feed, so reading must not depend on one.
  for (const char* version : {"9", "12", "14"}) {
    Dictionary dictionary;
    dictionary.fromArchiveText(std::string("22 serialization::archive ") + version +
                               " 0 0 0 0 2 0 0 0 0 0 1 A 0 1 B 1 0 0 1 0 0 0 1 F 2 0 0 1 0 0 0 0 0 0 3");
    EXPECT_EQ(dictionary.getNextId(), 3) << version;
    ASSERT_EQ(dictionary.getRuleFilters().size(), 1u) << version;
    EXPECT_EQ(dictionary.getRuleFilters().front().getRuleFilter(0).getName(), "A") << version;
  }
}

TEST(Dictionary, ResolvesARuleThatClosesACycleLikeTheDefaultFilter) {
  Dictionary dictionary;
  const TagFilter& a = dictionary.addTag("A");
  RuleFilter& first = dictionary.addRuleFilter("first");
  RuleFilter& second = dictionary.addRuleFilter("second");
  first.setMode(ANY_RULE);
  first.addRule(MATCHES, second);
  first.addRule(MATCHES, a);
  second.addRule(MATCHES, first);  // back to the start
  RuleFilter& self = dictionary.addRuleFilter("self");
  self.addRule(DOES_NOT_MATCH, self);

  // first → second → first: the inner first never matches, so second does not either.
  EXPECT_TRUE(first.matches({a.getId()}));
  // Without tags the rule on A fails too, and the cyclic rule contributes nothing, so no rule is
  // left to hold.
  EXPECT_FALSE(first.matches({}));
  // second → first → second: the inner second never matches; first then asks for A.
  EXPECT_TRUE(second.matches({a.getId()}));
  EXPECT_FALSE(second.matches({}));
  EXPECT_TRUE(self.matches({})) << "DOES NOT MATCH of a filter that never matches holds";
}

}  // namespace
}  // namespace tavri::utils::tagging
