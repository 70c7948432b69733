/*
 * Turns the dialog's choices into a run of ToolHypothesisTests. collectInputs copies the widget
 * values into a HypothesisTestInputs; its createTask looks the chosen objects up in the new task's
 * snapshot, writes the record and fills a HypothesisTestTask, whose run hands everything to the
 * tool. The chosen test drives much of this: held as item data in the box, it sets how many
 * classes the tabs offer, which ITest object is made and which threshold mode the result gets.
 * Class sizes are checked in validate alone, so createTask relies on it having passed.
 */
#include "src/Modules/ModuleHypothesisTests.h"

#include <QComboBox>
#include <QRadioButton>

#include <string>
#include <utility>
#include <vector>

#include "src/Model/MzRangeModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/Modules/ChosenObject.h"
#include "src/Modules/ClassCreationTabWidget.h"
#include "src/Modules/ModuleInputs.h"
#include "src/Modules/ModuleTask.h"
#include "src/Modules/MzRangeSelector.h"
#include "tavri/Callback.h"
#include "tavri/math/tests/AndersonDarling.h"
#include "tavri/math/tests/Anova.h"
#include "tavri/math/tests/KruskalWallis.h"
#include "tavri/math/tests/TTest.h"
#include "tavri/math/tests/WilcoxonRankSum.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/HypothesisTestMzRange.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/tools/ToolHypothesisTests.h"
#include "ui_ModuleHypothesisTests.h"

namespace {

// The tests as the box's item data names them.
enum class HypothesisTestKind { T_TEST = 0, ANOVA = 1, KRUSKAL_WALLIS = 2, WILCOXON = 3, ANDERSON_DARLING = 4 };

// The tool's sources of one value per interval.
constexpr int kHypothesisTestsSpotSpectra = 0;
// These numbers are also what ModuleInputs::spectrumModeText reads: 1 gives "Mean", 2 gives
// "Skyline" and anything else "All spectra". Renumbering them here alone would put the wrong text
// into the record.
constexpr int kHypothesisTestsMeanSpectra = 1;
constexpr int kHypothesisTestsSkylineSpectra = 2;

// Runs the test tool; the Anderson-Darling range selects the intervals above its threshold.
class HypothesisTestTask : public ModuleTask {
public:
  explicit HypothesisTestTask(std::shared_ptr<tavri::ms::IStorage> storage) : ModuleTask(std::move(storage)) {}

  std::shared_ptr<tavri::math::tests::ITest> test;
  tavri::ms::tools::ToolHypothesisTests::Groups classRegions;
  tavri::ms::MzRange::Range intervals;
  int spectrumMode = kHypothesisTestsSpotSpectra;
  int smoothingStrength = 0;
  tavri::ms::pipeline::IntervalProcessingMode intervalProcessingMode = tavri::ms::pipeline::IntervalProcessingMode::MAXIMUM;
  bool valuesAboveThreshold = false;

  void run() override {
    tavri::ms::tools::ToolHypothesisTests tool(getStorage(), getSnapshot()->getSpectraGroups(), getNormalization(),
                                               classRegions, intervals, getResultName(), test, spectrumMode,
                                               intervalProcessingMode,
                                               static_cast<tavri::ms::pipeline::SmoothingStrength>(smoothingStrength));
    tool.setMetaInformation(getMetaInformation());
    tool.run(callback);
    setResults(tool.getCreatedObjects());
    // Done after the run, because the result comes from the tool, and skipped if the tool left
    // none. Mode 1 is the one addMzRangeThreshold records as "Upper"; for the other tests the mode
    // stays as the tool set it.
    if (valuesAboveThreshold && tool.getResult()) tool.getResult()->setThresholdMode(1);
  }
};

// What the dialog held at OK.
class HypothesisTestInputs : public ModuleInputs {
public:
  HypothesisTestKind kind = HypothesisTestKind::T_TEST;
  // The test's name as the box showed it, kept for the record only; the test itself is chosen by
  // kind.
  std::string testText;
  std::vector<std::vector<ChosenObject>> classes;
  ChosenObject mzRange;
  tavri::ms::Quantity intervalWidth;
  int spectrumMode = kHypothesisTestsSpotSpectra;
  tavri::ms::pipeline::IntervalProcessingMode intervalProcessingMode = tavri::ms::pipeline::IntervalProcessingMode::MAXIMUM;

