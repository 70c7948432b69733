/*
 * Extends the module test project with regions, attributes and an m/z range for tests of dialogs
 * that compare classes, and supplies the steps such tests share. Some helpers work a dialog
 * through real clicks; others run a pipeline directly to store a model or a component analysis
 * without any dialog. Pressing OK is judged by how many tasks the recorder has seen before and
 * after. The gate keeps a worker busy so that later tasks stay queued, and teardown opens it if
 * the test did not. Shared pointers into the project are held as members and must be dropped
 * before it is reopened.
 */
#include "tests/src/Modules/ClassModuleTestProject.h"

#include <QCheckBox>
#include <QDialog>
#include <QMessageBox>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>

#include "Storage/RegionTree/RegionTreeWidget.h"
#include "src/Modules/ClassCreationTabWidget.h"
#include "src/Modules/ClassDataWidget.h"
#include "src/Modules/ModuleTask.h"
#include "tavri/NoCallback.h"
#include "tavri/math/classification/LDATrainer.h"
#include "tavri/math/classification/SvmTrainer.h"
#include "tavri/math/scaling/UnitVarianceScaling.h"
#include "tavri/ms/pipeline/Training.h"
#include "tests/src/Modules/TestModuleTask.h"
#include "Common/tasks/TaskProcessor.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeValueRegion.h"
#include "tavri/ms/ComponentAnalysis.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/SpotList.h"
#include "tavri/ms/pipeline/ComponentAnalysis.h"
#include "tavri/ms/pipeline/setInputValue.h"

