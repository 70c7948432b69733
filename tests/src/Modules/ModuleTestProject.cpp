/*
 * Builds the project that the module tests start from and drives dialogs in it with simulated
 * mouse and key events. SetUp writes a storage file with synthetic spectra, hands it to the model
 * and adds regions, attributes, m/z ranges and normalisations, which the tests reach through the
 * fixture's pointers. TaskRecorder brings the processor's task signals to its own thread, so that
 * a test can wait for one task while its events are processed. The helpers check with ASSERT,
 * which ends only the helper itself: the calling test goes on after such a failure.
 */
#include "tests/src/Modules/ModuleTestProject.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include <cmath>
#include <thread>

#include "Storage/RegionTree/RegionTreeView.h"
#include "Storage/RegionTree/RegionTreeWidget.h"
#include "Storage/StorageObjectComboBox.h"
#include "Storage/StorageObjectListWidget.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Modules/ModuleTask.h"
#include "Common/tasks/TaskProcessor.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeValueRegion.h"
#include "tavri/ms/ComponentAnalysis.h"
#include "tavri/ms/Labels.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/PeakList.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/SpotList.h"
#include "tavri/ms/ThresholdMzRange.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tests/Storage/RegionTree/RegionTreeTestTools.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace tavri::test {

namespace {

// Only turns a hang into a failure; no result depends on it.
constexpr int kModuleTestGiveUpMs = 120000;

// An empty task that marks a place in the processor's queue. It is no ModuleTask, so
// TaskRecorder::scheduled() leaves it out and a test's count of scheduled tasks is not disturbed.
class ModuleTestLastTask : public Task {
public:
  ModuleTestLastTask() { setName("Last"); }
  void run() override {}
};

// A bell curve over the bins with a standard deviation of 2: the full height at the centre, about
// 0.61 of it 2 bins away (exp(-4 / 8)) and next to nothing 10 bins away (exp(-12.5)). Peaks 100
// bins apart therefore do not run into each other.
double moduleTestPeak(std::uint64_t bin, double centre, double height) {
  const double offset = static_cast<double>(bin) - centre;
  return height * std::exp(-offset * offset / (2.0 * 2.0 * 2.0));
}

}  // namespace

// The first spy listens to the processor directly, so a task is listed as soon as its scheduling
// is signalled. The other two listen to the recorder's own signals, which the queued connections
// below emit again in the recorder's thread; there they can be read and waited for without a lock.
TaskRecorder::TaskRecorder()
    : scheduled_(&TaskProcessor::instance(), &TaskProcessor::scheduledTask),
      started_(this, &TaskRecorder::started),
      finished_(this, &TaskRecorder::finished) {
  connect(&TaskProcessor::instance(), &TaskProcessor::startingTask, this, &TaskRecorder::started,
          Qt::QueuedConnection);
  connect(&TaskProcessor::instance(), &TaskProcessor::finishedTask, this, &TaskRecorder::finished,
          Qt::QueuedConnection);
}

std::vector<std::shared_ptr<Task>> TaskRecorder::scheduled() const {
  std::vector<std::shared_ptr<Task>> tasks;
  for (const auto& arguments : scheduled_) {
    auto task = arguments.at(0).value<std::shared_ptr<Task>>();
    // Tasks of other types fail the cast and are left out here. The wait functions read the spies
    // themselves, so they work for those tasks too.
    if (std::dynamic_pointer_cast<ModuleTask>(task)) tasks.push_back(std::move(task));
  }
  return tasks;
}

namespace {

// Compares pointers: it looks for this very task object, not for one with the same name.
bool taskRecorderSeen(const QSignalSpy& spy, const std::shared_ptr<Task>& task) {
  for (const auto& arguments : spy) {
    if (arguments.at(0).value<std::shared_ptr<Task>>() == task) return true;
  }
  return false;
}

}  // namespace

bool TaskRecorder::hasStarted(const std::shared_ptr<Task>& task) const { return taskRecorderSeen(started_, task); }

bool TaskRecorder::hasFinished(const std::shared_ptr<Task>& task) const { return taskRecorderSeen(finished_, task); }

