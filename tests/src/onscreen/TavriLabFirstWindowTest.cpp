// The main window as a new user first meets it: shown at the size it opens with on a first
// start, before and after a project is opened, every visible text is whole.
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QSettings>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "Common/tasks/TaskProcessor.h"
#include "Plotter/Plotter.h"
#include "src/TavriLab.h"
#include "src/TavriLabApp.h"
#include "tests/src/TasksSettle.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/CutTexts.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

// The rows of the plot's left margin, where the y title stands, that hold dark pixels: the
// first and the last one (-1, -1 when none).
std::pair<int, int> tavriLabFirstWindowTitleRows(Plotter* plot) {
  const QImage image = plot->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const int titleColumns = plot->fontMetrics().height() + 2;
  int first = -1;
  int last = -1;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < titleColumns && x < image.width(); ++x) {
      if (qGray(image.pixel(x, y)) < 96) {
        if (first < 0) first = y;
        last = y;
        break;
      }
    }
  }
  return {first, last};
}

class TavriLabFirstWindow : public testing::Test {
protected:
  void SetUp() override {
    QCoreApplication::setOrganizationName("Tavri");
    QCoreApplication::setApplicationName("Tavri Lab 2017r");
    QSettings().clear();  // a first start: no window geometry stored
    TaskProcessor::instance().startThread();
  }
  void TearDown() override { TaskProcessor::instance().startThread(); }

  // The window as the program shows it after the start dialog.
  TavriLab* showFirstWindow(TavriLabApp& app) {
    app.restoreWindowState();
    app.showMainWindow();
    TavriLab* window = app.getMainWindow();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    QCoreApplication::processEvents();
    return window;
  }
};

TEST_F(TavriLabFirstWindow, OpensAtLeastAtItsFormSizeWithinTheScreen) {
  TavriLabApp app(false);
  TavriLab* window = showFirstWindow(app);
  EXPECT_GE(window->width(), 1025);
  EXPECT_GE(window->height(), 700);
  // What the content needs is also the least the user can make it.
  EXPECT_EQ(window->minimumSize(), window->size());
  // The smallest screen it is meant for is 1280 x 800, with room for a title bar.
  EXPECT_LE(window->width(), 1280 - 16);
  EXPECT_LE(window->height(), 800 - 60);
}

TEST_F(TavriLabFirstWindow, ShowsEveryTextWholeWithoutAndWithAProject) {
  tavri::test::TempDir folder;
  const std::string file = folder.file("p.tvl");
  tavri::test::buildProject(file, {100, 200}, {{1, 2}, {3, 4}, {5, 6}})->flush();

  TavriLabApp app(false);
  TavriLab* window = showFirstWindow(app);
  EXPECT_THAT(tavri::test::cutTexts(window), testing::IsEmpty()) << "without a project";

  window->openFile(QString::fromStdString(file));
  tavri::test::settleTasks();
  EXPECT_THAT(tavri::test::cutTexts(window), testing::IsEmpty()) << "with a project";
}

TEST_F(TavriLabFirstWindow, ShowsTheWholeTitleOfThePlotsIntensityAxis) {
  TavriLabApp app(false);
  TavriLab* window = showFirstWindow(app);
  auto* plot = window->findChild<Plotter*>("plotter");
  ASSERT_NE(plot, nullptr);
  ASSERT_TRUE(plot->isVisible() && plot->height() > 0);

  // "Absolute Intensity" reads upwards in the margin: its dark pixels span its whole length,
  // inside the plot. The plot draws it bold at its font size of 10 points into a picture.
  QFont bold = QGuiApplication::font();
  bold.setPointSize(10);
  bold.setWeight(QFont::Bold);
  const int length = QFontMetrics(bold).horizontalAdvance("Absolute Intensity");
  const auto [first, last] = tavriLabFirstWindowTitleRows(plot);
  ASSERT_GE(first, 0) << "no title drawn";
  EXPECT_GT(first, 0) << "the title reaches past the plot's top";
  EXPECT_GE(last - first + 1, length - 4) << "the title is cut";
}

}  // namespace