namespace tavri::test {

void ClassModuleTestProject::SetUp() {
  ModuleTestProject::SetUp();
  // An ASSERT that fails in the base only ends the base's own SetUp, so this check keeps the code
  // below from using a project that was not built.
  if (HasFatalFailure()) return;
  std::vector<std::uint64_t> quarters[4];
  std::vector<std::uint64_t> top;
  for (std::uint64_t spot = 0; spot < kSide * kSide; ++spot) {
    const bool left = spot % kSide < kSide / 2;
    const bool upper = spot / kSide < kSide / 2;
    // Spots are numbered row by row, and the index adds 2 for the right half and 1 for the lower
    // one. With a side of 10, spot 37 is column 7 of row 3: right and upper, so 2 + 0 = 2, which
    // is "R1".
    quarters[(left ? 0 : 2) + (upper ? 0 : 1)].push_back(spot);
    // The upper row is collected in addition to the quarters, so "S" shares its spots with L1 and
    // R1.
    if (spot < kSide) top.push_back(spot);
  }
  const auto root = storage_->getRootRegion();
  const char* names[] = {"L1", "L2", "R1", "R2"};
  const char* colors[] = {"#aa0000", "#ff5555", "#0000aa", "#5555ff"};
  // Pointers to the members let the loop fill l1_ to r2_ directly, in the same order as the names,
  // colours and quarters.
  std::shared_ptr<ms::Region>* regions[] = {&l1_, &l2_, &r1_, &r2_};
  for (int i = 0; i < 4; ++i) {
    *regions[i] = root->createSubRegion(names[i], ms::SpotList(quarters[i]));
    (*regions[i])->setColor(colors[i]);
  }
  s_ = root->createSubRegion("S", ms::SpotList(top));
  s_->setColor("#00aa00");
  const auto side = storage_->addAttributeRegion(ms::ObjectName("Side"), 0);
  const auto leftSide = storage_->addAttributeValueRegion(*side, ms::ObjectName("Left"));
  const auto rightSide = storage_->addAttributeValueRegion(*side, ms::ObjectName("Right"));
  ASSERT_TRUE(leftSide->addRegion(l1_));
  ASSERT_TRUE(leftSide->addRegion(l2_));
  ASSERT_TRUE(rightSide->addRegion(r1_));
  ASSERT_TRUE(rightSide->addRegion(r2_));
  // Only the peaks: every interval varies from spectrum to spectrum.
  three_ = storage_->addMzRange({{149, 151}, {199, 201}, {249, 251}}, ms::ObjectName("Three"));
  storage_->setBulkChange(true);
  storage_->setBulkChange(false);
}

void ClassModuleTestProject::TearDown() {
  // A gate still closed would keep its task waiting for good, since only release_ ends that wait.
  // It is therefore opened before the base cleans up.
  if (!gateOpened_) openGate();
  ModuleTestProject::TearDown();
}

void ClassModuleTestProject::closeGate() {
  // The task holds its own copy of the shared future, so its wait does not reach into the fixture.
  gate_ = std::make_shared<TestModuleTask>(storage_, [released = released_](TestModuleTask&) { released.wait(); });
  gateOpened_ = false;
  TaskProcessor::instance().schedule(gate_);
  // Waiting for the start makes sure that the gate really occupies the worker before the test
  // schedules anything else.
  tasks_.waitStarted(gate_);
}

void ClassModuleTestProject::openGate() {
  gateOpened_ = true;
  // A promise can be fulfilled only once, and a second set_value throws. A test can therefore
  // close and open the gate a single time, and must close it before opening it.
  release_.set_value();
  tasks_.waitFinished(gate_);
  gate_.reset();
}

std::shared_ptr<ModuleTask> ClassModuleTestProject::schedule(QDialog& dialog) {
  // The count is taken before OK, so tasks from earlier steps do not disturb: with two recorded
  // before, exactly three must be there afterwards, and the last is the new one. Any other number
  // records a failure and returns null.
  const std::size_t before = tasks_.scheduled().size();
  pressOk(dialog);
  const auto scheduled = tasks_.scheduled();
  EXPECT_EQ(scheduled.size(), before + 1);
  return scheduled.size() == before + 1 ? std::dynamic_pointer_cast<ModuleTask>(scheduled.back()) : nullptr;
}

ms::MetaInformation ClassModuleTestProject::trainingRecord() {
  ms::MetaInformation record;
  record.setValue("NameOfClass0", "Left");
  // The two class colours are the ones SetUp gives to L1 and R1, the regions storeModel trains on.
  record.setValue("ColorOfClass0", "#aa0000");
  record.setValue("NameOfClass1", "Right");
  record.setValue("ColorOfClass1", "#0000aa");
  record.setValue("Tool/Parameters/Interval processing mode", "Maximum");
  return record;
}

// Runs the training pipeline on the calling thread and not as a scheduled task, so the recorder
// does not see it and the counts in run and schedule stay right.
std::shared_ptr<ms::StorageObject> ClassModuleTestProject::storeModel(
    const std::string& name, bool svm, const ms::MetaInformation& record,
    const std::shared_ptr<ms::Normalization>& normalization) {
  using ms::pipeline::setInputValue;
  ms::pipeline::Training training;
  setInputValue(storage_, training.storageIn);
  setInputValue(storage_->getSpectraGroups(), training.spectraGroupIn);
  // The outer list holds one entry for each class and its position is the class number: L1 is
  // class 0 and R1 class 1.
  setInputValue(std::vector<std::vector<std::shared_ptr<ms::AbstractRegion>>>{{l1_}, {r1_}}, training.trainingSetIn);
  setInputValue(three_->getIntervals(), training.intervalsIn);
  setInputValue(name, training.saveNameIn);
  std::shared_ptr<math::classification::ITrainer> trainer;
  if (svm) {
    trainer = std::make_shared<math::classification::SvmTrainer>();
  } else {
    trainer = std::make_shared<math::classification::LDATrainer>();
  }
  setInputValue(trainer, training.trainerIn);
  setInputValue(ms::pipeline::CrossValidation::Mode::NONE, training.cvModeIn);
  // The explicit conversion hands over a pointer to the scaling interface and not to the concrete
  // class, just as trainer is declared with its interface type.
  setInputValue(std::shared_ptr<math::scaling::IScaling>(std::make_shared<math::scaling::UnitVarianceScaling>()),
                training.scalingIn);
  setInputValue(record, training.metaInformationIn);
  setInputValue(ms::pipeline::ProjectionSpectraIteratorProxy::Mode::NONE, training.projectionModeIn);
  setInputValue(storage_, training.resultStorageIn);
  setInputValue(normalization, training.normalizationIn);
  setInputValue(ms::pipeline::IntervalProcessingMode::MAXIMUM, training.intervalProcessingModeIn);
  ms::pipeline::InputPort<std::shared_ptr<ms::StorageObject>> model;
  // The receiving port is connected before the run, so that the result can be read from it once
  // the run returns.
  ms::pipeline::connectPorts(training.modelOut, model);
  NoCallback quiet;
  training.run(quiet);
  EXPECT_TRUE(model.hasValue()) << name;
  return model.hasValue() ? *model.get() : nullptr;
}

// Without a name the search takes a class tab widget by type alone, so a dialog that has several
// needs the name to pick the right one.
ClassCreationTabWidget& ClassModuleTestProject::classTabs(QDialog& dialog, const char* name) {
  ClassCreationTabWidget* tabs = name ? dialog.findChild<ClassCreationTabWidget*>(name)
                                      : dialog.findChild<ClassCreationTabWidget*>();
  EXPECT_NE(tabs, nullptr);
  EXPECT_TRUE(tabs->isVisible() && tabs->height() > 50);
  return *tabs;
}

void ClassModuleTestProject::clickTab(ClassCreationTabWidget& tabs, int index) {
  QTabBar* bar = tabs.tabBar();
  ASSERT_TRUE(bar->isVisible() && bar->tabRect(index).isValid()) << index;
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
}

void ClassModuleTestProject::checkInClass(ClassCreationTabWidget& tabs, int index, const std::vector<QString>& regions) {
  clickTab(tabs, index);
  // clickTab may have failed without ending this method, so the index is checked before boxes are
  // clicked in the wrong tree. Each click toggles, so a region that is already checked would be
  // cleared by being listed.
  ASSERT_EQ(tabs.currentIndex(), index);
  auto* tree = tabs.widget(index)->findChild<RegionTreeWidget*>("regionTree");
  ASSERT_TRUE(tree && tree->isVisible());
  for (const auto& region : regions) checkRegion(*tree, region);
}

QStringList ClassModuleTestProject::tabTitles(const ClassCreationTabWidget& tabs) {
  QStringList titles;
  for (int i = 0; i < tabs.count(); ++i) titles << tabs.tabText(i);
  return titles;
}

void ClassModuleTestProject::clickRadio(QDialog& dialog, const char* name) {
  auto& button = child<QRadioButton>(dialog, name);
  ASSERT_TRUE(button.isVisible() && button.height() > 0);
  // The click goes 6 pixels from the left edge, onto the round mark. The middle of a wide button
  // can lie beyond its label, where a radio button ignores clicks.
  QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button.height() / 2));
  ASSERT_TRUE(button.isChecked());
}

