/*
 * Runs the view manager against a four-spot project and a scripted graphics driver, and checks its
 * tabs, its bookmarks and the wiring between its views. What the driver reports during setup
 * decides whether the VTK views and the other plots exist or the box plot stands alone. Tests that
 * need data open the project after setup, so the manager gets it through its connections to the
 * model. Bookmark tests save, change the live state or the stored info, then restore and compare.
 * The last test renders the stack view and counts pixels by colour.
 */
#include "src/ViewManager/ViewManager.h"

#include <QComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVTKOpenGLNativeWidget.h>

#include <gmock/gmock.h>

#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPNGWriter.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "src/Model/MzImageModel.h"
#include "src/Model/RegionModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/ViewManager/Managers/ItemManager.h"
#include "src/ViewManager/SpatialViewModelConnector.h"
#include "src/ViewManager/ViewItems/ViewDataCache.h"
#include "src/ViewManager/Views/StackView.h"
#include "src/ViewManager/Views/TileView.h"
#include "src/ViewManager/Views/View3D.h"
#include "tavri/ms/Bookmark.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ImageRecord.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tavri/utils/Logger.h"
#include "tests/src/ViewManager/SpotRowProject.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// A graphics driver as the test asks for: the report given, or no OpenGL context at all.
class ProbeViewManager : public ViewManager {
public:
  // An empty optional plays the part of a missing OpenGL context, so both outcomes of setup can be
  // tested whatever the machine offers.
  explicit ProbeViewManager(std::optional<std::string> driver) : driver_(std::move(driver)) {}
  // Counts the requests for a report, which lets a test prove that the driver was not asked at
  // all.
  int reports = 0;

protected:
  std::optional<std::string> reportGraphicsDriver() override {
    ++reports;
    return driver_;
  }

private:
  std::optional<std::string> driver_;
};

// Texts come in tab order, so comparing the list checks number, order and wording of the tabs
// together.
QStringList viewManagerTabTexts(const ViewManager& manager) {
  QStringList texts;
  for (int i = 0; i < manager.getTabs()->count(); ++i) texts << manager.getTabs()->tabText(i);
  return texts;
}

// Takes the first combo box found below the view and gives null if there is none. Callers use the
// result unchecked, so a view that gains another combo box may need a more exact search.
QComboBox* viewManagerDenoisingBox(QWidget* view) { return view->findChild<QComboBox*>(); }

// The fourth line is there to be dropped: only the first three may reach the log.
const char* const viewManagerDriverReport =
    "OpenGL vendor string:  Mesa\nOpenGL renderer string: llvmpipe\nOpenGL version string: 4.5\nGLSL versions: x\n";

class ViewManagerTest : public testing::Test {
protected:
  // The raster geometry of another test's project must not be taken for this one's.
  void SetUp() override { ViewDataCache::instance().clear(); }

  void openProject() {
    // Four spots, their cells side by side.
    model_.setStorage(tavri::test::buildSpotRow(folder_.file("p.tvl"), 50));
    // The groups are read from the storage set just before, so the two steps cannot be swapped.
    model_.getSpectraGroupModel().setSpectraGroup(model_.getStorage()->getSpectraGroups());
  }

  // Members are destroyed in reverse order: the model, with its hold on the storage, goes before
  // the folder that contains the project file. Keep the folder declared first.
  tavri::test::TempDir folder_;
  TavriLabModel model_{"Model", nullptr};
};

TEST_F(ViewManagerTest, HoldsTheViewsAndPlotsInFixedTabs) {
  ProbeViewManager manager(viewManagerDriverReport);
  tavri::test::LogCapture log;
  manager.setup(&model_, false);
  // The doubled ampersand is Qt's escape for a literal one; a single one would mark a keyboard
  // shortcut. tabText returns the text unresolved.
  EXPECT_THAT(viewManagerTabTexts(manager),
              ElementsAre("Stack View", "Tile View", "3D View", "Intensity Box Plot", "m/z Correlation Plot",
                          "Scores && Loadings Plot", "ROC Plot"));
  EXPECT_EQ(manager.getTabs()->widget(ViewManager::STACK_VIEW), manager.getStackView());
  EXPECT_EQ(manager.getTabs()->widget(ViewManager::TILE_VIEW), manager.getTileView());
  EXPECT_EQ(manager.getTabs()->widget(ViewManager::VIEW_3D), manager.getView3D());
  // No registration has been announced yet, and the 3D tab is enabled only by one.
  EXPECT_FALSE(manager.getTabs()->isTabEnabled(ViewManager::VIEW_3D));
  EXPECT_EQ(manager.getTabs()->widget(ViewManager::ROC_PLOT)->objectName(), "RocPlotTab");
  EXPECT_EQ(manager.objectName(), "ViewManager");
  EXPECT_TRUE(manager.getTabs()->documentMode());
  // The vendor, renderer and version lines of the driver's report, nothing else.
  EXPECT_THAT(log.messages("ViewManager"),
              ElementsAre("OpenGL vendor string:  Mesa", "OpenGL renderer string: llvmpipe",
                          "OpenGL version string: 4.5"));
}

