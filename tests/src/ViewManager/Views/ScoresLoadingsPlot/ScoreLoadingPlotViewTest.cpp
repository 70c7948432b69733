// The scores and loadings tab as the view manager places it, over a central model whose
// analyses, regions and bookmarks change as the program changes them; the user clicks the
// tool bar, picks in its boxes, drags in the chart and answers the dialogs.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

#include <QVTKOpenGLNativeWidget.h>
#include <vtkCamera.h>
#include <vtkChartXY.h>
#include <vtkPlot.h>
#include <vtkRenderer.h>

#include <gtest/gtest.h>

#include <cmath>

#include "Common/SaveImageDialog.h"
#include "ProgressReporting/ProgressReportDialog.h"
#include "Storage/SaveDialog/SaveStorageObjectDialog.h"
#include "src/Model/ComponentAnalysisModel.h"
#include "src/Model/ModelList.h"
#include "src/Model/RegionModel.h"
#include "src/Model/SpectrumModel.h"
#include "src/ViewManager/ViewManager.h"
#include "src/ViewManager/Views/ScoresLoadingsPlot/ScoreLoadingPlot.h"
#include "src/ViewManager/Views/ScoresLoadingsPlot/ScoreLoadingPlot3D.h"
#include "src/ViewManager/Views/ScoresLoadingsPlot/ScoreLoadingPlotView.h"
#include "src/ViewManager/Views/ScoresLoadingsPlot/VarianceBarPlot.h"
#include "tavri/ms/Bookmark.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/Region.h"
#include "tests/Storage/RegionTree/RegionTreeTestTools.h"
#include "tests/src/Model/RegionTestProject.h"
#include "tests/src/ViewManager/Views/AnimationRecordingUser.h"
#include "tests/src/ViewManager/Views/ScoresLoadingsPlot/ScoresTestProject.h"
#include "tests/src/VtkExtensions/Plots/ChartTesting.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace {

using tavri::test::ScriptedPrompts;

// Puts a whole ViewManager over the project's model and works the scores tab through tool bar
// clicks, keys in the boxes and drags in the chart. Widgets are found by object name, and what
// they show is compared with the model, the storage and saved files. The order of steps matters in
// several tests, because a redraw of the chart drops its selection.
class ScoreLoadingPlotViewTest : public tavri::test::ScoresTestProject {
protected:
  void SetUp() override {
    ScoresTestProject::SetUp();
    manager_.setup(&model_, false);
    tavri::test::showAndExpose(manager_);
    QTabBar* tabs = manager_.getTabs()->tabBar();
    // The enum value serves as the tab index both for the click and for the check after it, so it
    // has to match the order of the tabs.
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(ViewManager::SCORES_LOADINGS_PLOT).center());
    ASSERT_EQ(manager_.getTabs()->currentIndex(), ViewManager::SCORES_LOADINGS_PLOT);
    ASSERT_TRUE(view().isVisible() && view().height() > 0);
  }

  ScoreLoadingPlotView& view() { return *manager_.getScoreLoadingPlot(); }
  ScoreLoadingPlot& chart2d() { return *view().getScoreLoadingPlot(); }
  ScoreLoadingPlot3D& plot3d() { return *view().getScoreLoadingPlot3D(); }
  vtkChartXY& chart() { return *vtkChartXY::SafeDownCast(chart2d().getChart()); }
  QToolBar& toolBar() { return *view().getToolBar(); }
  // findChild gives null for a name that is not there, so a caller must know that the view has
  // built the action.
  QAction* action(const char* name) { return view().findChild<QAction*>(name); }
  QComboBox* box(const char* name) { return view().findChild<QComboBox*>(name); }
  void click(const char* name) { tavri::test::clickInToolBar(toolBar(), action(name)); }
  // Page 1 of the stack holds the hint.
  bool hintShown() { return view().findChild<QStackedWidget*>("stackedWidget")->currentIndex() == 1; }
  void select(double x0, double y0, double x1, double y1) {
    tavri::test::dragInChart(chart2d(), tavri::test::chartPixelOf(chart2d(), x0, y0),
                             tavri::test::chartPixelOf(chart2d(), x1, y1), 0);
  }
  /// Spots 37 and 38 of the scores.
  void selectTwoScores() { select(6.7, 3.3, 8.3, 2.7); }
  /// The loadings at 100 and 100.4.
  void selectTwoLoadings() { select(0.8, 1.3, 1.3, 0.8); }
  // A series keeps its points in the plot's input table, one row per point.
  int tableRows(int plot) { return static_cast<int>(chart().GetPlot(plot)->GetInput()->GetNumberOfRows()); }
  // True if some key of the bookmark starts with the prefix, which may be a group with its slash
  // or a full key. rfind from position 0 can match at the start of the key and nowhere else, so
  // the same text further inside does not count.
  bool hasGroup(const tavri::ms::Bookmark& bookmark, const std::string& prefix) {
    // Held in a local variable so that the values stay alive while the loop walks them.
    const tavri::ms::MetaInformation info = bookmark.getInfo();
    for (const auto& [key, value] : info.getValues()) {
      if (key.rfind(prefix, 0) == 0) return true;
    }
    return false;
  }

  // Works on the inherited model and, as a member of the derived class, is destroyed before it.
  ViewManager manager_;
};