  ModuleTask* createTask(const std::shared_ptr<tavri::ms::IStorage>& storage) const override;
};

// T_TEST leaves the switch, so the final return serves it and also any value outside the enum.
// With no default case, a compiler can warn when a new kind is not handled here.
std::shared_ptr<tavri::math::tests::ITest> hypothesisTestOf(HypothesisTestKind kind) {
  switch (kind) {
    case HypothesisTestKind::ANDERSON_DARLING: return std::make_shared<tavri::math::tests::AndersonDarling>();
    case HypothesisTestKind::ANOVA: return std::make_shared<tavri::math::tests::Anova>();
    case HypothesisTestKind::KRUSKAL_WALLIS: return std::make_shared<tavri::math::tests::KruskalWallis>();
    case HypothesisTestKind::WILCOXON: return std::make_shared<tavri::math::tests::WilcoxonRankSum>();
    case HypothesisTestKind::T_TEST: break;
  }
  return std::make_shared<tavri::math::tests::TTest>();
}

// The task is made first because its snapshot is what the chosen regions and the m/z range are
// looked up in. The raw pointer returned hands ownership to the caller.
ModuleTask* HypothesisTestInputs::createTask(const std::shared_ptr<tavri::ms::IStorage>& storage) const {
  auto task = std::make_unique<HypothesisTestTask>(storage);
  const auto& snapshot = task->getSnapshot();
  for (const auto& regions : classes) {
    task->classRegions.push_back(ChosenObject::findAllIn<tavri::ms::AbstractRegion>(regions, snapshot));
  }
  const auto range = mzRange.findIn<tavri::ms::MzRange>(snapshot);

  tavri::ms::MetaInformation record;
  record.enterGroup("Tool");
  record.enterGroup("Parameters");
  record.setValue("Test", testText);
  record.setValue("Spectrum mode", spectrumModeText(spectrumMode));
  addMzRangeThreshold(record, range);
  record.leaveGroup();
  record.enterGroup("Input Data");
  record.setValue("1", mzRange.getId());
  // Entry "1" is the m/z range, so the regions count on from 2 across all classes. With classes of
  // 3 and 2 regions, the first class starts at 2 and the second at 5.
  int number = 2;
  for (std::size_t i = 0; i < task->classRegions.size(); ++i) {
    record.enterGroup("Class " + std::to_string(i + 1));
    record = ModuleBase::addRegionsToMetaInformation(record, task->classRegions[i], number);
    record.leaveGroup();
    number += static_cast<int>(task->classRegions[i].size());
  }
  record.leaveGroup();
  record.leaveGroup();
  // Both groups have been left by now, so this entry stands at the top level of the record, beside
  // "Tool" and not inside it.
  record.setValue("DataDescription", "p-Value");

  task->intervals = normalizedIntervals(range, intervalWidth);
  task->setMetaInformation(record);
  task->test = hypothesisTestOf(kind);
  task->spectrumMode = spectrumMode;
  task->smoothingStrength = 0;
  task->intervalProcessingMode = intervalProcessingMode;
  task->valuesAboveThreshold = kind == HypothesisTestKind::ANDERSON_DARLING;
  return task.release();
}

}  // namespace

// The form is set up on a temporary widget that dies with the constructor, together with any
// children it still has. The widgets ui_ points to must therefore have been moved into the
// dialog's rows by then.
ModuleHypothesisTests::ModuleHypothesisTests(TavriLabModel* model, QWidget* parent)
    : ModuleBase(Name, model, parent),
      ui_(std::make_unique<Ui::ModuleHypothesisTests>()),
      classes_(new ClassCreationTabWidget(model, this)) {
  QWidget rows;
  ui_->setupUi(&rows);
  addRowsFrom(ui_->dataRows, nullptr);
  // Below "Normalization" and "Test".
  addDataRow(tr("Classes"), classes_, 2);
  classes_->setClassPropertiesVisible(false);
  // Must follow the order of the box's entries, since the loop below pairs them by index. The loop
  // runs to the box's count, so an entry added to the form needs a kind here too, or the array is
  // read past its end.
  const HypothesisTestKind kinds[] = {HypothesisTestKind::ANDERSON_DARLING, HypothesisTestKind::ANOVA,
                                      HypothesisTestKind::KRUSKAL_WALLIS, HypothesisTestKind::T_TEST,
                                      HypothesisTestKind::WILCOXON};
  for (int i = 0; i < ui_->testBox->count(); ++i) ui_->testBox->setItemData(i, static_cast<int>(kinds[i]));
  // Connected before the index is set below, so that choosing entry 3, the t-test, already runs
  // onAlgorithmChanged and gives the tabs their two classes.
  connect(ui_->testBox, qOverload<const QString&>(&QComboBox::currentIndexChanged), this,
          &ModuleHypothesisTests::onAlgorithmChanged);
  ui_->testBox->setCurrentIndex(3);
}