QString ClassModuleTestProject::redFrame(const char* name) {
  // Both places marked %0 take the same name: "tabs" gives "#tabs {...}#tabs *{...}", so the frame
  // applies to the widget and the margin to its children. The text is compared as a whole, so its
  // spacing matters.
  return QString("#%0 {border-style: solid; border-width: 3px; border-color: red;}#%0 *{margin: 3px;}").arg(name);
}

std::shared_ptr<ModuleTask> ClassModuleTestProject::run(QDialog& dialog) {
  const std::size_t before = tasks_.scheduled().size();

  pressOk(dialog);
  const auto scheduled = tasks_.scheduled();
  EXPECT_EQ(scheduled.size(), before + 1);
  if (scheduled.size() != before + 1) return nullptr;
  // The wait uses the task as recorded, before the cast, so it also covers a task of another type,
  // for which the result is null.
  tasks_.waitFinished(scheduled.back());
  return std::dynamic_pointer_cast<ModuleTask>(scheduled.back());
}

std::shared_ptr<ms::ComponentAnalysis> ClassModuleTestProject::storeComponentAnalysis(const std::string& name, bool nmf,
                                                                                     bool smoothed) {
  using ms::pipeline::setInputValue;
  ms::pipeline::ComponentAnalysis analysis;
  setInputValue(storage_->getSpectraGroups(), analysis.spectraGroupIn);
  setInputValue(std::shared_ptr<ms::Normalization>(), analysis.normalizationIn);
  // The four quarters cover each spot once. "S" is left out because its spots already belong to L1
  // and R1.
  setInputValue(std::vector<std::shared_ptr<ms::AbstractRegion>>{l1_, l2_, r1_, r2_}, analysis.regionsIn);
  setInputValue(ms::pipeline::ComponentAnalysis::SpectrumMode::INDIVIDUAL, analysis.spectrumModeIn);
  setInputValue(three_->getIntervals(), analysis.intervalsIn);
  setInputValue(ms::pipeline::IntervalProcessingMode::MAXIMUM, analysis.intervalProcessingModeIn);
  setInputValue(nmf ? ms::pipeline::ComponentAnalysisFactory::Algorithm::NMF
                    : ms::pipeline::ComponentAnalysisFactory::Algorithm::PCA,
                analysis.algorithmIn);
  // NMF works on non-negative values and gets the intensities unscaled, while PCA gets each
  // interval scaled to unit variance.
  setInputValue(nmf ? ms::pipeline::ComponentAnalysisFactory::Scaling::NONE
                    : ms::pipeline::ComponentAnalysisFactory::Scaling::UNIT_VARIANCE,
                analysis.scalingKindIn);
  setInputValue(math::componentanalysis::SVD_INITIALIZATION, analysis.initializationModeIn);
  setInputValue(2ULL, analysis.componentCountIn);
  setInputValue(ms::MetaInformation(), analysis.metaInformationIn);
  setInputValue(name, analysis.saveNameIn);
  setInputValue(smoothed ? ms::pipeline::SmoothingStrength::MEDIUM : ms::pipeline::SmoothingStrength::NONE,
                analysis.smoothingStrengthIn);
  setInputValue(storage_, analysis.resultStorageIn);
  ms::pipeline::InputPort<std::vector<std::shared_ptr<ms::StorageObject>>> created;
  ms::pipeline::connectPorts(analysis.objectsOut, created);
  NoCallback quiet;
  analysis.run(quiet);
  EXPECT_TRUE(created.hasValue() && !created.get()->empty()) << name;
  if (!created.hasValue()) return nullptr;
  // The pipeline hands back a list of stored objects, and the first that is a component analysis
  // is returned; null means the list held none.
  for (const auto& object : *created.get()) {
    if (auto stored = std::dynamic_pointer_cast<ms::ComponentAnalysis>(object)) return stored;
  }
  return nullptr;
}

