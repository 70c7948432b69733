/*
 * Drives the region section of the side panel the way a user would, through its buttons, rows,
 * menus and dialogs, and checks the effect on the project, on the loaded and selected region lists
 * and on the header. The fixture hands both lists of the central model to the control, so a slot
 * or click changes the model and the tests read the result there or in the project's storage.
 * Dialogs and message boxes are scripted: answers are queued before the action that opens them,
 * and are counted afterwards. New rows need updateTree() before a test selects them. One plain
 * test feeds regions straight to the filter that decides which parents a move may offer.
 */
#include "src/ModelControl/RegionControl.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolTip>
#include <QToolButton>
#include <QTreeView>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "Storage/Attributes/AttributeEditor.h"
#include "Storage/Attributes/RegionAttributeEditor.h"
#include "Storage/Attributes/ViewAttributeSync.h"
#include "Storage/EditStorageObjectDialog.h"
#include "Storage/RegionTree/RegionTreeModel.h"
#include "Storage/RegionTree/RegionTreeModelPath.h"
#include "Storage/RegionTree/RegionTreeView.h"
#include "Storage/SaveDialog/SaveStorageObjectDialog.h"
#include "Storage/RegionTree/RegionTreeWidget.h"
#include "src/Model/ModelList.h"
#include "src/Model/RegionModel.h"
#include "src/Model/TemporaryRegionModel.h"
#include "Common/tasks/TaskProcessor.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeValueRegion.h"
#include "tavri/ms/ObjectName.h"
#include "src/ModelControl/RegionLists.h"
#include "src/ModelControl/RegionMoveFilter.h"
#include "tests/src/Model/RegionTestProject.h"
#include "tests/src/ModelControl/FinishAnimations.h"
#include "tests/src/ModelControl/SidePanelProject.h"
#include "tests/Storage/RegionTree/RegionTreeTestTools.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

// Answers the move's save dialog: the rows it offers as parent are kept, the named row is
// chosen and the dialog accepted.
std::function<void(QDialog*)> regionControlTestChooseParent(const QString& parent, const QString& name,
                                                           QStringList* offered) {
  // Captures by value, so the returned answer outlives the caller's strings; the list behind
  // offered is still the caller's and must live until the dialog has run. A failed ASSERT leaves
  // this lambda early, before accept(), and so does not end the calling test.
  return [=](QDialog* dialog) {
    auto* save = qobject_cast<SaveStorageObjectDialog*>(dialog);
    ASSERT_NE(save, nullptr);
    auto* view = save->findChild<QTreeView*>();
    ASSERT_NE(view, nullptr);
    // Recorded before a row is chosen; callers that don't care about the offered parents pass
    // null.
    if (offered != nullptr) *offered = tavri::test::regionTreeOfferedRows(*view->model());
    const QModelIndex row = tavri::test::regionTreeRow(*view->model(), parent);
    ASSERT_TRUE(row.isValid()) << parent.toStdString();
    view->setCurrentIndex(row);
    save->setName(name);
    auto* comments = save->findChild<QPlainTextEdit*>();
    ASSERT_NE(comments, nullptr);
    comments->setPlainText("Typed in the dialog");
    save->accept();
  };
}

// Fixture with a shown, fully opened section over the model and storage it inherits. The slots are
// called directly where a test is about their effect, and the widgets are clicked where it is
// about the wiring.
class RegionControlTest : public tavri::test::SidePanelProject {
protected:
  // The base runs first because it sets up the project the control is attached to. Both lists are
  // set before show(), so the control has its data when it first opens.
  void SetUp() override {
    SidePanelProject::SetUp();
    control_ = std::make_unique<RegionControl>();
    control_->setRegionModelList(&model_.getRegions());
    control_->setPreviewRegionModelList(&model_.getSelectedRegions());
    control_->resize(400, 500);
    control_->show();
    // The section opens on its first show; its body is wanted at full height at once.
    tavri::test::finishAnimations(control_.get());
  }
  // The header's title.
  QString title() {
    // Finds the header by its text instead of an object name. An empty result therefore means that
    // no label starts with "Regions:", which differs from a header without regions.
    for (QLabel* label : control_->findChildren<QLabel*>()) {
      if (label->text().startsWith("Regions:")) return label->text();
    }
    return QString();
  }
  // The tool tip the header shows when the mouse enters its icon.
  QString toolTip() {
    // The icon has no name to search for, so each label gets an Enter event. sendEvent() delivers
    // at once, which lets the tool tip be read right after the loop.
    for (QLabel* label : control_->findChildren<QLabel*>()) {
      QEvent enter(QEvent::Enter);
      QApplication::sendEvent(label, &enter);
    }
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  }
  RegionTreeWidget* tree() { return control_->findChild<RegionTreeWidget*>("regionTreeWidget"); }
  RegionTreeView* view() { return tree()->getTreeView(); }
  // Column 0 of the section's row showing the name.
  QModelIndex row(const QString& name) { return tavri::test::regionTreeRow(*view()->model(), name); }
  // The kinds of the central model's storage notifications from now on.
  std::vector<TavriLabModel::StorageUpdateType>& recordUpdates() {
    // The control is the context object, so the connection ends with it. Each call adds another
    // connection: calling this twice in a test would record every notification twice.
    QObject::connect(&model_, &TavriLabModel::storageUpdated, control_.get(),
            [this](std::string, std::string, TavriLabModel::StorageUpdateType kind) { updates_.push_back(kind); });
    // Returned by reference, so a test keeps seeing later notifications and can clear the list
    // between two steps.
    return updates_;
  }
  std::vector<TavriLabModel::StorageUpdateType> updates_;
  // The colour the last colour dialog opened with.
  QColor openingColor_;
  // Null when no tool button has that object name; callers use the result unchecked, so a renamed
  // button crashes the test instead of failing an expectation.
  QToolButton* button(const char* name) { return control_->findChild<QToolButton*>(name); }