TEST_F(ScoreLoadingPlotViewTest, WithoutAnAnalysisTheHintShowsAndTheToolBarIsDisabled) {
  ASSERT_TRUE(hintShown());
  auto* hint = view().findChild<QLabel*>("hintLabel");
  EXPECT_EQ(hint->text(), "To see a scores or loadings plot, load a ComponentAnalysis.");
  EXPECT_TRUE(hint->isVisible());
  EXPECT_GT(hint->width(), 0);
  EXPECT_FALSE(toolBar().isEnabled());
  // The axis boxes do not exist until an analysis has been shown, so no test may look into them
  // earlier.
  EXPECT_EQ(box("xAxisBox"), nullptr);

  showAnalysis(pca_);
  EXPECT_FALSE(hintShown());
  EXPECT_TRUE(toolBar().isEnabled());
  EXPECT_TRUE(chart2d().isVisible());
  EXPECT_GT(chart2d().height(), 0);
  EXPECT_EQ(box("xAxisBox")->currentText(), "1");
  EXPECT_EQ(box("yAxisBox")->currentText(), "2");
  EXPECT_EQ(box("zAxisBox")->currentText(), "3");
  // The third axis belongs to the 3-D plot, and the tab starts in 2-D.
  EXPECT_FALSE(box("zAxisBox")->isEnabled());
  EXPECT_EQ(tableRows(0), 100);
  tavri::test::keepPicture(manager_.grab().toImage(), "ScoreLoadingPlotView-tab");

  showAnalysis(nullptr);
  EXPECT_TRUE(hintShown());
  EXPECT_FALSE(toolBar().isEnabled());
}

// Region and spectra need scores selected in 2-D, m/z range and m/z images need loadings selected
// in 2-D. Spectra and images also need a spectra group. Colouring by region goes with scores in
// either dimension, recording with 3-D in either mode.
TEST_F(ScoreLoadingPlotViewTest, TheSelectionActionsFollowModeDimensionSelectionAndSpectraGroup) {
  showAnalysis(pca_);
  const char* const names[] = {"actionSave_as_Region", "actionCreate_Spectra_from_Selection", "actionSave_as_MzRange",
                               "actionCreate_m_z_Images", "actionEncode_Scores_by_Regioncolor", "actionRecord_Animation"};
  struct Case {
    const char* name;
    bool loadings;
    bool select;
    bool use3d;
    bool group;
    // Expected states in the order of the action names above.
    std::array<bool, 6> enabled;
  };
  const Case cases[] = {
      {"scores, nothing selected", false, false, false, true, {false, false, false, false, true, false}},
      {"scores, two selected", false, true, false, true, {true, true, false, false, true, false}},
      {"scores in 3-D", false, true, true, true, {false, false, false, false, true, true}},
      {"loadings, nothing selected", true, false, false, true, {false, false, false, false, false, false}},
      {"loadings, two selected", true, true, false, true, {false, false, true, true, false, false}},
      {"loadings in 3-D", true, true, true, true, {false, false, false, false, false, true}},
      {"scores without spectra group", false, true, false, false, {true, false, false, false, true, false}},
      {"loadings without spectra group", true, true, false, false, {false, false, true, false, false, false}},
  };
  // This pointer keeps the group alive while the model has none, so that it could be set again.
  const auto group = model_.getSpectraGroupModel().getSpectraGroup();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Back to 2-D first, because the drags below need the 2-D chart on screen.
    if (action("actionToggle_3D_plot")->isChecked()) click("actionToggle_3D_plot");
    // Index 0 of the box is scores and index 1 is loadings.
    tavri::test::chooseWithKeys(*box("displayModeBox"), c.loadings ? 1 : 0);
    const bool hasGroup = model_.getSpectraGroupModel().getSpectraGroup() != nullptr;
    if (hasGroup != c.group) {
      model_.getSpectraGroupModel().setSpectraGroup(c.group ? group : nullptr);
      settle();
    }
    // A change of the spectra group redraws nothing: the selection is made last.
    if (c.select) c.loadings ? selectTwoLoadings() : selectTwoScores();
    // Switched after the drag, since the 2-D chart is hidden in 3-D. The selection made there must
    // no longer enable the actions that work on it.
    if (c.use3d) click("actionToggle_3D_plot");
    for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(action(names[k])->isEnabled(), c.enabled[k]) << names[k];
    EXPECT_EQ(chart2d().isVisible(), !c.use3d);
    EXPECT_EQ(plot3d().isVisible(), c.use3d);
    EXPECT_EQ(box("ellipseBox")->isEnabled(), !c.use3d);
    EXPECT_EQ(box("zAxisBox")->isEnabled(), c.use3d);
  }
}