// QSignalSpy::wait returns on whichever task's signal comes next, so the loop looks again for the
// wanted one, and the time limit starts anew with each signal. A signal recorded before the call
// is found without waiting.
void TaskRecorder::wait(QSignalSpy& spy, const std::shared_ptr<Task>& task) {
  while (!taskRecorderSeen(spy, task)) ASSERT_TRUE(spy.wait(kModuleTestGiveUpMs)) << "the task did not get there";
  // The same signal reached the widgets through connections of their own, posted beside this
  // one; what they add then shows with the events they post in turn.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
}

void TaskRecorder::waitStarted(const std::shared_ptr<Task>& task) { wait(started_, task); }

// If the first loop gives up, its ASSERT leaves the function before the second loop, which would
// otherwise spin for as long as a hanging task stays current. The closing wait finds the signal
// already recorded and so only processes events.
void TaskRecorder::waitFinished(const std::shared_ptr<Task>& task) {
  while (!taskRecorderSeen(finished_, task)) ASSERT_TRUE(finished_.wait(kModuleTestGiveUpMs)) << "the task did not end";
  // This copy of the signal may arrive while the worker still posts the copies of connections
  // made after this recorder's (the task list's entries): once the worker lets go of the task,
  // every copy is posted, and the processing in wait delivers them in order.
  while (TaskProcessor::instance().isCurrentTask(task)) std::this_thread::yield();
  wait(finished_, task);
}

// The recorded arguments hold shared pointers to the tasks, and with them whatever the tasks keep
// alive. Afterwards an earlier end is unknown here: waiting for such a task again would run into
// the time limit.
void TaskRecorder::clear() {
  scheduled_.clear();
  started_.clear();
  finished_.clear();
}

void ModuleTestProject::SetUp() {
  std::vector<double> massAxis;
  // Bin 100 lies at m/z 150, bin 200 at 200, bin 300 at 250 and the last one, bin 399, at 299.5.
  for (std::uint64_t bin = 0; bin < kBins; ++bin) massAxis.push_back(100.0 + 0.5 * static_cast<double>(bin));
  std::vector<std::vector<float>> spectra;
  std::vector<SpotPlace> places;
  for (std::uint64_t spot = 0; spot < kSide * kSide; ++spot) {
    // Spots are numbered row by row: spot 23 has x = 23 % 10 = 3 and y = 23 / 10 = 2, and is in
    // the left half because 3 < 5. The spot lists of the regions below rely on the same numbering.
    const bool left = spot % kSide < kSide / 2;
    std::vector<float> spectrum(kBins);
    for (std::uint64_t bin = 0; bin < kBins; ++bin) {
      // Heights that differ from spot to spot: no two spectra are alike.
      const double height = 100.0 + static_cast<double>(spot % 7) * 3.0;
      // Between 10 and 20, well below the main peak's 100 to 118. Spot 23 gets 10 + 299 % 11 = 12
      // here and 100 + 2 * 3 = 106 for its main peak.
      const double small = 10.0 + static_cast<double>((spot * 13) % 11);
      spectrum[bin] = static_cast<float>(1.0 + moduleTestPeak(bin, left ? 100 : 300, height) +
                                         moduleTestPeak(bin, 200, small));
    }
    spectra.push_back(spectrum);
    places.push_back({0, spot % kSide, spot / kSide});
  }
  fileName_ = folder_.file("modules.tvl");
  model_.setStorage(buildProjectAt(fileName_, massAxis, spectra, places, {ms::TransformMatrix()}));
  storage_ = model_.getStorage();

  std::vector<std::uint64_t> left;
  std::vector<std::uint64_t> upperRight;
  std::vector<std::uint64_t> upperLeft;
  // A gets 50 spots, B and C get 25 each; the lower right quarter belongs to none of them.
  for (std::uint64_t spot = 0; spot < kSide * kSide; ++spot) {
    const bool isLeft = spot % kSide < kSide / 2;
    const bool isUpper = spot / kSide < kSide / 2;
    if (isLeft) left.push_back(spot);
    if (!isLeft && isUpper) upperRight.push_back(spot);
    if (isLeft && isUpper) upperLeft.push_back(spot);
  }
  const auto root = storage_->getRootRegion();
  a_ = root->createSubRegion("A", ms::SpotList(left));
  a_->setColor("#ff0000");
  b_ = root->createSubRegion("B", ms::SpotList(upperRight));
  b_->setColor("#00ff00");
  c_ = a_->createSubRegion("C", ms::SpotList(upperLeft));
  c_->setColor("#0000ff");
  e_ = root->createSubRegion("E", ms::SpotList());
  tissue_ = storage_->addAttributeRegion(ms::ObjectName("Tissue"), 0);
  tumour_ = storage_->addAttributeValueRegion(*tissue_, ms::ObjectName("Tumour"));
  healthy_ = storage_->addAttributeValueRegion(*tissue_, ms::ObjectName("Healthy"));
  // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no test runs on a half-built
  // project.
  ASSERT_TRUE(tumour_->addRegion(a_));
  ASSERT_TRUE(healthy_->addRegion(b_));

  // The first three intervals lie around the peaks at m/z 150, 200 and 250, the other three away
  // from them. They are deliberately not in ascending order as a whole: 120 follows 249.
  six_ = storage_->addMzRange({{149, 151}, {199, 201}, {249, 251}, {120, 121}, {170, 171}, {280, 281}},
                              ms::ObjectName("Six"));
  const auto axis = storage_->getSpectraGroups()->getGlobalMassAxis();
  std::vector<double> values(kBins, 0.0);
  // Only these bins exceed the 0.5 passed below, which leaves three separate bins;
  // MzRangeSelectorTest counts them as three intervals.
  for (const std::uint64_t bin : {100, 200, 300}) values[bin] = 1.0;
  threshold_ = storage_->addThresholdMzRange(*axis, values, ms::ObjectName("Threshold"), 0.5);
  empty_ = storage_->addMzRange({}, ms::ObjectName("Empty"));
  std::vector<std::uint64_t> peakBins;
  // Every third bin from 0 to 357, so no two chosen bins are neighbours. The axis of 400 bins has
  // room for 134 such peaks; a larger count would run past its end.
  for (std::uint64_t bin = 0; peakBins.size() < 120; bin += 3) peakBins.push_back(bin);
  peaks_ = storage_->addPeakList(*axis, peakBins, ms::ObjectName("Peaks"));

  std::vector<double> sums;
  std::vector<double> roots;
  // One value per spot, in spot order: the sum, and the root of the mean square over all bins. A
  // spectrum that is 2 everywhere would give 800 and 2.
  for (const auto& spectrum : spectra) {
    double sum = 0;
    double squares = 0;
    for (const float value : spectrum) {
      sum += value;
      squares += static_cast<double>(value) * value;
    }
    sums.push_back(sum);
    roots.push_back(std::sqrt(squares / static_cast<double>(kBins)));
  }
  tic_ = storage_->addNormalization(ms::ObjectName("TIC"), sums, 1);
  rms_ = storage_->addNormalization(ms::ObjectName("RMS"), roots, 1);
  // As an open would bring it: the models read the project as it stands now.
  storage_->setBulkChange(true);
  storage_->setBulkChange(false);
  // Shown last, when the storage already holds all the objects added above.
  model_.getSpectraGroupModel().setSpectraGroup(storage_->getSpectraGroups());
}