  // Declared last and so destroyed first, before updates_, which its connection writes to, and
  // before the inherited model_, whose lists it points to.
  std::unique_ptr<RegionControl> control_;
};

// Loading and unloading go through the same slot, and the header has to follow each step.
TEST_F(RegionControlTest, LoadedRegionsNameTheHeaderAndASharedSpotCountsOnce) {
  EXPECT_EQ(title(), "Regions:");
  EXPECT_TRUE(control_->isExpanded()) << "the first show opens the section";
  EXPECT_TRUE(button("tagButton")->isEnabled());
  EXPECT_TRUE(button("attributeSettings")->isEnabled());

  control_->onRegionCheckStateChanged(a_, true);
  control_->onRegionCheckStateChanged(c_, true);
  ASSERT_EQ(model_.getRegions().size(), 2u);
  EXPECT_EQ(title(), "Regions: A, C");
  // A has 10 spots and C has 11, and spot 9 is in both: 10 + 11 - 1 = 20. Adding up the two lines
  // would give 21.
  EXPECT_EQ(toolTip(), "Visible Regions:\r\nA: 10 Spectra\r\nC: 11 Spectra\r\nTotal Spectra: 20");

  // Checking a region that is loaded already unloads it.
  control_->onRegionCheckStateChanged(a_, true);
  // The call above passed true just like the first one, so what is loaded decides the outcome, not
  // the flag.
  ASSERT_EQ(model_.getRegions().size(), 1u);
  EXPECT_EQ(title(), "Regions: C");

  button("hideAllButton")->click();
  EXPECT_EQ(model_.getRegions().size(), 0u);
  // Emptying the list leaves a blank after the colon, while the header starts out as "Regions:"
  // without one.
  EXPECT_EQ(title(), "Regions: ");
  EXPECT_EQ(toolTip(), "Visible Regions:\r\nTotal Spectra: 0");
}

// Follows the two buttons through three states: nothing selected, regions selected, and an
// attribute value selected. Colouring needs some selection, saving needs one of regions.
TEST_F(RegionControlTest, TheSelectionBecomesThePreviewAndAttributeRowsCannotBeSaved) {
  EXPECT_FALSE(button("saveButton")->isEnabled());
  EXPECT_FALSE(button("colorButton")->isEnabled());
  tree()->setSelected({a_, b_});
  control_->onSelectedRegionsChanged(tree()->getSelectedRegions());
  ASSERT_EQ(model_.getSelectedRegions().size(), 2u);
  EXPECT_EQ(model_.getSelectedRegions().at(0)->getRegion()->getId(), a_->getId());
  EXPECT_TRUE(button("saveButton")->isEnabled());
  EXPECT_TRUE(button("colorButton")->isEnabled());

  button("unSelectAllButton")->click();
  EXPECT_TRUE(model_.getSelectedRegions().isEmpty());
  EXPECT_FALSE(button("colorButton")->isEnabled());

  const auto attribute = storage_->addAttributeRegion(tavri::ms::ObjectName("Grade"), 0);
  const auto value = storage_->addAttributeValueRegion(*attribute, tavri::ms::ObjectName("High"));
  // Goes straight to the slot, so the tree needs no row for the new value.
  control_->onSelectedRegionsChanged({value});
  EXPECT_FALSE(button("saveButton")->isEnabled()) << "attribute rows are not saved as a region";
  EXPECT_TRUE(button("colorButton")->isEnabled());
}

// An attribute the synchroniser doesn't know has index -1. The menu must skip it and still list
// the known one.
TEST_F(RegionControlTest, TheHeaderMenuLeavesOutAnAttributeWithoutColumn) {
  const auto known = storage_->addAttributeRegion(tavri::ms::ObjectName("Grade"), 0);
  model_.getViewAttributeSync().addAttribute(known);
  const auto unknown = storage_->addAttributeRegion(tavri::ms::ObjectName("Stray"), 0);
  // The project announced both; the second is taken out of the synchroniser again.
  model_.getViewAttributeSync().onStorageObjectRemoved(unknown->getId(), "AttributeRegion");
  // Checks the starting point: without one known and one unknown attribute the menu texts below
  // would prove nothing.
  ASSERT_GE(model_.getViewAttributeSync().indexOfAttribute(*known), 0);
  ASSERT_EQ(model_.getViewAttributeSync().indexOfAttribute(*unknown), -1);

  // Returns while the menu is still open, so it can be searched for by name and must be closed by
  // hand at the end.
  control_->showRegionTreeHeaderContextMenu(QPoint(10, 10));
  auto* menu = control_->findChild<QMenu*>("HeaderContextMenu");
  ASSERT_NE(menu, nullptr);
  QStringList texts;
  for (QAction* action : menu->actions()) texts.push_back(action->text());
  EXPECT_FALSE(texts.contains("Stray"));
  EXPECT_TRUE(texts.contains("Grade"));
  menu->close();
}

