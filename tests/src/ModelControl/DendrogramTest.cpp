/*
 * Drives a real Dendrogram panel with simulated clicks and model changes, and checks its tree
 * rows, buttons, dialogs and saved results. The fixture builds on the side panel project, whose
 * model, storage and two sets of labels, an interactive tree and a static one, feed the panel.
 * Control runs both ways: a click on a row or button must reach the labels model, and a change in
 * the model must come back to the rows. Each test attaches the model with setModel before it
 * touches the tree, and queues answers before the action that opens a prompt.
 */
#include "src/ModelControl/Dendrogram.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "Common/SaveImageDialog.h"
#include "Storage/SaveDialog/SaveStorageObjectDialog.h"
#include "src/Model/LabelsModel.h"
#include "src/Model/ModelList.h"
#include "src/Model/RegionModel.h"
#include "src/Model/TransparencyModel.h"
#include "tavri/ms/ClusteringTree.h"
#include "tavri/ms/MetaInformation.h"
#include "tests/src/ModelControl/SidePanelProject.h"
#include "tests/support/LogCapture.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace {

// Shows the panel without a model, so each test chooses whether labels are set before or after
// setModel. The lookups go by object name and yield null if the form has no such child, so a
// renamed widget breaks the tests that use it.
class DendrogramTest : public tavri::test::SidePanelProject {
protected:
  void SetUp() override {
    SidePanelProject::SetUp();
    // Clicks and pixel probes need rows that are laid out, so the panel gets a fixed size and is
    // shown before a test starts.
    dendrogram_.resize(494, 600);
    dendrogram_.show();
  }
  LabelsModel& labels() { return model_.getLabelsModel(); }
  QTreeWidget* tree() { return dendrogram_.findChild<QTreeWidget*>("treeWidget"); }
  QComboBox* state() { return dendrogram_.findChild<QComboBox*>("stateComboBox"); }
  QToolButton* button(const char* name) { return dendrogram_.findChild<QToolButton*>(name); }
  // Clicks the middle of an item's row. An item view takes mouse events on its viewport, and
  // visualItemRect gives viewport coordinates, so the row is scrolled into view first; otherwise
  // the click could land outside the viewport.
  void click(QTreeWidgetItem* item, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    tree()->scrollToItem(item);
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, keys, tree()->visualItemRect(item).center());
  }
  // Every item below the top level, depth first, as "depth:text".
  std::vector<std::string> rows() {
    std::vector<std::string> result;
    // The walk calls itself through the captured reference, which needs a named std::function; a
    // lambda held by auto could not name itself in its own initializer.
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
      // Top-level items have depth 0, and a hidden item gets a suffix, so a hidden row with no
      // spectra reads "0:0 hidden".
      result.push_back(std::to_string(depth) + ":" + item->text(0).toStdString() + (item->isHidden() ? " hidden" : ""));
      for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree()->topLevelItemCount(); ++i) walk(tree()->topLevelItem(i), 0);
    return result;
  }

  // As a member of the derived fixture, the panel is destroyed before the members of the base
  // class, model_ among them.
  Dendrogram dendrogram_;
};

