/*
 * Drives the model that shows one set of labels, a class per spot, with its hidden and highlighted
 * classes, class colours and names. The fixture opens a project of eight spots and adds plain
 * labels or a clustering tree, and record() notes signal names so that tests can check their
 * order. On a tree, classes are split, merged and undone; the operations are kept as text, in the
 * labels' own "State" value or in a bookmark, and replayed when shown again. Classes are numbered
 * without gaps on a tree, so an operation can renumber the classes after it.
 */
#include "src/Model/LabelsModel.h"

#include <QSignalSpy>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numeric>
#include <thread>

#include "src/Model/TavriLabModel.h"
#include "tavri/ms/ClusteringTreeException.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/InteractiveLabels.h"
#include "tavri/ms/Labels.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/ScriptedPrompts.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

using ClassSet = LabelsModel::ClassSet;
using History = tavri::ms::ClusteringTree::History;
// The value stored labels use for a spot without a class. The model reports such spots as
// LabelsModel::NO_CLASS.
constexpr std::uint64_t kLabelsTestNoLabel = tavri::ms::Labels::kNoLabel;

// A balanced tree over 8 spots: {0..3} and {4..7} at the top, then {0,1}, {2,3}, {4,5},
// {6,7}, then single spots.
tavri::math::clustering::MergeList labelsTestBalancedTree() {
  // Each row joins two clusters at a height, and a cluster is named by its smallest spot: {0, 2,
  // 3} joins {0,1} with {2,3} at height 3. Eight spots need 8 - 1 = 7 rows, and the heights rise
  // from row to row.
  return {{0, 1, 1}, {2, 3, 1.5}, {4, 5, 2}, {6, 7, 2.5}, {0, 2, 3}, {4, 6, 3.5}, {0, 4, 4}};
}

// Red, green, blue and alpha as plain numbers, so that a failed comparison prints readable values.
std::vector<std::size_t> labelsTestColor(const QColor& color) {
  return {static_cast<std::size_t>(color.red()), static_cast<std::size_t>(color.green()),
          static_cast<std::size_t>(color.blue()), static_cast<std::size_t>(color.alpha())};
}

// Tests can open the project file again through open(), which the replay of stored operations
// needs. The eight spots match the eight leaves of the balanced tree.
class LabelsModelTest : public testing::Test {
protected:
  void SetUp() override { open(tavri::test::buildProject(file_, {100}, std::vector<std::vector<float>>(8, {1}))); }
  // Sets the storage on the central model and on the fixture together, so that labels added
  // through storage_ are in the project the model works on.
  void open(const std::shared_ptr<tavri::ms::IStorage>& storage) {
    model_.setStorage(storage);
    storage_ = storage;
  }
  // Spots 0 to 7, one value each.
  std::shared_ptr<tavri::ms::Labels> addLabels(const std::vector<std::uint64_t>& values,
                                               const std::string& name = "Seg") {
    return storage_->addLabels(tavri::ms::ObjectName(name), values, {0, 1, 2, 3, 4, 5, 6, 7});
  }
  // Shown without stored operations, the tree starts with two classes: spots 0 to 3 are class 0
  // and spots 4 to 7 are class 1.
  std::shared_ptr<tavri::ms::InteractiveLabels> addTree() {
    return storage_->addInteractiveLabels(tavri::ms::ObjectName("Tree"), labelsTestBalancedTree(),
                                          {0, 1, 2, 3, 4, 5, 6, 7});
  }
  LabelsModel& labels() { return model_.getLabelsModel(); }
  // Signal names in the order they arrive.
  void record() {
    // Connections start here, so whatever a test does before record() stays out of order_. A
    // second call in one test would note each signal twice.
    QObject::connect(&labels(), &LabelsModel::hiddenChanged, [this] { order_.push_back("hidden"); });
    QObject::connect(&labels(), &LabelsModel::highlightedChanged, [this] { order_.push_back("highlighted"); });
    QObject::connect(&labels(), &LabelsModel::labelsChanged, [this] { order_.push_back("labels"); });
    QObject::connect(&labels(), &LabelsModel::nameChanged, [this] { order_.push_back("name"); });
    QObject::connect(&labels(), &LabelsModel::merged,
                     [this](int a, int b) { order_.push_back("merged " + std::to_string(a) + "," + std::to_string(b)); });
    QObject::connect(&labels(), &LabelsModel::expanded, [this](int n) { order_.push_back("expanded " + std::to_string(n)); });
    QObject::connect(&labels(), &LabelsModel::resetted, [this](int n) { order_.push_back("resetted " + std::to_string(n)); });
    QObject::connect(&labels(), &LabelsModel::undone, [this] { order_.push_back("undone"); });
  }

