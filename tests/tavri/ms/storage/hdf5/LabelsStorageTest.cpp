/*
 * Checks how label sets survive storage in an HDF5 project: plain labels, merged labels that also
 * carry a merge list, and interactive labels whose classes come from cutting a merge tree. The
 * tests add labels through the storage, then compare what the returned object reports, which
 * signals were logged and, in two tests, what h5py reads from the file itself. Interactive labels
 * must be loaded before their classes are read or changed. The parameterised test at the end
 * damages a stored merge list, reopens the project and expects loading to fail with an exact
 * message.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tavri/InvalidParameterException.h"
#include "tavri/TavriException.h"
#include "tavri/ms/ClusteringTreeException.h"
#include "tavri/ms/InteractiveLabels.h"
#include "tests/tavri/ms/storage/hdf5/StoredResultsFixture.h"

namespace tavri::ms::storage::hdf5 {
namespace {

using math::clustering::MergeList;
using math::clustering::MergeStep;
using testing::ElementsAre;

class LabelsStorage : public test::StoredResultsFixture {
protected:
  // GoogleTest builds a new fixture for each test, so every one starts on its own new project.
  void SetUp() override { open(newProject()); }

  // Replaces the stored merge list text, as another program might have written it.
  void forgeMergeList(const std::string& id, const std::string& text) {
    // The labels must already have a stored MergeList, because the old entry is removed before the
    // new text is written under the same path.
    const Hdf5Path path = Hdf5Path("/Labels").append(id).append("MergeList");
    file().remove(path);
    file().setString(path, text);
  }
};

TEST_F(LabelsStorage, StoresLabelsInTheOrderOfTheirSpots) {
  test::SignalLog signals(storage());
  const auto labels = storage().addLabels(ObjectName("Segments"), {7, 3, 3}, {0, 2, 4});
  const std::string id = labels->getId();
  EXPECT_THAT(signals.entries(), ElementsAre("added Labels " + id));
  labels->load();
  EXPECT_EQ(labels->getLabel(0), 7u);
  EXPECT_EQ(labels->getLabel(4), 3u);
  // Spot 1 lies between the stored spots 0 and 2, so it has no label of its own and yields the
  // marker value instead of an error.
  EXPECT_EQ(labels->getLabel(1), Labels::kNoLabel);
  // The set is ascending and free of duplicates: 7, 3, 3 becomes 3, 7.
  EXPECT_THAT(labels->getLabelSet(), ElementsAre(3u, 7u));
  EXPECT_TRUE(labels->getMergeList().empty());
  EXPECT_EQ(labels->getSpots(), SpotList({0, 2, 4}));
  EXPECT_THAT(
      [&] {
        storage().addLabels(ObjectName("Short"), {1}, {0, 1});
      },
      testing::ThrowsMessage<InvalidParameterException>(testing::StrEq("Labels Short: 1 labels for 2 spots")));
  EXPECT_EQ(h5py("g = h5py.File(sys.argv[1], 'r')['Labels/" + id +
                 "']\n"
                 "print(sorted(g.keys()), g['Labels'].dtype, list(g['Labels'][:]), list(g['SpotList'][:]))\n"),
            "['Labels', 'SpotList'] uint64 [7, 3, 3] [0, 2, 4]\n");
}

TEST_F(LabelsStorage, KeepsInteractiveLabelsAsTheirMergeListAndCutsItOnLoading) {
  // Three observations need two steps to join into one tree. Both heights are exact in binary, so
  // they appear as 0.5 and 1.25 in the text checked below.
  const MergeList steps = {MergeStep(0, 1, 0.5f), MergeStep(0, 2, 1.25f)};
  const auto labels = storage().addInteractiveLabels(ObjectName("Hierarchy"), steps, {3, 4, 5});
  const std::string id = labels->getId();
  EXPECT_EQ(labels->getType(), "InteractiveLabels");
  EXPECT_EQ(labels->getClusteringTree(), nullptr);
  labels->load();
  // Observations 0 and 1 (spots 3 and 4) form class 0, observation 2 class 1.
  EXPECT_EQ(labels->getLabel(3), 0u);
  EXPECT_EQ(labels->getLabel(4), 0u);
  EXPECT_EQ(labels->getLabel(5), 1u);
  // Class 0 held spots 3 and 4. Splitting it gives spot 4 class 1 and moves spot 5 from class 1 to
  // class 2.
  labels->split(0);
  EXPECT_EQ(labels->getLabel(4), 1u);
  EXPECT_EQ(labels->getLabel(5), 2u);
  labels->load();  // keeps the cut
  EXPECT_EQ(labels->getLabel(5), 2u);
  EXPECT_THAT(labels->getHistory(), ElementsAre(std::make_pair(0u, 0u)));
  // A try block lets the test check both the code and the text; ADD_FAILURE covers the case where
  // nothing is thrown.
  try {
    labels->split(0);
    ADD_FAILURE() << "split of one observation";
  } catch (const ClusteringTreeException& error) {
    EXPECT_EQ(error.getCode(), 1);
    EXPECT_STREQ(error.what(), "Classes with one element can not be split");
  }
  labels->undo();
  EXPECT_EQ(labels->getLabel(5), 1u);
  // Asks for three classes, one per observation, so spot 5 is in class 2 again.
  labels->reset(3);
  EXPECT_EQ(labels->getLabel(5), 2u);
  labels->collapse({false});
  EXPECT_EQ(labels->getLabel(4), 0u);

  // Cutting leaves the file alone: it still holds both steps and no Labels dataset. The text gives
  // the step count, then two clusters and a height for each step.
  EXPECT_EQ(h5py("g = h5py.File(sys.argv[1], 'r')['Labels/" + id +
                 "']\n"
                 "print(sorted(g.keys()), repr(g['MergeList'][0].decode()), list(g['SpotList'][:]))\n"),
            "['MergeList', 'SpotList'] 'NoRemove:2 0 1 0.5 0 2 1.25 ' [3, 4, 5]\n");
}

TEST_F(LabelsStorage, KeepsTheMergeListOfMergedLabels) {
  test::SignalLog signals(storage());
  const MergeList steps = {MergeStep(0, 1, 0.5f)};
  const auto labels = storage().addMergedLabels(ObjectName("Saved cut"), {0, 1}, {0, 1}, steps);
  const std::string id = labels->getId();
  EXPECT_EQ(labels->getType(), "Labels");
  // Adding merged labels logs the same signal twice for one id, so a listener must cope with the
  // repeat.
  EXPECT_THAT(signals.entries(), ElementsAre("added Labels " + id, "added Labels " + id));
  const auto read = labels->getMergeList();
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read.front().second, 1u);
  EXPECT_FLOAT_EQ(read.front().height, 0.5f);
}

TEST_F(LabelsStorage, ListsPlainAndMergedLabelsBeforeInteractiveOnes) {
  storage().addInteractiveLabels(ObjectName("I1"), {MergeStep(0, 1, 1.0f)}, {0, 1});
  storage().addLabels(ObjectName("L1"), {0}, {0});
  storage().addInteractiveLabels(ObjectName("I2"), {MergeStep(0, 1, 1.0f)}, {0, 1});
  storage().addMergedLabels(ObjectName("M1"), {0}, {0}, {});
  std::vector<std::string> types;
  // The kinds were added alternately, yet come back grouped. Only types are compared, so the order
  // within a kind is not checked.
  for (const auto& labels : storage().getLabels()) types.push_back(labels->getType());
  EXPECT_THAT(types, ElementsAre("Labels", "Labels", "InteractiveLabels", "InteractiveLabels"));
}

TEST_F(LabelsStorage, RefusesInteractiveLabelsWithoutMergeSteps) {
  test::SignalLog signals(storage());
  EXPECT_THAT([&] { storage().addInteractiveLabels(ObjectName("Flat"), {}, {0}); },
              testing::ThrowsMessage<InvalidParameterException>(
                  testing::StrEq("Interactive labels Flat need a merge list of at least one step")));
  // A refused call must leave neither a stored entry nor a signal behind.
  EXPECT_TRUE(storage().getLabels().empty());
  EXPECT_TRUE(signals.entries().empty());
}

struct LabelsForgedCase {
  // Becomes the last part of the test name, so it must be unique and use only characters
  // GoogleTest accepts there.
  const char* name;
  const char* text;
  std::string message;
};

class LabelsForgedMergeList : public LabelsStorage, public testing::WithParamInterface<LabelsForgedCase> {};

// A short or forged merge list text is an error with a clear text, not garbage labels.
TEST_P(LabelsForgedMergeList, FailsToLoadWithAClearText) {
  // One step over two observations gives the valid starting point; the message about cluster 9
  // relies on this count of 2.
  const auto labels = storage().addInteractiveLabels(ObjectName("I"), {MergeStep(0, 1, 1.0f)}, {0, 1});
  forgeMergeList(labels->getId(), GetParam().text);
  // Reopening makes the load below start from the forged file rather than from the object created
  // above.
  reopen();
  const auto reopened = std::dynamic_pointer_cast<InteractiveLabels>(storage().getLabels().front());
  EXPECT_THAT([&] { reopened->load(); }, testing::ThrowsMessage<TavriException>(testing::StrEq(GetParam().message)));
}

// Each step takes three values, so a header of 2 needs six and the "cut" text supplies four. The
// last two cases have matching counts and fail on content instead: a cluster outside the
// observations, and a list with no steps.
INSTANTIATE_TEST_SUITE_P(
    LabelsStorage, LabelsForgedMergeList,
    testing::Values(LabelsForgedCase{"countAboveSteps", "NoRemove:1000000000 0 1 0.5 ",
                                     "Invalid merge list: the header announces 1000000000 steps, but 3 values follow"},
                    LabelsForgedCase{"cut", "NoRemove:2 0 1 0.5 0 ",
                                     "Invalid merge list: the header announces 2 steps, but 4 values follow"},
                    LabelsForgedCase{"clusterBeyond", "NoRemove:1 0 9 0.5 ",
                                     "Merge list step 1 names cluster 9, but there are only 2 observations"},
                    LabelsForgedCase{"noSteps", "NoRemove:0 ",
                                     "A clustering tree needs a merge list of at least one step"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavri::ms::storage::hdf5