ModuleHypothesisTests::~ModuleHypothesisTests() = default;

// Goes by the displayed text, not by the item data, so the strings here must match the box's
// entries in translation as well. A text that matches none of them is treated like the t-test and
// Wilcoxon: exactly two classes.
void ModuleHypothesisTests::onAlgorithmChanged() {
  const QString test = ui_->testBox->currentText();
  if (test == tr("Anderson-Darling")) {
    classes_->setAddClassTabEnabled(false);
    classes_->setNumberOfFixedClasses(1);
  } else if (test == tr("ANOVA") || test == tr("Kruskal-Wallis")) {
    classes_->setAddClassTabEnabled(true);
    classes_->setNumberOfFixedClasses(2);
  } else {
    classes_->setAddClassTabEnabled(false);
    classes_->setNumberOfFixedClasses(2);
  }
}

// Without an open storage the class tabs are given a null root, so they do not keep the regions of
// a previous project.
void ModuleHypothesisTests::refreshInputs() {
  ui_->mzRangeSelector->showRangesOf(*model_);
  if (const auto& storage = model_->getStorage()) {
    classes_->setRootRegion(storage->getRootRegion(), shownRegions());
  } else {
    classes_->setRootRegion(nullptr, {});
  }
}

// The least a class needs depends on the spectra used. With all spectra one region is enough, as
// its spots supply the values; with mean or skyline spectra a region counts as one spectrum, so at
// least two are asked for. The first class that falls short is reported, numbered from 1, and ends
// the check.
bool ModuleHypothesisTests::validate(tavri::Callback& reporter) {
  if (!validateChoice(ui_->mzRangeSelector, ui_->mzRangeSelector->getCurrentObject() != nullptr, reporter)) return false;
  const bool spotSpectra = ui_->allSpectraButton->isChecked();
  for (int i = 0; i < classes_->getNumberOfClasses(); ++i) {
    const auto regions = classes_->getClassRegions(i);
    if (spotSpectra && regions.empty()) {
      reporter.error(tr("Class %0 has no data").arg(i + 1).toStdString());
      return false;
    }
    if (!spotSpectra && regions.size() < 2) {
      reporter.error(tr("Class %0 needs at least 2 Regions selected").arg(i + 1).toStdString());
      return false;
    }
  }
  return true;
}

std::unique_ptr<ModuleInputs> ModuleHypothesisTests::collectInputs() {
  auto inputs = std::make_unique<HypothesisTestInputs>();
  // Reads back the number the constructor stored with the entry, so the kind does not depend on
  // the translated text.
  inputs->kind = static_cast<HypothesisTestKind>(ui_->testBox->currentData().toInt());
  inputs->testText = ui_->testBox->currentText().toStdString();
  // Tab order is kept: the class at index 0 becomes "Class 1" in the record and the first group
  // given to the tool.
  for (int i = 0; i < classes_->getNumberOfClasses(); ++i) {
    inputs->classes.push_back(classes_->getChosenClassRegions(i));
  }
  inputs->mzRange = chosenIn(*ui_->mzRangeSelector);
  inputs->intervalWidth = getIntervalWidth();
  inputs->spectrumMode = ui_->meanSpectraButton->isChecked()      ? kHypothesisTestsMeanSpectra
                         : ui_->skylineSpectraButton->isChecked() ? kHypothesisTestsSkylineSpectra
                                                                  : kHypothesisTestsSpotSpectra;
  // Comes from the project's model, not from a widget of this dialog; it is copied now so that the
  // task does not have to ask the model later.
  inputs->intervalProcessingMode = model_->getIntervalProcessingMode();
  return inputs;
}