  tavri::test::TempDir folder_;
  // Initialised from folder_, which therefore has to be declared before it.
  std::string file_ = folder_.file("p.tvl");
  TavriLabModel model_{"Model", nullptr};
  std::shared_ptr<tavri::ms::IStorage> storage_;
  std::vector<std::string> order_;
};

TEST_F(LabelsModelTest, NewLabelsShowAllClassesAndAnnounceTheNameLast) {
  auto first = addLabels({0, 1, 2, 1, 0, 2, 2, 1}, "First");
  labels().setLabels(first);
  // Leaves something to reset: class 1 hidden and class 2 highlighted must both be gone once the
  // second labels are shown.
  labels().hide(1);
  labels().highlight(2);
  record();
  labels().setLabels(addLabels({0, 0, 1, 1, 0, 0, 1, 1}, "Second"));
  // A slot connected to nameChanged runs when the classes and both sets already belong to the new
  // labels.
  EXPECT_THAT(order_, testing::ElementsAre("hidden", "highlighted", "labels", "name"));
  EXPECT_TRUE(labels().getHiddenClasses().empty());
  EXPECT_TRUE(labels().getHighlightedClasses().empty());
  EXPECT_EQ(labels().StorageObjectBasicInformation::getName(), "Second");
  EXPECT_THAT(labels().getClasses(), testing::ElementsAre(0u, 1u));
  EXPECT_THAT(labels().getLabelVector(), testing::ElementsAre(0u, 0u, 1u, 1u, 0u, 0u, 1u, 1u));
  EXPECT_FALSE(labels().isInteractive());
  EXPECT_EQ(labels().getClusteringTree(), nullptr);
}

TEST_F(LabelsModelTest, TheLabelsAlreadyShownChangeNothing) {
  auto shown = addLabels({0, 1, 2, 1, 0, 2, 2, 1});
  labels().setLabels(shown);
  // Showing labels afresh would put the map back to "Jet" and clear the hidden classes, so Viridis
  // and class 1 serve as markers that nothing was reloaded.
  labels().getColorMapModel()->setColorMap("Viridis", 0, 0);
  labels().hide(1);
  record();
  tavri::test::LogCapture log;
  labels().setLabels(shown);
  EXPECT_TRUE(order_.empty());
  EXPECT_THAT(log.messages("LabelsModel"), testing::ElementsAre("Current Labels already set"));
  EXPECT_EQ(labels().getColorMapModel()->getColorMapName(), "Viridis");
  EXPECT_THAT(labels().getHiddenClasses(), testing::ElementsAre(1u));
}

