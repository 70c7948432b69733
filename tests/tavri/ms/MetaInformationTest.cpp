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
  meta.enterGroup("A");
  meta.enterGroup("B");
  EXPECT_EQ(meta.getPath(), "A/B/");
  EXPECT_EQ(meta.getGroupName(), "B");
  meta.setValue("x", "1");
  EXPECT_THAT(meta.getValues(), ElementsAre(std::pair<const std::string, std::string>("A/B/x", "1")));
  EXPECT_TRUE(meta.hasValue("x"));

  meta.leaveGroup();
  EXPECT_EQ(meta.getPath(), "A/");
  EXPECT_EQ(meta.getGroupName(), "A");
  EXPECT_THAT(meta.getGroups(), ElementsAre("B"));
  EXPECT_THAT(meta.getKeys(), IsEmpty());
  EXPECT_TRUE(meta.hasGroup("B"));
  EXPECT_FALSE(meta.hasValue("x"));
  EXPECT_EQ(meta.getValue("B/x"), "1");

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
  meta.setPath("Tool/");
  EXPECT_THAT(meta.getGroups(), ElementsAre("Parameters"));
  meta.setPath("");
  EXPECT_EQ(meta.getValue("Tool/Parameters/Algorithm"), "k-means");
}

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

TEST(MetaInformation, AtFailsForAnAbsentKeyAndChangesNothing) {
  MetaInformation meta;
  meta.setValue("a", "1");
  EXPECT_THAT([&] { meta.at("b"); }, testing::ThrowsMessage<std::out_of_range>(testing::StrEq("map::at")));
  const MetaInformation& constMeta = meta;
  EXPECT_THAT([&] { constMeta.at("b"); }, testing::ThrowsMessage<std::out_of_range>(testing::StrEq("map::at")));
  EXPECT_EQ(meta.getValues().size(), 1u);
  meta.at("a") = "2";
  EXPECT_EQ(constMeta.at("a"), "2");
}

TEST(MetaInformation, PlainKeysAreListedInSettingOrderUntilTheNextRebuild) {
  MetaInformation meta;
  meta.setValue("b", "1");
  meta.setValue("a", "2");
  meta.setValue("b", "3");
  EXPECT_THAT(meta.getKeys(), ElementsAre("b", "a"));
  meta.setPath("");
  EXPECT_THAT(meta.getKeys(), ElementsAre("a", "b"));
}

TEST(MetaInformation, SettingAKeyWithASlashListsItsGroup) {
  MetaInformation meta;
  meta.setValue("g/x", "1");
  EXPECT_THAT(meta.getGroups(), ElementsAre("g"));
  EXPECT_THAT(meta.getKeys(), IsEmpty());
}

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
