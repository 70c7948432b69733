#pragma once

// The main window fixture its menu suites share.

#include "src/TavriLab.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QMessageBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <boost/numeric/interval.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "ProgressReporting/ProgressReportDialog.h"
#include "src/Model/RegionModel.h"
#include "src/ModelControl/ModelControl.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "Common/notificationcenter/NotificationWidget.h"
#include "src/Modules/ModuleBase.h"
#include "src/Modules/ModuleSegmentation.h"
#include "Common/tasks/Task.h"
#include "Common/tasks/TaskProcessor.h"
#include "Common/notificationcenter/NotificationCenter.h"
#include "src/SaveProfileDialog.h"
#include "src/StartDialog.h"
#include "Common/updatechecker/UpdateChecker.h"
#include "Common/platform/UpdateFramework.h"
#include "tavri/ms/Bookmark.h"
#include "tavri/ms/ImageRecord.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/OpticalImage.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tavri/utils/tagging/StorageDictionary.h"
#include "tests/src/DesktopUrlRecorder.h"
#include "tests/src/Model/SessionTestProject.h"
#include "tests/support/LogCapture.h"
#include "tests/src/SettingsDialogTesting.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/HeldSingleShots.h"
#include "tests/support/gui/ScriptedPrompts.h"
#include "tests/support/gui/StubHttpServer.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

inline const QString TavriLabTestTitle =
    "Tavri Lab 2017r - for research use only - not for use in diagnostic procedures";

// A task that runs until the test opens its gate.
class TavriLabTestGateTask : public Task {
public:
  TavriLabTestGateTask() { setName("Gate"); }
  void run() override {
    std::unique_lock<std::mutex> lock(mutex_);
    opened_.wait(lock, [this] { return open_; });
  }
  void open() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }

private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

// Waits for a state the task worker reaches by itself; the bound only turns a hang into a failure.
inline void tavriLabTestWaitUntil(const std::function<bool()>& reached) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!reached()) {
    ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "state not reached";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

using TavriLabTestProject = tavri::test::SessionProjectKind;
using tavri::test::autosaveIds;
using tavri::test::bookmarkNames;

class TavriLabTest : public testing::Test {
protected:
  void SetUp() override {
    QCoreApplication::setOrganizationName("Tavri");
    QCoreApplication::setApplicationName("Tavri Lab 2017r");
    QCoreApplication::setApplicationVersion("5.00.9510");
    QSettings().clear();
    qRegisterMetaType<std::shared_ptr<tavri::ms::Bookmark>>("std::shared_ptr<tavri::ms::Bookmark>");
    // An earlier window stopped the process's worker.
    TaskProcessor::instance().startThread();
    window_ = std::make_unique<TavriLab>(&model_, true);
    // The first show's update check waits for the test, not for the wall clock.
    window_->setSingleShotTimer(timer_.timer());
  }

  void TearDown() override {
    window_.reset();
    // The window stops the process's worker; other tests of this program expect it running.
    TaskProcessor::instance().startThread();
  }

  // Opens the project and waits until the tasks the open started (the root region's mean
  // spectrum) have finished, as a user would before opening the next one.
  void open(const QString& path) {
    window_->openFile(path);
    settle();
  }

  static void settle() {
    const auto& processor = TaskProcessor::instance();
    tavriLabTestWaitUntil([&] {
      QCoreApplication::processEvents();
      return processor.getQueuedTaskCount() == 0 && !processor.hasCurrentTask();
    });
    QCoreApplication::processEvents();
  }

  QString project(const std::string& name, const TavriLabTestProject& options = {}) {
    return tavri::test::writeSessionProject(folder_.file(name), options);
  }

  // The project file as it is on disk once the window has let go of it.
  static std::shared_ptr<tavri::ms::IStorage> reopen(const QString& path) {
    return tavri::test::reopenSessionProject(path);
  }

  // File, then the entry, clicked on the shown window.
  void clickFileMenu(const char* entry) { clickMenu("menuFile", entry); }

  // The menu bar's menu, then its entry, clicked on the shown window.
  void clickMenu(const char* menuName, const char* entry) {
    QMenuBar* bar = window_->menuBar();
    auto* menu = window_->findChild<QMenu*>(menuName);
    QAction* item = action(entry);
    ASSERT_TRUE(bar->isVisible() && menu && item);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(menu->isVisible() && menu->actionGeometry(item).height() > 0);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
  }

  // The side panel's bookmark button, its dialog answered with the name typed and Save clicked;
  // a box that the save shows then is answered with the button given.
  void saveBookmark(tavri::test::ScriptedPrompts& prompts, const QString& name,
                    QMessageBox::StandardButton boxAfterwards = QMessageBox::NoButton) {
    prompts.answerDialog([name](QDialog& dialog) {
      auto* edit = dialog.findChild<QLineEdit*>("saveNameBox");
      auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox");
      ASSERT_TRUE(edit && buttons && edit->isVisible() && edit->width() > 0);
      QTest::mouseClick(edit, Qt::LeftButton);
      QTest::keyClicks(edit, name);
      QTest::mouseClick(buttons->button(QDialogButtonBox::Save), Qt::LeftButton);
    });
    if (boxAfterwards != QMessageBox::NoButton) prompts.answer(boxAfterwards);
    QToolButton* button = window_->findChild<ModelControl*>()->getSaveBookmarkButton();
    ASSERT_TRUE(button->isVisible() && button->isEnabled() && button->width() > 0 && button->height() > 0);
    QTest::mouseClick(button, Qt::LeftButton);
  }

  QAction* action(const QString& objectName) const {
    auto* found = window_->findChild<QAction*>(objectName);
    if (!found) {
      if (auto* menu = window_->findChild<QMenu*>(objectName)) found = menu->menuAction();
    }
    return found;
  }

  QAction* actionWithText(const QString& text) const {
    for (auto* candidate : window_->findChildren<QAction*>()) {
      if (candidate->text() == text) return candidate;
    }
    return nullptr;
  }

  /// The window's own notices; the side panel's notices of tasks are its own suite's business.
  std::vector<QString> notifications() const {
    std::vector<QString> texts;
    for (auto* widget : window_->findChild<NotificationCenter*>()->getNotifications()) {
      const QString text = widget->findChild<QLabel*>()->text();
      if (!text.startsWith("Task ")) texts.push_back(text);
    }
    return texts;
  }

  static std::vector<QString> texts(const QMenu* menu) {
    std::vector<QString> result;
    for (const auto* entry : menu->actions()) result.push_back(entry->text());
    return result;
  }

  tavri::test::TempDir folder_;
  TavriLabModel model_{"Model", nullptr};
  // Before the window, which gives it its delayed calls.
  tavri::test::HeldSingleShots timer_;
  std::unique_ptr<TavriLab> window_;
};