TEST_F(LabelsModelTest, OneManualColourKeepsTheColoursOfTheOtherClasses) {
  auto shown = addLabels({0, 1, 2, 3, 4, 4, 3, 2});
  labels().setLabels(shown);
  ASSERT_EQ(labels().getColorMapModel()->getColorMapName(), "Jet");
  // Jet runs from (0, 0, 0.55) at its bottom to (0.5, 0, 0) at its top; channels × 255, truncated.
  EXPECT_THAT(labelsTestColor(labels().getClassColor(0)), testing::ElementsAre(0u, 0u, 140u, 255u));
  // Class 4 is the highest of five and takes the top of the map: 0.5 * 255 = 127.5, cut to 127. At
  // the bottom 0.55 * 255 = 140.25 gives 140.
  EXPECT_THAT(labelsTestColor(labels().getClassColor(4)), testing::ElementsAre(127u, 0u, 0u, 255u));
  std::vector<QColor> before;
  for (std::size_t c = 0; c < 5; ++c) before.push_back(labels().getClassColor(c));

  // The map turns to "Manual", and the other classes keep the shade they had under Jet. Only the
  // class that was set gets a stored colour, which decides what happens when the labels are shown
  // again.
  labels().setClassColor(2, Qt::red);
  EXPECT_EQ(labels().getColorMapModel()->getColorMapName(), "Manual");
  EXPECT_EQ(shown->getMetaValue("ColorOfClass2"), "#ff0000");
  EXPECT_FALSE(shown->hasMetaValue("ColorOfClass1"));
  for (std::size_t c = 0; c < 5; ++c) {
    EXPECT_EQ(labels().getClassColor(c), c == 2 ? QColor(Qt::red) : before[c]) << c;
  }

  // Shown again, a colour stored for one class only leaves the map at "Jet".
  labels().clear();
  labels().setLabels(shown);
  EXPECT_EQ(labels().getColorMapModel()->getColorMapName(), "Jet");
  EXPECT_EQ(labels().getClassColor(0), before[0]);
}

TEST_F(LabelsModelTest, ColoursStoredForEveryClassMakeTheMapManual) {
  auto shown = addLabels({0, 1, 2, 1, 0, 2, 2, 1});
  // Stored before the labels are shown, with one colour for each of the classes 0, 1 and 2; one
  // missing colour would leave the map at "Jet".
  shown->setMetaValue("ColorOfClass0", "#00ff00");
  shown->setMetaValue("ColorOfClass1", "#0000ff");
  shown->setMetaValue("ColorOfClass2", "#123456");
  labels().setLabels(shown);
  EXPECT_EQ(labels().getColorMapModel()->getColorMapName(), "Manual");
  EXPECT_EQ(labels().getClassColor(1), QColor("#0000ff"));
  EXPECT_EQ(labels().getClassColor(2), QColor("#123456"));
  // There is no class 3, and asking for its colour gives an invalid QColor rather than a fallback
  // shade.
  EXPECT_FALSE(labels().getClassColor(3).isValid());
  // Back to none: the colour map returns to "Jet".
  labels().clear();
  EXPECT_EQ(labels().getColorMapModel()->getColorMapName(), "Jet");
  EXPECT_TRUE(labels().getColorMapModel()->getManualColors().isEmpty());
}

TEST_F(LabelsModelTest, ClassNamesAreStoredWithTheLabelsAsUtf8) {
  auto shown = addLabels({0, 1, 2, 1, 0, 2, 2, 1});
  labels().setLabels(shown);
  labels().setClassName(1, QString::fromUtf8("Tumör"));
  // The letter ö is the two bytes c3 b6 in UTF-8. The escape ends before the r because r is not a
  // hexadecimal digit.
  EXPECT_EQ(shown->getMetaValue("NameOfClass1"), "Tum\xc3\xb6r");
  EXPECT_EQ(labels().getClassName(1), QString::fromUtf8("Tumör"));
  EXPECT_EQ(labels().getClassName(2), "");
}

TEST_F(LabelsModelTest, HidingTheNoClassValueDoesNothingAndRepeatsAreAnnounced) {
  labels().setLabels(addLabels({0, 1, 2, 3, 1, 0, 2, 3}));
  std::vector<ClassSet> hidden;
  QObject::connect(&labels(), &LabelsModel::hiddenChanged, [&hidden](const ClassSet& set) { hidden.push_back(set); });
  labels().hide(LabelsModel::NO_CLASS);
  EXPECT_TRUE(hidden.empty());
  // Hiding class 3 twice leaves the set as it was but announces it both times, so listeners must
  // cope with an unchanged set.
  labels().hide(3);
  labels().hide(3);
  EXPECT_EQ(hidden, (std::vector<ClassSet>{{3}, {3}}));

  std::vector<ClassSet> highlighted;
  QObject::connect(&labels(), &LabelsModel::highlightedChanged,
                   [&highlighted](const ClassSet& set) { highlighted.push_back(set); });
  labels().highlight(LabelsModel::NO_CLASS);
  labels().highlight(1);
  // A new highlight colour is announced through highlightedChanged with the same set, which is why
  // {1} appears twice.
  labels().setHighlightColor(Qt::yellow);
  EXPECT_EQ(highlighted, (std::vector<ClassSet>{{1}, {1}}));
  EXPECT_EQ(labels().getHighlightColor(), QColor(Qt::yellow));
  EXPECT_THAT(labels().getHiddenClasses(), testing::ElementsAre(3u));
}

