// The Objects tab's region tree of a project opened in the main window. The tree is built when
// the tab is first shown; it must show exactly what it shows when the tab was open while the
// project opened: the regions with their names, colours and "Date" column, expandable by the
// arrow of a parent.
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Common/tasks/TaskProcessor.h"
#include "src/Model/TavriLabModel.h"
#include "src/ModelControl/ModelControl.h"
#include "src/TavriLab.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ObjectName.h"
#include "tests/support/FixedLocalTime.h"
#include "tests/support/TempDir.h"
#include "tests/src/TavriLabTesting.h"
#include "tests/support/gui/ScriptedPrompts.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

using tavri::test::ScriptedPrompts;

// Three parents below the root, two of them with children; each region its own colour and
// creation date, every name different so that the tree's order is the names' order.
std::string objectsTabProject(const tavri::test::TempDir& folder) {
  const std::string file = folder.file("regions.tvl");
  const auto storage =
      tavri::test::buildProject(file, {100, 200}, {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12}});
  const auto root = storage->getRootRegion();
  const auto add = [&storage](const tavri::ms::Region& parent, const char* name, std::vector<std::uint64_t> spots,
                              const char* color, const char* date) {
    auto region = storage->addRegion(parent, tavri::ms::ObjectName(name), spots);
    region->setColor(color);
    region->setMetaValue("Date", date);
    return region;
  };
  const auto alpha = add(*root, "Alpha", {0, 1}, "#ff0000", "24-01-02 03:04:05");
  add(*alpha, "Alpha one", {0}, "#00ff00", "24-01-03 03:04:05");
  add(*alpha, "Alpha two", {1}, "#ff00ff", "24-01-04 03:04:05");
  const auto beta = add(*root, "Beta", {2, 3}, "#0000ff", "24-01-05 03:04:05");
  add(*beta, "Beta one", {2}, "#00ffff", "24-01-06 03:04:05");
  add(*root, "Gamma", {4, 5}, "#ffff00", "24-01-07 03:04:05");
  storage->flush();
  return file;
}

QTabWidget* objectsTabPanel(TavriLab& window) { return window.findChild<ModelControl*>()->getTabWidget(); }

void objectsTabClickTab(TavriLab& window, const QString& title) {
  QTabBar* bar = objectsTabPanel(window)->tabBar();
  for (int tab = 0; tab < bar->count(); ++tab) {
    if (bar->tabText(tab) != title) continue;
    ASSERT_TRUE(bar->isVisible() && bar->tabRect(tab).height() > 0) << title.toStdString();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    QCoreApplication::processEvents();
    return;
  }
  FAIL() << "no tab " << title.toStdString();
}

QTreeView* objectsTabTree(TavriLab& window) {
  auto* page = window.findChild<QWidget*>("objectsTab");
  auto* regions = page ? page->findChild<QWidget*>("regionTreeWidget") : nullptr;
  return regions ? regions->findChild<QTreeView*>("treeView") : nullptr;
}

// Opens the file as a user does: File, Open, then the file chosen in the dialog. (Not Ctrl+O:
// the held Ctrl would make the opening's expansion of the root expand the whole tree.)
void objectsTabOpen(TavriLab& window, const std::string& file) {
  ScriptedPrompts prompts;
  prompts.answerDialog<QFileDialog>([file](QFileDialog& dialog) {
    dialog.selectFile(QString::fromStdString(file));
    static_cast<QDialog&>(dialog).accept();
  });
  QMenuBar* bar = window.menuBar();
  auto* fileMenu = window.findChild<QMenu*>("menuFile");
  auto* open = window.findChild<QAction*>("actionOpen");
  ASSERT_TRUE(bar->isVisible() && fileMenu && open);
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(fileMenu->menuAction()).center());
  ASSERT_TRUE(fileMenu->isVisible() && fileMenu->actionGeometry(open).height() > 0);
  QTest::mouseClick(fileMenu, Qt::LeftButton, {}, fileMenu->actionGeometry(open).center());
  // Until the tasks the opening started (the root region's mean spectrum) have ended.
  const auto& processor = TaskProcessor::instance();
  tavriLabTestWaitUntil([&processor] {
    QCoreApplication::processEvents();
    return processor.getQueuedTaskCount() == 0 && !processor.hasCurrentTask();
  });
  ASSERT_TRUE(window.windowTitle().contains(QString::fromStdString(file))) << window.windowTitle().toStdString();
}