// Each refusal must show exactly one box, without opening the save dialog, and leave the tree as
// it was.
TEST_F(RegionControlTest, MovingIsRefusedWhileTasksRunForNestedSelectionsAndForTheRoot) {
  const auto inner = a_->createSubRegion("Inner", tavri::ms::SpotList{1, 2});
  // Gives Inner a row; without it setSelected() could not select the region and the size check in
  // the loop would fail.
  tree()->updateTree();
  struct Refusal {
    std::vector<tavri::ms::AbstractRegionPtr> selection;
    bool task;
    const char* title;
    const char* text;
  };
  const std::vector<Refusal> refusals{
      {{a_, inner}, false, "Warning", "Moving regions together with their subregions is not supported"},
      {{storage_->getRootRegion()}, false, "Error", "The root Region cannot be moved"},
      {{a_}, true, "Warning", "Moving regions is not supported while tasks are running"}};
  for (const Refusal& refusal : refusals) {
    tree()->setSelected(refusal.selection);
    // Makes sure the selection was taken over in full. Otherwise a refusal might come from a
    // different selection than the one listed.
    ASSERT_EQ(tree()->getSelectedRegions().size(), refusal.selection.size()) << refusal.text;
    tavri::test::ScriptedPrompts prompts;
    prompts.answer(QMessageBox::Ok);
    {
      // Lives just for this block: it keeps a task running during the call and opens when the
      // block ends. The first two cases leave it null, so that the selection alone causes their
      // refusal.
      std::unique_ptr<tavri::test::WorkerGate> gate;
      if (refusal.task) gate = std::make_unique<tavri::test::WorkerGate>();
      control_->onMoveToNewRegion();
    }
    // The opened gate lets its task end; later tests find the processor idle.
    tavri::test::runEventsUntil([] {
      return !TaskProcessor::instance().hasCurrentTask() && TaskProcessor::instance().getQueuedTaskCount() == 0;
    });
    ASSERT_EQ(prompts.boxes().size(), 1u) << refusal.text;
    EXPECT_EQ(prompts.boxes()[0].title, refusal.title);
    EXPECT_EQ(prompts.boxes()[0].text, refusal.text);
  }
  // Inner is still below A, so neither the nested case nor the others moved it.
  EXPECT_EQ(inner->getParent()->getId(), a_->getId());
}

// The menu greys out the move for nested selections but leaves the root region to the move itself,
// so that entry stays enabled and the refusal comes as a box.
TEST_F(RegionControlTest, TheSaveMenuOffersTheMoveOnlyWithoutNestedSelections) {
  const auto inner = a_->createSubRegion("Inner", tavri::ms::SpotList{1, 2});
  tree()->updateTree();
  QMenu* menu = nullptr;
  QAction* move = nullptr;
  // The order matters: the pass without nesting comes last, so after the loop move is an enabled
  // action and the root region is still selected for the trigger below.
  for (const bool nested : {true, false}) {
    tree()->setSelected(nested ? tavri::ms::AbstractRegionPtrList{a_, inner}
                               : tavri::ms::AbstractRegionPtrList{storage_->getRootRegion()});
    button("saveButton")->click();
    // Menus from an earlier click may still be children of the control, so the visible one is
    // taken.
    for (QMenu* candidate : control_->findChildren<QMenu*>()) {
      if (candidate->isVisible()) menu = candidate;
    }
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* action : menu->actions()) {
      texts.push_back(action->text());
      if (action->text() == "Move selected regions into a new Region") move = action;
    }
    EXPECT_EQ(texts,
              QStringList({"Create new region from selected regions", "Move selected regions into a new Region"}));
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->isEnabled(), !nested);
    menu->close();
  }
  // The entry reaches the move, which refuses the root region.
  tavri::test::ScriptedPrompts prompts;
  prompts.answer(QMessageBox::Ok);
  // Triggered after its menu was closed, so closing the menu must not delete its actions right
  // away.
  move->trigger();
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].text, "The root Region cannot be moved");
}

