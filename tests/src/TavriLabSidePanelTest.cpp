// The side panel of the main window on a screen 1280 pixels wide: everything it shows lies
// inside its pane, nothing is cut off at its right edge.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "src/Model/TavriLabModel.h"
#include "src/ModelControl/ModelControl.h"
#include "Common/tasks/TaskProcessor.h"
#include "src/TavriLab.h"
#include "tests/src/TasksSettle.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

// The part of the widget that its ancestors up to the panel let show, in panel coordinates.
QRect tavriLabSidePanelShown(const QWidget* widget, const QWidget* panel) {
  QRect shown(widget->mapTo(panel, QPoint(0, 0)), widget->size());
  for (const QWidget* parent = widget->parentWidget(); parent && parent != panel; parent = parent->parentWidget()) {
    shown &= QRect(parent->mapTo(panel, QPoint(0, 0)), parent->size());
  }
  return shown;
}

TEST(TavriLabSidePanel, FitsItsPaneAtAScreenWidthOf1280) {
  QCoreApplication::setOrganizationName("Tavri");
  QCoreApplication::setApplicationName("Tavri Lab 2017r");
  QSettings().clear();
  TaskProcessor::instance().startThread();
  tavri::test::TempDir folder;
  const std::string file = folder.file("p.tvl");
  tavri::test::buildProject(file, {100, 200}, {{1, 2}, {3, 4}, {5, 6}})->flush();

  TavriLabModel model("Model", nullptr);
  {
    TavriLab window(&model, false);
    // The window as large as a screen of 1280 x 1024 lets it be.
    window.setGeometry(0, 0, 1280, 960);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.openFile(QString::fromStdString(file));
    tavri::test::settleTasks();
    auto* panel = window.findChild<ModelControl*>();
    ASSERT_TRUE(panel->isVisible() && panel->width() > 0);
    ASSERT_LE(window.width(), 1280);
    const QRect pane = panel->rect();

    for (const QWidget* child : panel->findChildren<QWidget*>()) {
      if (!child->isVisible() || child->width() == 0 || child->height() == 0) continue;
      const QRect shown = tavriLabSidePanelShown(child, panel);
      if (shown.isEmpty()) continue;  // scrolled out of view, above or below
      const QRect whole(child->mapTo(panel, QPoint(0, 0)), child->size());
      SCOPED_TRACE(child->metaObject()->className() + std::string(" ") + child->objectName().toStdString());
      EXPECT_LE(whole.right(), pane.right()) << "reaches past the pane's right edge";
      EXPECT_EQ(whole.right(), shown.right()) << "cut off at the right";
    }
    for (const QScrollArea* area : panel->findChildren<QScrollArea*>()) {
      if (area->isVisible()) EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << area->objectName().toStdString();
    }
    // Every label shows its whole text, unless it wraps it.
    for (const QLabel* label : panel->findChildren<QLabel*>()) {
      if (!label->isVisible() || label->wordWrap() || label->text().isEmpty()) continue;
      EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
    }
    // Every column of the visible trees within its view.
    for (const QTreeView* tree : panel->findChildren<QTreeView*>()) {
      if (!tree->isVisible()) continue;
      EXPECT_LE(tree->header()->length(), tree->viewport()->width()) << tree->objectName().toStdString();
    }
  }
  TaskProcessor::instance().startThread();
}

}  // namespace
