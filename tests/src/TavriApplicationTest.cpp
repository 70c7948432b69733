#include "src/TavriApplication.h"

#include <QMessageBox>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "Common/ErrorText.h"
#include "Common/tasks/TaskProcessor.h"
#include "tavri/Assert.h"
#include "tavri/ms/storage/hdf5/DiskFullException.h"
#include "tavri/ms/storage/hdf5/Hdf5Exception.h"
#include "tests/support/LogCapture.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace {

using testing::ElementsAre;
using testing::StartsWith;

struct EscapingCase {
  const char* name;
  bool developerDetails;
  std::function<void()> slot;
  const char* logLine;
  const char* boxText;
  // Behind the box's details button, whose text field shows line breaks as "\n"; empty: no details.
  const char* detailsStart;
};

class TavriApplicationNotify : public testing::TestWithParam<EscapingCase> {};

TEST_P(TavriApplicationNotify, ShowsTheErrorBoxAndQuitsWithZero) {
  const auto& c = GetParam();
  auto* application = qobject_cast<TavriApplication*>(QCoreApplication::instance());
  ASSERT_NE(application, nullptr);
  application->setDeveloperDetails(c.developerDetails);
  tavri::test::LogCapture log;
  tavri::test::ScriptedPrompts prompts;
  QString details;
  bool detailsShown = false;
  prompts.answerShown(QMessageBox::Ok, [&](QMessageBox& box) {
    details = box.detailedText();
    // The details are a text edit of the box, hidden until its details button is pressed.
    for (auto* edit : box.findChildren<QTextEdit*>()) detailsShown = detailsShown || edit->isVisible();
  });

  QTimer::singleShot(0, application, c.slot);
  EXPECT_EQ(application->exec(), 0);
  application->setDeveloperDetails(false);

  EXPECT_THAT(log.messages("TavriApplication"), ElementsAre(testing::StartsWith(c.logLine)));
  ASSERT_EQ(prompts.boxes().size(), 1u);
  const auto box = prompts.boxes()[0];
  EXPECT_EQ(box.title, "Error");
  EXPECT_EQ(box.text.toStdString(), c.boxText);
  EXPECT_FALSE(detailsShown);
  if (*c.detailsStart == 0) {
    EXPECT_TRUE(details.isEmpty());
  } else {
    EXPECT_THAT(details.toStdString(), StartsWith(c.detailsStart));
    // The stack trace's frames, numbered down to the outermost one.
    EXPECT_THAT(details.toStdString(), testing::HasSubstr("\n0: "));
  }
}