// Four classes of 25 spectra hang in pairs under two nodes. Clicking class 1 in Expand / Merge
// splits it into 24 and 1, so the model goes from 4 to 5 classes, and undo brings back the first
// rows.
TEST_F(DendrogramTest, InteractiveTreeSplitsTheClickedClassAndUndoes) {
  showTree();
  dendrogram_.setModel(&model_);
  EXPECT_TRUE(dendrogram_.findChild<QWidget*>("contentWidget")->isEnabled());
  EXPECT_THAT(rows(), testing::ElementsAre("0:Spectra: 50, Distance: 100", "1:25", "1:25",
                                           "0:Spectra: 50, Distance: 101", "1:25", "1:25"));
  EXPECT_TRUE(tree()->topLevelItem(0)->isExpanded());
  EXPECT_TRUE(button("undoButton")->isEnabled());
  EXPECT_TRUE(button("saveLabelsButton")->isEnabled());

  state()->setCurrentText("Expand / Merge");
  // setCurrentText on a combo box that is not editable keeps the old entry when no entry matches,
  // so a changed text would otherwise show up as a puzzling failure further down.
  ASSERT_EQ(state()->currentText(), "Expand / Merge");
  QTreeWidgetItem* second = tree()->topLevelItem(0)->child(1);
  click(second);
  EXPECT_EQ(labels().getClasses().size(), 5u);
  EXPECT_THAT(rows(), testing::ElementsAre("0:Spectra: 50, Distance: 100", "1:25", "1:Spectra: 25, Distance: 24.1",
                                           "2:24", "2:1", "0:Spectra: 50, Distance: 101", "1:25", "1:25"));
  // The pointer was fetched before the split and is used after it, so the panel has to give the
  // existing item its children instead of replacing the item.
  EXPECT_TRUE(second->isExpanded()) << "the split node shows its two classes";
  EXPECT_FALSE(tree()->topLevelItem(0)->child(1)->child(0)->isExpanded());

  button("undoButton")->click();
  EXPECT_EQ(labels().getClasses().size(), 4u);
  EXPECT_THAT(rows(), testing::ElementsAre("0:Spectra: 50, Distance: 100", "1:25", "1:25",
                                           "0:Spectra: 50, Distance: 101", "1:25", "1:25"));
}

TEST_F(DendrogramTest, SelectingBothBranchesInExpandMergeDoesNothingAndAnInnerNodeMergesItsBranch) {
  showTree();
  dendrogram_.setModel(&model_);
  // This split goes straight to the model: class 1 becomes classes 1 and 2 with 24 and 1 spectra,
  // and the rows must follow although nothing was clicked.
  labels().expand(1);
  ASSERT_EQ(labels().getClasses().size(), 5u);
  state()->setCurrentText("Expand / Merge");
  // Classes under both top-level nodes share no path: nothing happens.
  tree()->topLevelItem(0)->child(0)->setSelected(true);
  tree()->topLevelItem(1)->child(0)->setSelected(true);
  // setSelected sends no click, so the slot is called by hand. The index is empty, which leaves
  // the selection as the sole source of the classes.
  dendrogram_.on_treeWidget_clicked(QModelIndex());
  EXPECT_EQ(labels().getClasses().size(), 5u);
  // The inner node of the split class selects both its classes: they merge again.
  click(tree()->topLevelItem(0)->child(1));
  EXPECT_EQ(labels().getClasses().size(), 4u);
  // The row stays where it was and turns from an inner node back into a leaf for the merged class
  // of 25.
  EXPECT_EQ(tree()->topLevelItem(0)->child(1)->childCount(), 0);
}

TEST_F(DendrogramTest, SplittingASingleSpectrumClassShowsTheModelsRefusal) {
  showTree();
  dendrogram_.setModel(&model_);
  labels().expand(1);
  state()->setCurrentText("Expand / Merge");
  tavri::test::ScriptedPrompts prompts;
  // The box opens while the click below is being handled, so its answer has to be queued first.
  prompts.answer(QMessageBox::Ok);
  // After the split the second child of the node is the class with one spectrum, the "2:1" row of
  // the first test.
  click(tree()->topLevelItem(0)->child(1)->child(1));
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, "Error");
  EXPECT_EQ(prompts.boxes()[0].text, "Classes with one element can not be split");
  EXPECT_EQ(labels().getClasses().size(), 5u);
}

