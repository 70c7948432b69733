/*
 * Pins down how a flat map of string keys is presented as a tree: "/" separates levels, the
 * current path is a prefix put before the keys passed in, and the key and group lists show what
 * lies directly below that path. Many tests are about list order. A rebuild sorts the lists, while
 * a new plain key set afterwards goes to the end until the next rebuild, so the order of calls in
 * a test decides what it expects.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "tavri/ms/MetaInformation.h"

namespace tavri::ms {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

TEST(MetaInformation, GroupsPrefixKeysWithTheirPath) {
  MetaInformation meta;
  // A group can be entered before any key exists below it; the path simply grows from "" to "A/"
  // and then "A/B/".
  meta.enterGroup("A");
  meta.enterGroup("B");
  EXPECT_EQ(meta.getPath(), "A/B/");
  EXPECT_EQ(meta.getGroupName(), "B");
  meta.setValue("x", "1");
  // The map holds full keys, here "A/B/x", while setValue, hasValue and getValue take keys
  // relative to the current path.
  EXPECT_THAT(meta.getValues(), ElementsAre(std::pair<const std::string, std::string>("A/B/x", "1")));
  EXPECT_TRUE(meta.hasValue("x"));

  meta.leaveGroup();
  EXPECT_EQ(meta.getPath(), "A/");
  EXPECT_EQ(meta.getGroupName(), "A");
  EXPECT_THAT(meta.getGroups(), ElementsAre("B"));
  // Seen from "A/", the rest of the key is "B/x". The slash in it makes B a group, so x is not
  // listed as a key of this level.
  EXPECT_THAT(meta.getKeys(), IsEmpty());
  EXPECT_TRUE(meta.hasGroup("B"));
  EXPECT_FALSE(meta.hasValue("x"));
  // A relative key may reach into deeper levels: "A/" and "B/x" together give the stored key
  // "A/B/x".
  EXPECT_EQ(meta.getValue("B/x"), "1");

  // The first call goes from "A/" to the root, and the second finds the path already empty.
  meta.leaveGroup();
  meta.leaveGroup();
  EXPECT_EQ(meta.getPath(), "") << "leaving at the root stays at the root";
  EXPECT_EQ(meta.getGroupName(), "");
  EXPECT_THAT(meta.getGroups(), ElementsAre("A"));
}

TEST(MetaInformation, EnteringANameWithSlashesEntersSeveralLevels) {
  MetaInformation meta;
  meta.enterGroup("Tool/Parameters");
  meta.setValue("Algorithm", "k-means");
  EXPECT_EQ(meta.getGroupName(), "Parameters");
  // The path is given with its closing slash, the form in which getPath returns it.
  meta.setPath("Tool/");
  EXPECT_THAT(meta.getGroups(), ElementsAre("Parameters"));
  meta.setPath("");
  EXPECT_EQ(meta.getValue("Tool/Parameters/Algorithm"), "k-means");
}

// getValue answers "" for an absent key as well as for an empty value, so only hasValue tells the
// two apart. Indexing stores the key even when the result is merely read.
TEST(MetaInformation, GetValueInsertsNothingButIndexingInsertsAnEmptyValue) {
  MetaInformation meta;
  EXPECT_EQ(meta.getValue("missing"), "");
  EXPECT_THAT(meta.getValues(), IsEmpty());
  EXPECT_FALSE(meta.hasValue("missing"));

  EXPECT_EQ(meta["missing"], "");
  EXPECT_EQ(meta.getValues().count("missing"), 1u);
  EXPECT_TRUE(meta.hasValue("missing"));

  meta["Tags"] = "3;4";
  EXPECT_EQ(meta.getValue("Tags"), "3;4");
}

// "map::at" is the message libstdc++ gives from std::map::at, so this test is bound to that
// library's wording.
TEST(MetaInformation, AtFailsForAnAbsentKeyAndChangesNothing) {
  MetaInformation meta;
  meta.setValue("a", "1");
  EXPECT_THAT([&] { meta.at("b"); }, testing::ThrowsMessage<std::out_of_range>(testing::StrEq("map::at")));
  const MetaInformation& constMeta = meta;
  EXPECT_THAT([&] { constMeta.at("b"); }, testing::ThrowsMessage<std::out_of_range>(testing::StrEq("map::at")));
  EXPECT_EQ(meta.getValues().size(), 1u);
  // The non-const overload returns a reference into the stored values, so assigning to it changes
  // the entry.
  meta.at("a") = "2";
  EXPECT_EQ(constMeta.at("a"), "2");
}

// Setting "b" a second time replaces its value but keeps its place in front of "a".
TEST(MetaInformation, PlainKeysAreListedInSettingOrderUntilTheNextRebuild) {
  MetaInformation meta;
  meta.setValue("b", "1");
  meta.setValue("a", "2");
  meta.setValue("b", "3");
  EXPECT_THAT(meta.getKeys(), ElementsAre("b", "a"));
  // The path is already empty, yet setting it still rebuilds the lists and so sorts them.
  meta.setPath("");
  EXPECT_THAT(meta.getKeys(), ElementsAre("a", "b"));
}

// Each step as the rebuild rule gives it: a key with "/" sorts the keys set before it, and the
// plain keys set after it stay behind them, in setting order, whether or not anybody read the
// lists in between.
TEST(MetaInformation, KeysSetAfterAGroupKeyStayBehindTheSortedOnes) {
  // Both rounds must end with the same lists, so the moment at which a caller reads them must not
  // influence their order.
  for (const bool readBetween : {false, true}) {
    SCOPED_TRACE(readBetween ? "lists read after every step" : "lists read at the end");
    MetaInformation meta;
    const auto step = [&](const std::string& key) {
      meta.setValue(key, "v");
      if (readBetween) meta.getKeys();
    };
    step("d");
    step("b");
    // Sorts d, b into b, d. Then c and a are appended, and the second "b" changes nothing, which
    // gives b, d, c, a.
    step("g/x");
    step("c");
    step("a");
    step("b");
    EXPECT_THAT(meta.getKeys(), ElementsAre("b", "d", "c", "a"));
    EXPECT_THAT(meta.getGroups(), ElementsAre("g"));
    // Another key with a slash sorts again, now with c and a included.
    step("f/y");
    EXPECT_THAT(meta.getKeys(), ElementsAre("a", "b", "c", "d"));
    EXPECT_THAT(meta.getGroups(), ElementsAre("f", "g"));
  }
}

TEST(MetaInformation, KeysSetAfterAPathChangeStayBehindTheKeysBelowIt) {
  MetaInformation meta({{"T/b", "1"}, {"T/d", "2"}, {"T/P/x", "3"}, {"U/a", "4"}});
  meta.setPath("T/");
  meta.setValue("c", "5");
  meta.setValue("a", "6");
  EXPECT_THAT(meta.getKeys(), ElementsAre("b", "d", "c", "a"));
  EXPECT_THAT(meta.getGroups(), ElementsAre("P"));
  // Copied while the keys are out of sorted order: the copy must keep that order, and "e", set
  // later in the original, must not show up in it.
  const MetaInformation copy = meta;
  meta.setValue("e", "7");
  EXPECT_THAT(copy.getKeys(), ElementsAre("b", "d", "c", "a")) << "a copy keeps its own lists";
  EXPECT_THAT(meta.getKeys(), ElementsAre("b", "d", "c", "a", "e"));
  EXPECT_TRUE(meta.hasValue("a"));
  EXPECT_FALSE(meta.hasValue("P/x")) << "a value of a group is not a key of this level";
  EXPECT_TRUE(meta.hasGroup("P"));
  EXPECT_FALSE(meta.hasGroup("U"));
}

TEST(MetaInformation, GroupsListInTheOrderOfTheirKeys) {
  // "a-b/y" sorts before "a/x" ('-' is 0x2D, '/' 0x2F), so a-b is listed before a.
  MetaInformation meta;
  meta.setValue("a/x", "1");
  meta.setValue("a-b/y", "2");
  meta.setValue("a", "3");
  meta.setValue("a/z", "4");
  EXPECT_THAT(meta.getGroups(), ElementsAre("a-b", "a"));
  EXPECT_THAT(meta.getKeys(), ElementsAre("a"));
  EXPECT_TRUE(meta.hasGroup("a"));
  EXPECT_TRUE(meta.hasGroup("a-b"));
  // "a-" begins the key "a-b/y" but is no whole level of it, so matching by prefix alone would be
  // wrong here.
  EXPECT_FALSE(meta.hasGroup("a-"));
  EXPECT_FALSE(meta.hasGroup("a/x"));
}

TEST(MetaInformation, SettingAKeyWithASlashListsItsGroup) {
  MetaInformation meta;
  meta.setValue("g/x", "1");
  EXPECT_THAT(meta.getGroups(), ElementsAre("g"));
  EXPECT_THAT(meta.getKeys(), IsEmpty());
}

// The lists go from setting order b, a to sorted a, b although nothing was removed; the two stored
// values are untouched.
TEST(MetaInformation, RemovingAnAbsentKeyStillRebuildsTheLists) {
  MetaInformation meta;
  meta.setValue("b", "1");
  meta.setValue("a", "2");
  meta.removeValue("absent");
  EXPECT_EQ(meta.getValues().size(), 2u);
  EXPECT_THAT(meta.getKeys(), ElementsAre("a", "b"));
  meta.removeValue("a");
  EXPECT_THAT(meta.getKeys(), ElementsAre("b"));
}

// The two keys below "b/" give a single group entry.
TEST(MetaInformation, ConstructionFromAMapListsKeysAndGroupsInByteOrder) {
  const MetaInformation meta({{"b/d", "2"}, {"a", "1"}, {"b/c", "3"}, {"Z", "4"}});
  EXPECT_THAT(meta.getKeys(), ElementsAre("Z", "a")) << "upper case sorts before lower case";
  EXPECT_THAT(meta.getGroups(), ElementsAre("b"));
}

TEST(MetaInformation, OddKeysListEmptyNames) {
  // A key equal to the path lists "" as a value; a rest starting with "/" lists "" as a group.
  MetaInformation meta({{"A/", "x"}, {"A//y", "z"}});
  meta.setPath("A/");
  EXPECT_THAT(meta.getKeys(), ElementsAre(""));
  EXPECT_THAT(meta.getGroups(), ElementsAre(""));
}

// The path is part of the copied state. After the original has gone back to the root, the copy
// still looks up "Name" as "Tool/Name".
TEST(MetaInformation, CopiesKeepTheCurrentPath) {
  MetaInformation meta;
  meta.enterGroup("Tool");
  meta.setValue("Name", "Segmentation");
  MetaInformation copy = meta;
  meta.leaveGroup();
  EXPECT_EQ(copy.getValue("Name"), "Segmentation");
  EXPECT_THAT(copy.getKeys(), ElementsAre("Name"));
}

}  // namespace
}  // namespace tavri::ms
