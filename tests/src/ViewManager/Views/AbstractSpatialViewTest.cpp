/*
 * Drives a spatial view as a user would, through synthetic VTK events, its toolbar controls and
 * scripted dialogs, and checks the resulting camera, image, file or warning. The fixture opens a
 * small real window, because the tests render and convert display positions to world positions.
 * Camera tests first place a parallel camera on which one display pixel is one world unit, so
 * expected pans are plain numbers. Key presses and screenshot sizes run as tables of cases. Dialog
 * answers are queued before the action is triggered, as the tests read the outcome straight after
 * that call.
 */
#include "src/ViewManager/Views/AbstractSpatialView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QVTKInteractor.h>
#include <QVTKOpenGLNativeWidget.h>

#include <gmock/gmock.h>

#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkCoordinate.h>
#include <vtkImageData.h>
#include <vtkMath.h>
#include <vtkNew.h>
#include <vtkPNGReader.h>
#include <vtkRenderWindow.h>
#include <vtkRendererCollection.h>
#include <vtkTextActor.h>

#include <cmath>
#include <functional>
#include <string>

#include "Common/SaveImageDialog.h"
#include "src/ViewManager/ViewItems/DenoiseableViewItem.h"
#include "src/VtkExtensions/vtkSlidableColorbar.h"
#include "tavri/ms/MetaInformation.h"
#include "tests/src/ViewManager/Views/SpatialViewTesting.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/Probe.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace {

using testing::ElementsAre;

// GoogleTest builds a new fixture object for each test, so camera, colour and toolbar changes in
// one test don't reach the next. The two parameterized suites derive from this class and start
// from the same shown window.
class AbstractSpatialViewTest : public testing::Test {
protected:
  // A fatal failure in here makes GoogleTest skip the test body, so no test goes on with a window
  // that was not exposed in time. The render at the end gives the tests a window that has already
  // been drawn.
  void SetUp() override {
    view_.resize(320, 240);
    view_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
    view_.screenWindow()->Render();
  }

  // Mouse events leave keySym at null; the key tests pass a VTK key symbol such as "Up" or
  // "comma".
  void send(unsigned long event, int x, int y, const char* keySym = nullptr) {
    tavri::test::sendVtkEvent(view_.interactor(), event, x, y, keySym);
  }
  void placeParallelCamera() { tavri::test::placePixelCamera(view_.renderer()); }
  // The answer depends on the camera at the moment of the call. Calling it for the same pixel
  // before and after a zoom shows whether the scene slid away under the cursor.
  std::array<double, 3> worldAt(int x, int y) { return tavri::test::worldAtDisplay(view_.renderer(), x, y); }

  tavri::test::Probe<AbstractSpatialView> view_;
};

// List equality includes order, so moving an action in the toolbar fails here just as renaming one
// does.
TEST_F(AbstractSpatialViewTest, ToolbarStartsWithTheSevenActionsAndTheColourBarOn) {
  QStringList texts;
  for (QAction* action : view_.actions()) texts << action->text();
  EXPECT_EQ(texts, QStringList({"Reset zoom", "Reset rotation", "Save screenshot", "Copy to clipboard",
                                "Perform hotspot removal for all m/z images",
                                "Reset all m/z image intervals (reset hotspot removal)", "Toggle colorbar"}));
  EXPECT_TRUE(view_.colorbarAction()->isChecked());
  // The box has to list the levels in the order of getDenoisingNames(): the next test picks a
  // level by index and looks its name up at the same index.
  QStringList levels;
  for (int i = 0; i < view_.denoisingBox()->count(); ++i) levels << view_.denoisingBox()->itemText(i);
  EXPECT_EQ(levels, DenoiseableViewItem::getDenoisingNames());
}

// With both views connected to each other, a receiver that emitted its own signal on an incoming
// level would send it back to the sender. The receiver must therefore change its box silently.
TEST_F(AbstractSpatialViewTest, ADenoisingLevelShowsInTheOtherViewsWithoutEcho) {
  tavri::test::Probe<AbstractSpatialView> other;
  // Wired both ways, as the view manager wires its views.
  QObject::connect(&view_, &AbstractSpatialView::denoisingStateChanged, &other, &AbstractSpatialView::onDenoisingStateChanged);
  QObject::connect(&other, &AbstractSpatialView::denoisingStateChanged, &view_, &AbstractSpatialView::onDenoisingStateChanged);
  QSignalSpy sent(&view_, &AbstractSpatialView::denoisingStateChanged);
  QSignalSpy echoed(&other, &AbstractSpatialView::denoisingStateChanged);
  const QString level = DenoiseableViewItem::getDenoisingNames().at(2);
  view_.denoisingBox()->setCurrentIndex(2);  // as the user picks it
  ASSERT_EQ(sent.count(), 1);
  EXPECT_EQ(sent.at(0).at(0).toString(), level);
  EXPECT_EQ(other.denoisingBox()->currentText(), level);
  // The box of the other view has changed by now, so a count of zero means it was updated without
  // announcing it.
  EXPECT_EQ(echoed.count(), 0);
}