void ClassModuleTestProject::keepOpen(QDialog& dialog) {
  auto& box = child<QCheckBox>(dialog, "keepOpenCheckBox");
  ASSERT_TRUE(box.isVisible());
  // A click on a box that is already ticked would clear it, so nothing is done then.
  if (box.isChecked()) return;
  QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box.height() / 2));
  ASSERT_TRUE(box.isChecked());
}

void ClassModuleTestProject::expectRefusal(QDialog& dialog, const QString& error) {
  // The answer has to be waiting before OK is pressed, because the error box holds up that call
  // until it is closed. The checks below look at everything recorded so far, so this suits a test
  // with no earlier task and no earlier prompt.
  prompts_.answer(QMessageBox::Ok);
  pressOk(dialog);
  EXPECT_TRUE(tasks_.scheduled().empty());
  EXPECT_TRUE(dialog.isVisible());
  ASSERT_EQ(prompts_.asked().size(), 1u);
  EXPECT_EQ(prompts_.asked()[0].title, "Error occured");
  EXPECT_EQ(prompts_.asked()[0].text, error);
}

void ClassModuleTestProject::reopenAfterTasks() {
  // Tasks must have ended before the recorder forgets them, and the recorder and the members must
  // let go before the file is opened again. The region and range members stay null afterwards, so
  // a test has to look up what it needs in the reopened project.
  waitUntilIdle();
  tasks_.clear();
  l1_ = l2_ = r1_ = r2_ = s_ = nullptr;
  three_ = nullptr;
  reopen();
}

}  // namespace tavri::test