// Merging all four classes would leave one, below the minimum of two. The button stays enabled for
// this selection; the refusal comes as a message box after the click, and the model keeps its 4
// classes.
TEST_F(DendrogramTest, MergeWithEveryClassSelectedIsRefused) {
  showTree();
  dendrogram_.setModel(&model_);
  tree()->selectAll();
  EXPECT_TRUE(button("mergeButton")->isEnabled());
  tavri::test::ScriptedPrompts prompts;
  prompts.answer(QMessageBox::Ok);
  button("mergeButton")->click();
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].text, "Can not merge all clusters, there must be at least 2 clusters left");
  EXPECT_EQ(labels().getClasses().size(), 4u);
}

// One set of static labels with the rows the panel should show for it, in the format of rows(),
// and whether building the tree should log a message.
struct DendrogramStaticCase {
  const char* name;
  std::vector<std::uint64_t> classes;  // class per spot; the first 100 spots
  // Each step names two slots and the distance at which they join. The result stays in the first
  // slot: after {0, 1} and {2, 3}, the step {0, 2} joins all four classes.
  tavri::math::clustering::MergeList mergeList;
  std::vector<std::string> rows;
  bool warned;
};

class DendrogramStaticTest : public DendrogramTest, public testing::WithParamInterface<DendrogramStaticCase> {};

// Gives each listed class a run of 25 spots, so four entries cover the first 100 spots: {0, 1, 2,
// 3} puts class 2 on spots 50 to 74.
std::vector<std::uint64_t> dendrogramBlocks(std::vector<std::uint64_t> blockClasses) {
  std::vector<std::uint64_t> classes;
  for (const std::uint64_t c : blockClasses) classes.insert(classes.end(), 25, c);
  return classes;
}

TEST_P(DendrogramStaticTest, StaticLabelsShowTheirMergeTreeOrAList) {
  const DendrogramStaticCase& c = GetParam();
  auto shown = addStaticLabels("Case", c.classes, c.mergeList);
  // The name is set before the labels are shown, because the rows are compared right after
  // setModel. A named class reads "One (Spectra: 25)", an unnamed one shows the bare count "25".
  shown->setMetaValue("NameOfClass1", "One");
  labels().setLabels(shown);
  // The capture starts just before setModel, which builds the tree from labels the model already
  // holds, so messages from that step are caught.
  tavri::test::LogCapture log;
  dendrogram_.setModel(&model_);
  EXPECT_THAT(rows(), testing::ElementsAreArray(c.rows));
  EXPECT_EQ(!log.messages("Dendrogram").empty(), c.warned);
  EXPECT_FALSE(button("saveLabelsButton")->isEnabled());
  EXPECT_FALSE(button("undoButton")->isEnabled());
}

constexpr std::uint64_t dendrogramNone = tavri::ms::Labels::kNoLabel;

// Without a merge list the classes form a flat list; class 2 has no spots there, so its row exists
// with count 0 but is hidden, and the 25 unlabelled spots appear in no row. A valid list gives one
// root with 100 spectra at distance 3. The last two lists are unusable, one naming slot 7 where
// the slots end at 3, the other joining slot 1 after the first step has merged it into slot 0.
// Both fall back to the flat list and log a message.
INSTANTIATE_TEST_SUITE_P(
    Cases, DendrogramStaticTest,
    testing::Values(
        DendrogramStaticCase{"NoMergeList", dendrogramBlocks({0, 1, 3, dendrogramNone}), {},
                             {"0:25", "0:One (Spectra: 25)", "0:0 hidden", "0:25"}, false},
        DendrogramStaticCase{"MergeList", dendrogramBlocks({0, 1, 2, 3}), {{0, 1, 1.5f}, {2, 3, 2.f}, {0, 2, 3.f}},
                             {"0:Spectra: 100, Distance: 3", "1:Spectra: 50, Distance: 1.5", "2:25",
                              "2:One (Spectra: 25)", "1:Spectra: 50, Distance: 2", "2:25", "2:25"},
                             false},
        DendrogramStaticCase{"SlotBeyondTheClasses", dendrogramBlocks({0, 1, 2, 3}), {{0, 1, 1.5f}, {2, 7, 2.f}},
                             {"0:25", "0:One (Spectra: 25)", "0:25", "0:25"}, true},
        DendrogramStaticCase{"SlotJoinedTwice", dendrogramBlocks({0, 1, 2, 3}), {{0, 1, 1.5f}, {1, 2, 2.f}},
                             {"0:25", "0:One (Spectra: 25)", "0:25", "0:25"}, true}),
    [](const testing::TestParamInfo<DendrogramStaticCase>& info) { return info.param.name; });