// Moves A and C, which share spot 9, below a parent picked in the dialog, then checks the project,
// the loaded list and the selection in turn.
TEST_F(RegionControlTest, MovingPutsTheSelectionUnderANewUnloadedRegionAndSelectsItAgain) {
  const auto a1 = a_->createSubRegion("A1", tavri::ms::SpotList{1, 2});
  // The union of A (0 to 9) and C (9 and 20 to 29), 20 spots. Wide holds exactly these, which is
  // the least a parent for the moved regions may hold.
  const tavri::ms::SpotList aAndC{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
  const auto wide = storage_->getRootRegion()->createSubRegion("Wide", aAndC);
  tree()->updateTree();
  // B is loaded to show that the move neither unloads it nor adds the new region beside it.
  control_->onRegionCheckStateChanged(b_, true);
  tree()->setSelected({a_, c_});
  QStringList offered;
  tavri::test::ScriptedPrompts prompts;
  tavri::test::answerDialogs(prompts, {regionControlTestChooseParent("Wide", "Moved", &offered)});
  control_->onMoveToNewRegion();
  ASSERT_EQ(tavri::test::dialogsAsked(prompts), 1u);
  // The text after << is evaluated when the expectation fails, which is when a box exists, so
  // front() is not called on an empty list.
  EXPECT_TRUE(prompts.boxes().empty()) << prompts.boxes().front().text.toStdString();

  // Neither a moved region nor anything below it, nor B, which lacks spots, can take them.
  EXPECT_EQ(offered.join(" ").toStdString(), "Regions Wide");

  const auto created = std::dynamic_pointer_cast<tavri::ms::Region>(a_->getParent());
  ASSERT_TRUE(created);
  EXPECT_EQ(created->getName().toString(), "Moved");
  EXPECT_EQ(created->getMetaValue("Comments"), "Typed in the dialog");
  EXPECT_EQ(created->getParent()->getId(), wide->getId());
  EXPECT_EQ(c_->getParent()->getId(), created->getId());
  EXPECT_EQ(a1->getParent()->getId(), a_->getId()) << "the subtree moves along";
  // Spot 9 counts once: 10 + 11 - 1 = 20.
  EXPECT_EQ(created->getSpots().size(), 20u);
  // The new region is not loaded; B stays.
  ASSERT_EQ(model_.getRegions().size(), 1u);
  EXPECT_EQ(model_.getRegions().at(0)->getRegion()->getId(), b_->getId());
  EXPECT_EQ(title(), "Regions: B");
  // The moved regions are selected again, below the new region's opened row.
  const auto selected = tree()->getSelectedRegions();
  // The order is checked too: A before C, as they were selected.
  ASSERT_EQ(selected.size(), 2u);
  EXPECT_TRUE(isSameStorageObjectNullSafe(selected[0], a_));
  EXPECT_TRUE(isSameStorageObjectNullSafe(selected[1], c_));
  ASSERT_EQ(model_.getSelectedRegions().size(), 2u);
  EXPECT_TRUE(tree()->isExpanded(regionTreeModelPathFromIndex(tree()->getModel()->indexOfRegion(created))));
}

// Runs the same failure at two moments. Removed during the dialog, C2 stops the move before it
// changes anything; removed during the warning, it fails after A has already moved. Both must end
// in an error box with the bulk changes closed.
TEST_F(RegionControlTest, AMoveThatTheProjectRefusesIsReportedAndClosesItsChanges) {
  // The two moved regions hold different grades, so the new region gets none and a box says so
  // while the move is under way. The second region goes away while the parent is chosen, or
  // while that box is open, and moving it fails.
  const auto grade = storage_->addAttributeRegion(tavri::ms::ObjectName("Grade"), 0);
  ASSERT_TRUE(storage_->addAttributeValueRegion(*grade, tavri::ms::ObjectName("High"))->addRegion(a_));
  const auto low = storage_->addAttributeValueRegion(*grade, tavri::ms::ObjectName("Low"));
  const auto root = storage_->getRootRegion();
  // The word also names the new region, so the parent's name tells below which round moved A.
  // "Dialog" must come first, because "Warning" takes A away from the root.
  for (const char* when : {"Dialog", "Warning"}) {
    // Created anew in each round, since the round before removed its own.
    const auto c = root->createSubRegion("C2", tavri::ms::SpotList{9, 20, 21});
    ASSERT_TRUE(low->addRegion(c));
    tree()->updateTree();
    tree()->setSelected({a_, c});
    const auto choose = regionControlTestChooseParent("Regions", when, nullptr);
    tavri::test::ScriptedPrompts prompts;
    tavri::test::answerDialogs(prompts, {[&](QDialog* dialog) {
      // Removed before choose() accepts the dialog, so the move carries on with a selection whose
      // second region is gone.
      if (std::string(when) == "Dialog") storage_->removeObject(*c);
      choose(dialog);
    }});
    if (std::string(when) == "Warning") {
      // The callback runs while the warning box is open, between the creation of the new region
      // and the moving of C2.
      prompts.answer(QMessageBox::Ok, [&] {
        if (c->exists()) storage_->removeObject(*c);
      });
    }
    // Answers the error box. In the "Warning" round it is the second queued answer, after the one
    // for the warning.
    prompts.answer(QMessageBox::Ok);
    control_->onMoveToNewRegion();
    ASSERT_EQ(tavri::test::dialogsAsked(prompts), 1u) << when;
    ASSERT_FALSE(prompts.boxes().empty()) << when;
    EXPECT_EQ(prompts.boxes().back().title, "Error") << when;
    // A bulk change left open by the failure would hold back the notifications of later changes,
    // so both the project and the loaded list are checked.
    EXPECT_FALSE(storage_->isInBulkChange()) << when;
    EXPECT_FALSE(model_.getRegions().isInBulkChange()) << when;
    if (std::string(when) == "Dialog") {
      EXPECT_EQ(prompts.boxes().size(), 1u) << "stopped before anything changed";
      EXPECT_EQ(a_->getParent()->getId(), root->getId());
    } else {
      EXPECT_EQ(a_->getParent()->getName().toString(), "Warning") << "A moved before C failed";
      const auto selected = tree()->getSelectedRegions();
      // C2 no longer exists, so just the region that did move is selected again.
      ASSERT_EQ(selected.size(), 1u);
      EXPECT_TRUE(isSameStorageObjectNullSafe(selected[0], a_));
    }
  }
}

// A has the grade "High" and Wide has "Low", so moving A below Wide must cost A its value. The
// user is asked before that happens.
TEST_F(RegionControlTest, MovingAgainstAttributeValuesAsksFirst) {
  const auto wide =
      storage_->getRootRegion()->createSubRegion("Wide", tavri::ms::SpotList{0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  const auto grade = storage_->addAttributeRegion(tavri::ms::ObjectName("Grade"), 0);
  ASSERT_TRUE(storage_->addAttributeValueRegion(*grade, tavri::ms::ObjectName("High"))->addRegion(a_));
  ASSERT_TRUE(storage_->addAttributeValueRegion(*grade, tavri::ms::ObjectName("Low"))->addRegion(wide));
  tree()->updateTree();
  const std::size_t regionCount = storage_->getRootRegion()->getSubRegions().size();

  // No goes first, because it has to leave everything in place for the Yes round.
  for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
    tree()->setSelected({a_});
    tavri::test::ScriptedPrompts prompts;
    tavri::test::answerDialogs(prompts, {regionControlTestChooseParent("Wide", "Graded", nullptr)});
    prompts.answer(answer);
    // After Yes a second box reports that the new region got no value of its own; after No there
    // is nothing more to answer.
    if (answer == QMessageBox::Yes) prompts.answer(QMessageBox::Ok);
    control_->onMoveToNewRegion();
    ASSERT_GE(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0].text, "Not all region attributes can be preserved. Do you want to continue?");
    if (answer == QMessageBox::Yes) {
      // "Low" decides the grade below "Wide", so the new region cannot take "High".
      ASSERT_EQ(prompts.boxes().size(), 2u);
      EXPECT_EQ(prompts.boxes()[1].title, "Warning");
      EXPECT_TRUE(prompts.boxes()[1].text.startsWith("Not all attributes could be assigned to the new region."));
    } else {
      ASSERT_EQ(prompts.boxes().size(), 1u);
      EXPECT_EQ(a_->getParent()->getId(), storage_->getRootRegion()->getId()) << "nothing changed";
      // The new region must not be left behind at the root when the user declines.
      EXPECT_EQ(storage_->getRootRegion()->getSubRegions().size(), regionCount);
      EXPECT_TRUE(wide->getSubRegions().empty());
    }
  }
  // Below "Wide" the region takes the value of its new place.
  EXPECT_EQ(a_->getParent()->getName().toString(), "Graded");
  EXPECT_EQ(grade->getValueOfRegion(*a_, true)->getName().toString(), "Low");
}

// The filter returns true for an object it refuses. It needs no side panel, so a small project in
// a temporary folder is enough.
TEST(RegionMoveFilterTest, RefusesTheMovedSubtreesOtherKindsAndRegionsLackingSpots) {
  tavri::test::TempDir folder;
  const auto storage = tavri::test::buildProject(folder.file("p.tvl"), {10}, std::vector<std::vector<float>>(10, {1}));
  const auto root = storage->getRootRegion();
  const auto moved = root->createSubRegion("Moved", tavri::ms::SpotList{0, 1});
  const auto below = moved->createSubRegion("Below", tavri::ms::SpotList{0, 1});
  const auto deeper = below->createSubRegion("Deeper", tavri::ms::SpotList{0, 1});
  const auto holder = root->createSubRegion("Holder", tavri::ms::SpotList{0, 1, 2});
  const auto lacking = root->createSubRegion("Lacking", tavri::ms::SpotList{1, 2});
  const auto attribute = storage->addAttributeRegion(tavri::ms::ObjectName("Grade"), 0);
  const auto value = storage->addAttributeValueRegion(*attribute, tavri::ms::ObjectName("High"));

  // A parent must hold spots 0 and 1. Holder {0, 1, 2} does; Lacking {1, 2} misses 0. Below and
  // Deeper hold both but lie inside the moved region, so they are refused all the same.
  RegionMoveFilter filter({moved}, tavri::ms::SpotList{0, 1});
  // Asked parents first, as the region tree does.
  const std::vector<std::pair<tavri::ms::StorageObjectPtr, bool>> cases{
      {root, false},    {moved, true},     {below, true},  {deeper, true}, {holder, false},
      {lacking, true},  {attribute, true}, {value, true},  {nullptr, true}};
  // One filter object answers the whole list, so the order of the cases is part of the test: Moved
  // is asked before Below, and Below before Deeper.
  for (const auto& [object, refused] : cases) {
    EXPECT_EQ(filter(object), refused) << (object ? object->getName().toString() : "null");
  }
}

// Unlike a move, creating a region leaves its sources where they are and loads the result.
TEST_F(RegionControlTest, NewRegionFromTheSelectionUnitesTheSpotsAndIsLoaded) {
  tree()->setSelected({a_, c_});
  tavri::test::ScriptedPrompts prompts;
  tavri::test::answerDialogs(prompts, {[](QDialog* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Create new region");
    auto* comments = dialog->findChild<QPlainTextEdit*>();
    ASSERT_NE(comments, nullptr);
    comments->setPlainText("Both sides");
    tavri::test::acceptSaveDialog(dialog, "A and C");
  }});
  control_->onCreateNewRegion();
  ASSERT_EQ(tavri::test::dialogsAsked(prompts), 1u);
  ASSERT_EQ(model_.getRegions().size(), 1u);
  EXPECT_EQ(model_.getRegions().at(0)->getSpots().size(), 20u) << "spot 9 once";
  EXPECT_EQ(title(), "Regions: A and C");
  EXPECT_EQ(model_.getRegions().at(0)->getRegion()->getMetaValue("Comments"), "Both sides");
}

// A keeps "High" throughout and C's value changes from case to case. The new region gets a value
// when both agree; otherwise it gets none and a warning says so.
TEST_F(RegionControlTest, ANewRegionTakesOnlyTheAttributeValuesItsSourcesShare) {
  const auto grade = storage_->addAttributeRegion(tavri::ms::ObjectName("Grade"), 0);
  const auto high = storage_->addAttributeValueRegion(*grade, tavri::ms::ObjectName("High"));
  const auto low = storage_->addAttributeValueRegion(*grade, tavri::ms::ObjectName("Low"));
  ASSERT_TRUE(high->addRegion(a_));
  struct Case {
    const char* name;
    std::shared_ptr<tavri::ms::AttributeValueRegion> valueOfC;  // null: C has none
    const char* expected;                                      // empty: the new region has none
  };
  // The cases build on each other: C gets "High", then "Low", then loses its value.
  for (const Case& test : {Case{"Same", high, "High"}, Case{"Differing", low, ""}, Case{"Missing", nullptr, ""}}) {
    if (test.valueOfC) {
      ASSERT_TRUE(test.valueOfC->addRegion(c_));
    } else {
      // Relies on the case before having given C a value; run first, this would dereference null.
      grade->getValueOfRegion(*c_, false)->removeRegion(c_);
    }
    tree()->setSelected({a_, c_});
    tavri::test::ScriptedPrompts prompts;
    tavri::test::answerDialogs(prompts, 
        {[&](QDialog* dialog) { tavri::test::acceptSaveDialog(dialog, test.name); }});
    // An answer is queued just where the warning is expected, so a box in the "Same" case would
    // find none prepared.
    if (*test.expected == '\0') prompts.answer(QMessageBox::Ok);
    control_->onCreateNewRegion();
    ASSERT_EQ(tavri::test::dialogsAsked(prompts), 1u) << test.name;
    // Each case leaves its region loaded, so the newest is the last one: index 0, then 1, then 2.
    const int last = static_cast<int>(model_.getRegions().size()) - 1;
    const auto created = std::dynamic_pointer_cast<tavri::ms::Region>(model_.getRegions().at(last)->getRegion());
    ASSERT_TRUE(created) << test.name;
    const auto value = grade->getValueOfRegion(*created, false);
    EXPECT_EQ(value ? value->getName().toString() : "", test.expected) << test.name;
    if (*test.expected != '\0') {
      EXPECT_TRUE(prompts.boxes().empty()) << test.name;
    } else {
      ASSERT_EQ(prompts.boxes().size(), 1u) << test.name;
      EXPECT_EQ(prompts.boxes()[0].title, "Warning");
      EXPECT_EQ(prompts.boxes()[0].text,
                "Not all attributes could be assigned to the new region. Either the source regions have inconsistent "
                "attribute values or the new region has parent regions defining the attribute.");
    }
  }
}

// Clicks at pixel positions within A's row: the mark opens the colour dialog, the name beside it
// does not.
TEST_F(RegionControlTest, AClickOnARowsColourMarkColoursThatRegion) {
  a_->setColor("#ff0000");
  control_->onRegionCheckStateChanged(a_, true);
  // Held across both clicks, so a colour change has to update this model in place and not replace
  // it.
  RegionModel* loaded = model_.getRegions().at(0);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(control_.get()));
  const QModelIndex rowA = row("A");
  ASSERT_TRUE(rowA.isValid());
  const QRect rect = view()->visualRect(rowA);
  // The mark follows the check box, so the click skips the box and its spacing and lands 3 pixels
  // further in.
  const int checkWidth = view()->style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                         view()->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
  const QPoint mark(rect.left() + checkWidth + 3, rect.center().y());

  struct Click {
    QColor answer;  // invalid: the dialog is cancelled
    const char* stored;
  };
  // The first dialog is accepted with green. The second is cancelled and must leave that green
  // alone.
  for (const Click& click : {Click{QColor("#00ff00"), "#00ff00"}, Click{QColor(), "#00ff00"}}) {
    tavri::test::ScriptedPrompts prompts;
    prompts.answerColor(click.answer, &openingColor_);
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, mark);
    ASSERT_EQ(prompts.asked().size(), 1u) << "one colour dialog";
    EXPECT_EQ(a_->getColor(), click.stored);
    EXPECT_EQ(loaded->getColor(), QColor(click.stored)) << "the loaded region follows";
  }
  // Holds what the second dialog opened with: the green stored by the first click, not the red set
  // at the start.
  EXPECT_EQ(openingColor_, QColor("#00ff00")) << "the dialog opens with the region's colour";

  // The name beside the mark opens nothing.
  tavri::test::ScriptedPrompts prompts;
  QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(rect.center().x(), mark.y()));
  control_->onSelectColorForItem(rowA, 2);
  EXPECT_TRUE(prompts.asked().empty());
}