TEST_F(LabelsModelTest, ClassSizesReachTheLargestClass) {
  labels().setLabels(addLabels({0, 1, 5, 5, 1, 0, 0, 5}));
  // The index is the class number, so the unused classes 2, 3 and 4 appear with size 0 and the
  // list has 5 + 1 entries.
  EXPECT_THAT(labels().getClassSizes(), testing::ElementsAre(3u, 2u, 0u, 0u, 0u, 3u));
  labels().clear();
  EXPECT_TRUE(labels().getClassSizes().empty());
  EXPECT_TRUE(labels().getLabelVector().empty());
  EXPECT_EQ(labels().getClassOfSpot(0), LabelsModel::NO_CLASS);
}

// The no-label value and values of 8 and more (there are 8 spots) would make a table of
// "largest + 1" entries: they are unlabelled, and only the stray values are warned about.
TEST_F(LabelsModelTest, ValuesAtOrAboveTheSpotCountAreUnlabelled) {
  tavri::test::LogCapture log;
  // With eight spots the largest usable class is 7. Spot 3 (1000000000000) and spot 7 (8) are over
  // the limit and make up the two warned about; spot 2 holds the no-label value and is not
  // counted. Classes 0, 1 and 2 keep 2, 2 and 1 spots.
  labels().setLabels(addLabels({0, 1, kLabelsTestNoLabel, 1000000000000ULL, 2, 1, 0, 8}));
  EXPECT_THAT(labels().getClasses(), testing::ElementsAre(0u, 1u, 2u));
  EXPECT_THAT(labels().getClassSizes(), testing::ElementsAre(2u, 2u, 1u));
  EXPECT_EQ(labels().getClassOfSpot(3), LabelsModel::NO_CLASS);
  EXPECT_EQ(labels().getClassOfSpot(7), LabelsModel::NO_CLASS);
  EXPECT_EQ(labels().getClassOfSpot(4), 2u);
  EXPECT_EQ(labels().getClassOfSpot(100), LabelsModel::NO_CLASS);  // not a spot of the labels
  const std::size_t none = LabelsModel::NO_CLASS;
  EXPECT_THAT(labels().getLabelVector(), testing::ElementsAre(0u, 1u, none, none, 2u, 1u, 0u, none));
  EXPECT_THAT(log.lines(), testing::Contains("[LabelsModel] [warning]: Labels Seg: 2 class values at or above the "
                                             "number of spots (8) are taken as unlabelled"));

  // A capture of its own, so that the warning from the labels above cannot be found in it.
  tavri::test::LogCapture quiet;
  labels().setLabels(addLabels({0, 1, kLabelsTestNoLabel, 1, 0, 1, 0, 1}, "Partial"));
  EXPECT_THAT(labels().getClassSizes(), testing::ElementsAre(3u, 4u));
  for (const std::string& line : quiet.lines()) EXPECT_THAT(line, testing::Not(testing::HasSubstr("[warning]")));
}