TEST_F(ScoreLoadingPlotViewTest, TwoComponentsOfAnNmfOfferNeitherThe3DPlotNorTheBars) {
  showAnalysis(pca_);
  // Bars and 3-D plot are both switched on with the PCA, so that the NMF has to uncheck them and
  // not just disable them.
  click("actionShow_Variance_Plot");
  click("actionToggle_3D_plot");
  ASSERT_TRUE(view().getVarianceBarPlot()->isVisible());
  showAnalysis(nmf_);
  EXPECT_FALSE(action("actionToggle_3D_plot")->isEnabled());
  EXPECT_FALSE(action("actionToggle_3D_plot")->isChecked());
  EXPECT_FALSE(action("actionShow_Variance_Plot")->isEnabled());
  EXPECT_FALSE(action("actionShow_Variance_Plot")->isChecked());
  EXPECT_FALSE(view().getVarianceBarPlot()->isVisible());
  // Index -1 means that nothing is chosen: there is no third component to offer. With a single
  // component the y box below ends the same way.
  EXPECT_EQ(box("zAxisBox")->currentIndex(), -1);
  EXPECT_TRUE(chart2d().isVisible());
  EXPECT_EQ(tableRows(0), 100);

  showAnalysis(one_);
  EXPECT_EQ(box("yAxisBox")->currentIndex(), -1);
  EXPECT_EQ(chart().GetNumberOfPlots(), 0) << "one component draws nothing";
}

TEST_F(ScoreLoadingPlotViewTest, ARegionColourRefreshesOnlyScoresByRegionAndOnceAfterABulkChange) {
  RegionModel* a = showRegion(a_);
  showAnalysis(pca_);
  // Reads the colour a series is drawn with; the alpha value is left out.
  const auto colourOf = [&](int plot) {
    unsigned char rgba[4];
    chart().GetPlot(plot)->GetColor(rgba);
    return QColor(rgba[0], rgba[1], rgba[2]);
  };
  // Plain scores: a refresh would drop the selection.
  selectTwoScores();
  a->setColor(QColor(0, 128, 0));
  EXPECT_FALSE(chart2d().isSelectionEmpty()) << "plain scores are not redrawn";

  click("actionEncode_Scores_by_Regioncolor");
  // Plot 0 is the main series and plot 1 that of region A, whose colour is followed from here on.
  ASSERT_EQ(chart().GetNumberOfPlots(), 2);
  EXPECT_EQ(colourOf(1), QColor(0, 128, 0));
  a->setColor(QColor(255, 0, 0));
  EXPECT_EQ(colourOf(1), QColor(255, 0, 0));

  ModelList<RegionModel>& regions = model_.getRegions();
  // Until the end of the bulk change the chart keeps the old colour, although the region already
  // has the new one.
  regions.beginBulkChange();
  a->setColor(QColor(0, 0, 128));
  EXPECT_EQ(colourOf(1), QColor(255, 0, 0)) << "not inside the bulk change";
  regions.endBulkChange();
  EXPECT_EQ(colourOf(1), QColor(0, 0, 128)) << "once at its end";
}