// A is just selected while B is also loaded, so the new colour has to reach the project, the
// loaded list and the selected list.
TEST_F(RegionControlTest, OneColourForTheSelectionIsOneChangeOfTheProject) {
  a_->setColor("#123456");
  control_->onRegionCheckStateChanged(b_, true);
  tree()->setSelected({a_, b_});
  ASSERT_EQ(model_.getSelectedRegions().size(), 2u);
  // Remembered because this test doesn't set it; C is not selected and must keep it.
  const std::string cColor = c_->getColor();
  // Starts after the setup, so the colour given to A above is not among the recorded
  // notifications.
  auto& updates = recordUpdates();
  {
    tavri::test::ScriptedPrompts prompts;
    prompts.answerColor(QColor("#0000ff"), &openingColor_);
    button("colorButton")->click();
    ASSERT_EQ(prompts.asked().size(), 1u);
  }

  EXPECT_EQ(openingColor_, QColor("#123456")) << "the first selected region's colour";
  EXPECT_EQ(a_->getColor(), "#0000ff");
  EXPECT_EQ(b_->getColor(), "#0000ff");
  EXPECT_EQ(c_->getColor(), cColor);
  EXPECT_EQ(model_.getRegions().at(0)->getColor(), QColor("#0000ff"));
  ASSERT_EQ(model_.getSelectedRegions().size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(model_.getSelectedRegions().at(static_cast<int>(i))->getColor(), QColor("#0000ff")) << i;
  }
  // Two regions changed, yet one notification arrives: the changes are bundled, and listeners
  // refresh once.
  EXPECT_THAT(updates, testing::ElementsAre(TavriLabModel::GLOBAL));

  // A cancelled dialog changes nothing.
  updates.clear();
  tavri::test::ScriptedPrompts cancel;
  cancel.answerColor(QColor());
  button("colorButton")->click();
  ASSERT_EQ(cancel.asked().size(), 1u);
  EXPECT_EQ(a_->getColor(), "#0000ff");
  EXPECT_TRUE(updates.empty());
}