TEST_F(LabelsModelTest, BookmarkReplacesTheHiddenAndAddsToTheHighlightedClasses) {
  auto shown = addLabels({0, 1, 2, 3, 1, 0, 2, 3});
  labels().setLabels(shown);
  labels().setHiddenClasses({1, 3});
  labels().highlight(2);
  labels().getTransparencyModel()->setTransparency(40);
  tavri::ms::MetaInformation state;
  labels().saveState(state);
  // The path points into the group so that the keys can be read without their prefix.
  state.setPath("Labels/");
  EXPECT_EQ(state.getValue("ID"), shown->getId());
  EXPECT_EQ(state.getValue("HiddenClasses"), "1,3");
  EXPECT_EQ(state.getValue("HighlightedClasses"), "2");
  // Plain labels have no tree operations, so the bookmark has no such entry.
  EXPECT_FALSE(state.hasValue("State"));
  EXPECT_TRUE(state.hasGroup("Transparency"));
  EXPECT_TRUE(state.hasGroup("ColorMap"));

  labels().setHiddenClasses({0});
  labels().setHighlightedClasses({3});
  labels().getTransparencyModel()->setTransparency(0);
  // restoreState enters the "Labels" group itself, as saveState did, so it has to start from the
  // root again.
  state.setPath("");
  labels().restoreState(state);
  // The stored 1,3 replaces the current hidden {0}, while the stored highlighted 2 joins the
  // current {3} to give {2, 3}.
  EXPECT_THAT(labels().getHiddenClasses(), testing::ElementsAre(1u, 3u));
  EXPECT_THAT(labels().getHighlightedClasses(), testing::ElementsAre(2u, 3u));
  EXPECT_EQ(labels().getTransparencyModel()->getTransparency(), 40.0F);
  EXPECT_EQ(labels().getLabels(), shown);

  // Empty parts of the lists are skipped.
  tavri::ms::MetaInformation sparse;
  sparse.enterGroup("Labels");
  sparse.setValue("ID", shown->getId());
  sparse.setValue("HiddenClasses", ",2,,0,");
  sparse.leaveGroup();
  labels().restoreState(sparse);
  // ",2,,0," has five parts, of which three are empty; the remaining 2 and 0 come out in ascending
  // order because the classes are kept as a set.
  EXPECT_THAT(labels().getHiddenClasses(), testing::ElementsAre(0u, 2u));
}

TEST_F(LabelsModelTest, BookmarkOfLabelsThatAreGoneWarnsAndShowsNone) {
  labels().setLabels(addLabels({0, 1, 2, 3, 1, 0, 2, 3}));
  tavri::ms::MetaInformation state;
  state.enterGroup("Labels");
  state.setValue("ID", "4f6a3c1e-0000-4000-8000-000000000000");
  state.leaveGroup();
  tavri::test::ScriptedPrompts prompts;
  prompts.answer(QMessageBox::Ok);
  // The labels shown before the call do not stay: after the message box the model holds none.
  labels().restoreState(state);
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, "Error");
  EXPECT_EQ(prompts.boxes()[0].text, "Failed to load Labels 4f6a3c1e-0000-4000-8000-000000000000");
  EXPECT_FALSE(labels().getLabels());
  EXPECT_TRUE(labels().isNull());
}

TEST_F(LabelsModelTest, LabelsRemovedFromTheProjectClearTheModelOnUpdate) {
  auto shown = addLabels({0, 1, 2, 3, 1, 0, 2, 3});
  labels().setLabels(shown);
  EXPECT_TRUE(labels().update());
  // On a worker the removal waits in the queue: the central model's refresh has not run yet.
  std::thread worker([&] { storage_->removeObject(*shown); });
  worker.join();
  // The first update after the removal finds the labels gone, clears the model and reports it with
  // false. The test still holds the object through shown, so being alive is not what counts, but
  // being in the project.
  EXPECT_FALSE(labels().update());
  EXPECT_FALSE(labels().getLabels());
  EXPECT_TRUE(labels().getClasses().empty());
}

