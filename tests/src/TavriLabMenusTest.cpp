/*
 * Checks the main window's menus against literal expectations: each listed entry's text, shortcut
 * and enabled state, the order of the menus, and the dialog that each analysis entry opens. The
 * tests share the fixture's window and model, and opening a project is what divides the checks:
 * expectations for a window without a project have to run first, because the same window is then
 * checked again with the project loaded.
 */
#include "tests/src/TavriLabTesting.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using tavri::test::ScriptedPrompts;
// One expected menu entry. Rows without an object name are looked up by text alone, so that text
// should be unique among the actions; "Segmentation" and "Classification" occur more than once and
// therefore need their object names.
struct TavriLabMenuEntry {
  const char* objectName;  // empty: found by its text
  const char* text;
  // Compared with QKeySequence::toString(), whose default is the portable form, so "Ctrl+O" is
  // spelled the same on every platform. An empty string demands that the entry has no shortcut.
  const char* shortcut;
  // The action's own flag, not whether a user can reach it: menuTools is off before an open while
  // actionToolROC inside it is already on.
  bool enabledBefore;
  bool enabledAfter;
};

// Opened project without optical image: its two Import entries go off.
const TavriLabMenuEntry TavriLabMenuEntries[] = {
    {"menuNew", "New", "", true, true},
    {"actionTofProject", "Data set", "", true, true},
    {"actionBatch", "Batch Importer", "", true, true},
    {"actionOpen", "Open", "Ctrl+O", true, true},
    {"menuImport", "Import", "", false, true},
    {"actionRastovue_result_list", "Rastovue result list", "", true, true},
    {"actionMzRange_from_CSV", "m/z intervals from CSV or clipboard", "", true, true},
    {"actionOther_h5_File", "Objects From Another Tavri Lab File", "", true, true},
    {"actionCo_Register_New_Image", "Optical Image (Co-Register new image)", "", true, false},
    {"actionRegionImport", "Region (Tavri Exchange Format)", "", true, false},
    {"", "Create 3D Object", "", false, true},
    {"actionReport_table", "Tavri Report Table", "", false, true},
    {"actionSettings", "Tavri Lab Settings", "", true, true},
    {"actionFile_Properties", "File Properties", "", false, true},
    {"actionManage_Tags_and_Filters", "Manage Tags and Filters", "", false, true},
    {"actionExit", "Exit", "Ctrl+Q", true, true},
    {"actionSave_As_Default_Profile", "Save As Default Profile", "", true, true},
    {"actionSave_Profile", "Save Profile", "", true, true},
    {"actionDelete_Current_Profile", "Delete Current Profile", "", true, true},
    {"menuPipelines", "Pipelines", "", false, true},
    {"actionSegmentation", "Segmentation", "", true, true},
    {"actionPipelineClassification", "Classification", "", true, true},
    {"menuTools", "Tools", "", false, true},
    {"actionToolNormalization", "Normalization to Peak", "", true, true},
    {"actionStructure_Detection", "Find Structured m/z values (DEV)", "", true, true},
    {"actionToolPeakPicking", "Find Peaks", "", true, true},
    {"actionToolPeakRefinement", "Move Peaks to Local Max", "", true, true},
    {"actionToolPearssonCorrelation", "Find Co-Localized m/z Values", "", true, true},
    {"actionToolROC", "Find Discriminative m/z Values (ROC)", "", true, true},
    {"actionToolHypothesisTests", "Hypothesis Tests", "", true, true},
    {"actionToolClustering", "Segmentation", "", true, true},
    {"actionToolMatrixFactorization", "Component Analysis", "", true, true},
    {"actionToolProjection", "PCA Projection (DEV)", "", true, true},
    {"menuToolClassification", "Classification", "", true, true},
    {"actionToolClassificationTrain", "Training", "", true, true},
    {"actionToolClassificationValidate", "Validation", "", true, true},
    {"actionToolClassificationClassify", "Classification", "", true, true},
    {"actionAbout", "About", "", true, true},
    {"actionHelp", "Help", "F1", true, true},
    {"actionTavri_Resource_Center", "Tavri Resource Center", "", true, true},
    {"actionCheck_for_Updates", "Check for Updates", "", true, true},
    {"actionShow_Log", "Show Log", "F5", true, true},
    {"", "Segmentation Fault", "", true, true},
    {"", "Uncaught Exception", "", true, true},
    {"", "Show Test Dialog", "", true, true},
    {"", "Unload Current File", "", true, true},
    {"", "Dump registry", "", true, true},
    {"", "Restore registry", "", true, true},
    {"", "Open Log Console", "", true, true},
};

TEST_F(TavriLabTest, MenuEntriesHaveTheirTextsShortcutsAndStatesBeforeAndAfterAnOpen) {
  auto check = [&](bool opened) {
    for (const auto& entry : TavriLabMenuEntries) {
      SCOPED_TRACE(std::string(entry.objectName) + " " + entry.text + (opened ? " after" : " before"));
      // Tests the first character: an empty name starts with the terminating zero and selects the
      // lookup by text.
      QAction* found = *entry.objectName ? action(entry.objectName) : actionWithText(entry.text);
      // A fatal failure returns from the lambda only, so a missing entry skips the remaining rows
      // of this pass, but the test itself goes on.
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(found->text(), entry.text);
      EXPECT_EQ(found->shortcut().toString(), entry.shortcut);
      EXPECT_EQ(found->isEnabled(), opened ? entry.enabledAfter : entry.enabledBefore);
    }
  };
  check(false);
  open(project("p.tvl"));
  // Stops here if no project was loaded; otherwise the second pass would report many wrong states
  // for that single cause.
  ASSERT_NE(model_.getStorage(), nullptr);
  check(true);
}

