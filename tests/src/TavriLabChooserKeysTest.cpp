// The choosers of stored objects worked with the keyboard in the real main window: the m/z
// interval chooser of Tools > Segmentation and the one of the side panel's m/z section, each
// reached by clicks and driven by keys delivered as the window system delivers them.
#include <QAbstractItemView>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <tuple>

#include "Storage/StorageObjectComboBox.h"
#include "Storage/StorageObjectListWidget.h"
#include "src/ModelControl/MzRangeControl.h"
#include "src/Modules/ModuleSegmentation.h"
#include "tests/src/TavriLabTesting.h"

namespace {

struct ChooserKeysCase {
  const char* name;
  // What the user does, in order: "click" on the chooser's field, a key's name, or "type:"
  // followed by the letters typed; "open:" followed by a name is what the user sees then: the
  // list open with that row highlighted.
  const char* steps;
  // The name of the m/z intervals chosen at the end; empty for none. The list shows
  // " < None >", alpha, beta, gamma in that order; none is chosen at first.
  const char* chosen;
};

enum class ChooserPlace { SegmentationDialog, SidePanel };

std::string chooserPlaceName(ChooserPlace place) {
  return place == ChooserPlace::SegmentationDialog ? "SegmentationDialog" : "SidePanel";
}

Qt::Key chooserKey(const std::string& name) {
  static const std::map<std::string, Qt::Key> keys = {
      {"Up", Qt::Key_Up},         {"Down", Qt::Key_Down},         {"Home", Qt::Key_Home},
      {"End", Qt::Key_End},       {"PageUp", Qt::Key_PageUp},     {"PageDown", Qt::Key_PageDown},
      {"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter},       {"Escape", Qt::Key_Escape}};
  const auto found = keys.find(name);
  EXPECT_NE(found, keys.end()) << name;
  return found == keys.end() ? Qt::Key_unknown : found->second;
}

// Keys go where the window system sends them: to the window that has the keyboard, which hands
// them to an open pop-up.
QWindow* chooserKeyboardWindow(QWidget& fallback) {
  QWindow* focus = QGuiApplication::focusWindow();
  return focus ? focus : fallback.window()->windowHandle();
}

// Clicks the middle of the widget through its window, as the mouse does.
void chooserClick(QWidget& widget) {
  ASSERT_TRUE(widget.isVisible() && widget.width() > 0 && widget.height() > 0 && !widget.visibleRegion().isEmpty());
  QWidget* window = widget.window();
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                    widget.mapTo(window, widget.rect().center()));
}

void chooserDo(StorageObjectComboBox& box, const std::string& steps) {
  std::istringstream words(steps);
  std::string step;
  while (words >> step) {
    SCOPED_TRACE(step);
    if (step == "click") {
      chooserClick(*box.findChild<QLineEdit*>("lineEdit"));
    } else if (step.rfind("open:", 0) == 0) {
      ASSERT_TRUE(box.getPopup()->isVisible());
      const auto highlighted = box.getCurrentObject();
      EXPECT_EQ(highlighted ? highlighted->getName().toString() : std::string("None"), step.substr(5));
    } else if (step.rfind("type:", 0) == 0) {
      for (const char letter : step.substr(5)) QTest::keyClick(chooserKeyboardWindow(box), letter);
    } else {
      QTest::keyClick(chooserKeyboardWindow(box), chooserKey(step));
    }
    if (testing::Test::HasFatalFailure()) return;
  }
}

class TavriLabChooserKeys : public TavriLabTest,
                            public testing::WithParamInterface<std::tuple<ChooserKeysCase, ChooserPlace>> {
protected:
  void SetUp() override {
    TavriLabTest::SetUp();
    const QString path = project("ranges.tvl");
    {
      auto storage = reopen(path);
      for (const char* name : {"alpha", "beta", "gamma"}) storage->addMzRange({{100, 101}}, tavri::ms::ObjectName(name));
      storage->flush();
    }
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    open(path);
  }

  // Checks what the chooser shows once the steps are over.
  static void expectChosen(StorageObjectComboBox& box, const std::string& chosen) {
    EXPECT_FALSE(box.getPopup()->isVisible()) << "the list is closed";
    const auto object = box.getCurrentObject();
    EXPECT_EQ(object ? object->getName().toString() : std::string(), chosen);
    const std::string shown = box.findChild<QLineEdit*>("lineEdit")->text().toStdString();
    if (chosen.empty()) {
      EXPECT_EQ(shown, " < None >");
    } else {
      EXPECT_EQ(shown.rfind(chosen, 0), 0u) << shown;
    }
  }
};

TEST_P(TavriLabChooserKeys, ChoosesWhatTheKeysPoint) {
  const auto& [c, place] = GetParam();
  if (place == ChooserPlace::SegmentationDialog) {
    tavri::test::ScriptedPrompts prompts;
    prompts.answerDialog<ModuleSegmentation>([&](ModuleSegmentation& dialog) {
      auto* box = dialog.findChild<StorageObjectComboBox*>("mzRangeSelector");
      ASSERT_NE(box, nullptr);
      chooserDo(*box, c.steps);
      if (!HasFatalFailure()) expectChosen(*box, c.chosen);
      for (auto* button : dialog.findChildren<QPushButton*>()) {
        if (button->text() == "Close") chooserClick(*button);
      }
    });
    // Tools, then Segmentation, with the mouse.
    QMenuBar* bar = window_->menuBar();
    auto* tools = window_->findChild<QMenu*>("menuTools");
    QAction* entry = action("actionToolClustering");
    ASSERT_TRUE(bar->isVisible() && tools && entry);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(tools->menuAction()).center());
    ASSERT_TRUE(tools->isVisible() && tools->actionGeometry(entry).height() > 0);
    QTest::mouseClick(tools, Qt::LeftButton, {}, tools->actionGeometry(entry).center());
    ASSERT_EQ(prompts.asked().size(), 1u);
    return;
  }
  auto* section = window_->findChild<MzRangeControl*>();
  ASSERT_NE(section, nullptr);
  StorageObjectComboBox* box = section->getObjectComboBox();
  // The section lies below the fold of the panel at the window's default size: the user
  // scrolls down to it with the wheel.
  QScrollArea* area = nullptr;
  for (QWidget* up = section->parentWidget(); up && !area; up = up->parentWidget()) area = qobject_cast<QScrollArea*>(up);
  for (int turn = 0; turn < 50 && box->visibleRegion().isEmpty(); ++turn) {
    ASSERT_NE(area, nullptr);
    const QPoint at = area->viewport()->rect().center();
    QWheelEvent wheel(at, area->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(area->viewport(), &wheel);
  }
  chooserDo(*box, c.steps);
  if (HasFatalFailure()) return;
  settle();
  expectChosen(*box, c.chosen);
}

INSTANTIATE_TEST_SUITE_P(
    Choosers, TavriLabChooserKeys,
    testing::Combine(
        testing::Values(
            // The sequence that once recursed until the stack ran out: Home on the first row.
            ChooserKeysCase{"ClickEscapeClickHomeDownDownReturn", "click Escape click open:None Home Down Down open:beta Return",
                            "beta"},
            ChooserKeysCase{"ClickEscapeClickHomeDownDownEscape", "click Escape click Home Down Down open:beta Escape", ""},
            ChooserKeysCase{"HomeOnTheFirstRowThenReturn", "click Home Home Return", ""},
            ChooserKeysCase{"DownPastTheLastRowStaysThere", "click Down Down Down Down Down Down open:gamma Return", "gamma"},
            ChooserKeysCase{"EndThenUp", "click End Up Enter", "beta"},
            ChooserKeysCase{"PageDownThenPageUp", "click PageDown Return click PageUp Return", ""},
            ChooserKeysCase{"PageDownReachesTheLastRow", "click PageDown Return", "gamma"},
            ChooserKeysCase{"TypedNameThenReturn", "click type:gam open:gamma Return", "gamma"},
            ChooserKeysCase{"TypedInAnyCaseThenReturn", "click type:BET Return", "beta"},
            ChooserKeysCase{"TypedThenEscapeKeepsTheChoice", "click type:gam Escape", ""},
            ChooserKeysCase{"ChosenThenReopenedAndMoved", "click Down Return click open:alpha Down Return", "beta"}),
        testing::Values(ChooserPlace::SegmentationDialog, ChooserPlace::SidePanel)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + chooserPlaceName(std::get<1>(info.param));
    });

}  // namespace