TEST_F(LabelsModelTest, TreeOperationsDoNothingOnPlainLabels) {
  labels().setLabels(addLabels({0, 1, 2, 3, 1, 0, 2, 3}));
  // Six calls follow and none may emit a signal recorded here, nor show a message box, as the test
  // has no scripted answer for one.
  record();
  labels().expand(0);
  labels().merge(0, 1);
  labels().mergeClasses({0, 1});
  labels().reset(3);
  labels().undo();
  labels().collapse({});
  EXPECT_TRUE(order_.empty());
  EXPECT_THAT(labels().getClasses(), testing::ElementsAre(0u, 1u, 2u, 3u));
}

// Eight single-spot classes: old class 6 goes into 1 (7 becomes 6), then 4 into 1 (5 becomes
// 4, 6 becomes 5).
TEST_F(LabelsModelTest, MergingSeveralClassesJoinsThemIntoTheSmallestFromTheLargestDown) {
  labels().setLabels(addTree());
  // Splits the tree down to single spots, so class numbers equal spot numbers and the renumbering
  // can be read straight from the label vector.
  labels().reset(8);
  ASSERT_THAT(labels().getLabelVector(), testing::ElementsAre(0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u));
  labels().hide(2);
  record();
  labels().mergeClasses({1, 4, 6});
  // Each merge shows all classes again, which also frees the hidden class 2, and names the two
  // classes by their numbers at that moment. Going from the largest down keeps the waiting numbers
  // valid: removing 6 moves only class 7, so 4 still means the same class.
  EXPECT_THAT(order_, testing::ElementsAre("hidden", "highlighted", "merged 1,6", "hidden", "highlighted",
                                           "merged 1,4"));
  // After 6 into 1 the vector is 0,1,2,3,4,5,1,6; after 4 into 1 it is 0,1,2,3,1,4,1,5.
  EXPECT_THAT(labels().getLabelVector(), testing::ElementsAre(0u, 1u, 2u, 3u, 1u, 4u, 1u, 5u));
  EXPECT_EQ(labels().getClasses().size(), 6u);
  EXPECT_TRUE(labels().getHiddenClasses().empty());
}

TEST_F(LabelsModelTest, MergingEveryClassIsRefused) {
  labels().setLabels(addTree());
  labels().reset(4);
  record();
  tavri::test::ScriptedPrompts prompts;
  prompts.answer(QMessageBox::Ok);
  labels().mergeClasses({0, 1, 2, 3});
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, "Error");
  EXPECT_EQ(prompts.boxes()[0].text, "Can not merge all clusters, there must be at least 2 clusters left");
  // The refusal comes before the first merge. Merging step by step until the tree objects would
  // already have changed the classes.
  EXPECT_TRUE(order_.empty());
  EXPECT_THAT(labels().getLabelVector(), testing::ElementsAre(0u, 0u, 1u, 1u, 2u, 2u, 3u, 3u));
}

TEST_F(LabelsModelTest, RefusalsOfTheTreeAreShownAndChangeNothing) {
  labels().setLabels(addTree());
  labels().hide(0);
  record();
  tavri::test::ScriptedPrompts prompts;
  // Two answers for four calls: the first two open a message box each, and the two with NO_CLASS
  // return without one.
  prompts.answer(QMessageBox::Ok);
  prompts.answer(QMessageBox::Ok);
  labels().expand(5);  // there are two classes
  labels().merge(0, 1);  // the two halves of the root
  labels().expand(LabelsModel::NO_CLASS);
  labels().merge(0, LabelsModel::NO_CLASS);
  ASSERT_EQ(prompts.boxes().size(), 2u);
  EXPECT_EQ(prompts.boxes()[0].text, "The specified class does not exist");
  EXPECT_EQ(prompts.boxes()[1].text, "Cannot merge root node");
  // The refused merge still emits merged, but without the hidden and highlighted signals that go
  // before it on success. The refused expand emits nothing.
  EXPECT_THAT(order_, testing::ElementsAre("merged 0,1"));
  EXPECT_THAT(labels().getHiddenClasses(), testing::ElementsAre(0u));
  EXPECT_THAT(labels().getLabelVector(), testing::ElementsAre(0u, 0u, 0u, 0u, 1u, 1u, 1u, 1u));
}