TEST_F(TavriLabTest, MenusStandInOrderWithCreate3DObjectBeforeTheSeparatorAfterImport) {
  std::vector<QString> bar;
  for (const auto* entry : window_->menuBar()->actions()) bar.push_back(entry->text());
  // ElementsAre fixes count as well as order, so an added menu fails here until it is listed.
  EXPECT_THAT(bar, ElementsAre("File", "Profiles", "Pipelines", "Tools", "Help", "Developer"));
  // Empty strings stand for separators.
  EXPECT_THAT(texts(window_->findChild<QMenu*>("menuFile")),
              ElementsAre("New", "Open", "Open Recent", "", "Import", "Create 3D Object", "", "Tavri Report Table", "",
                          "Tavri Lab Settings", "File Properties", "Manage Tags and Filters", "", "Exit"));
  // No saved profiles: the menu ends with its separator.
  EXPECT_THAT(texts(window_->findChild<QMenu*>("menuProfiles")),
              ElementsAre("Save As Default Profile", "Save Profile", "Delete Current Profile", ""));
  // The segmentation entry is matched through its module's constant, while the table and the
  // dialog titles spell the name out and must be changed by hand if it changes.
  EXPECT_THAT(texts(window_->findChild<QMenu*>("menuTools")),
              ElementsAre("Normalization to Peak", "",
                          "Find Structured m/z values (DEV)", "Find Peaks", "Move Peaks to Local Max", "",
                          "Find Co-Localized m/z Values", "Find Discriminative m/z Values (ROC)", "Hypothesis Tests",
                          "", ModuleSegmentation::Name, "Component Analysis", "PCA Projection (DEV)",
                          "Classification"));
  // On macOS Qt moves entries with these roles into the application menu; an explicit role keeps
  // that independent of the entry's text.
  EXPECT_EQ(window_->findChild<QAction*>("actionExit")->menuRole(), QAction::QuitRole);
  EXPECT_EQ(window_->findChild<QAction*>("actionAbout")->menuRole(), QAction::AboutRole);
}

TEST_F(TavriLabTest, EveryAnalysisEntryRunsItsDialogOnlyWithAProject) {
  // Object name and expected dialog title. The title can differ from the menu text:
  // actionSegmentation reads "Segmentation" but opens "Segmentation Pipeline".
  const std::vector<std::pair<const char*, const char*>> entries = {
      {"actionToolNormalization", "Normalization to Peak"},
      {"actionStructure_Detection", "Find Structured m/z values (DEV)"},
      {"actionToolPeakPicking", "Find Peaks"},
      {"actionToolPeakRefinement", "Move Peaks to Local Max"},
      {"actionToolPearssonCorrelation", "Find Co-Localized m/z Values"},
      {"actionToolROC", "Find Discriminative m/z Values (ROC)"},
      {"actionToolHypothesisTests", "Hypothesis Tests"},
      {"actionToolClustering", "Segmentation"},
      {"actionToolMatrixFactorization", "Component Analysis"},
      {"actionToolProjection", "PCA Projection (DEV)"},
      {"actionToolClassificationTrain", "Training"},
      {"actionToolClassificationValidate", "Validation"},
      {"actionToolClassificationClassify", "Classification"},
      {"actionSegmentation", "Segmentation Pipeline"},
      {"actionPipelineClassification", "Classification Pipeline"}};
  tavri::test::ScriptedPrompts prompts;
  tavri::test::LogCapture log;
  // trigger() does nothing on a disabled action, but this one is enabled even without a project,
  // so the call reaches the handler, which has to refuse by itself: no dialog, one log message.
  action("actionToolROC")->trigger();
  EXPECT_TRUE(prompts.asked().empty());
  EXPECT_THAT(log.messages("TavriLab"), ElementsAre("actionToolROC needs an open project"));

  open(project("p.tvl"));
  std::vector<std::string> expected;
  for (const auto& [name, title] : entries) {
    // Registered before the trigger, because the dialog is answered while trigger() runs. Escape
    // dismisses it, so the loop can move on to the next entry.
    prompts.answerDialog<ModuleBase>([](ModuleBase& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    action(name)->trigger();
    expected.push_back(title);
  }
  std::vector<std::string> titles;
  for (const auto& asked : prompts.asked()) titles.push_back(asked.title.toStdString());
  // Comparing whole lists catches a missing, extra or misplaced dialog; nothing was asked before
  // the project was opened, so the first title belongs to the first entry.
  EXPECT_EQ(titles, expected);
  // The search covers all descendants of the window, so a dismissed analysis dialog still owned by
  // it would raise the count above one.
  EXPECT_EQ(window_->findChildren<QDialog*>().size(), 1u);  // only the notification area is left
}

}  // namespace