TEST_F(ScoreLoadingPlotViewTest, ABookmarkKeepsTheChoicesTheRangesTheCameraAndAPicture) {
  // Made before an analysis is shown, so the view writes none of its keys. The end of the test
  // uses it to return to the hint.
  const auto empty = model_.createBookmark("Without analysis");
  EXPECT_FALSE(hasGroup(*empty, "ScoresLoadingsPlot/"));

  showAnalysis(pca_);
  // The box names components from 1, while the bookmark stores the index from 0: index 2 is shown
  // as 3 and saved as 2. The third component is left alone and is 2 as well, so two axes may share
  // a component.
  tavri::test::chooseWithKeys(*box("yAxisBox"), 2);
  tavri::test::chooseWithKeys(*box("ellipseBox"), 2);
  click("actionShow_Variance_Plot");
  const auto bookmark = model_.createBookmark("Scores");
  const tavri::ms::MetaInformation info = bookmark->getInfo();
  const std::pair<const char*, const char*> expected[] = {
      {"1stComponent", "0"}, {"2ndComponent", "2"}, {"3rdComponent", "2"}, {"VarianceEllipses", "2"},
      {"DisplayMode", "Scores"}, {"ColorEncode", "false"}, {"BarPlotEnabled", "true"}, {"3DPlotEnabled", "false"}};
  for (const auto& [key, value] : expected) {
    EXPECT_EQ(info.getValue(std::string("ScoresLoadingsPlot/") + key), value) << key;
  }
  // The chart writes its axis ranges into a group of its own inside the group of the view.
  EXPECT_TRUE(hasGroup(*bookmark, "ScoresLoadingsPlot/ScoreLoadingPlot/xMin"));
  // The camera is stored although the 3-D plot is switched off.
  EXPECT_FALSE(info.getValue("ScoresLoadingsPlot/3d-Plot/CameraSettings").empty());
  EXPECT_FALSE(bookmark->getImages().empty());

  // Another choice, then back through the bookmark.
  tavri::test::chooseWithKeys(*box("yAxisBox"), 1);
  // Axis, mode and bars now differ from the bookmark, so their checks below depend on the restore.
  tavri::test::chooseWithKeys(*box("displayModeBox"), 1);
  click("actionShow_Variance_Plot");
  model_.restoreBookmark(bookmark);
  settle();
  EXPECT_EQ(box("yAxisBox")->currentIndex(), 2);
  EXPECT_EQ(box("ellipseBox")->currentIndex(), 2);
  EXPECT_EQ(box("displayModeBox")->currentText(), "Scores");
  EXPECT_TRUE(action("actionShow_Variance_Plot")->isChecked());
  EXPECT_EQ(chart2d().getTitle(), "Scores Plot");

  // A display mode of another text restores scores.
  tavri::test::chooseWithKeys(*box("displayModeBox"), 1);
  // This is a copy, so the edited values have to be handed back through setInfo.
  tavri::ms::MetaInformation odd = bookmark->getInfo();
  // The mode is matched by its exact text. The small first letter matches no entry, so the box
  // ends at index -1 while the view falls back to SCORES.
  odd.setValue("ScoresLoadingsPlot/DisplayMode", "scores");
  bookmark->setInfo(odd);
  model_.restoreBookmark(bookmark);
  settle();
  EXPECT_EQ(view().getDisplayMode(), SCORES);
  EXPECT_EQ(box("displayModeBox")->currentIndex(), -1);
  EXPECT_EQ(chart2d().getTitle(), "Scores Plot");

  // A bookmark without an analysis shows none again: the hint, and nothing restored.
  model_.restoreBookmark(empty);
  settle();
  EXPECT_TRUE(hintShown());
}