// A fixture that holds tasks back has to let them go before it calls this, or the wait runs to its
// time limit.
void ModuleTestProject::TearDown() { waitUntilIdle(); }

void ModuleTestProject::waitUntilIdle() {
  // Tasks run in order: once a task scheduled now has run, every earlier one has.
  auto last = std::make_shared<ModuleTestLastTask>();
  // Made before the task is scheduled: a recorder connected later could miss the end of so short a
  // task.
  TaskRecorder recorder;
  TaskProcessor::instance().schedule(last);
  recorder.waitFinished(last);
}

void ModuleTestProject::show(QDialog& dialog) {
  // Returns at once, where exec() would keep the test inside the dialog's own event loop.
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
}

// Null when the dialog has no box of this name or the box has no OK button; pressOk turns that
// into a failure.
QAbstractButton* ModuleTestProject::okButton(QDialog& dialog) {
  auto* box = dialog.findChild<QDialogButtonBox*>("buttonBox");
  return box ? box->button(QDialogButtonBox::Ok) : nullptr;
}

void ModuleTestProject::pressOk(QDialog& dialog) {
  QAbstractButton* ok = okButton(dialog);
  ASSERT_NE(ok, nullptr);
  ASSERT_TRUE(ok->isVisible() && ok->width() > 0 && ok->height() > 0);
  // The click is handled before this call returns, so a test can check right away what the
  // button's directly connected slots did.
  QTest::mouseClick(ok, Qt::LeftButton);
}