// Eight spots cannot make nine classes: the tree stops at eight and says why.
TEST_F(LabelsModelTest, ResetBeyondTheSpotsPassesTheRefusalOnWithTheClassesReached) {
  labels().setLabels(addTree());
  EXPECT_THAT([this] { labels().reset(9); },
              testing::ThrowsMessage<tavri::ms::ClusteringTreeException>(
                  testing::StrEq("Classes with one element can not be split")));
  // The splits made before the exception stay in place, so a caller that catches it finds eight
  // classes and not the two it started with.
  EXPECT_EQ(labels().getClasses().size(), 8u);
  EXPECT_THAT(labels().getLabelVector(), testing::ElementsAre(0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u));
}

TEST_F(LabelsModelTest, ExpandCollapseAndUndoTakeTheClassesAgain) {
  labels().setLabels(addTree());
  ASSERT_TRUE(labels().isInteractive());
  ASSERT_NE(labels().getClusteringTree(), nullptr);
  EXPECT_EQ(labels().getMergeList().size(), 7u);
  record();
  // Splitting class 0 gives {0,1} as 0 and {2,3} as 1, which moves {4..7} from 1 to 2. The next
  // call therefore names 2 to split the right half.
  labels().expand(0);
  labels().expand(2);
  EXPECT_THAT(labels().getLabelVector(), testing::ElementsAre(0u, 0u, 1u, 1u, 2u, 2u, 3u, 3u));
  std::size_t collapsed = 0;
  // record() does not listen to collapsed, so it is counted here.
  QObject::connect(&labels(), &LabelsModel::collapsed, [&collapsed] { ++collapsed; });
  labels().collapse({true});  // the right half, {4..7}, is one class again
  EXPECT_EQ(collapsed, 1u);
  EXPECT_THAT(labels().getClasses(), testing::ElementsAre(0u, 1u, 2u));
  // Undo takes back the collapse as one operation and returns to four classes, not to the state
  // before the splits.
  labels().undo();
  EXPECT_EQ(labels().getClasses().size(), 4u);
  EXPECT_THAT(order_, testing::Contains("expanded 2"));
  EXPECT_EQ(order_.back(), "undone");
}

TEST_F(LabelsModelTest, SwitchingAwayStoresTheOperationsInTheLabels) {
  auto tree = addTree();
  auto plain = addLabels({0, 1, 0, 1, 0, 1, 0, 1});
  labels().setLabels(tree);
  labels().expand(0);
  labels().expand(2);
  // At this point the classes are {0,1}, {2,3}, {4,5} and {6,7}; joining 1 and 3 gives {2,3,6,7}
  // across the two halves of the tree.
  labels().merge(1, 3);
  // Split and undone at once, so that this operation must be missing from the stored text.
  labels().expand(0);
  labels().undo();
  const std::vector<std::size_t> shown = labels().getLabelVector();
  EXPECT_THAT(shown, testing::ElementsAre(0u, 0u, 1u, 1u, 2u, 2u, 1u, 1u));
  labels().setLabels(plain);
  // A split of class n is written "n,n" and a merge "a,b", in the order they were made: split 0,
  // split 2, merge 1 with 3.
  EXPECT_EQ(tree->getMetaValue("State"), "0,0;2,2;1,3");

  // A reopened project builds the tree anew and replays the stored operations.
  labels().clear();
  // The model and the test's own handles are let go before the file is opened again, so the
  // classes compared below come from the file and not from objects still in memory.
  model_.clear();
  tree.reset();
  plain.reset();
  storage_.reset();
  open(tavri::ms::storage::hdf5::HDF5Storage::open(file_));
  std::shared_ptr<tavri::ms::Labels> reopened;
  // The project holds plain labels as well, so the tree is picked by its type name.
  for (const auto& each : storage_->getLabels()) {
    if (each->getType() == "InteractiveLabels") reopened = each;
  }
  ASSERT_TRUE(reopened);
  labels().setLabels(reopened);
  EXPECT_EQ(labels().getLabelVector(), shown);

  // With no operations left, the switch removes the stored state.
  labels().undo();
  labels().undo();
  labels().undo();
  labels().clear();
  EXPECT_FALSE(reopened->hasMetaValue("State"));
}