TEST_F(ViewManagerTest, WithVtkDisabledOnlyTheBoxPlotIsThereAndNoDriverIsAsked) {
  ProbeViewManager manager(viewManagerDriverReport);
  manager.setup(&model_, true);
  EXPECT_THAT(viewManagerTabTexts(manager), ElementsAre("Intensity Box Plot"));
  EXPECT_EQ(manager.reports, 0);
  EXPECT_FALSE(manager.isVtkEnabled());
  EXPECT_EQ(manager.getConnector(), nullptr);
  // Nothing to save or restore, and settings go nowhere.
  openProject();
  // Added straight to the storage, since one made by the model's createBookmark would already hold
  // the model's own group.
  auto bookmark = model_.getStorage()->addBookmark(tavri::ms::ObjectName("B"), {}, {});
  manager.saveToBookmark(bookmark);
  manager.restoreBookmark(bookmark);
  manager.setBackgroundColors(Qt::white, Qt::white);
  manager.setTurnRate(5);
  manager.setRegionLineWidth(3);
  manager.onFileOpened();
  // The calls above must all get by without a connector, and saving must leave the bookmark as
  // empty as it was.
  EXPECT_TRUE(bookmark->getInfo().getValues().empty());
}

TEST_F(ViewManagerTest, WithoutAnOpenGlContextItWarnsAndShowsOnlyTheBoxPlot) {
  ProbeViewManager manager(std::nullopt);
  tavri::test::ScriptedPrompts prompts;
  // Queued before setup, because the message box comes up while setup is still running.
  prompts.answer(QMessageBox::Ok);
  manager.setup(&model_, false);
  // Stops the test here if no box was shown, as the next check reads the first one.
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].text,
            "Could not create OpenGL context. Make sure your graphic card / driver supports at least OpenGL 3.2.0");
  EXPECT_THAT(viewManagerTabTexts(manager), ElementsAre("Intensity Box Plot"));
}

TEST_F(ViewManagerTest, TheRealDriverReportNamesTheRenderer) {
  // The plain class asks the driver of the machine the test runs on, so this test needs a working
  // OpenGL context there.
  ViewManager manager;
  tavri::test::LogCapture log;
  manager.setup(&model_, false);
  const auto lines = log.messages("ViewManager");
  EXPECT_THAT(lines, testing::Contains(HasSubstr("OpenGL renderer string")));
}

TEST_F(ViewManagerTest, TheThreeDTabAndItsBookmarkStateFollowTheRegistration) {
  ProbeViewManager manager(viewManagerDriverReport);
  manager.setup(&model_, false);
  openProject();
  // Each call saves into a new bookmark, so a group in the second list cannot be left over from
  // the first save.
  const auto bookmarkGroups = [&] {
    auto bookmark = model_.getStorage()->addBookmark(tavri::ms::ObjectName("B"), {}, {});
    manager.saveToBookmark(bookmark);
    return bookmark->getInfo().getGroups();
  };
  // The m/z correlation plot keeps its state always; the ROC plot only with a curve.
  EXPECT_THAT(bookmarkGroups(), ElementsAre("BoxplotWidget", "MzCorrelationPlot", "StackView", "TileView", "Views"));
  // Switched on beforehand so that the registration change has something to reset.
  manager.getView3D()->onEnableClipWidget(true);
  manager.onRegistrationsChanged(model_.getInitialRegistration());
  EXPECT_TRUE(manager.getTabs()->isTabEnabled(ViewManager::VIEW_3D));
  EXPECT_EQ(manager.getView3D()->getPlaneMode(), 0);  // slicing and clipping reset
  EXPECT_THAT(bookmarkGroups(), ElementsAre("BoxplotWidget", "MzCorrelationPlot", "StackView", "TileView", "View3D", "Views"));
  // A null registration means there is none any more, and the tab is disabled again.
  manager.onRegistrationsChanged(nullptr);
  EXPECT_FALSE(manager.getTabs()->isTabEnabled(ViewManager::VIEW_3D));
}

