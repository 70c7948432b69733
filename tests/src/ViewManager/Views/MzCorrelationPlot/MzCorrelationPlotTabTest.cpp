// The m/z correlation tab as the view manager places it, with bookmarks made and restored
// through the central model.
#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QTest>
#include <QToolBar>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Common/CentroidAndWidthWidget.h"
#include "src/Model/ModelList.h"
#include "src/Model/MzImageModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/ViewManager/ViewManager.h"
#include "src/ViewManager/Views/MzCorrelationPlot/MzCorrelationPlot.h"
#include "tavri/ms/Bookmark.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/Quantity.h"
#include "tests/src/VtkExtensions/Plots/ChartTesting.h"
#include "tests/src/VtkExtensions/Plots/PlotTestProject.h"

namespace {

// Opens a view manager with its VTK views over two images, m/z 400 and 500, and brings the
// correlation tab to the front by a click. Each test therefore starts with a visible plot that has
// two images to choose from.
class MzCorrelationPlotTabTest : public tavri::test::PlotTestProject {
protected:
  void SetUp() override {
    PlotTestProject::SetUp();
    // Both images exist before the manager is set up, so index 0 in the choices is m/z 400 and
    // index 1 is m/z 500.
    showImage(400);
    showImage(500);
    manager_.setup(&model_, false);
    tavri::test::showAndExpose(manager_);
    QTabBar* tabs = manager_.getTabs()->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(ViewManager::MZ_CORRELATION_PLOT).center());
    // The click goes to a position, not to a tab, so this confirms that it brought up the right
    // page.
    ASSERT_EQ(manager_.getTabs()->currentIndex(), ViewManager::MZ_CORRELATION_PLOT);
  }

  MzCorrelationPlot& plot() { return *manager_.getMzCorrelationPlot(); }
  QComboBox& choice(const char* name) { return *plot().findChild<QComboBox*>(name); }
  QAction* action(const char* name) { return plot().findChild<QAction*>(name); }
  void click(const char* name) { tavri::test::clickInToolBar(*plot().findChild<QToolBar*>("toolBar"), action(name)); }

  // Lists the bookmark's keys that belong to this plot, without their prefix of 18 characters:
  // "MzCorrelationPlot/MzBox1Index" gives "MzBox1Index". Keys of other views are passed over.
  static std::vector<std::string> plotKeys(const tavri::ms::Bookmark& bookmark) {
    std::vector<std::string> keys;
    // Held in a local variable, so that the values looped over do not hang on a temporary.
    const tavri::ms::MetaInformation info = bookmark.getInfo();
    for (const auto& [key, value] : info.getValues()) {
      if (key.rfind("MzCorrelationPlot/", 0) == 0) keys.push_back(key.substr(18));
    }
    return keys;
  }

  // The pictures in the bookmark of the plot's size.
  int picturesOfThePlot(const tavri::ms::Bookmark& bookmark) {
    int count = 0;
    for (const auto& image : bookmark.getImages()) {
      // Bytes that cannot be decoded give a null image of size 0 × 0, which does not match a
      // visible plot. The size is compared with the plot's present one, so the window must not be
      // resized between making the bookmark and counting.
      const QImage decoded = QImage::fromData(reinterpret_cast<const uchar*>(image.bytes.data()),
                                              static_cast<int>(image.bytes.size()), "PNG");
      if (image.type == "png" && decoded.size() == plot().size()) ++count;
    }
    return count;
  }

  ViewManager manager_;
};