void ModuleTestProject::typeResultName(QDialog& dialog, const QString& name) {
  auto* box = dialog.findChild<QLineEdit*>("saveNameBox");
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(box->isVisible() && box->height() > 0);
  // Without clearing, the typed text would be added to a name already there. Typing also makes the
  // line edit emit textEdited, which setText() does not.
  box->selectAll();
  QTest::keyClick(box, Qt::Key_Delete);
  QTest::keyClicks(box, name);
}

void ModuleTestProject::checkRegion(RegionTreeWidget& tree, const QString& name) {
  RegionTreeView& view = *tree.getTreeView();
  const QModelIndex row = regionTreeRow(*view.model(), name);
  ASSERT_TRUE(row.isValid()) << name.toStdString() << " in " << regionTreeText(*view.model()).toStdString();
  // Scrolling moves the rows, so it has to come before the row's rectangle is read.
  view.scrollTo(row);
  const QRect rect = view.visualRect(row);
  ASSERT_TRUE(view.viewport()->rect().contains(rect.center())) << name.toStdString() << " is out of sight";
  // The width of the check box and its gap to the text, as the current style has them. With 16 and
  // 6 pixels the zone is 22 wide and the click lands 11 pixels from the row's left edge, on the
  // box and not on the name.
  const int zone = view.style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                   view.style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(rect.left() + zone / 2, rect.center().y()));
}

void ModuleTestProject::choose(StorageObjectComboBox& box, const QString& name) {
  ASSERT_TRUE(box.isVisible() && box.height() > 0);
  box.showPopup();
  StorageObjectListWidget& popup = *box.getPopup();
  ASSERT_TRUE(popup.isVisible());
  auto* view = popup.findChild<QAbstractItemView*>("objectListView");
  ASSERT_NE(view, nullptr);
  QAbstractItemModel* model = view->model();
  for (int row = 0; row < model->rowCount(); ++row) {
    const QModelIndex index = model->index(row, 0);
    const auto object = popup.getObject(index);
    // The null entry has no object and gives a null string, which QString compares as equal to an
    // empty name. When several objects share a name, the first row is clicked.
    const QString text = object ? QString::fromStdString(object->getName().toString()) : QString();
    if (text != name) continue;
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
    return;
  }
  FAIL() << "no row " << name.toStdString();
}

void ModuleTestProject::chooseItem(QComboBox& box, const QString& text) {
  ASSERT_TRUE(box.isVisible() && box.height() > 0);
  // By default findText compares the whole text and its case, and answers -1 when there is no such
  // item.
  const int index = box.findText(text);
  ASSERT_GE(index, 0) << text.toStdString();
  box.showPopup();
  QAbstractItemView* list = box.view();
  ASSERT_TRUE(list->isVisible());
  const QModelIndex item = list->model()->index(index, 0);
  list->scrollTo(item);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(item).center());
  // Shows that the click was taken as a choice and did not just close the list.
  ASSERT_EQ(box.currentText(), text);
}

std::vector<std::shared_ptr<ms::StorageObject>> ModuleTestProject::objectsNamed(const std::string& name) const {
  std::vector<std::shared_ptr<ms::StorageObject>> found;
  const auto& storage = model_.getStorage();
  // Generic because each getter has its own element type; the matches are kept as base pointers,
  // in the order of the calls below. Equal names are all collected, so a test can count them.
  auto collect = [&](const auto& objects) {
    for (const auto& object : objects) {
      if (object->getName().toString() == name) found.push_back(object);
    }
  };
  collect(storage->getLabels());
  collect(storage->getMzRanges());
  collect(storage->getNormalizations());
  collect(storage->getComponentAnalyses());
  return found;
}

void ModuleTestProject::reopen() {
  // The fixture's own references go first, then the model's and storage_, so that the file is not
  // opened while the fixture still holds the old storage. These pointers stay null afterwards: a
  // test has to look its objects up again in the new storage_.
  a_ = b_ = c_ = e_ = nullptr;
  tissue_ = nullptr;
  tumour_ = healthy_ = nullptr;
  six_ = empty_ = nullptr;
  threshold_ = nullptr;
  peaks_ = nullptr;
  tic_ = rms_ = nullptr;
  model_.setStorage(nullptr);
  storage_.reset();
  model_.setStorage(ms::storage::hdf5::HDF5Storage::open(fileName_));
  storage_ = model_.getStorage();
  model_.getSpectraGroupModel().setSpectraGroup(storage_->getSpectraGroups());
}

}  // namespace tavri::test