// The name serves twice: as the value expected under ActiveTab, and as the suffix of the test's
// name, where GoogleTest accepts only letters, digits and underscores.
struct ActiveTabCase {
  int tab;
  const char* name;
};

class ViewManagerActiveTabTest : public ViewManagerTest, public testing::WithParamInterface<ActiveTabCase> {};

TEST_P(ViewManagerActiveTabTest, ABookmarkKeepsTheCurrentTab) {
  ProbeViewManager manager(viewManagerDriverReport);
  manager.setup(&model_, false);
  openProject();
  manager.getTabs()->setCurrentIndex(GetParam().tab);
  // Saved through the model, as the main window's bookmark actions do.
  const auto bookmark = model_.createBookmark("Views");
  ASSERT_NE(bookmark, nullptr);
  auto info = bookmark->getInfo();
  // Beside the model's own state and the views' groups.
  EXPECT_TRUE(info.hasGroup("Model"));
  EXPECT_TRUE(info.hasGroup("StackView"));
  EXPECT_TRUE(info.hasGroup("TileView"));
  info.enterGroup("Views");
  EXPECT_EQ(info.getValue("ActiveTab"), GetParam().name);
  // The tile view is none of the cases, so in each of them the restore has to move the tab.
  manager.getTabs()->setCurrentIndex(ViewManager::TILE_VIEW);
  manager.restoreBookmark(bookmark);
  EXPECT_EQ(manager.getTabs()->currentIndex(), GetParam().tab);
}