TEST_F(DendrogramTest, ExpandMergeIsOfferedOnlyForInteractiveLabels) {
  showTree();
  dendrogram_.setModel(&model_);
  // A QComboBox keeps its entries in a QStandardItemModel by default, which allows a single entry
  // to be disabled; entry 1 is "Expand / Merge".
  auto* entries = qobject_cast<QStandardItemModel*>(state()->model());
  ASSERT_NE(entries, nullptr);
  EXPECT_TRUE(entries->item(1)->isEnabled());
  state()->setCurrentText("Expand / Merge");
  // Static labels arrive while "Expand / Merge" is chosen, so the panel must leave that state as
  // well as disable the entry.
  labels().setLabels(static_);
  EXPECT_EQ(state()->currentText(), "Do Nothing");
  EXPECT_FALSE(entries->item(1)->isEnabled());
  labels().setLabels(nullptr);
  EXPECT_FALSE(dendrogram_.findChild<QWidget*>("contentWidget")->isEnabled());
  EXPECT_EQ(tree()->topLevelItemCount(), 0);
}

TEST_F(DendrogramTest, HighlightSelectsTheLeavesOfAnInnerNodeAndAStateChangeClearsBoth) {
  labels().setLabels(static_);
  dendrogram_.setModel(&model_);
  state()->setCurrentText("Highlight");
  EXPECT_TRUE(button("resetAllButExpandButton")->isEnabled());
  QTreeWidgetItem* left = tree()->topLevelItem(0)->child(0);
  click(left);
  // The click hits the inner node, but the selection moves down to its leaves, classes 0 and 1,
  // and the node itself ends up unselected.
  EXPECT_THAT(labels().getHighlightedClasses(), testing::ElementsAre(0u, 1u));
  EXPECT_FALSE(left->isSelected());
  EXPECT_TRUE(left->child(0)->isSelected());
  EXPECT_TRUE(left->child(1)->isSelected());
  EXPECT_TRUE(button("saveAsRegionComboButton")->isEnabled());
  EXPECT_EQ(button("saveAsRegionComboButton")->toolTip(), "Save highlighted labels as region");
  EXPECT_FALSE(button("mergeComboButton")->isEnabled()) << "static labels are not merged";

  // Inverting works on the four classes: {0, 1} becomes {2, 3}.
  button("invertButton")->click();
  EXPECT_THAT(labels().getHighlightedClasses(), testing::ElementsAre(2u, 3u));

  state()->setCurrentText("Hide");
  EXPECT_TRUE(labels().getHighlightedClasses().empty());
  EXPECT_TRUE(tree()->selectedItems().isEmpty());
  EXPECT_FALSE(button("invertButton")->isEnabled());
  QTreeWidgetItem* three = tree()->topLevelItem(0)->child(1)->child(1);
  click(three);
  EXPECT_THAT(labels().getHiddenClasses(), testing::ElementsAre(3u));
  EXPECT_EQ(three->foreground(0).color(), QColor(Qt::lightGray));
  EXPECT_EQ(button("saveAsRegionComboButton")->toolTip(), "Save all visible labels as one region");
  // The reset comes from the model and not from a button, so the grey text turns black again only
  // if the panel listens to the model.
  labels().clearHidden();
  EXPECT_EQ(three->foreground(0).color(), QColor(Qt::black));
  state()->setCurrentText("Do Nothing");
  EXPECT_FALSE(button("resetAllButExpandButton")->isEnabled());
}