TEST_F(MzCorrelationPlotTabTest, TheBookmarkKeepsChoicesSwitchesRangesAndAPicture) {
  // Each choice and switch set here differs from what the plot starts with, so the values found in
  // the bookmark show that it was the user's input that was stored.
  tavri::test::chooseWithKeys(choice("yImageChoice"), 1);
  tavri::test::chooseWithKeys(choice("ellipseChoice"), 2);
  click("actionShow_Histograms");
  click("actionEncode_marker_by_region_color");
  tavri::test::keepPicture(manager_.grab().toImage(), "MzCorrelationPlotTab");
  const auto bookmark = model_.createBookmark("Histograms");
  using testing::UnorderedElementsAreArray;
  const std::vector<std::string> ranges{"xMin", "xMax", "yMin", "yMax"};
  std::vector<std::string> expected{"MzBox1Index", "MzBox2Index", "ShowHistograms", "RestrictToRegion",
                                    "ColorByRegion", "VarianceEllipses"};
  // Three groups with four range ends each make 12 keys, which with the six choices and switches
  // above come to 18. The histogram groups are expected because the histograms are switched on.
  for (const char* group : {"ScatterPlot2D/", "Mz1/HistogramPlot/", "Mz2/HistogramPlot/"}) {
    for (const auto& key : ranges) expected.push_back(group + key);
  }
  EXPECT_THAT(plotKeys(*bookmark), UnorderedElementsAreArray(expected));
  const tavri::ms::MetaInformation info = bookmark->getInfo();
  EXPECT_EQ(info.getValue("MzCorrelationPlot/MzBox1Index"), "0");
  EXPECT_EQ(info.getValue("MzCorrelationPlot/MzBox2Index"), "1");
  EXPECT_EQ(info.getValue("MzCorrelationPlot/ShowHistograms"), "true");
  EXPECT_EQ(info.getValue("MzCorrelationPlot/RestrictToRegion"), "false");
  EXPECT_EQ(info.getValue("MzCorrelationPlot/ColorByRegion"), "true");
  EXPECT_EQ(info.getValue("MzCorrelationPlot/VarianceEllipses"), "2");
  EXPECT_EQ(picturesOfThePlot(*bookmark), 1);

  // The second click switches the histograms off again; their ranges must then be absent from the
  // bookmark, while the switch itself is still stored as "false".
  click("actionShow_Histograms");
  const auto plain = model_.createBookmark("Plain");
  for (const auto& key : plotKeys(*plain)) {
    EXPECT_NE(key.rfind("Mz1/", 0), 0u) << key;
    EXPECT_NE(key.rfind("Mz2/", 0), 0u) << key;
  }
  EXPECT_EQ(plain->getInfo().getValue("MzCorrelationPlot/ShowHistograms"), "false");

  // Restored: the choices and switches come back.
  tavri::test::chooseWithKeys(choice("ellipseChoice"), 0);
  model_.restoreBookmark(bookmark);
  settle();
  EXPECT_EQ(choice("yImageChoice").currentIndex(), 1);
  EXPECT_EQ(choice("ellipseChoice").currentIndex(), 2);
  EXPECT_TRUE(action("actionShow_Histograms")->isChecked());
  EXPECT_TRUE(action("actionEncode_marker_by_region_color")->isChecked());
  EXPECT_FALSE(action("actionOnly_use_visible_regions")->isChecked());
}

TEST_F(MzCorrelationPlotTabTest, ABookmarkWithoutEllipsesRestoresNone) {
  // A choice other than 0 is made first: if the restore merely ignored the absent key, the plot
  // would stay at 3 and the test would fail.
  tavri::test::chooseWithKeys(choice("ellipseChoice"), 3);
  // As an older bookmark holds it: the same without the key.
  tavri::ms::MetaInformation info = model_.createBookmark("Ellipses")->getInfo();
  info.removeValue("MzCorrelationPlot/VarianceEllipses");
  const auto bookmark = model_.getStorage()->addBookmark(tavri::ms::ObjectName("Older"), info, {});
  // Makes sure that storing the bookmark did not bring the key back, as the test would then prove
  // nothing.
  ASSERT_FALSE(bookmark->getInfo().getValues().count("MzCorrelationPlot/VarianceEllipses"));
  model_.restoreBookmark(bookmark);
  settle();
  EXPECT_EQ(choice("ellipseChoice").currentIndex(), 0);
  EXPECT_EQ(choice("ellipseChoice").currentText(), "No error ellipse");
}

// The view manager below an m/z field, as the main window holds the side panel's m/z image row
// above the views; the field's edit sets the first image's interval as the row does.
class MzCorrelationPlotBehindTest : public tavri::test::PlotTestProject {
protected:
  // The field and the manager are plain pointers because the layout makes them children of the
  // widget, which deletes them when the window goes.
  struct Window {
    QWidget widget;
    CentroidAndWidthWidget* field = nullptr;
    ViewManager* manager = nullptr;
  };