INSTANTIATE_TEST_SUITE_P(ViewManager, ViewManagerActiveTabTest,
                         testing::Values(ActiveTabCase{ViewManager::ROC_PLOT, "RocPlotTab"},
                                         ActiveTabCase{ViewManager::SCORES_LOADINGS_PLOT, "ScoresLoadingsPlotTab"},
                                         ActiveTabCase{ViewManager::STACK_VIEW, "StackViewTab"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewManagerTest, AnUnknownActiveTabRestoresTheViewsButKeepsTheTab) {
  ProbeViewManager manager(viewManagerDriverReport);
  manager.setup(&model_, false);
  openProject();
  auto bookmark = model_.getStorage()->addBookmark(tavri::ms::ObjectName("B"), {}, {});
  manager.saveToBookmark(bookmark);
  auto info = bookmark->getInfo();
  EXPECT_TRUE(info.hasGroup("StackView"));
  EXPECT_TRUE(info.hasGroup("TileView"));
  // Written at the top level, before the Views group is entered; inside that group the key would
  // be a different one.
  info.setValue("DenoisingState", viewManagerDenoisingBox(manager.getStackView())->itemText(1).toStdString());
  info.enterGroup("Views");
  info.setValue("ActiveTab", "NoSuchTab");
  // Back to the top level before the edited info is handed to the bookmark.
  info.leaveGroup();
  bookmark->setInfo(info);
  // Neither the first tab nor one named in the bookmark, so a fallback to some default tab would
  // show up as a change.
  manager.getTabs()->setCurrentIndex(ViewManager::BOX_PLOT);
  manager.restoreBookmark(bookmark);
  EXPECT_EQ(manager.getTabs()->currentIndex(), ViewManager::BOX_PLOT);
  // The bad tab name must not cut the restore short: the denoising choice from the same bookmark
  // still arrives.
  EXPECT_EQ(viewManagerDenoisingBox(manager.getStackView())->currentIndex(), 1);
}

TEST_F(ViewManagerTest, OneViewsDenoisingAndRegionSwitchesShowInTheOtherWithoutEcho) {
  ProbeViewManager manager(viewManagerDriverReport);
  manager.setup(&model_, false);
  QStringList fromTile;
  // Both recorders are connected before the switch is moved, so an echo sent during the change is
  // caught as well.
  QObject::connect(manager.getTileView(), &TileView::denoisingStateChanged,
                   [&fromTile](const QString& state) { fromTile << state; });
  QStringList fromStack;
  QObject::connect(manager.getStackView(), &StackView::denoisingStateChanged,
                   [&fromStack](const QString& state) { fromStack << state; });
  QComboBox* stackBox = viewManagerDenoisingBox(manager.getStackView());
  stackBox->setCurrentIndex(2);
  EXPECT_EQ(viewManagerDenoisingBox(manager.getTileView())->currentIndex(), 2);
  EXPECT_EQ(viewManagerDenoisingBox(manager.getView3D())->currentIndex(), 2);
  // Exactly one signal from the view that was changed and none from the one that followed. If a
  // follower signalled too, the views would keep answering each other.
  EXPECT_THAT(fromStack, ElementsAre(stackBox->itemText(2)));
  EXPECT_TRUE(fromTile.isEmpty());
  EXPECT_EQ(manager.getConnector()->getItemManager()->getDenoising(), stackBox->itemText(2));

  std::vector<bool> borderFromStack;
  QObject::connect(manager.getStackView(), &StackView::showRegionBorderChanged,
                   [&borderFromStack](bool b) { borderFromStack.push_back(b); });
  // Sent by hand from the 3D view, without touching its own switch: what is tested is the path
  // from this signal to the stack view and the item manager. The item manager must take the value
  // while the stack view follows silently.
  Q_EMIT manager.getView3D()->showRegionBorderChanged(false);
  EXPECT_TRUE(borderFromStack.empty());
  EXPECT_FALSE(manager.getConnector()->getItemManager()->isShowRegionBorder());
}

TEST_F(ViewManagerTest, TheStackViewTabShowsTheModelsOnTheChosenBackground) {
  ProbeViewManager manager(viewManagerDriverReport);
  manager.setup(&model_, false);
  openProject();
  // With both gradient colours the same, the background is one flat colour and can be counted by
  // exact comparison.
  manager.setBackgroundColors(Qt::white, Qt::white);
  manager.setRegionLineWidth(4);
  manager.resize(600, 400);
  manager.show();
  // show() only requests the window; waiting until it is exposed makes sure it is on screen before
  // anything is rendered.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&manager));
  // The ion image of the four spots, and a region around the first two in magenta.
  model_.getSpectraGroupModel().getMzImageModels().at(0)->setMzRange({MzImageModel::Interval(99, 101)});
  auto storage = model_.getStorage();
  tavri::ms::PolygonSet outline;
  outline.addPolygon({{-25, -25}, {75, -25}, {75, 25}, {-25, 25}});
  // The spots and the outline are given separately: the region holds spots 0 and 1, while the
  // polygon, 100 wide and 50 high, is what gets drawn.
  auto region = storage->addRegion(*storage->getRootRegion(), tavri::ms::ObjectName("Left"), {0, 1}, outline);
  region->setColor("#ff00ff");
  // Storing the region is not enough to show it; it also needs a region model.
  model_.getRegions().add()->setRegion(region);
  // Called once the image and the region are in place, so that the camera is fitted to both.
  manager.getStackView()->resetCamera();

  // What the tab shows, as a screenshot of the main window's centre would.
  const auto image = manager.getStackView()->renderToImage(600, 400);
  vtkNew<vtkPNGWriter> writer;
  writer->SetInputData(image);
  writer->SetFileName(TAVRI_VIEW_TEST_OUTPUT "/ViewManager-stack-view.png");
  // Written before any pixel is checked, so the picture is there to look at when a check fails.
  writer->Write();
  int white = 0, magenta = 0, other = 0;
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 600; ++x) {
      // Reads three bytes per pixel, which relies on the rendered image having byte colours and at
      // least the 600 by 400 pixels asked for.
      const auto* rgb = static_cast<unsigned char*>(image->GetScalarPointer(x, y, 0));
      if (rgb[0] == 255 && rgb[1] == 255 && rgb[2] == 255) {
        ++white;
      } else if (rgb[0] > 200 && rgb[1] < 60 && rgb[2] > 200) {
        ++magenta;
      } else {
        ++other;
      }
    }
  }
  // Mostly the white background of both gradient colours, with the outline and the image on it.
  EXPECT_GT(white, 600 * 400 / 4);
  EXPECT_GT(magenta, 100);
  EXPECT_GT(other, 1000);
}

}  // namespace