TEST_F(DendrogramTest, ClassNamesAreStoredAndAnEmptyNameIsNot) {
  labels().setLabels(static_);
  dendrogram_.setModel(&model_);
  QTreeWidgetItem* zero = tree()->topLevelItem(0)->child(0)->child(0);
  // The second round enters an empty text for the same class, after the first has stored "Normal".
  for (const QString& typed : {QString("Normal"), QString()}) {
    tree()->setCurrentItem(zero);
    dendrogram_.on_treeWidget_itemDoubleClicked(zero, 0);
    auto* editor = tree()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(typed);
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits through a queued call and deletes its editor later.
    QApplication::processEvents();
    // processEvents leaves deferred deletes pending, so they are sent here. Otherwise findChild
    // could return the first round's editor in the second round.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // The empty text of the second round did not overwrite the stored name, although the row now
  // shows the count without a name.
  EXPECT_EQ(static_->getMetaValue("NameOfClass0"), "Normal");
  EXPECT_EQ(zero->text(0), "25") << "the empty name shows the count alone";
}

TEST_F(DendrogramTest, TheColourButtonStoresEveryClassColourEvenWhenCancelled) {
  labels().setLabels(static_);
  dendrogram_.setModel(&model_);
  EXPECT_FALSE(button("colorButton")->isEnabled());
  QTreeWidgetItem* zero = tree()->topLevelItem(0)->child(0)->child(0);
  // The button acts on a current item; before one is set, it is disabled.
  tree()->setCurrentItem(zero);
  EXPECT_TRUE(button("colorButton")->isEnabled());
  tavri::test::ScriptedPrompts prompts;
  tavri::test::answerDialogs(prompts, {[](QDialog* dialog) { dialog->reject(); }});
  button("colorButton")->click();
  EXPECT_EQ(tavri::test::dialogsAsked(prompts), 1u);
  // The dialog was rejected, yet all four classes must have a colour entry in the metadata, not
  // just the class that was current.
  for (int c = 0; c < 4; ++c) {
    EXPECT_FALSE(static_->getMetaValue("ColorOfClass" + std::to_string(c)).empty()) << c;
  }
}

TEST_F(DendrogramTest, TheLabelsLayerFollowsTheVisibilityButtonAndTransparency) {
  showTree();
  dendrogram_.setModel(&model_);
  TransparencyModel* layer = labels().getTransparencyModel();
  button("visibleButton")->click();
  EXPECT_FALSE(layer->isVisible());
  // A checked button means a hidden layer: the click above checked it and hid the layer, and
  // showing the layer through the model must uncheck it.
  layer->setVisible(true);
  EXPECT_FALSE(button("visibleButton")->isChecked());
  layer->setTransparency(40.f);
  EXPECT_EQ(dendrogram_.findChild<QDoubleSpinBox*>("transparencySlider")->value(), 40.0);
}

TEST_F(DendrogramTest, AnActiveSpotSelectsItsClassUnlessTheLayerIsOff) {
  showTree();
  dendrogram_.setModel(&model_);
  // With 25 spots per class in order, spot 60 lies in class 2 (spots 50 to 74), the first leaf
  // under the second node.
  Q_EMIT model_.activeSpotChanged(60);
  ASSERT_EQ(tree()->selectedItems().size(), 1);
  EXPECT_EQ(tree()->selectedItems()[0], tree()->topLevelItem(1)->child(0));
  labels().getTransparencyModel()->setVisible(false);
  // Spot 10 belongs to a class too, but with the layer off it selects nothing, and the selection
  // left by spot 60 must be gone.
  Q_EMIT model_.activeSpotChanged(10);
  EXPECT_TRUE(tree()->selectedItems().isEmpty());
}

// Outputs.

TEST_F(DendrogramTest, SavedTreeNamesClassesByTheirPathsAndReloadsAsOneTree) {
  showTree();
  dendrogram_.setModel(&model_);
  labels().expand(1);
  // The path lists the branch taken at each level from the root, with false for the first child.
  // Class 2, the split-off single spectrum, is first, second, second, which its saved name shows
  // as 0-1-1.
  const std::vector<bool> path = labels().getClusteringTree()->getPath(2);
  ASSERT_THAT(path, testing::ElementsAre(false, true, true));
  std::vector<QColor> colors;
  // The colours are taken before saving, so that the stored ones are compared with what the panel
  // showed then.
  for (std::size_t c = 0; c < 5; ++c) colors.push_back(labels().getClassColor(c));
  const std::size_t before = storage_->getLabels().size();

  tavri::test::ScriptedPrompts prompts;
  tavri::test::answerDialogs(prompts, {[](QDialog* dialog) {
    auto* save = qobject_cast<SaveStorageObjectDialog*>(dialog);
    // A failed ASSERT leaves only this handler, not the test, so the checks after the click have
    // to hold on their own.
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->windowTitle(), "Enter Labels Name");
    EXPECT_EQ(save->getName(), "ManualClassLabels");
    save->accept();
  }});
  button("saveLabelsButton")->click();
  ASSERT_EQ(tavri::test::dialogsAsked(prompts), 1u);
  const auto all = storage_->getLabels();
  ASSERT_EQ(all.size(), before + 1);
  // The new entry is looked up by name, so the test does not depend on the order in which the
  // storage lists its labels.
  const auto named = std::find_if(all.begin(), all.end(),
                                  [](const auto& l) { return l->getName().toString() == "ManualClassLabels"; });
  ASSERT_NE(named, all.end());
  const std::shared_ptr<tavri::ms::Labels> saved = *named;
  EXPECT_EQ(saved->getName().toString(), "ManualClassLabels");
  // A saved name counts from 1 and adds the path, so class 2 becomes "3 (0-1-1)".
  EXPECT_EQ(saved->getMetaValue("NameOfClass2"), "3 (0-1-1)");
  EXPECT_EQ(saved->getMetaValue("NameOfClass0"), "1 (0-0)");
  EXPECT_EQ(saved->getMetaValue("NameOfClass4"), "5 (1-1)");
  EXPECT_EQ(saved->getMetaValue("Created from id"), tree_->getId());
  EXPECT_EQ(saved->getMetaValue("Created from name"), "Tree");
  for (std::size_t c = 0; c < 5; ++c) {
    EXPECT_EQ(saved->getMetaValue("ColorOfClass" + std::to_string(c)), colors[c].name().toStdString()) << c;
  }
  EXPECT_TRUE(labels().isInteractive()) << "the model keeps showing the interactive labels";

  // The interactive view showed two top-level nodes at distances 100 and 101. The saved labels
  // hold the whole merge tree, so one root with 100 spectra at distance 102 now joins them.
  labels().setLabels(saved);
  ASSERT_EQ(tree()->topLevelItemCount(), 1);
  EXPECT_EQ(tree()->topLevelItem(0)->text(0), "Spectra: 100, Distance: 102");
  EXPECT_THAT(labels().getClasses(), testing::ElementsAre(0u, 1u, 2u, 3u, 4u));
  // The child indices 0, 1, 1 repeat the path in the name, so the saved tree kept its branch
  // order.
  EXPECT_EQ(tree()->topLevelItem(0)->child(0)->child(1)->child(1)->text(0), "3 (0-1-1) (Spectra: 1)");
}