TEST_F(ScoreLoadingPlotViewTest, AScreenshotWithTheBarsPutsThePlotAboveThemInTwoHalves) {
  showAnalysis(pca_);
  click("actionShow_Variance_Plot");
  ASSERT_GT(view().getVarianceBarPlot()->height(), 0);
  const QString file = QString::fromStdString(folder_.file("shot.png"));
  int maximumWidth = 0;
  int maximumHeight = 0;
  ScriptedPrompts prompts;
  // Answers are queued before the click that opens the dialogs, because the click does not return
  // until they are closed. They are used in order: first the size, then the file.
  prompts.answerDialog<SaveImageDialog>([&](SaveImageDialog& dialog) {
    auto* width = dialog.findChild<QSpinBox*>("widthBox");
    auto* height = dialog.findChild<QSpinBox*>("heightBox");
    maximumWidth = width->maximum();
    maximumHeight = height->maximum();
    auto* keep = dialog.findChild<QCheckBox*>("checkBox");
    if (keep->isChecked()) QTest::mouseClick(keep, Qt::LeftButton);
    for (auto [box, text] : {std::pair{width, "400"}, std::pair{height, "601"}}) {
      // Selecting the old number first makes the typed one replace it.
      box->selectAll();
      QTest::keyClicks(box, text);
    }
    QTest::mouseClick(dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Save), Qt::LeftButton);
  });
  prompts.answerFile(file);
  click("actionSave_Screenshot");
  EXPECT_EQ(maximumWidth, 1920);
  EXPECT_EQ(maximumHeight, 1080);
  const QImage saved(file);
  ASSERT_FALSE(saved.isNull());
  // The plot and the bars get equal heights: 601 / 2 is cut to 300, and twice 300 makes a picture
  // of 600 rows.
  EXPECT_EQ(saved.size(), QSize(400, 600));
  tavri::test::keepPicture(saved, "ScoreLoadingPlotView-screenshot");
  // The bars fill much of the lower half with blue; the crosses above are thin.
  const QRgb blue = qRgb(0, 0, 255);
  // The halves are rows 0 to 299 and 300 to 599. The 10000 blue pixels asked of the lower one are
  // a twelfth of its 120000, more than thin crosses would give.
  const int upper = tavri::test::countNear(saved, blue, 60, QRect(0, 0, 400, 300));
  const int lower = tavri::test::countNear(saved, blue, 60, QRect(0, 300, 400, 300));
  EXPECT_GT(lower, 10000);
  EXPECT_GT(upper, 100);
  EXPECT_LT(upper, lower / 4);

  // A picture cannot be written into a folder that does not exist, which leads to the warning.
  const QString unwritable = QString::fromStdString(folder_.file("missing/shot.png"));
  prompts.answerDialog<SaveImageDialog>([](SaveImageDialog& dialog) {
    QTest::mouseClick(dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Save), Qt::LeftButton);
  });
  prompts.answerFile(unwritable);
  prompts.answer(QMessageBox::Ok);
  click("actionSave_Screenshot");
  // Two prompts come from the first screenshot and two from the second; the warning follows as
  // number 4, counted from 0.
  ASSERT_EQ(prompts.asked().size(), 5u);
  EXPECT_EQ(prompts.asked()[4].kind, ScriptedPrompts::Kind::Warning);
  EXPECT_EQ(prompts.asked()[4].title, "Warning");
  EXPECT_EQ(prompts.asked()[4].text, "Unable to save screenshot:\r\n" + unwritable);
}

TEST_F(ScoreLoadingPlotViewTest, RecordingIsOfferedIn3DOnlyAndTheSettingsTurnRateReachesTheCloud) {
  showAnalysis(pca_);
  EXPECT_FALSE(action("actionRecord_Animation")->isEnabled());
  click("actionToggle_3D_plot");
  ASSERT_TRUE(plot3d().isVisible());
  ASSERT_GT(plot3d().getRenderWidget()->height(), 0);
  {
    // The inner block ends this scripted user before the camera is tested. It cancels the options,
    // since the opening of the dialog is what counts here.
    tavri::test::AnimationRecordingUser user({.cancelOptions = true});
    click("actionRecord_Animation");
    EXPECT_TRUE(user.sawOptions) << "the recording dialog opened";
  }
  // Set on the manager and not on the plot: the key press below shows that the value is passed on
  // to the 3-D plot.
  manager_.setTurnRate(40);
  vtkCamera* camera = plot3d().getRenderer()->GetActiveCamera();
  // Vector from the focal point to the camera, read anew at each call through the captured
  // pointer.
  const auto direction = [camera] {
    double p[3];
    double f[3];
    camera->GetPosition(p);
    camera->GetFocalPoint(f);
    return std::array<double, 3>{p[0] - f[0], p[1] - f[1], p[2] - f[2]};
  };
  const auto before = direction();
  QTest::keyClick(plot3d().getRenderWidget(), Qt::Key_Right, Qt::ControlModifier);
  const auto after = direction();
  const double dot = before[0] * after[0] + before[1] * after[1] + before[2] * after[2];
  const double norms = std::sqrt((before[0] * before[0] + before[1] * before[1] + before[2] * before[2]) *
                                 (after[0] * after[0] + after[1] * after[1] + after[2] * after[2]));
  // The cosine of 40 degrees is about 0.77, far enough from 1 that rounding cannot push the
  // argument out of the range of acos.
  EXPECT_NEAR(std::acos(dot / norms) * 180 / M_PI, 40, 1e-6);
}