  // Each call gives a separate window with its own manager, but all of them work on the same model
  // and its first image. That lets a test compare two plots of one state. The model must already
  // hold an image, and that image has to outlive the window, since the field's handler keeps a
  // pointer to it.
  std::unique_ptr<Window> openWindow() {
    auto window = std::make_unique<Window>();
    auto* layout = new QVBoxLayout(&window->widget);
    window->field = new CentroidAndWidthWidget;
    window->field->setWidth(tavri::ms::Quantity(0.5, tavri::ms::QuantityUnit::DALTON));
    layout->addWidget(window->field);
    window->manager = new ViewManager;
    layout->addWidget(window->manager, 1);
    MzImageModel* image = model_.getSpectraGroupModel().getMzImageModels().at(0);
    CentroidAndWidthWidget* field = window->field;
    QObject::connect(field, &CentroidAndWidthWidget::valueEdited, [image, field] { image->setMzRange({field->getInterval()}); });
    window->manager->setup(&model_, false);
    // A fixed size gives the plots of two windows equal dimensions, without which their pictures
    // could not be compared.
    window->widget.resize(900, 700);
    tavri::test::showAndExpose(window->widget);
    return window;
  }

  // Enters a value as a user does: click into the box, select everything so that the keys replace
  // the old number, type, and finish with Return. A failed assertion leaves only this helper, not
  // the test that called it.
  static void type(Window& window, const char* mz) {
    auto* centroid = window.field->findChild<QDoubleSpinBox*>("centroidBox");
    ASSERT_TRUE(centroid && centroid->isVisible() && centroid->width() > 0);
    QTest::mouseClick(centroid, Qt::LeftButton);
    QTest::keyClick(centroid, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(centroid, mz);
    QTest::keyClick(centroid, Qt::Key_Return);
    settle();
  }

  static void clickTab(Window& window, int tab) {
    QTabBar* tabs = window.manager->getTabs()->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(tab).center());
    ASSERT_EQ(window.manager->getTabs()->currentIndex(), tab);
    settle();
  }

  static QImage plotPicture(Window& window) {
    MzCorrelationPlot& plot = *window.manager->getMzCorrelationPlot();
    // EXPECT is used because the ASSERT macros cannot stand in a function that returns a value.
    EXPECT_TRUE(plot.isVisible() && plot.width() > 0 && plot.height() > 0);
    // The pixels are compared, not the format the grab came in.
    return plot.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  }
};

TEST_F(MzCorrelationPlotBehindTest, ImagesTypedWithTheStackViewInFrontShowWhenTheTabIsClicked) {
  // Opened once, before the loop, so the second round meets a plot that has already been in front
  // and has to be brought up to date.
  const auto typed = openWindow();
  ASSERT_EQ(typed->manager->getTabs()->currentIndex(), ViewManager::STACK_VIEW);
  // The first images bring the plot's page; later ones, after a region is shown, new labels.
  struct Step {
    bool regionFirst;
    const char* first;
    const char* then;
  };
  for (const Step& step : {Step{false, "300", "400"}, Step{true, "200", "500"}}) {
    SCOPED_TRACE(step.then);
    // The second round begins on the correlation tab, where the first one ended, so the stack view
    // is brought to the front again before anything is typed.
    clickTab(*typed, ViewManager::STACK_VIEW);
    if (step.regionFirst) showRegion(a_);
    type(*typed, step.first);
    // Two edits follow each other while the plot is hidden; only the later one may show
    // afterwards, in the first round 400 and not 300.
    type(*typed, step.then);
    clickTab(*typed, ViewManager::MZ_CORRELATION_PLOT);
    const QImage behind = plotPicture(*typed);
    const QComboBox& xChoice = *typed->manager->getMzCorrelationPlot()->findChild<QComboBox*>("xImageChoice");
    // Typing changes the interval of the one image and adds none, so the choice keeps a single
    // entry.
    ASSERT_EQ(xChoice.count(), 1);
    EXPECT_TRUE(xChoice.currentText().startsWith(step.then)) << xChoice.currentText().toStdString();
    typed->widget.hide();

    // A window opened on the same image, with the plot's tab in front from the start.
    const auto fresh = openWindow();
    clickTab(*fresh, ViewManager::MZ_CORRELATION_PLOT);
    const QImage front = plotPicture(*fresh);
    // The windows take turns on screen: the fresh one goes, and the typed one has to be exposed
    // again before the next round clicks in it.
    fresh->widget.hide();
    typed->widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&typed->widget));
    ASSERT_EQ(behind.size(), front.size());
    // Pictures are kept only when they differ, one of each kind and named after the last typed
    // value, so that a failure can be looked at.
    if (behind != front) {
      tavri::test::keepPicture(behind, QStringLiteral("MzCorrelationPlotBehind") + step.then);
      tavri::test::keepPicture(front, QStringLiteral("MzCorrelationPlotFront") + step.then);
    }
    EXPECT_TRUE(behind == front) << "the plot behind the stack view shows what a plot in front shows";
  }
}

}  // namespace