// Every row the tree holds, as a user reads it: depth, expanded mark, the texts of the shown
// columns, bold name, check state and the colour of the row's icon.
void objectsTabDump(const QTreeView& tree, const QModelIndex& parent, int depth, QStringList& rows) {
  const QAbstractItemModel* model = tree.model();
  for (int row = 0; row < model->rowCount(parent); ++row) {
    const QModelIndex index = model->index(row, 0, parent);
    QString line = QString(depth, ' ') + (tree.isExpanded(index) ? "- " : "+ ");
    for (int column = 0; column < model->columnCount(parent); ++column) {
      if (tree.header()->isSectionHidden(column)) continue;
      line += index.siblingAtColumn(column).data().toString() + " | ";
    }
    line += index.data(Qt::FontRole).value<QFont>().bold() ? "bold " : "plain ";
    line += index.data(Qt::CheckStateRole).toString() + " ";
    const QPixmap icon = index.data(Qt::DecorationRole).value<QPixmap>();
    line += icon.isNull() ? QString("no icon") : icon.toImage().pixelColor(icon.width() / 2, icon.height() / 2).name();
    rows << line;
    objectsTabDump(tree, index, depth + 1, rows);
  }
}

QStringList objectsTabHeader(const QTreeView& tree) {
  QStringList sections;
  const QHeaderView* header = tree.header();
  for (int visual = 0; visual < header->count(); ++visual) {
    const int logical = header->logicalIndex(visual);
    sections << tree.model()->headerData(logical, Qt::Horizontal).toString() +
                    (header->isSectionHidden(logical) ? " hidden" : " shown");
  }
  return sections;
}

// The row below the parent whose name is the text.
QModelIndex objectsTabRow(const QTreeView& tree, const QModelIndex& parent, const QString& name) {
  for (int row = 0; row < tree.model()->rowCount(parent); ++row) {
    const QModelIndex index = tree.model()->index(row, 0, parent);
    if (index.data().toString() == name) return index;
  }
  return {};
}

// Whether the part of the picture the row takes holds a pixel of the colour.
bool objectsTabRowShows(const QTreeView& tree, const QImage& viewport, const QModelIndex& row, const QColor& color) {
  const QRect shown = tree.visualRect(row).intersected(viewport.rect());
  for (int y = shown.top(); y <= shown.bottom(); ++y) {
    for (int x = shown.left(); x <= shown.right(); ++x) {
      if (viewport.pixelColor(x, y) == color) return true;
    }
  }
  return false;
}

struct ObjectsTabSeen {
  QStringList header;
  QStringList rows;
  QImage picture;
};

// One start of the window: the project opened with the Objects tab shown first or only after.
ObjectsTabSeen objectsTabShow(const std::string& file, bool tabFirst) {
  ObjectsTabSeen seen;
  TavriLabModel model("Model", nullptr);
  TavriLab window(&model, true);
  window.show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  if (tabFirst) objectsTabClickTab(window, "Objects");
  objectsTabOpen(window, file);
  if (!tabFirst) objectsTabClickTab(window, "Objects");
  QTreeView* tree = objectsTabTree(window);
  EXPECT_TRUE(tree && tree->isVisible() && tree->viewport()->height() > 0 && tree->viewport()->width() > 0);
  if (!tree) return seen;
  seen.header = objectsTabHeader(*tree);
  objectsTabDump(*tree, QModelIndex(), 0, seen.rows);
  seen.picture = tree->grab().toImage();
  return seen;
}

// A fresh settings store, the fixed clock and the project; the window stops the process's
// worker when it closes, and every start wants it running.
class TavriLabObjectsTab : public testing::Test {
protected:
  TavriLabObjectsTab() {
    QCoreApplication::setOrganizationName("Tavri");
    QCoreApplication::setApplicationName("Tavri Lab 2017r");
    QSettings().clear();
    TaskProcessor::instance().startThread();
  }
  ~TavriLabObjectsTab() override { TaskProcessor::instance().startThread(); }

  const tavri::test::FixedLocalTime clock_;
  tavri::test::TempDir folder_;
  const std::string file_ = objectsTabProject(folder_);
};