TEST_F(ScoreLoadingPlotViewTest, SelectedLoadingsAreSavedAsMzIntervalsOfTheAnalysis) {
  showAnalysis(pca_);
  tavri::test::chooseWithKeys(*box("displayModeBox"), 1);
  selectTwoLoadings();
  ScriptedPrompts prompts;
  prompts.answerDialog<SaveStorageObjectDialog>([](SaveStorageObjectDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Save m/z intervals");
    EXPECT_EQ(dialog.findChild<QLabel*>("infoLabel")->text(), "Enter a name for the m/z intervals");
    auto* name = dialog.findChild<QLineEdit*>("saveNameBox");
    EXPECT_EQ(name->placeholderText(), "Enter a name");
    QTest::keyClicks(name, "Loadings pair");
    QTest::mouseClick(dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Save), Qt::LeftButton);
  });
  click("actionSave_as_MzRange");
  settle();
  std::shared_ptr<tavri::ms::MzRange> saved;
  // Looked up by name in the storage, so the test reads what was stored and not what the view
  // holds.
  for (const auto& range : model_.getStorage()->getMzRanges()) {
    if (range->getName().toString() == "Loadings pair") saved = range;
  }
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->getIntervals().size(), 2u);
  EXPECT_EQ(saved->getMetaValue("Tool/Name"), "Loadings Plot");
  // Components are recorded by their index from 0, so 0 and 1 are the first two, and the input by
  // the id of the analysis.
  EXPECT_EQ(saved->getMetaValue("Tool/Parameters/Component 1"), "0");
  EXPECT_EQ(saved->getMetaValue("Tool/Parameters/Component 2"), "1");
  EXPECT_EQ(saved->getMetaValue("Tool/Input Data/1"), pca_->getId());
}

// With colouring by region the drag selects both spots in two series, four points together. The
// new region must still hold 37 and 38 once each.
TEST_F(ScoreLoadingPlotViewTest, SelectedScoresBecomeARegionOfEachSpotOnceInTheDialogsColour) {
  showRegion(b_);
  showAnalysis(pca_);
  click("actionEncode_Scores_by_Regioncolor");
  // Spots 37 and 38 lie in the main series and in B's.
  selectTwoScores();
  // Kept to show that saving adds one region model, and to find it at this index afterwards.
  const std::size_t regionModels = model_.getRegions().size();
  ScriptedPrompts prompts;
  prompts.answerDialog<SaveStorageObjectDialog>([](SaveStorageObjectDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Save new Region from selection");
    EXPECT_EQ(dialog.findChild<QLabel*>("infoLabel")->text(), "Enter a name for the new Region");
    auto* name = dialog.findChild<QLineEdit*>("saveNameBox");
    EXPECT_EQ(name->placeholderText(), "Enter a name for the new Region");
    QTest::keyClicks(name, "Two scores");
    EXPECT_TRUE(dialog.findChild<QAbstractButton*>("colorButton")->isVisible());
    auto* tree = dialog.findChild<QTreeView*>("regionsTree");
    // A row in a collapsed branch has no place in the view, so the tree is expanded before a click
    // position is read from it.
    tree->expandAll();
    const QModelIndex root = tavri::test::regionTreeRow(*tree->model(), "Regions");
    // The clicked row becomes the parent of the new region, which is why the region is searched
    // among the children of the root below.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(root).center());
    QTest::mouseClick(dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Save), Qt::LeftButton);
  });
  click("actionSave_as_Region");
  settle();
  std::shared_ptr<tavri::ms::Region> saved;
  const auto storage = model_.getStorage();
  // A child need not be a Region; the cast would then give null and the check after the loop would
  // fail.
  for (const auto& child : storage->getChildRegions(*storage->getRootRegion())) {
    if (child->getName().toString() == "Two scores") saved = std::dynamic_pointer_cast<tavri::ms::Region>(child);
  }
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->getSpots().toVector(), (std::vector<std::uint64_t>{37, 38}));
  EXPECT_EQ(saved->getMetaValue("Created from name"), "PCA");
  EXPECT_EQ(saved->getColor(), "#ff0000") << "the dialog's colour";
  ASSERT_EQ(model_.getRegions().size(), regionModels + 1);
  EXPECT_EQ(model_.getRegions().at(static_cast<int>(regionModels))->getRegion(), saved);
}