// Loads A and C but selects B, so the bold rows show which list the editor was opened with.
TEST_F(RegionControlTest, TheAttributeEditorsOpenOverTheLoadedRegionsAsOneChange) {
  control_->onRegionCheckStateChanged(a_, true);
  control_->onRegionCheckStateChanged(c_, true);
  tree()->setSelected({b_});
  auto& updates = recordUpdates();
  QStringList bold;
  bool inBulkChange = false;
  tavri::test::ScriptedPrompts prompts;
  tavri::test::answerDialogs(prompts, 
      {[&](QDialog* dialog) {
         ASSERT_NE(qobject_cast<RegionAttributeEditor*>(dialog), nullptr) << dialog->metaObject()->className();
         // Read while the dialog is open, since the bulk change has ended by the time the click
         // returns.
         inBulkChange = storage_->isInBulkChange();
         auto* sheet = dialog->findChild<QTreeView*>();
         ASSERT_NE(sheet, nullptr);
         for (const char* name : {"A", "B", "C"}) {
           const QModelIndex index = tavri::test::regionTreeRow(*sheet->model(), name);
           if (index.data(Qt::FontRole).value<QFont>().bold()) bold.push_back(name);
         }
         // Even a rejected editor ends its bulk change, which is why one GLOBAL notification is
         // expected below.
         dialog->reject();
       },
       [](QDialog* dialog) {
         EXPECT_NE(qobject_cast<AttributeEditor*>(dialog), nullptr) << dialog->metaObject()->className();
         dialog->reject();
       }});

  button("tagButton")->click();
  ASSERT_EQ(tavri::test::dialogsAsked(prompts), 1u);
  EXPECT_TRUE(inBulkChange);
  EXPECT_FALSE(storage_->isInBulkChange());
  EXPECT_EQ(bold, QStringList({"A", "C"})) << "the loaded regions, not the selected one";
  EXPECT_THAT(updates, testing::ElementsAre(TavriLabModel::GLOBAL));

  button("attributeSettings")->click();
  // The script counts on from the first dialog, so 2 means that this click opened exactly one
  // more.
  EXPECT_EQ(tavri::test::dialogsAsked(prompts), 2u);
}