TEST_F(LabelsModelTest, TheCentralModelStoresTheOperationsWhenItCloses) {
  auto tree = addTree();
  {
    // A second central model on the same storage. Its end of scope is the close under test, and
    // the tree object outlives it so that the value can be read.
    TavriLabModel closing("Model", nullptr);
    closing.setStorage(storage_);
    closing.getLabelsModel().setLabels(tree);
    closing.getLabelsModel().expand(1);
  }
  EXPECT_EQ(tree->getMetaValue("State"), "1,1");
}

// One row of the table below: a stored text, where it is stored, and the class expected for each
// of the eight spots.
struct LabelsStateCase {
  // Becomes part of the test's name, so it has to be unique and made of letters, digits or
  // underscores.
  const char* name;
  bool bookmark;  // else the labels' own "State"
  const char* text;
  std::vector<std::size_t> expected;
};

// Combines the project fixture with the table row, so each row starts from a fresh project and
// tree.
class LabelsModelStateTest : public LabelsModelTest, public testing::WithParamInterface<LabelsStateCase> {};

// Split 0, split 2 and merge 1 with 3 on the balanced tree: {0,1}, {2,3,6,7}, {4,5}.
TEST_P(LabelsModelStateTest, BothTextFormsReplayTheSameOperations) {
  auto tree = addTree();
  record();
  // A bookmark names the labels by ID and carries the text itself, so restoreState both shows them
  // and replays. It then reports the class count it reached through resetted.
  if (GetParam().bookmark) {
    tavri::ms::MetaInformation state;
    state.enterGroup("Labels");
    state.setValue("ID", tree->getId());
    state.setValue("State", GetParam().text);
    state.leaveGroup();
    labels().restoreState(state);
    EXPECT_THAT(order_, testing::Contains("resetted " + std::to_string(labels().getClasses().size())));
  } else {
    // Stored before the labels are shown, because the replay takes place within setLabels.
    tree->setMetaValue("State", GetParam().text);
    labels().setLabels(tree);
  }
  EXPECT_EQ(labels().getLabelVector(), GetParam().expected);
}

// In the malformed text, empty parts, "x,1" (not a number), "2,2,9" (three numbers), "2" (one
// number) and "-1,3" (negative) drop out, which leaves 0,0 then 2,2 then 1,3. The refused texts
// name classes beyond the starting 0 and 1, so both ways of storing end with the untouched halves.
INSTANTIATE_TEST_SUITE_P(
    Forms, LabelsModelStateTest,
    testing::Values(LabelsStateCase{"labels", false, "0,0;2,2;1,3", {0, 0, 1, 1, 2, 2, 1, 1}},
                    LabelsStateCase{"bookmark", true, ";0,0;2,2;1,3", {0, 0, 1, 1, 2, 2, 1, 1}},
                    LabelsStateCase{"malformedPartsSkipped", false, ";0,0;;x,1;2,2,9;2;2,2;-1,3;1,3;",
                                    {0, 0, 1, 1, 2, 2, 1, 1}},
                    // Class 4 does not exist among the two classes a replay starts from.
                    LabelsStateCase{"refusedLabels", false, "4,4;2,7", {0, 0, 0, 0, 1, 1, 1, 1}},
                    LabelsStateCase{"refusedBookmark", true, ";4,4;2,7", {0, 0, 0, 0, 1, 1, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LabelsModelTest, BookmarkKeepsTheOperationsInItsOwnForm) {
  auto tree = addTree();
  labels().setLabels(tree);
  labels().expand(0);
  labels().expand(2);
  tavri::ms::MetaInformation state;
  labels().saveState(state);
  state.setPath("Labels/");
  // Here each operation has a separator in front of it, so the text begins with ";". The "State"
  // value of the labels themselves has separators between operations only.
  EXPECT_EQ(state.getValue("State"), ";0,0;2,2");
}

}  // namespace
