// The analysis dialogs of the Tools and Pipelines menus, opened and answered as a user does: an
// OK with an input missing is refused with a text that says which input.
#include "tests/src/TavriLabTesting.h"

#include <QTreeView>

#include "Storage/RegionTree/RegionTreeView.h"
#include "Storage/RegionTree/RegionTreeWidget.h"

namespace {

using tavri::test::ScriptedPrompts;

// Each row drives one run of the test: menuPath says which dialog to open, typeResultName and
// checkFirstRegionOf say which inputs to fill beforehand, and the last two fields say which input
// the refusal has to name and in what words.
struct ToolsRefusalCase {
  const char* name;
  std::vector<const char*> menuPath;  // object names: the menu bar's menu, submenus, the entry
  bool typeResultName;
  // Use "" for none, not a null pointer: the test reads the first character to decide.
  const char* checkFirstRegionOf;  // a region tree of the dialog, or empty
  const char* missing;             // the refused input's object name
  const char* text;                // what the dialog says about it
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the struct's namespace;
// without it a failing case would be printed as raw bytes.
void PrintTo(const ToolsRefusalCase& c, std::ostream* out) { *out << c.name; }

// The rows also pin which input is named when several are missing. The first segmentation row
// fills nothing and expects the name, the second types a name and expects the regions, the third
// also checks a region and expects the m/z intervals.
const ToolsRefusalCase ToolsRefusalCases[] = {
    {"SegmentationWithoutName", {"menuTools", "actionToolClustering"}, false, "", "saveNameBox",
     "Enter a name for the result under \"Save As\""},
    {"SegmentationWithoutRegion", {"menuTools", "actionToolClustering"}, true, "", "regionTree",
     "Check at least one region in \"Regions\""},
    {"SegmentationWithoutMzIntervals", {"menuTools", "actionToolClustering"}, true, "regionTree", "mzRangeSelector",
     "Choose \"m/z Intervals\""},
    {"NormalizationWithoutPeak", {"menuTools", "actionToolNormalization"}, false, "", "peakWidget",
     "Enter the m/z value of the peak under \"Peak m/z\""},
    {"FindPeaksWithoutRegion", {"menuTools", "actionToolPeakPicking"}, true, "", "regionTree",
     "Check at least one region in \"Use Spectra From\""},
    {"MovePeaksWithoutRegion", {"menuTools", "actionToolPeakRefinement"}, true, "", "regionTree",
     "Check at least one region in \"Use Mean Spectrum from\""},
    {"CorrelationWithoutRegion", {"menuTools", "actionToolPearssonCorrelation"}, true, "", "imageRegionTree",
     "Check at least one region in \"Use m/z images of\""},
    {"HypothesisTestsWithoutMzIntervals", {"menuTools", "actionToolHypothesisTests"}, true, "", "mzRangeSelector",
     "Choose \"m/z Intervals\""},
    {"ComponentAnalysisWithoutRegion", {"menuTools", "actionToolMatrixFactorization"}, true, "", "regionTree",
     "Check at least one region in \"Regions\""},
    {"ProjectionWithoutAnalysis", {"menuTools", "actionToolProjection"}, true, "", "componentAnalysisBox",
     "Choose \"PCA\""},
    {"ClassifyWithoutRegion", {"menuTools", "menuToolClassification", "actionToolClassificationClassify"}, true, "",
     "regionTree", "Check at least one region in \"Use Spectra From\""},
    {"SegmentationPipelineWithoutRegion", {"menuPipelines", "actionSegmentation"}, true, "", "regionTree",
     "Check at least one region in \"Regions\""},
};

// GoogleTest builds a new fixture for every row, so each case starts with its own window, model
// and project folder.
class TavriLabToolsRefusal : public TavriLabTest, public testing::WithParamInterface<ToolsRefusalCase> {};

// Clicks the first row's check box of the dialog's region tree.
void toolsRefusalCheckFirstRegion(QDialog& dialog, const char* treeName) {
  auto* tree = dialog.findChild<RegionTreeWidget*>(treeName);
  ASSERT_NE(tree, nullptr) << treeName;
  RegionTreeView& view = *tree->getTreeView();
  const QModelIndex row = view.model()->index(0, 0);
  ASSERT_TRUE(row.isValid());
  const QRect rect = view.visualRect(row);
  ASSERT_TRUE(view.isVisible() && view.viewport()->rect().contains(rect.center()));
  // Half of this width past the row's left edge falls on the check box as long as the spacing is
  // less than the indicator: with 16 and 6 px the zone is 22 and the click lands 11 px in.
  const int zone = view.style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                   view.style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
  // The click goes to the viewport, not the view, because visualRect gives viewport coordinates.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(rect.left() + zone / 2, rect.center().y()));
  // Proves that the click hit the box and not just the row's text, which would leave the region
  // unchecked.
  ASSERT_FALSE(tree->getCheckedRegions().empty());
}

TEST_P(TavriLabToolsRefusal, AnOkWithAnInputMissingSaysWhichInput) {
  const ToolsRefusalCase& c = GetParam();
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  open(project("p.tvl"));
  // open() returns only once the queue is empty and no task is running, so tasks of the project's
  // opening can't be mistaken for the dialog's.
  const std::size_t scheduledBefore = TaskProcessor::instance().getQueuedTaskCount();

  ScriptedPrompts prompts;
  bool answered = false;
  // Registered before the menus are clicked, since the dialog has to be answered by the time the
  // last click returns: answered is checked right after it.
  prompts.answerDialog<ModuleBase>([&](ModuleBase& dialog) {
    answered = true;
    if (c.typeResultName) {
      auto* name = dialog.findChild<QLineEdit*>("saveNameBox");
      ASSERT_TRUE(name && name->isVisible() && name->height() > 0);
      QTest::mouseClick(name, Qt::LeftButton);
      QTest::keyClicks(name, "result");
    }
    if (*c.checkFirstRegionOf) toolsRefusalCheckFirstRegion(dialog, c.checkFirstRegionOf);
    auto* ok = dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
    ASSERT_TRUE(ok->isVisible() && ok->height() > 0);
    QTest::mouseClick(ok, Qt::LeftButton);

    EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
    auto* missing = dialog.findChild<QWidget*>(c.missing);
    ASSERT_NE(missing, nullptr) << c.missing;
    // The same text is expected twice, as the tooltip of the refused input and in the dialog's
    // label below.
    EXPECT_EQ(missing->toolTip().toStdString(), c.text);
    auto* said = dialog.findChild<QLabel*>("invalidInputLabel");
    ASSERT_NE(said, nullptr);
    EXPECT_TRUE(said->isVisible() && said->height() > 0 && said->width() > 0);
    EXPECT_EQ(said->text().toStdString(), c.text);
    // The refused OK leaves the dialog open, so it has to be closed here.
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });

  // Through the menus, as a user opens them.
  QMenuBar* bar = window_->menuBar();
  auto* menu = window_->findChild<QMenu*>(c.menuPath.front());
  ASSERT_NE(menu, nullptr);
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
  for (std::size_t step = 1; step < c.menuPath.size(); ++step) {
    ASSERT_TRUE(menu->isVisible()) << c.menuPath[step - 1];
    // For a submenu's name action() falls back to the QMenu's own menuAction, so menus and entries
    // can share one path.
    QAction* entry = action(c.menuPath[step]);
    ASSERT_NE(entry, nullptr) << c.menuPath[step];
    if (entry->menu()) {
      // A submenu is reached with the arrow keys.
      for (int key = 0; key < menu->actions().size() && menu->activeAction() != entry; ++key) {
        QTest::keyClick(menu, Qt::Key_Down);
      }
      // The key presses are bounded by the number of entries, so one that can't be reached fails
      // here instead of looping forever.
      ASSERT_EQ(menu->activeAction(), entry);
      QTest::keyClick(menu, Qt::Key_Right);
      // The next step looks in the submenu: for "Classify" step 1 opens menuToolClassification and
      // step 2 clicks the entry inside it.
      menu = entry->menu();
    } else {
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    }
  }
  EXPECT_TRUE(answered) << "no dialog came up";
  // The streamed part is evaluated only on failure, so front() is never called on an empty list.
  EXPECT_TRUE(prompts.boxes().empty()) << "a box came up: " << prompts.boxes().front().text.toStdString();
  EXPECT_EQ(TaskProcessor::instance().getQueuedTaskCount(), scheduledBefore);
  EXPECT_FALSE(TaskProcessor::instance().hasCurrentTask()) << "nothing was scheduled";
}

// The row names become test name suffixes, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Dialogs, TavriLabToolsRefusal, testing::ValuesIn(ToolsRefusalCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