// Goes the whole way from a click in the row to the renamed region and back to the tree, with no
// updateTree() in between.
TEST_F(RegionControlTest, TheRowsEditActionOpensTheRegionsEditor) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(control_.get()));
  // repaint() draws at once, where update() would wait for the event loop, so the rows are painted
  // before the click is aimed at them.
  view()->viewport()->repaint();
  const QModelIndex rowB = row("B");
  ASSERT_TRUE(rowB.isValid());
  // The action's button sits at the right end of the row.
  const QPoint edit(view()->viewport()->width() - 10, view()->visualRect(rowB).center().y());
  tavri::test::ScriptedPrompts prompts;
  tavri::test::answerDialogs(prompts, {[](QDialog* dialog) {
    ASSERT_NE(qobject_cast<EditStorageObjectDialog*>(dialog), nullptr) << dialog->metaObject()->className();
    auto* name = dialog->findChild<QLineEdit*>("nameLineEdit");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "B");
    EXPECT_EQ(dialog->focusWidget(), name) << "the name field takes the focus";
    name->setText("Bee");
    dialog->accept();
  }});
  QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, edit);
  ASSERT_EQ(tavri::test::dialogsAsked(prompts), 1u);
  EXPECT_EQ(b_->getName().toString(), "Bee");
  EXPECT_TRUE(row("Bee").isValid()) << "the row follows the project";
}