TEST_F(AbstractSpatialViewTest, WheelForwardThenBackKeepsZoomAndThePointUnderTheCursor) {
  placeParallelCamera();
  const double scale = view_.camera()->GetParallelScale();
  const int x = 60, y = 170;  // away from the centre: a plain zoom would move the point
  send(vtkCommand::MouseMoveEvent, x, y);
  // Taken once, before the first zoom. Both later comparisons use this point, so an error made
  // going forward can't hide in the way back.
  const auto under = worldAt(x, y);

  // The parallel scale is half the visible height in world units, so dividing it by 1.2 magnifies
  // by 1.2. A point 100 units left of the centre would move to 120 pixels left; the camera has to
  // shift by 100 - 100 / 1.2 = 16.7 units to keep it under the cursor.
  send(vtkCommand::MouseWheelForwardEvent, x, y);
  EXPECT_NEAR(view_.camera()->GetParallelScale(), scale / 1.2, 1e-9);  // forward zooms in
  EXPECT_NEAR(worldAt(x, y)[0], under[0], 1e-6);
  EXPECT_NEAR(worldAt(x, y)[1], under[1], 1e-6);

  send(vtkCommand::MouseWheelBackwardEvent, x, y);
  EXPECT_NEAR(view_.camera()->GetParallelScale(), scale, 1e-9);
  EXPECT_NEAR(worldAt(x, y)[0], under[0], 1e-6);
  EXPECT_NEAR(worldAt(x, y)[1], under[1], 1e-6);
  // The sideways shift of the forward step must be undone as well, not just the scale: the focal
  // point has to be back at the origin, where it began.
  double focal[3];
  view_.camera()->GetFocalPoint(focal);
  EXPECT_NEAR(focal[0], 0, 1e-6);
  EXPECT_NEAR(focal[1], 0, 1e-6);
}

// One key press and the whole camera state expected after it. A zero is a demand too: a key that
// pans must not also turn or roll, because the test checks every value in each row.
struct SpatialKeyCase {
  const char* name;
  const char* key;
  bool ctrl;
  // Decides what Ctrl with an arrow does: with rotation on, Left turns the camera; with it off,
  // Left rolls instead and Up has no effect.
  bool rotation;
  // Switches the arrow keys' pans and turns. The rows with this off show that plus and Ctrl+F work
  // regardless.
  bool navigation;
  double panX, panY;  // world units; one display pixel is one unit, a pan step 4 pixels
  double elevation, azimuth, roll;  // degrees; the turn rate is 15
  double distance;                  // camera to focal point, 10 at the start; dolly divides it
  bool frameRateVisible;
};

class AbstractSpatialViewKeys : public AbstractSpatialViewTest, public testing::WithParamInterface<SpatialKeyCase> {};

// The angles are worked out from where the camera ends up relative to its focal point, so a pan,
// which moves both together, counts as no turn at all.
TEST_P(AbstractSpatialViewKeys, MoveOrTurnTheCameraAsTheTableSays) {
  const auto& c = GetParam();
  view_.setRotationEnabled(c.rotation);
  view_.setKeyboardNavigationEnabled(c.navigation);
  placeParallelCamera();
  const double rollBefore = view_.camera()->GetRoll();
  {
    // Ctrl is held for the key press alone; the block ends its lifetime before the camera is
    // examined.
    tavri::test::HeldCtrl ctrl(c.ctrl);
    send(vtkCommand::KeyPressEvent, 10, 10, c.key);
  }
  double focal[3], position[3];
  view_.camera()->GetFocalPoint(focal);
  view_.camera()->GetPosition(position);
  EXPECT_NEAR(focal[0], c.panX, 1e-6);
  EXPECT_NEAR(focal[1], c.panY, 1e-6);
  const double dx = position[0] - focal[0], dy = position[1] - focal[1], dz = position[2] - focal[2];
  // Elevation is the angle above the horizontal x-z plane. For Ctrl+Up the camera, 10 units away,
  // drops to dy = -2.59 with dz = 9.66, which gives -15 degrees.
  EXPECT_NEAR(vtkMath::DegreesFromRadians(std::atan2(dy, std::hypot(dx, dz))), c.elevation, 1e-6);
  // Azimuth is measured from the z axis, where the camera starts, towards positive x: 15 degrees
  // at distance 10 means dx = 2.59.
  EXPECT_NEAR(vtkMath::DegreesFromRadians(std::atan2(dx, dz)), c.azimuth, 1e-6);
  EXPECT_NEAR(view_.camera()->GetRoll() - rollBefore, c.roll, 1e-6);
  // A dolly by 1.2 brings the camera from 10 to 8.33 units, one by 1 / 1.2 takes it back to 12.
  EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), c.distance, 1e-6);
  EXPECT_EQ(bool(view_.frameRateText()->GetVisibility()), c.frameRateVisible);
}