TEST_F(DendrogramTest, SelectedClassesAreSavedAsARegionPresetWithTheSmallestClass) {
  labels().setLabels(static_);
  dendrogram_.setModel(&model_);
  click(tree()->topLevelItem(0)->child(1));  // classes 2 and 3
  // The Control key adds to the selection; a plain click would replace the inner node chosen
  // before.
  click(tree()->topLevelItem(0)->child(0)->child(1), Qt::ControlModifier);  // class 1, named "One"
  QColor preset;
  tavri::test::ScriptedPrompts prompts;
  tavri::test::answerDialogs(prompts, {[&](QDialog* dialog) {
    auto* save = qobject_cast<SaveStorageObjectDialog*>(dialog);
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->windowTitle(), "Save selected Labels as Region");
    EXPECT_EQ(save->getName(), "One");
    // The preset colour is read before the helper fills in and accepts the dialog.
    preset = save->getColor();
    tavri::test::acceptSaveDialog(dialog, "Classes 1 to 3");
  }});
  button("saveRegionButton")->click();
  ASSERT_EQ(tavri::test::dialogsAsked(prompts), 1u);
  EXPECT_EQ(preset, labels().getClassColor(1));
  const auto children = storage_->getRootRegion()->getChildren();
  auto found = std::find_if(children.begin(), children.end(),
                            [](const auto& r) { return r->getName().toString() == "Classes 1 to 3"; });
  ASSERT_NE(found, children.end());
  // The inner node counts for both of its classes: 2 x 25 spots plus 25 of class 1 make 75, and
  // the first of them is spot 25, where class 1 begins.
  EXPECT_EQ((*found)->getSpots().size(), 75u);
  EXPECT_EQ((*found)->getSpots()[0], 25u);
  EXPECT_EQ((*found)->getColor(), preset.name().toStdString());
  ASSERT_EQ(model_.getRegions().size(), 1u);
  EXPECT_EQ(model_.getRegions().at(0)->getRegion()->getId(), (*found)->getId());
}

