/*
 * Checks a tree built from merge steps and cut into classes: splitting, merging, undoing,
 * replaying and refusing bad input. The tests change the tree and then read its labels, one class
 * number per observation, and its history, where a pair of equal numbers is a split and a pair of
 * different numbers a merge. Class numbers follow the order of the observations and shift after a
 * change, so the arguments of a call depend on the calls before it. Refused changes are checked by
 * code and text, malformed merge lists by text, and a very long chain shows that depth is no
 * obstacle.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "tavri/InvalidParameterException.h"
#include "tavri/ms/ClusteringTree.h"
#include "tavri/ms/ClusteringTreeException.h"

namespace tavri::ms {
namespace {

using math::clustering::MergeList;
using math::clustering::MergeStep;
using testing::ElementsAre;
using Labels = std::vector<std::uint64_t>;

// Four observations: 0 and 1 join at 0.5, 2 and 3 at 0.7, then both pairs at 1.5.
MergeList clusteringTreeFour() { return {MergeStep(0, 1, 0.5f), MergeStep(2, 3, 0.7f), MergeStep(0, 2, 1.5f)}; }

// Catches only ClusteringTreeException; another exception leaves the function and fails the test.
// A missing exception is recorded without stopping, so the checks after it still run.
void expectClusteringTreeError(const std::function<void()>& action, std::int32_t code, const std::string& message) {
  try {
    action();
    ADD_FAILURE() << "no exception, expected " << message;
  } catch (const ClusteringTreeException& error) {
    EXPECT_EQ(error.getCode(), code);
    EXPECT_STREQ(error.what(), message.c_str());
  }
}

TEST(ClusteringTree, StartsWithTwoClassesSplitsAndUndoes) {
  ClusteringTree tree(clusteringTreeFour(), 2);
  EXPECT_EQ(tree.getClassCount(), 2u);
  EXPECT_EQ(tree.getLabels(), (Labels{0, 0, 1, 1}));
  EXPECT_TRUE(tree.getHistory().empty());

  // Class 1 is the pair 2 and 3; it falls apart into classes 1 and 2, and the history notes it as
  // {1, 1}. Undo takes that entry away again instead of adding one.
  tree.split(1);
  EXPECT_EQ(tree.getLabels(), (Labels{0, 0, 1, 2}));
  EXPECT_EQ(tree.getHistory(), (ClusteringTree::History{{1, 1}}));
  tree.undo();
  EXPECT_EQ(tree.getLabels(), (Labels{0, 0, 1, 1}));
  EXPECT_TRUE(tree.getHistory().empty());

  // The latest merge (step 2, observations 2 and 3) is split first.
  tree.reset(3);
  // From the two classes below the root, the cut goes on at the highest merge left: 0.7 for the
  // pair 2 and 3 comes before 0.5 for the pair 0 and 1.
  EXPECT_EQ(tree.getLabels(), (Labels{0, 0, 1, 2}));
  tree.expandAll();
  EXPECT_EQ(tree.getLabels(), (Labels{0, 1, 2, 3}));
}

TEST(ClusteringTree, RefusesImpossibleChangesWithTheirCodes) {
  ClusteringTree tree(clusteringTreeFour(), 2);
  // The two classes are the children of the root, so merging them would leave a single class.
  expectClusteringTreeError([&] { tree.merge(0, 1); }, 3, "Cannot merge root node");
  tree.split(1);
  expectClusteringTreeError([&] { tree.split(2); }, 1, "Classes with one element can not be split");
  expectClusteringTreeError([&] { tree.split(5); }, 0, "The specified class does not exist");
  expectClusteringTreeError([&] { tree.merge(1, 1); }, 3, "Cannot merge root node");
  // There are only classes 0 to 2 at this point; merge answers a missing class with code 3, where
  // split uses code 0.
  expectClusteringTreeError([&] { tree.merge(0, 3); }, 3, "Cannot merge root node");
  // Nothing changed on the way.
  EXPECT_EQ(tree.getLabels(), (Labels{0, 0, 1, 2}));
  EXPECT_EQ(tree.getHistory().size(), 1u);

  ClusteringTree three({MergeStep(0, 1, 0.5f), MergeStep(0, 2, 1.0f)}, 2);
  // Two steps mean three observations, so a fourth class would have to come from splitting a
  // single one.
  expectClusteringTreeError([&] { three.reset(4); }, 1, "Classes with one element can not be split");
}

TEST(ClusteringTree, MergingSiblingsCollapsesTheirParent) {
  ClusteringTree tree(clusteringTreeFour(), 2);
  tree.split(1);
  // The order of the arguments does not matter: the history holds the smaller number first, as {1,
  // 2}. The earlier split stays in the history, unlike after an undo.
  tree.merge(2, 1);
  EXPECT_EQ(tree.getLabels(), (Labels{0, 0, 1, 1}));
  EXPECT_EQ(tree.getHistory(), (ClusteringTree::History{{1, 1}, {1, 2}}));

  ClusteringTree collapsed(clusteringTreeFour(), 2);
  collapsed.split(1);
  // A path leads down from the root, false to the first child and true to the second; {true} is
  // the node of the pair 2 and 3. Collapsing it leaves the same labels and history as merging its
  // two classes.
  EXPECT_TRUE(collapsed.collapseAt({true}));
  EXPECT_EQ(collapsed.getLabels(), tree.getLabels());
  EXPECT_EQ(collapsed.getHistory(), tree.getHistory());
  // A node inside a class is no class of its own.
  EXPECT_FALSE(collapsed.collapseAt({false, false}));
  // This path goes on below observation 0, which is a leaf, so there is no node at its end.
  EXPECT_FALSE(collapsed.collapseAt({false, false, true}));
}

TEST(ClusteringTree, MergesClassesOfDifferentBranchesUnderANewNode) {
  ClusteringTree tree(clusteringTreeFour(), 2);
  tree.split(0);
  // After the first split the pair 2 and 3 is class 2, no longer class 1.
  tree.split(2);
  ASSERT_EQ(tree.getLabels(), (Labels{0, 1, 2, 3}));
  tree.merge(0, 3);
  // Observation 3 joins observation 0; observation 2 takes its old parent's place at the root.
  EXPECT_EQ(tree.getLabels(), (Labels{0, 1, 2, 0}));
  EXPECT_THAT(tree.getPath(0), ElementsAre(false, false));
  EXPECT_THAT(tree.getPath(2), ElementsAre(true));
  // After the merge only classes 0 to 2 are left, and a missing class gives an empty path.
  EXPECT_TRUE(tree.getPath(3).empty());
  EXPECT_FLOAT_EQ(tree.getHeight({false}), 0.5f);
  EXPECT_FLOAT_EQ(tree.getHeight({false, false}), 0.0f);  // a manual merge has no height
  EXPECT_FLOAT_EQ(tree.getHeight({true, true}), 0.0f);    // no such node
  EXPECT_EQ(tree.getHistory(), (ClusteringTree::History{{0, 0}, {2, 2}, {0, 3}}));

  tree.undo();
  EXPECT_EQ(tree.getLabels(), (Labels{0, 1, 2, 3}));
  const auto history = tree.getHistory();
  // The class numbers in the history hold only from the state it was recorded in, so the tree goes
  // back to two classes before the replay.
  tree.reset(2);
  tree.replay(history);
  EXPECT_EQ(tree.getLabels(), (Labels{0, 1, 2, 3}));
  EXPECT_EQ(tree.getHistory(), history);
}

TEST(ClusteringTree, GivesTheMergeListOfItsClasses) {
  ClusteringTree tree(clusteringTreeFour(), 2);
  tree.split(0);
  // Classes {0}, {1}, {2, 3}: 0 and 1 join at 0.5, then the result with {2, 3} at the root's 1.5.
  const auto steps = tree.getMergeListOfClasses();
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps.front().first, 0u);
  EXPECT_EQ(steps.front().second, 1u);
  EXPECT_FLOAT_EQ(steps.front().height, 0.5f);
  EXPECT_EQ(steps.back().first, 0u);
  // The steps name classes, not observations: 2 is the class {2, 3}. That is why the list can
  // build a tree of three members below.
  EXPECT_EQ(steps.back().second, 2u);
  EXPECT_FLOAT_EQ(steps.back().height, 1.5f);
  // That list builds a tree of the three classes again.
  ClusteringTree ofClasses(steps, 3);
  EXPECT_EQ(ofClasses.getLabels(), (Labels{0, 1, 2}));
}

struct ClusteringTreeForgedCase {
  const char* name;
  MergeList steps;
  std::string message;
};

class ClusteringTreeForgedMergeList : public testing::TestWithParam<ClusteringTreeForgedCase> {};

// Merge lists come from project files: steps that do not form a tree are refused.
TEST_P(ClusteringTreeForgedMergeList, IsRefusedWithAClearText) {
  EXPECT_THAT([&] { ClusteringTree(GetParam().steps, 2); },
              testing::ThrowsMessage<InvalidParameterException>(testing::StrEq(GetParam().message)));
}

// The messages count steps from 1, and the number of observations is the number of steps plus one:
// two steps allow clusters 0 to 2, so 7 is refused. A joined cluster lives on under the first
// number of its step, so after 0 and 1 are joined, 1 may not be named again.
INSTANTIATE_TEST_SUITE_P(
    ClusteringTree, ClusteringTreeForgedMergeList,
    testing::Values(
        ClusteringTreeForgedCase{"empty", {}, "A clustering tree needs a merge list of at least one step"},
        ClusteringTreeForgedCase{"beyondObservations",
                                 {MergeStep(0, 1, 0.5f), MergeStep(0, 7, 1.0f)},
                                 "Merge list step 2 names cluster 7, but there are only 3 observations"},
        ClusteringTreeForgedCase{"joinedAway",
                                 {MergeStep(0, 1, 0.5f), MergeStep(1, 2, 1.0f)},
                                 "Merge list step 2 names cluster 1, which an earlier step joined into another"},
        ClusteringTreeForgedCase{"itself", {MergeStep(1, 1, 0.5f)}, "Merge list step 1 joins cluster 1 with itself"}),
    [](const auto& info) { return std::string(info.param.name); });

// Building or destroying such a chain by recursion, one call per level, could exhaust the stack.
TEST(ClusteringTree, BuildsAndDropsATreeAsDeepAsItsObservations) {
  // Every step joins one more observation into cluster 0: a chain 200,000 nodes deep.
  MergeList chain;
  for (std::size_t observation = 1; observation <= 200000; ++observation) {
    chain.emplace_back(0, observation, static_cast<float>(observation));
  }
  ClusteringTree tree(chain, 2);
  // The last step joins observation 200000 to all the others, so cutting at the root leaves it
  // alone in class 1.
  EXPECT_EQ(tree.getLabels().back(), 1u);
  EXPECT_EQ(tree.getLabels().front(), 0u);
  tree.reset(3);
  EXPECT_EQ(tree.getClassCount(), 3u);
}

}  // namespace
}  // namespace tavri::ms