// Several rows repeat a key with one switch flipped, which pins down the switch and not just the
// key. The names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Table, AbstractSpatialViewKeys,
    testing::Values(
        SpatialKeyCase{"upPans", "Up", false, false, true, 0, 4, 0, 0, 0, 10, false},
        SpatialKeyCase{"leftPans", "Left", false, true, true, -4, 0, 0, 0, 0, 10, false},
        SpatialKeyCase{"ctrlUpTiltsDown", "Up", true, true, true, 0, 0, -15, 0, 0, 10, false},
        SpatialKeyCase{"ctrlDownTiltsUp", "Down", true, true, true, 0, 0, 15, 0, 0, 10, false},
        SpatialKeyCase{"ctrlLeftTurns", "Left", true, true, true, 0, 0, 0, 15, 0, 10, false},
        SpatialKeyCase{"ctrlRightTurns", "Right", true, true, true, 0, 0, 0, -15, 0, 10, false},
        SpatialKeyCase{"ctrlUpWithoutRotationDoesNothing", "Up", true, false, true, 0, 0, 0, 0, 0, 10, false},
        SpatialKeyCase{"ctrlLeftWithoutRotationRolls", "Left", true, false, true, 0, 0, 0, 0, 15, 10, false},
        SpatialKeyCase{"ctrlCommaRolls", "comma", true, true, true, 0, 0, 0, 0, 15, 10, false},
        SpatialKeyCase{"ctrlPeriodRollsBack", "period", true, true, true, 0, 0, 0, 0, -15, 10, false},
        SpatialKeyCase{"commaWithoutCtrlDoesNothing", "comma", false, true, true, 0, 0, 0, 0, 0, 10, false},
        SpatialKeyCase{"noNavigationNoPan", "Up", false, true, false, 0, 0, 0, 0, 0, 10, false},
        SpatialKeyCase{"noNavigationNoTurn", "Left", true, true, false, 0, 0, 0, 0, 0, 10, false},
        SpatialKeyCase{"plusDolliesWithoutNavigation", "plus", false, true, false, 0, 0, 0, 0, 0, 10 / 1.2, false},
        SpatialKeyCase{"minusDolliesBack", "minus", false, true, true, 0, 0, 0, 0, 0, 12, false},
        SpatialKeyCase{"ctrlFShowsTheFrameRate", "f", true, true, false, 0, 0, 0, 0, 0, 10, true},
        SpatialKeyCase{"fAloneDoesNothing", "f", false, true, true, 0, 0, 0, 0, 0, 10, false}),
    [](const auto& info) { return std::string(info.param.name); });

// VTK counts image rows from the bottom and QImage from the top. Without a flip in between, the
// red and blue checks below would fail the other way round.
TEST_F(AbstractSpatialViewTest, ClipboardImageHasTheWidgetsSizeTopLineFirst) {
  view_.setBackgroundColors(QColor(255, 0, 0), QColor(0, 0, 255));  // lower colour drawn at the top
  view_.on_actionCopy_to_Clipboard_triggered();
  const QImage image = QApplication::clipboard()->image(QClipboard::Clipboard);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), view_.renderWidget()->size());
  const QColor top = image.pixelColor(image.width() / 2, 0);
  const QColor bottom = image.pixelColor(image.width() / 2, image.height() - 1);
  EXPECT_GT(top.blue(), 240);
  EXPECT_LT(top.red(), 16);
  EXPECT_GT(bottom.red(), 240);
  EXPECT_LT(bottom.blue(), 16);
}

// The typed size goes into the dialog; the other pair is the size expected in the file. They
// differ just where the cap applies.
struct ScreenshotCase {
  const char* name;
  int typedWidth, typedHeight;
  int width, height;
};

class AbstractSpatialViewScreenshot : public AbstractSpatialViewTest,
                                      public testing::WithParamInterface<ScreenshotCase> {};

