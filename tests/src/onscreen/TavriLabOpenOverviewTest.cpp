// Opening a project shows its overview image in the stack view at once, as the screen shows it.
#include <QCoreApplication>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QSettings>
#include <QTest>
#include <QVTKOpenGLNativeWidget.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/tasks/TaskProcessor.h"
#include "src/TavriLab.h"
#include "src/TavriLabApp.h"
#include "src/ViewManager/Views/StackView.h"
#include "tavri/ms/OpticalImage.h"
#include "tests/src/Model/PngImageRecord.h"
#include "tests/src/TasksSettle.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/ScreenReadBack.h"
#include "tests/support/gui/ScriptedPrompts.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

// The pixels of the picture near the colour.
int tavriLabOverviewCount(const QImage& picture, const QColor& colour) {
  // Each channel must differ by less than 40. For pure green (0, 255, 0), a pixel of (30, 220, 30)
  // counts, while (40, 255, 0) does not.
  int count = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const QColor pixel = picture.pixelColor(x, y);
      if (std::abs(pixel.red() - colour.red()) < 40 && std::abs(pixel.green() - colour.green()) < 40 &&
          std::abs(pixel.blue() - colour.blue()) < 40) {
        ++count;
      }
    }
  }
  return count;
}

// Both pictures are attached to the same three spots and have the same size, so the colour on the
// screen tells which of them the view chose.
TEST(TavriLabOpenOverview, TheStackViewShowsTheMarkedImageOfTheProject) {
  QCoreApplication::setOrganizationName("Tavri");
  QCoreApplication::setApplicationName("Tavri Lab 2017r");
  QSettings().clear();
  TaskProcessor::instance().startThread();
  tavri::test::TempDir folder;
  const std::string file = folder.file("p.tvl");
  {
    // Three spots on the pixels (0, 0) to (2, 0); two pictures over them, of which the second
    // is the overview.
    auto storage = tavri::test::buildProject(file, {100, 200}, {{1, 2}, {3, 4}, {5, 6}});
    storage->addOpticalImage(tavri::ms::ObjectName("Photo"), tavri::test::pngImageRecord(8, 8, Qt::red), tavri::ms::TransformMatrix(),
                             tavri::ms::TransformMatrix(), {0, 1, 2});
    auto overview = storage->addOpticalImage(tavri::ms::ObjectName("Overview"), tavri::test::pngImageRecord(8, 8, Qt::green),
                                             tavri::ms::TransformMatrix(), tavri::ms::TransformMatrix(), {0, 1, 2});
    // This mark is the only setting besides name and colour in which the two pictures differ.
    overview->setMetaValue("Overview Image", "true");
    // The data is written out and the local handle leaves its scope before the window opens the
    // file.
    storage->flush();
  }

  TavriLabApp app(false);
  app.restoreWindowState();
  app.showMainWindow();
  TavriLab* window = app.getMainWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  tavri::test::ScriptedPrompts prompts;
  // Registered ahead of the key press that calls up the dialog.
  prompts.answerDialog<QFileDialog>([&file](QFileDialog& dialog) {
    tavri::test::answerFileDialog(dialog, QString::fromStdString(file));
  });
  window->activateWindow();
  // Keyboard shortcuts are matched against the active window, so the key press has to wait for
  // activation.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);  // File > Open
  tavri::test::settleTasks();

  auto* view = window->findChild<StackView*>();
  ASSERT_NE(view, nullptr);
  auto* render = view->findChild<QVTKOpenGLNativeWidget*>();
  ASSERT_TRUE(render->isVisible() && render->width() > 0 && render->height() > 0);
  const QRect onScreen(render->mapToGlobal(QPoint(0, 0)), render->size());
  // The user sees the overview over a good part of the view, and not the other picture.
  QImage shown;
  EXPECT_TRUE(tavri::test::screenReached([&] {
    // Each attempt asks for a repaint and reads the screen again, as rendering may finish later
    // than the tasks. The last reading stays in shown for the check on red.
    render->update();
    shown = tavri::test::screenPixels(onScreen);
    // More than a tenth of the view must be green: for 600 x 400 pixels, over 24000 of the 240000.
    return tavriLabOverviewCount(shown, Qt::green) > onScreen.width() * onScreen.height() / 10;
  })) << "the overview does not show";
  EXPECT_EQ(tavriLabOverviewCount(shown, Qt::red), 0);
  // Proves that the project came in through a prompt that was really shown.
  EXPECT_GT(prompts.asked().size(), 0u);
  TaskProcessor::instance().startThread();
}

}  // namespace