// A group row stands for no region, so its edit action has nothing to rename and leads to the
// attribute settings.
TEST_F(RegionControlTest, TheEditActionOfAGroupRowOpensTheAttributeSettings) {
  const auto grade = storage_->addAttributeRegion(tavri::ms::ObjectName("Grade"), 0);
  ViewAttributeSync& sync = model_.getViewAttributeSync();
  // Showing the attribute as regions is what brings up the "Attributes" row looked for below. The
  // index is looked up by the attribute's id.
  sync.setUseAsRegion(sync.indexOfAttribute(sync.addAttribute(grade).getAttribute()->getId()), true);
  tree()->updateTree();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(control_.get()));
  view()->viewport()->repaint();
  const QModelIndex group = row("Attributes");
  ASSERT_TRUE(group.isValid()) << tavri::test::regionTreeOfferedRows(*view()->model()).join(" ").toStdString();
  // The precondition for this path: a row with a region would open the region's own editor.
  ASSERT_FALSE(tree()->getRegion(group));
  tavri::test::ScriptedPrompts prompts;
  tavri::test::answerDialogs(prompts, {[](QDialog* dialog) {
    EXPECT_NE(qobject_cast<AttributeEditor*>(dialog), nullptr) << dialog->metaObject()->className();
    dialog->reject();
  }});
  const QPoint edit(view()->viewport()->width() - 10, view()->visualRect(group).center().y());
  QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, edit);
  EXPECT_EQ(tavri::test::dialogsAsked(prompts), 1u);
}

// Checks the drawn pixels, because an editor can exist with the right text and still be misplaced
// or painted over.
TEST_F(RegionControlTest, ShowsARowsNameEditorInPlace) {
  // Pure red, so that the mark's pixels can be counted by an exact comparison.
  a_->setColor("#ff0000");
  tree()->updateTree();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(control_.get()));
  const QModelIndex rowB = row("B");
  view()->setCurrentIndex(rowB);
  view()->edit(rowB);
  // Item views create their editors as children of the viewport, so the search starts there.
  auto* editor = view()->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(), "B");

  const QImage shot = control_->grab().toImage();
  QDir().mkpath(TAVRI_SIDEPANEL_TEST_OUTPUT_DIR);
  shot.save(QString(TAVRI_SIDEPANEL_TEST_OUTPUT_DIR) + "/region-section-name-editor.png");
  // Row rectangles and the editor's geometry are relative to the viewport, while the picture shows
  // the whole control, so points are mapped before a pixel is read.
  const auto inSection = [&](const QPoint& viewportPoint) {
    return view()->viewport()->mapTo(control_.get(), viewportPoint);
  };
  // A's colour mark is red; the editor covers B's name with its own white field.
  const QRect rectA = view()->visualRect(row("A"));
  int red = 0;
  // Scans the middle line of A's row over its first 40 pixels, enough to pass the check box and
  // reach the mark. At least 4 red pixels are needed.
  for (int x = rectA.left(); x < rectA.left() + 40; ++x) {
    if (shot.pixelColor(inSection(QPoint(x, rectA.center().y()))) == QColor(255, 0, 0)) ++red;
  }
  EXPECT_GT(red, 3);
  const QRect field = editor->geometry();
  // Taken 3 pixels inside the right edge, beyond the short text "B", so the pixel shows the
  // field's background and not a letter.
  EXPECT_EQ(shot.pixelColor(inSection(QPoint(field.right() - 3, field.center().y()))),
            editor->palette().base().color());
  view()->closePersistentEditor(rowB);
}

}  // namespace