TEST_F(DendrogramTest, SaveAsRegionActsOnlyInHighlightAndHide) {
  labels().setLabels(static_);
  dendrogram_.setModel(&model_);
  tavri::test::ScriptedPrompts prompts;
  tavri::test::answerDialogs(prompts, 
      {[](QDialog* dialog) {
         EXPECT_EQ(dialog->windowTitle(), "Save visible Labels as Region");
         tavri::test::acceptSaveDialog(dialog, "Visible");
       }});
  labels().setHiddenClasses({0, 1, 2});
  // Calling the slot directly leaves the button's enabled state out of it, so the state "Do
  // Nothing" alone must stop the save. The queued answer stays unused until the second attempt.
  dendrogram_.on_saveAsRegionComboButton_clicked();
  EXPECT_EQ(tavri::test::dialogsAsked(prompts), 0u) << "Do Nothing saves nothing";
  state()->setCurrentText("Hide");
  // The hidden classes are set again after the state change, so the result does not depend on
  // whether that change kept them.
  labels().setHiddenClasses({0, 1, 2});
  button("saveAsRegionComboButton")->click();
  ASSERT_EQ(tavri::test::dialogsAsked(prompts), 1u);
  ASSERT_EQ(model_.getRegions().size(), 1u);
  // With classes 0 to 2 hidden, class 3 remains, which covers spots 75 to 99.
  EXPECT_EQ(model_.getRegions().at(0)->getSpots().size(), 25u);
  EXPECT_EQ(model_.getRegions().at(0)->getSpots()[0], 75u);
}

struct DendrogramPictureCase {
  const char* name;
  const char* file;
  const char* filter;
  // False for a target in a folder that does not exist, where a warning box must appear instead of
  // a picture.
  bool written;
};

class DendrogramPictureTest : public DendrogramTest, public testing::WithParamInterface<DendrogramPictureCase> {};