TEST_P(AbstractSpatialViewScreenshot, IsWrittenAtTheChosenSizeUpToFullHd) {
  const auto& c = GetParam();
  tavri::test::TempDir dir;
  const std::string file = dir.file("shot.png");
  tavri::test::ScriptedPrompts prompts;
  // Both answers are queued in the order in which the dialogs appear: size first, then file.
  prompts.answerDialog<SaveImageDialog>([&](SaveImageDialog& dialog) {
    dialog.findChild<QSpinBox*>("widthBox")->setValue(c.typedWidth);
    dialog.findChild<QSpinBox*>("heightBox")->setValue(c.typedHeight);
    dialog.accept();
  });
  prompts.answerDialog<QFileDialog>([&](QFileDialog& files) {
    files.selectFile(QString::fromStdString(file));
    // QFileDialog::accept() is protected, but the public one of QDialog can be called through the
    // base. The call is virtual, so the file dialog's own accept still runs.
    static_cast<QDialog&>(files).accept();
  });
  // The chosen size must apply to the picture alone; the widget on screen has to keep its own.
  const QSize before = view_.renderWidget()->size();
  view_.on_actionSave_Screenshot_triggered();
  vtkNew<vtkPNGReader> reader;
  ASSERT_TRUE(reader->CanReadFile(file.c_str()));
  reader->SetFileName(file.c_str());
  reader->Update();
  int dims[3];
  reader->GetOutput()->GetDimensions(dims);
  EXPECT_THAT(dims, ElementsAre(c.width, c.height, 1));
  EXPECT_EQ(view_.renderWidget()->size(), before);
  // If the renderer were missing from the screen's window after the capture, the view would have
  // nothing left to draw.
  EXPECT_TRUE(view_.screenWindow()->GetRenderers()->IsItemPresent(view_.renderer()));
}

// Width and height are capped separately, so the shape may change: 2500 x 1500 is 5:3, but the
// file is 1920 x 1080, which is 16:9.
INSTANTIATE_TEST_SUITE_P(Sizes, AbstractSpatialViewScreenshot,
                         testing::Values(ScreenshotCase{"fullHd", 1920, 1080, 1920, 1080},
                                         ScreenshotCase{"largerIsCappedAtFullHd", 2500, 1500, 1920, 1080},
                                         ScreenshotCase{"small", 300, 200, 300, 200}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AbstractSpatialViewTest, AScreenshotThatCannotBeWrittenWarnsWithTheFileName) {
  tavri::test::TempDir dir;
  // Longer than any file name may be, whoever runs the test.
  const QString file = QString::fromStdString(dir.file(std::string(300, 'x') + ".png"));
  tavri::test::ScriptedPrompts prompts;
  prompts.answerDialog<SaveImageDialog>([](SaveImageDialog& dialog) { dialog.accept(); });
  prompts.answerDialog<QFileDialog>([&](QFileDialog& files) {
    files.selectFile(file);
    // Naming the base class turns virtual dispatch off, so unlike in the size test above the file
    // dialog's override does not run.
    files.QDialog::accept();  // past the dialog's own check of the name's length
  });
  prompts.answer(QMessageBox::Ok);
  view_.on_actionSave_Screenshot_triggered();
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, "Warning");
  EXPECT_EQ(prompts.boxes()[0].text, "Unable to save screenshot:\r\n" + file);
}

TEST_F(AbstractSpatialViewTest, TheColourBarFollowsTheBookmarksColorbarGroup) {
  vtkSlidableColorbar colorbar;
  view_.setColorbar(&colorbar);
  // The bar has to be on at this point, or the checks for "off" after the first restore would
  // prove nothing.
  ASSERT_TRUE(colorbar.isEnabled());
  // Metadata without the group switches the bar off; it does not mean "leave it as it is".
  tavri::ms::MetaInformation without;
  view_.restoreViewState(without);
  EXPECT_FALSE(view_.colorbarAction()->isChecked());
  EXPECT_FALSE(colorbar.isEnabled());

  tavri::ms::MetaInformation with;
  with.enterGroup("Colorbar");
  with.setValue("Enabled", "true");
  // Leaving the group takes the metadata back to its top level before the view reads it.
  with.leaveGroup();
  view_.restoreViewState(with);
  EXPECT_TRUE(view_.colorbarAction()->isChecked());
  EXPECT_TRUE(colorbar.isEnabled());
  // The bar is a local that dies at the end of this test, while the view lives on in the fixture,
  // so the view must let go of it first.
  view_.setColorbar(nullptr);
}

}  // namespace
