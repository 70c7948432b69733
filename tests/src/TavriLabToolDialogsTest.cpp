// The analysis dialogs as the Tools and Pipelines menus open them, at their default size on the
// X server's screen: every row as tall as its content, no gap where a row is hidden, nothing
// squeezed below its least size, the region trees showing all their rows.
#include "tests/src/TavriLabTesting.h"

#include <QAbstractItemView>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLayoutItem>
#include <QScrollBar>
#include <QTreeView>

#include <sstream>
#include <string>
#include <vector>

namespace {

struct ToolDialogCase {
  const char* name;
  std::vector<const char*> menus;  // from the menu bar down
  const char* action;
  const char* title;
};

// The widgets of an item that the user sees.
bool toolDialogsShown(QLayoutItem* item) {
  if (!item) return false;
  if (QWidget* widget = item->widget()) return widget->isVisible();
  if (QLayout* layout = item->layout()) {
    for (int i = 0; i < layout->count(); ++i) {
      if (toolDialogsShown(layout->itemAt(i))) return true;
    }
  }
  return false;
}

// What is wrong with the rows of the dialog's forms, one line per fault.
std::vector<std::string> toolDialogsRowFaults(QDialog& dialog) {
  std::vector<std::string> faults;
  for (auto* form : dialog.findChildren<QFormLayout*>()) {
    QWidget* owner = form->parentWidget();
    if (!owner || !owner->isVisible()) continue;
    const std::string where = owner->objectName().toStdString();
    // The first row right below the form's margin inside its widget (below a group box's title).
    int previousBottom = owner->contentsRect().top() + form->contentsMargins().top();
    std::string previous;
    for (int row = 0; row < form->rowCount(); ++row) {
      QRect rect;
      int content = 0;
      bool grows = false;
      std::string name;
      for (auto role : {QFormLayout::LabelRole, QFormLayout::FieldRole, QFormLayout::SpanningRole}) {
        QLayoutItem* item = form->itemAt(row, role);
        if (!toolDialogsShown(item)) continue;
        rect |= item->geometry();
        content = std::max(content, item->sizeHint().height());
        // Only what scrolls (a tree, a list, the tabs of the classes' trees) takes the room left.
        if (QWidget* widget = item->widget()) {
          grows = grows || qobject_cast<QAbstractItemView*>(widget) || !widget->findChildren<QAbstractItemView*>().isEmpty();
        }
        if (item->geometry().height() < item->minimumSize().height()) {
          std::ostringstream fault;
          fault << where << " row " << row << ": " << item->geometry().height() << " px, below its least "
                << item->minimumSize().height();
          faults.push_back(fault.str());
        }
        if (name.empty() && item->widget()) name = item->widget()->objectName().toStdString();
      }
      if (rect.isNull()) continue;
      if (!grows && rect.height() > content + 2) {
        std::ostringstream fault;
        fault << where << " " << name << ": " << rect.height() << " px for content of " << content;
        faults.push_back(fault.str());
      }
      const int spacing = previous.empty() ? 0 : form->verticalSpacing();
      if (rect.top() - previousBottom > spacing + 1) {
        std::ostringstream fault;
        fault << where << " between " << (previous.empty() ? "the top" : previous) << " and " << name << ": a gap of "
              << rect.top() - previousBottom << " px, spacing " << spacing;
        faults.push_back(fault.str());
      }
      previousBottom = rect.bottom() + 1;
      previous = name.empty() ? "a row" : name;
    }
  }
  // The project's seven regions fit into every tree the dialog shows.
  for (auto* tree : dialog.findChildren<QTreeView*>()) {
    if (!tree->isVisible()) continue;
    if (tree->verticalScrollBar()->isVisible()) {
      faults.push_back("a region tree of " + std::to_string(tree->height()) + " px scrolls");
    }
  }
  return faults;
}

class ToolDialogsOnScreen : public TavriLabTest, public testing::WithParamInterface<ToolDialogCase> {
protected:
  // Clicks the menus' titles down to the entry, as a user opens a dialog.
  void clickEntry(const ToolDialogCase& entry) {
    QWidget* from = window_->menuBar();
    for (const char* name : entry.menus) {
      auto* menu = window_->findChild<QMenu*>(name);
      ASSERT_NE(menu, nullptr) << name;
      const QRect place = from == window_->menuBar() ? window_->menuBar()->actionGeometry(menu->menuAction())
                                                      : static_cast<QMenu*>(from)->actionGeometry(menu->menuAction());
      ASSERT_TRUE(from->isVisible() && place.height() > 0) << name;
      if (from == window_->menuBar()) {
        QTest::mouseClick(from, Qt::LeftButton, {}, place.center());
      } else {
        // Down the entries to the submenu's, then the arrow key opens it (the pointer would only
        // after a delay).
        auto* parent = static_cast<QMenu*>(from);
        for (int step = 0; step < parent->actions().size() && parent->activeAction() != menu->menuAction(); ++step) {
          QTest::keyClick(parent, Qt::Key_Down);
        }
        ASSERT_EQ(parent->activeAction(), menu->menuAction()) << name;
        QTest::keyClick(parent, Qt::Key_Right);
      }
      ASSERT_TRUE(QTest::qWaitForWindowExposed(menu)) << name;
      from = menu;
    }
    auto* menu = static_cast<QMenu*>(from);
    QAction* action = window_->findChild<QAction*>(entry.action);
    ASSERT_NE(action, nullptr) << entry.action;
    ASSERT_GT(menu->actionGeometry(action).height(), 0) << entry.action;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
  }
};

TEST_P(ToolDialogsOnScreen, RowsTakeTheHeightOfTheirContentAndHiddenRowsNone) {
  // The offscreen platform's screen (800 x 600) is smaller than the dialogs themselves.
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "on the X platform only";
  const ToolDialogCase& entry = GetParam();
  const QString path = project("regions.tvl");
  {
    auto storage = reopen(path);
    for (int i = 1; i <= 6; ++i) {
      storage->getRootRegion()->createSubRegion("Region " + std::to_string(i), tavri::ms::SpotList({0}));
    }
    storage->flush();
  }
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  open(path);

  tavri::test::ScriptedPrompts prompts;
  std::vector<std::string> faults;
  QSize size;
  prompts.answerDialog<ModuleBase>([&](ModuleBase& dialog) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The layouts the show asked for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    size = dialog.size();
    faults = toolDialogsRowFaults(dialog);
    if (!faults.empty() || std::string(entry.name) == "NormalizationToPeak" ||
        std::string(entry.name) == "ClassificationPipeline") {
      QDir().mkpath(TAVRI_SCREENSHOT_DIR);
      dialog.grab().save(QString(TAVRI_SCREENSHOT_DIR) + "/ToolDialog" + entry.name + ".png");
    }
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
  clickEntry(entry);
  ASSERT_EQ(prompts.asked().size(), 1u);
  EXPECT_EQ(prompts.asked()[0].title, entry.title);
  EXPECT_EQ(size.width(), 640);
  EXPECT_GE(size.height(), 720);
  EXPECT_THAT(faults, testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    ToolsMenu, ToolDialogsOnScreen,
    testing::Values(
        ToolDialogCase{"NormalizationToPeak", {"menuTools"}, "actionToolNormalization", "Normalization to Peak"},
        ToolDialogCase{"FindStructured", {"menuTools"}, "actionStructure_Detection", "Find Structured m/z values (DEV)"},
        ToolDialogCase{"FindPeaks", {"menuTools"}, "actionToolPeakPicking", "Find Peaks"},
        ToolDialogCase{"MovePeaks", {"menuTools"}, "actionToolPeakRefinement", "Move Peaks to Local Max"},
        ToolDialogCase{"CoLocalized", {"menuTools"}, "actionToolPearssonCorrelation", "Find Co-Localized m/z Values"},
        ToolDialogCase{"Discriminative", {"menuTools"}, "actionToolROC", "Find Discriminative m/z Values (ROC)"},
        ToolDialogCase{"HypothesisTests", {"menuTools"}, "actionToolHypothesisTests", "Hypothesis Tests"},
        ToolDialogCase{"Segmentation", {"menuTools"}, "actionToolClustering", "Segmentation"},
        ToolDialogCase{"ComponentAnalysis", {"menuTools"}, "actionToolMatrixFactorization", "Component Analysis"},
        ToolDialogCase{"Projection", {"menuTools"}, "actionToolProjection", "PCA Projection (DEV)"},
        ToolDialogCase{"Training", {"menuTools", "menuToolClassification"}, "actionToolClassificationTrain", "Training"},
        ToolDialogCase{"Validation", {"menuTools", "menuToolClassification"}, "actionToolClassificationValidate",
                       "Validation"},
        ToolDialogCase{"Classify", {"menuTools", "menuToolClassification"}, "actionToolClassificationClassify",
                       "Classification"},
        ToolDialogCase{"SegmentationPipeline", {"menuPipelines"}, "actionSegmentation", "Segmentation Pipeline"},
        ToolDialogCase{"ClassificationPipeline", {"menuPipelines"}, "actionPipelineClassification",
                       "Classification Pipeline"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