TEST_P(DendrogramPictureTest, ScreenshotHasTheChosenSizeOrTheFailureIsShown) {
  const DendrogramPictureCase& c = GetParam();
  labels().setLabels(static_);
  dendrogram_.setModel(&model_);
  const QString file = QString::fromStdString(folder_.file(c.file));
  tavri::test::ScriptedPrompts prompts;
  // The size dialog comes before the file chooser, which makes two dialogs in every case; the
  // warning box is counted separately.
  prompts.answerDialog<SaveImageDialog>([](SaveImageDialog& resolution) {
    resolution.setResolution(1920, 1080);
    resolution.accept();
  });
  prompts.answerFile(file, QString::fromLatin1(c.filter));
  // The box answer is queued just for the failing cases, so that a box in a successful case shows
  // up as an error.
  if (!c.written) prompts.answer(QMessageBox::Ok);
  button("screenshotButton")->click();
  EXPECT_EQ(tavri::test::dialogsAsked(prompts), 2u);
  // This check stands before the branch for failures, so the scroll bar must be on again whether
  // or not the file was written.
  EXPECT_EQ(tree()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  if (!c.written) {
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0].title, "Warning");
    EXPECT_EQ(prompts.boxes()[0].text, "Unable to save screenshot:\r\n" + file);
    return;
  }
  EXPECT_TRUE(prompts.boxes().empty());
  QImageReader reader(file);
  const QImage picture = reader.read();
  ASSERT_FALSE(picture.isNull()) << reader.errorString().toStdString();
  if (QString(c.file).endsWith(".svg")) {
    // An SVG's size in pixels depends on the reader's resolution; its view box is exact.
    QFile svg(file);
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    EXPECT_TRUE(svg.readAll().contains("viewBox=\"0 0 1920 1080\""));
    EXPECT_NEAR(picture.width(), 1920, 1);
    EXPECT_NEAR(picture.height(), 1080, 1);
  } else {
    EXPECT_EQ(picture.size(), QSize(1920, 1080));
  }
}

// Both formats run once with a writable target and once with a missing folder, since each format
// has to report its own failed write.
INSTANTIATE_TEST_SUITE_P(Formats, DendrogramPictureTest,
                         testing::Values(DendrogramPictureCase{"Png", "tree.png", "PNG File (*.png)", true},
                                         DendrogramPictureCase{"Svg", "tree.svg", "SVG File (*.svg)", true},
                                         DendrogramPictureCase{"MissingFolder", "none/tree.png", "PNG File (*.png)",
                                                               false},
                                         DendrogramPictureCase{"MissingFolderSvg", "none/tree.svg",
                                                               "SVG File (*.svg)", false}),
                         [](const testing::TestParamInfo<DendrogramPictureCase>& info) { return info.param.name; });

TEST_F(DendrogramTest, TheTreeShowsEachClassInItsColourOnScreenAndOnTheClipboard) {
  labels().setLabels(static_);
  dendrogram_.setModel(&model_);
  const QImage shot = dendrogram_.grab().toImage();
  QDir().mkpath(TAVRI_SIDEPANEL_TEST_OUTPUT_DIR);
  shot.save(QString(TAVRI_SIDEPANEL_TEST_OUTPUT_DIR) + "/dendrogram.png");
  // The icon of class 3 sits at the start of its row, inside its outline.
  QTreeWidgetItem* three = tree()->topLevelItem(0)->child(1)->child(1);
  // The row's rectangle is in viewport coordinates while the picture covers the whole panel, so it
  // is moved by the viewport's position in the panel.
  const QRect row = tree()->visualItemRect(three).translated(tree()->viewport()->mapTo(&dendrogram_, QPoint()));
  const QColor expected = labels().getClassColor(3);
  bool found = false;
  // Scans the first 40 pixels along the middle of the row and stops at the first exact match, so
  // the icon's precise offset does not matter.
  for (int x = row.left(); x < row.left() + 40 && !found; ++x) {
    found = shot.pixelColor(x, row.center().y()) == expected;
  }
  EXPECT_TRUE(found) << "class 3 in " << expected.name().toStdString();

  dendrogram_.on_clipboardButton_clicked();
  const QImage copied = QApplication::clipboard()->image();
  // The clipboard gets the tree alone at its size on screen, not the whole panel.
  EXPECT_EQ(copied.size(), tree()->size());
  EXPECT_EQ(tree()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

}  // namespace