INSTANTIATE_TEST_SUITE_P(
    EscapingExceptions, TavriApplicationNotify,
    testing::Values(
        EscapingCase{"StandardWithDeveloperDetails", true, [] { throw std::runtime_error("x"); },
                     "Exception occured: x",
                     "An exception occured. Tavri Lab will close now.\r\n\r\nType: std::runtime_error\r\nMsg: x",
                     "An exception occured. Tavri Lab will close now.\n\nType: std::runtime_error\nMsg: x\n\n"},
        // The library's assertion: the user reads its message, its source position and backtrace
        // are details.
        EscapingCase{"AssertionWithDeveloperDetails", true,
                     [] {
                       const bool known = false;
                       TAVRI_ASSERT(known, "Unknown cvRef: MSX");
                     },
                     "Exception occured: tests/src/TavriApplicationTest.cpp:",
                     "An exception occured. Tavri Lab will close now.\r\n\r\nType: std::runtime_error\r\nMsg: "
                     "Unknown cvRef: MSX",
                     "An exception occured. Tavri Lab will close now.\n\nType: std::runtime_error\nMsg: "
                     "tests/src/TavriApplicationTest.cpp:"},
        EscapingCase{"StandardPlain", false, [] { throw std::runtime_error("x"); }, "Exception occured: x",
                     "An exception occured. Tavri Lab will close now.", ""},
        EscapingCase{"ProjectFilePlain", false,
                     [] { throw tavri::ms::storage::hdf5::Hdf5Exception("Unable to write dataset /a"); },
                     "HDF5 Exception occured: Unable to write dataset /a",
                     "An error occured during the access of the dataset.\nPlease ensure that enough disk space is "
                     "available for storing additional objects to the data set. It is possible that the new created "
                     "objects are corrupt and not usable. In order to maintain the file integrity the application "
                     "will now close.",
                     ""},
        // The failed operation and its paths are behind the details button, not in the text.
        EscapingCase{"ProjectFileWithDeveloperDetails", true,
                     [] { throw tavri::ms::storage::hdf5::Hdf5Exception("Unable to write dataset /a"); },
                     "HDF5 Exception occured: Unable to write dataset /a",
                     "An error occured during the access of the dataset.\nPlease ensure that enough disk space is "
                     "available for storing additional objects to the data set. It is possible that the new created "
                     "objects are corrupt and not usable. In order to maintain the file integrity the application "
                     "will now close.",
                     "Unable to write dataset /a\n\n"},
        // What failed and where goes to the log only.
        EscapingCase{"DiskFullWithDeveloperDetails", true,
                     [] {
                       throw tavri::ms::storage::hdf5::DiskFullException(
                           "HDF5File::writeVector : Cannot write dataset /Regions/r/PolygonPoints: Cannot write "
                           "/data/p.tvl.journal: No space left on device");
                     },
                     "HDF5 Exception occured: HDF5File::writeVector : Cannot write dataset /Regions/r/PolygonPoints: "
                     "Cannot write /data/p.tvl.journal: No space left on device",
                     "The disk that holds the project is full: the last change could not be saved. The project is "
                     "kept as it was last saved. Tavri Lab will close now; free some space on the disk before you "
                     "open the project again.",
                     ""},
        EscapingCase{"Unknown", true, [] { throw 7; }, "UNKNOWN Exception occured: ",
                     "An exception occured. Tavri Lab will close now.",
                     "An exception occured. Tavri Lab will close now.\n\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A number typed into a table cell's editor, which no dialog of the program guards itself:
// beyond the editor's range the text stays as typed, not cut to a number never typed, and the
// cell keeps its value until a number in range is typed.
TEST(TavriApplicationNumberBoxes, ACellsNumberEditorKeepsWhatIsTypedAndTakesOnlyANumberInRange) {
  QTableWidget table(1, 1);
  auto* item = new QTableWidgetItem;
  item->setData(Qt::EditRole, 7);
  table.setItem(0, 0, item);
  table.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
  const QRect cell = table.visualItemRect(item);
  QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  QTest::mouseDClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  auto* editor = table.viewport()->findChild<QSpinBox*>();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->isVisible());
  // One more digit than the largest int has.
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(editor, "99999999999");
  EXPECT_EQ(editor->text(), "99999999999");
  QTest::keyClick(editor, Qt::Key_Return);
  // The view commits a cell's data in a queued call.
  QCoreApplication::processEvents();
  EXPECT_EQ(editor->text(), "99999999999");
  EXPECT_EQ(item->data(Qt::EditRole).toInt(), 7);
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(editor, "12");
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(item->data(Qt::EditRole).toInt(), 12);
}

const QString kTavriApplicationTaskFullDisk =
    "The disk that holds the project is full: the result of the task could not be saved. The project is kept as it "
    "was last saved. Free some space on the disk before you go on working; until then no change to the project can "
    "be saved.";

// A task that fails as the test tells it, once per run.
class TavriApplicationFailingTask : public Task {
public:
  explicit TavriApplicationFailingTask(std::vector<std::function<void()>> runs) : runs_(std::move(runs)) {
    setName("A");
  }
  void run() override { runs_.at(done_++)(); }

private:
  std::vector<std::function<void()>> runs_;
  std::size_t done_ = 0;
};

// Runs the task on a processor of its own, once for each of its failures; answers the errors it
// reported, in order.
std::vector<QString> tavriApplicationRunFailing(const std::shared_ptr<TavriApplicationFailingTask>& task,
                                                std::size_t runs) {
  std::vector<QString> reported;
  std::promise<void> finished;
  std::size_t left = runs;
  QObject context;
  TaskProcessor processor;
  // On the worker; read here once the last run has finished.
  QObject::connect(&task->callback, &QtCallback::errorOccured, &context,
                   [&](const QString& text) { reported.push_back(text); }, Qt::DirectConnection);
  QObject::connect(&processor, &TaskProcessor::finishedTask, &context, [&](const std::shared_ptr<Task>&) {
    if (--left == 0) finished.set_value();
  }, Qt::DirectConnection);
  for (std::size_t run = 0; run < runs; ++run) processor.schedule(task);
  finished.get_future().wait();
  processor.stopThread();
  return reported;
}

struct TaskErrorCase {
  const char* name;
  std::function<void()> fail;
  bool diskFull;
};

void PrintTo(const TaskErrorCase& c, std::ostream* out) { *out << c.name; }

class TavriApplicationTaskErrors : public testing::TestWithParam<TaskErrorCase> {};

// A task's failure as its user reads it: a full disk (or quota) in the program's words, with the
// failed write behind them; any other error as its own text. The reported error and the log line
// keep the exception's text either way.
TEST_P(TavriApplicationTaskErrors, AFullDiskIsToldInTheUsersWordsAndOtherErrorsAsTheirText) {
  const auto& c = GetParam();
  tavri::test::LogCapture log;
  const auto task = std::make_shared<TavriApplicationFailingTask>(std::vector<std::function<void()>>{c.fail});
  const std::vector<QString> reported = tavriApplicationRunFailing(task, 1);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_THAT(log.messages("TaskProcessor"),
              testing::Contains("Exception in task \"A\": " + reported[0].toStdString()));
  const ErrorText read = task->describeError(reported[0]);
  EXPECT_EQ(read.getMessage().toStdString(), (c.diskFull ? kTavriApplicationTaskFullDisk : reported[0]).toStdString());
  EXPECT_EQ(read.getDetails().toStdString(), c.diskFull ? reported[0].toStdString() : std::string());
}

INSTANTIATE_TEST_SUITE_P(
    Tasks, TavriApplicationTaskErrors,
    testing::Values(
        TaskErrorCase{"ProjectFileDiskFull",
                      [] {
                        throw tavri::ms::storage::hdf5::DiskFullException(
                            "HDF5File::writeVector : Cannot write dataset /Labels/l/Values: Cannot write "
                            "/data/p.tvl.journal: No space left on device");
                      },
                      true},
        TaskErrorCase{"SystemDiskFull",
                      [] {
                        throw std::system_error(ENOSPC, std::generic_category(), "Cannot write /data/p.tvl.journal");
                      },
                      true},
        TaskErrorCase{"SystemQuota",
                      [] { throw std::system_error(EDQUOT, std::system_category(), "Cannot write /data/p.tvl"); },
                      true},
        TaskErrorCase{"SystemOther",
                      [] { throw std::system_error(EACCES, std::generic_category(), "Cannot write /data/p.tvl"); },
                      false},
        TaskErrorCase{"ProjectFileOther",
                      [] { throw tavri::ms::storage::hdf5::Hdf5Exception("HDF5File::writeVector : Cannot write /a"); },
                      false},
        TaskErrorCase{"Standard", [] { throw std::runtime_error("Out of spots"); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The same task queued twice: the second run's other failure is not told as the first one's full disk.
TEST(TavriApplicationTaskRuns, ARunAfterAFullDiskIsToldInItsOwnWords) {
  const auto task = std::make_shared<TavriApplicationFailingTask>(std::vector<std::function<void()>>{
      [] { throw tavri::ms::storage::hdf5::DiskFullException("HDF5File : full"); },
      [] { throw std::runtime_error("Out of spots"); }});
  const std::vector<QString> reported = tavriApplicationRunFailing(task, 2);
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(task->describeError(reported[1]).getMessage().toStdString(), "Out of spots");
  EXPECT_TRUE(task->describeError(reported[1]).getDetails().isEmpty());
}

}  // namespace