TEST_F(ScoreLoadingPlotViewTest, LoadingSpectraShowsItsProgressInOneBulkChangeAndKeepsThoseBeforeACancel) {
  showAnalysis(pca_);
  select(6.7, 3.3, 9.3, 2.7);  // spots 37, 38 and 39
  ASSERT_EQ(chart2d().getSelectedRows().size(), 3u);
  ModelList<SpectrumModel>& spectra = model_.getSpectra();
  const std::size_t before = spectra.size();
  // The spies count the bulk changes: one begin and one end for a run, however many spectra it
  // adds and however it ends.
  QSignalSpy begins(&spectra, &ModelListBase::beginBulkChangeSignal);
  QSignalSpy ends(&spectra, &ModelListBase::endBulkChangeSignal);
  QString shownText;
  // Finds the visible progress dialog among the top-level windows, or gives null if there is none.
  const auto progress = [] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<ProgressReportDialog*>(widget); dialog && dialog->isVisible()) return dialog;
    }
    // A plain nullptr would give the lambda two different return types, which does not compile.
    return static_cast<ProgressReportDialog*>(nullptr);
  };
  // Runs in the middle of the loading, as a spectrum is added, which is when the dialog can be
  // seen. The first text found in a dialog with a height is kept; after the click returns the
  // dialog is gone.
  auto watch = QObject::connect(&spectra, &ModelListBase::added, [&] {
    if (ProgressReportDialog* dialog = progress(); dialog && shownText.isEmpty() && dialog->height() > 0) {
      shownText = dialog->labelText();
    }
  });
  click("actionCreate_Spectra_from_Selection");
  EXPECT_EQ(shownText, "Loading Spectra, please wait...");
  EXPECT_EQ(spectra.size(), before + 3);
  EXPECT_EQ(begins.size(), 1);
  EXPECT_EQ(ends.size(), 1);
  EXPECT_EQ(progress(), nullptr) << "the progress is gone at the end";
  QObject::disconnect(watch);

  // The user cancels while the second spectrum loads: the two loaded stay.
  ScriptedPrompts prompts;
  // Answers the question that the cancel button brings up, and has to be queued before the loading
  // starts.
  prompts.answer(QMessageBox::Yes);
  int added = 0;
  watch = QObject::connect(&spectra, &ModelListBase::added, [&] {
    // Acts on the second spectrum alone. That one is already in the list when the signal comes, so
    // it is kept.
    if (++added != 2) return;
    ProgressReportDialog* dialog = progress();
    // Inside a lambda a failed ASSERT leaves the lambda and not the test; here it keeps the click
    // from using a null dialog.
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
  });
  click("actionCreate_Spectra_from_Selection");
  // Left connected, this handler would count along in the next run, where the counter starts from
  // 0 again.
  QObject::disconnect(watch);
  // Three spectra from the first run and two from the cancelled one.
  EXPECT_EQ(spectra.size(), before + 5);
  EXPECT_EQ(begins.size(), 2);
  EXPECT_EQ(ends.size(), 2);
  ASSERT_TRUE(prompts.asked().size() == 1 && prompts.asked()[0].text == "Do you really want to cancel?");

  // Another analysis shown meanwhile ends the loading: no row goes through the new one.
  added = 0;
  watch = QObject::connect(&spectra, &ModelListBase::added, [&] {
    // Changes the analysis from within the loading, after its first spectrum. The remaining
    // selected rows belong to the PCA and mean nothing for the new analysis.
    if (++added == 1) showAnalysis(nmf_);
  });
  click("actionCreate_Spectra_from_Selection");
  QObject::disconnect(watch);
  // The one spectrum added before the change stays, and the check below shows that the bulk change
  // is closed on this way out too.
  EXPECT_EQ(spectra.size(), before + 6);
  EXPECT_EQ(ends.size(), 3);
}

}  // namespace