TEST_F(TavriLabObjectsTab, TheTreeBuiltWhenTheTabIsShownIsTheTreeBuiltWhileItWasOpen) {
  // Each start opens a fresh copy: both openings are the project's first.
  const std::string eagerFile = folder_.file("eager.tvl");
  const std::string lateFile = folder_.file("late.tvl");
  std::filesystem::copy_file(file_, eagerFile);
  std::filesystem::copy_file(file_, lateFile);

  const ObjectsTabSeen eager = objectsTabShow(eagerFile, true);
  TaskProcessor::instance().startThread();
  const ObjectsTabSeen late = objectsTabShow(lateFile, false);

  // The root region expanded and bold (the views show it), its parents collapsed, in the order
  // of their names; names, creation dates and colours as stored (the root's date is the
  // opening's, on the fixed clock).
  const QStringList expected{
      "- Regions | 2026-03-05 07:08:09 | bold 0 #000000",
      " + Alpha | 2024-01-02 03:04:05 | plain 0 #ff0000",
      "  + Alpha one | 2024-01-03 03:04:05 | plain 0 #00ff00",
      "  + Alpha two | 2024-01-04 03:04:05 | plain 0 #ff00ff",
      " + Beta | 2024-01-05 03:04:05 | plain 0 #0000ff",
      "  + Beta one | 2024-01-06 03:04:05 | plain 0 #00ffff",
      " + Gamma | 2024-01-07 03:04:05 | plain 0 #ffff00",
  };
  EXPECT_EQ(eager.rows, expected) << eager.rows.join("\n").toStdString();
  EXPECT_EQ(late.rows, eager.rows) << late.rows.join("\n").toStdString();
  EXPECT_EQ(late.header, (QStringList{"Name shown", "Date shown"}));
  EXPECT_EQ(late.header, eager.header);
  EXPECT_TRUE(late.picture == eager.picture) << "the two trees are drawn differently";
}

TEST_F(TavriLabObjectsTab, AParentOpensByItsArrowAndTheRowsShowTheirColours) {
  {
    TavriLabModel model("Model", nullptr);
    TavriLab window(&model, true);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    objectsTabOpen(window, file_);
    objectsTabClickTab(window, "Objects");
    QTreeView* tree = objectsTabTree(window);
    ASSERT_TRUE(tree && tree->isVisible() && tree->viewport()->width() > 0 && tree->viewport()->height() > 0);

    // The "Date" column is on screen, beside the names.
    const QHeaderView* header = tree->header();
    ASSERT_EQ(header->count(), 2);
    EXPECT_EQ(tree->model()->headerData(1, Qt::Horizontal).toString(), "Date");
    EXPECT_FALSE(header->isSectionHidden(1));
    EXPECT_GT(header->sectionSize(1), 0);
    EXPECT_LT(header->sectionViewportPosition(1), tree->viewport()->width());

    const QModelIndex root = tree->model()->index(0, 0);
    const QModelIndex beta = objectsTabRow(*tree, root, "Beta");
    ASSERT_TRUE(beta.isValid());
    ASSERT_FALSE(tree->isExpanded(beta));
    QImage seen = tree->viewport()->grab().toImage();
    EXPECT_TRUE(objectsTabRowShows(*tree, seen, objectsTabRow(*tree, root, "Alpha"), QColor("#ff0000")));
    EXPECT_TRUE(objectsTabRowShows(*tree, seen, beta, QColor("#0000ff")));
    EXPECT_TRUE(objectsTabRowShows(*tree, seen, objectsTabRow(*tree, root, "Gamma"), QColor("#ffff00")));

    // The arrow sits in the indentation left of the row.
    const QRect row = tree->visualRect(beta);
    ASSERT_GT(row.height(), 0);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(row.left() - tree->indentation() / 2, row.center().y()));
    QCoreApplication::processEvents();
    ASSERT_TRUE(tree->isExpanded(beta));
    const QModelIndex child = objectsTabRow(*tree, beta, "Beta one");
    ASSERT_TRUE(child.isValid());
    const QRect childRow = tree->visualRect(child);
    EXPECT_TRUE(childRow.height() > 0 && tree->viewport()->rect().contains(childRow.topLeft())) << "not on screen";
    EXPECT_GT(childRow.left(), row.left()) << "not indented below its parent";
    seen = tree->viewport()->grab().toImage();
    EXPECT_TRUE(objectsTabRowShows(*tree, seen, child, QColor("#00ffff")));
  }
}

}  // namespace
