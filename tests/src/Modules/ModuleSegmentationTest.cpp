/*
 * Drives the segmentation dialog as a user would, with clicks and keystrokes, and checks what it
 * shows, what it refuses and what its task stores. Tests fill in the dialog first, then adjust
 * method, classes or spectrum mode, and press OK last. After a refusal they look for a prompt or a
 * red frame and an empty task list; after a run they wait for the task and read the stored labels
 * and their metadata. The suites build on one fixture holding the dialog, the prompt script and
 * the task recorder, except the clustering suite, which calls a static factory directly.
 */
#include "src/Modules/ModuleSegmentation.h"

#include <QColor>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Storage/RegionTree/RegionTreeWidget.h"
#include "src/Modules/ModuleTask.h"
#include "src/Modules/MzRangeSelector.h"
#include "tavri/NoCallback.h"
#include "tavri/math/clustering/Bisecting.h"
#include "tavri/math/clustering/HierarchicalClustering.h"
#include "tavri/math/clustering/Kmeans.h"
#include "tavri/math/metrics/l2Norm.h"
#include "tavri/ms/Labels.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpotList.h"
#include "tavri/ms/ThresholdMzRange.h"
#include "tests/src/Modules/ModuleTestProject.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace tavri::test {
namespace {

using testing::IsEmpty;

// A method's text as a test name: its letters and digits.
std::string moduleSegmentationTestName(const std::string& method) {
  // GoogleTest takes only letters, digits and underscores in a parameter name, so "k-Means"
  // becomes "kMeans" and "Bisecting k-Means" becomes "BisectingkMeans". Two methods that differ
  // only in punctuation would collide.
  std::string name;
  for (const char c : method) {
    // The cast matters because std::isalnum is undefined for negative values, which a plain char
    // can hold.
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
  }
  return name;
}

// Adds the dialog under test to the project fixture, with helpers that reach its widgets by object
// name. A derived suite only adds its parameter type.
class ModuleSegmentationTest : public ModuleTestProject {
protected:
  template <typename Widget>
  Widget& child(const char* name) {
    // The search is recursive and matches type as well as object name, so renaming a widget in the
    // dialog or changing its class fails here with the name in the message.
    auto* widget = dialog_.findChild<Widget*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return *widget;
  }
  RegionTreeWidget& tree() { return child<RegionTreeWidget>("regionTree"); }
  MzRangeSelector& selector() { return child<MzRangeSelector>("mzRangeSelector"); }
  // Clicks near the left edge, at half height, because a radio button reacts on its indicator and
  // label but not on the blank space to their right. The final check catches a click that hit
  // nothing.
  void clickRadio(const char* name) {
    auto& button = child<QRadioButton>(name);
    ASSERT_TRUE(button.isVisible() && button.height() > 0);
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button.height() / 2));
    ASSERT_TRUE(button.isChecked());
  }
  // Ctrl+A selects the old value so that the typed digits replace it; otherwise typing 3 would add
  // to the default 5 instead of giving 3. The check also fails for a number outside the box's
  // limits of 2 and 100.
  void setClasses(int classes) {
    auto& box = child<QSpinBox>("classesBox");
    QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&box, QString::number(classes));
    ASSERT_EQ(box.value(), classes);
  }
  /// Named "seg", the regions checked, the range chosen.
  void fill(const std::vector<QString>& regions, const QString& range = "Six") {
    // The dialog is shown before anything is typed or clicked, since the helpers act on visible
    // widgets. Method, classes, metric and spectrum mode keep their defaults until the test
    // changes them.
    show(dialog_);
    typeResultName(dialog_, "seg");
    for (const auto& region : regions) checkRegion(tree(), region);
    choose(selector(), range);
  }
  /// Presses OK; the labels "seg" the task stored, once it ran.
  std::shared_ptr<ms::Labels> run() {
    // The count before the press tells a new task from earlier ones. Without exactly one more
    // there is nothing to wait for, and null goes back to the caller, which has to assert on it.
    const std::size_t before = tasks_.scheduled().size();
    pressOk(dialog_);
    const auto scheduled = tasks_.scheduled();
    EXPECT_EQ(scheduled.size(), before + 1);
    if (scheduled.size() != before + 1) return nullptr;
    // The labels are looked up only after the task has finished, because it stores them while it
    // runs.
    tasks_.waitFinished(scheduled.back());
    const auto found = objectsNamed("seg");
    EXPECT_EQ(found.size(), 1u);
    auto labels = found.empty() ? nullptr : std::dynamic_pointer_cast<ms::Labels>(found[0]);
    // Loaded here so that callers can ask for the label of a spot straight away.
    if (labels) labels->load();
    return labels;
  }
  // Adds one quadrant of the square image as a sub-region of the root. Spots are numbered row by
  // row, so the remainder by kSide is the column and the quotient is the row. If kSide were 4,
  // left and not upper would pick 8, 9, 12 and 13.
  std::shared_ptr<ms::Region> addRegion(const std::string& name, bool left, bool upper) {
    std::vector<std::uint64_t> spots;
    for (std::uint64_t spot = 0; spot < kSide * kSide; ++spot) {
      if ((spot % kSide < kSide / 2) == left && (spot / kSide < kSide / 2) == upper) spots.push_back(spot);
    }
    return storage_->getRootRegion()->createSubRegion(name, ms::SpotList(spots));
  }

  // Members are built in this order and destroyed in reverse, so prompts and task recorder are in
  // place before the dialog exists and outlive it.
  ScriptedPrompts prompts_;
  TaskRecorder tasks_;
  ModuleSegmentation dialog_{&model_, nullptr};
};

// The flags say whether the rows for the number of classes and for the metric are visible under
// the method.
struct SegmentationMethodCase {
  const char* method;
  bool classes;
  bool metric;
};

class ModuleSegmentationMethod : public ModuleSegmentationTest,
                                 public testing::WithParamInterface<SegmentationMethodCase> {};

TEST_P(ModuleSegmentationMethod, ShowsTheRowsOfTheMethod) {
  // A widget counts as visible only while its window is shown, so without this line the rows
  // expected to be visible would fail.
  show(dialog_);
  chooseItem(child<QComboBox>("methodBox"), GetParam().method);
  EXPECT_EQ(child<QLabel>("classesLabel").isVisible(), GetParam().classes);
  EXPECT_EQ(child<QSpinBox>("classesBox").isVisible(), GetParam().classes);
  EXPECT_EQ(child<QLabel>("metricLabel").isVisible(), GetParam().metric);
  EXPECT_EQ(child<QComboBox>("metricBox").isVisible(), GetParam().metric);
}

// Only k-Means takes a number of classes from the user. The hierarchical method offers no metric
// either, so both its rows disappear.
INSTANTIATE_TEST_SUITE_P(Modules, ModuleSegmentationMethod,
                         testing::Values(SegmentationMethodCase{"k-Means", true, true},
                                         SegmentationMethodCase{"Bisecting k-Means", false, true},
                                         SegmentationMethodCase{"Hierarchical Clustering", false, false}),
                         [](const auto& info) { return moduleSegmentationTestName(info.param.method); });

TEST_F(ModuleSegmentationTest, OpensWithItsDefaultsAndTheProjectsRanges) {
  show(dialog_);
  EXPECT_EQ(dialog_.windowTitle(), "Segmentation");
  EXPECT_EQ(child<QComboBox>("methodBox").currentText(), "Bisecting k-Means");
  EXPECT_FALSE(child<QComboBox>("methodBox").isEditable());
  EXPECT_EQ(child<QComboBox>("metricBox").currentText(), "Correlation Distance");
  EXPECT_EQ(child<QComboBox>("denoisingBox").currentText(), "None");
  EXPECT_EQ(child<QComboBox>("denoisingBox").count(), 5);
  const auto& classes = child<QSpinBox>("classesBox");
  EXPECT_EQ(classes.minimum(), 2);
  EXPECT_EQ(classes.maximum(), 100);
  EXPECT_EQ(classes.value(), 5);
  EXPECT_TRUE(child<QRadioButton>("allSpectraButton").isChecked());
  // Starting from "all spectra", one click on another button is enough to show that the group is
  // exclusive: the first must lose its check mark.
  clickRadio("skylineSpectraButton");
  EXPECT_FALSE(child<QRadioButton>("allSpectraButton").isChecked()) << "the three buttons exclude each other";
  EXPECT_EQ(selector().getText(), " < None >");
  EXPECT_TRUE(tree().isVisible() && tree().height() > 0);
}

// One input that the dialog must turn down. Either error holds the text of the expected prompt, or
// it is null and framed holds the object name of the widget that gets the red frame.
struct SegmentationRefusalCase {
  const char* name;
  std::vector<QString> regions;
  const char* button;
  int classes;  // 0: the method stays bisecting
  const char* range;
  const char* error;  // nullptr: a red frame instead
  const char* framed;
};

class ModuleSegmentationRefusal : public ModuleSegmentationTest,
                                  public testing::WithParamInterface<SegmentationRefusalCase> {};

TEST_P(ModuleSegmentationRefusal, RefusesAndKeepsTheDialogOpen) {
  const auto& param = GetParam();
  fill(param.regions, param.range);
  clickRadio(param.button);
  // The method is switched before the number is typed, because the classes box is hidden while
  // bisecting is chosen.
  if (param.classes > 0) {
    chooseItem(child<QComboBox>("methodBox"), "k-Means");
    setClasses(param.classes);
  }
  // The answer is scripted before OK is pressed, since the prompt comes up during that press.
  // Where a frame is expected no answer is prepared, and the test checks that nothing was asked.
  if (param.error) prompts_.answer(QMessageBox::Ok);
  pressOk(dialog_);
  // A refusal has two halves: no task reaches the queue, and the dialog stays open so that the
  // input can be corrected.
  EXPECT_THAT(tasks_.scheduled(), IsEmpty());
  EXPECT_TRUE(dialog_.isVisible());
  if (param.error) {
    ASSERT_EQ(prompts_.asked().size(), 1u);
    EXPECT_EQ(prompts_.asked()[0].title, "Error occured");
    EXPECT_EQ(prompts_.asked()[0].text, param.error);
  } else {
    EXPECT_THAT(prompts_.asked(), IsEmpty());
    auto* framed = dialog_.findChild<QWidget*>(param.framed);
    ASSERT_NE(framed, nullptr);
    // QString::arg replaces each occurrence of the lowest-numbered marker, so one argument fills
    // both %0. For "regionTree" the sheet starts with "#regionTree {" and later has "#regionTree
    // *{margin: 3px;}".
    EXPECT_EQ(framed->styleSheet(), QString("#%0 {border-style: solid; border-width: 3px; border-color: red;}#%0 *{margin: 3px;}")
                                        .arg(param.framed));
    // The user sees the frame: the left and the bottom edge are red.
    const QImage shot = dialog_.grab().toImage();
    // Both points lie inside the 3 pixel border: x = 1 is the second of its three left columns,
    // and height - 2 is the middle one of its three bottom rows. They are mapped to dialog
    // coordinates because the picture is of the whole dialog.
    for (const QPoint& edge : {QPoint(1, framed->height() / 2), QPoint(framed->width() / 2, framed->height() - 2)}) {
      const QColor pixel = shot.pixelColor(framed->mapTo(&dialog_, edge));
      EXPECT_TRUE(pixel.red() > 200 && pixel.green() < 60 && pixel.blue() < 60) << pixel.name().toStdString();
    }
  }
}

// With mean or skyline spectra a region counts as one spectrum, so one region is too few and three
// regions cannot fill five classes. With individual spectra the spots count, and E brings 0
// against 5. The rows with 0 classes leave the method alone, so the class limit does not get in
// the way of the check they aim at.
INSTANTIATE_TEST_SUITE_P(
    Modules, ModuleSegmentationRefusal,
    testing::Values(
        SegmentationRefusalCase{"NoRegion", {}, "allSpectraButton", 0, "Six", nullptr, "regionTree"},
        SegmentationRefusalCase{"OneMeanSpectrum", {"A"}, "meanSpectraButton", 0, "Six",
                                "Specify at least 2 Regions or work on individual spectra", nullptr},
        SegmentationRefusalCase{"OneSkylineSpectrum", {"B"}, "skylineSpectraButton", 0, "Six",
                                "Specify at least 2 Regions or work on individual spectra", nullptr},
        SegmentationRefusalCase{"MoreClassesThanMeanSpectra", {"B", "C", "E"}, "meanSpectraButton", 5, "Six",
                                "Number of classes cannot be greater than the number of input Spectra.", nullptr},
        // E holds no spot at all.
        SegmentationRefusalCase{"MoreClassesThanSpots", {"E"}, "allSpectraButton", 5, "Six",
                                "Number of classes cannot be greater than the number of input Spectra.", nullptr},
        SegmentationRefusalCase{"NoRange", {"A"}, "allSpectraButton", 0, "", nullptr, "mzRangeSelector"},
        SegmentationRefusalCase{"EmptyRange", {"A"}, "allSpectraButton", 0, "Empty", nullptr, "mzRangeSelector"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModuleSegmentationTest, FiveMeanSpectraPassForFiveClasses) {
  // L and R are the lower quadrants and bring the input to five regions. That is the boundary of
  // the class limit: five classes for five mean spectra is not "greater", although E is empty and
  // still counts as one of the five.
  addRegion("L", true, false);
  addRegion("R", false, false);
  // A checked region folds its sub-regions away: C is checked, A is not.
  fill({"B", "C", "E", "L", "R"});
  clickRadio("meanSpectraButton");
  chooseItem(child<QComboBox>("methodBox"), "k-Means");
  setClasses(5);
  // Acceptance is the whole point here, so the test looks at the queue and does not wait for a
  // result.
  pressOk(dialog_);
  EXPECT_EQ(tasks_.scheduled().size(), 1u);
  EXPECT_THAT(prompts_.asked(), IsEmpty());
}

// Expected outcome of the factory for one method. The numbers describe the partitional clustering,
// the two flags the type of the hierarchical one.
struct SegmentationClusteringCase {
  ModuleSegmentation::Method method;
  int classes;
  std::size_t k;           // of the partitional clustering; 0: none
  std::size_t iterations;  // its limit on passes
  bool bisecting;
  bool agglomerative;
};

class ModuleSegmentationClustering : public testing::TestWithParam<SegmentationClusteringCase> {};

TEST_P(ModuleSegmentationClustering, MatchesTheMethod) {
  const auto& param = GetParam();
  // The factory needs neither dialog nor project, just a metric and a callback, which is why this
  // suite does without the project fixture.
  NoCallback quiet;
  const auto made = ModuleSegmentation::createClusterings(param.method, param.classes,
                                                          std::make_shared<math::metrics::l2Norm>(), &quiet);
  const auto kmeans = std::dynamic_pointer_cast<math::clustering::Kmeans>(made.partitional);
  // A k of 0 in the table means that no k-means may have been made. The ASSERT compares presence
  // in both directions, so an unexpected k-means fails as well as a missing one.
  ASSERT_EQ(kmeans != nullptr, param.k > 0);
  if (kmeans) {
    EXPECT_EQ(kmeans->getK(), param.k);
    EXPECT_EQ(kmeans->getMaxIterations(), param.iterations);
  }
  // Both flags are false for plain k-means. Bisecting sets the first and also has a k-means with k
  // = 2, however many classes were asked for: 7 classes still give k = 2 and 1000 passes.
  EXPECT_EQ(std::dynamic_pointer_cast<math::clustering::Bisecting>(made.hierarchical) != nullptr, param.bisecting);
  EXPECT_EQ(std::dynamic_pointer_cast<math::clustering::HierarchicalClustering>(made.hierarchical) != nullptr,
            param.agglomerative);
}

// k-means passes: 1000 per class beyond the first.
INSTANTIATE_TEST_SUITE_P(
    Modules, ModuleSegmentationClustering,
    testing::Values(SegmentationClusteringCase{ModuleSegmentation::Method::KMEANS, 2, 2, 1000, false, false},
                    SegmentationClusteringCase{ModuleSegmentation::Method::KMEANS, 10, 10, 9000, false, false},
                    SegmentationClusteringCase{ModuleSegmentation::Method::BISECTING, 7, 2, 1000, true, false},
                    SegmentationClusteringCase{ModuleSegmentation::Method::HIERARCHICAL, 7, 0, 0, false, true}),
    [](const auto& info) { return std::to_string(info.index); });

// Method to run and the metadata expected for it. The "<absent>" text stands for a key that must
// not exist, which is different from a key with an empty value.
struct SegmentationRecordCase {
  const char* method;
  const char* metric;   // "<absent>": none written
  const char* classes;  // "<absent>": none written
};

class ModuleSegmentationRecord : public ModuleSegmentationTest,
                                 public testing::WithParamInterface<SegmentationRecordCase> {};

TEST_P(ModuleSegmentationRecord, RecordsTheMethodsParametersAndTheInputs) {
  const auto& param = GetParam();
  // C alone keeps the divisive clusterings short: they split down to single spots.
  fill({"C"});
  chooseItem(child<QComboBox>("methodBox"), param.method);
  if (std::string(param.method) == "k-Means") setClasses(3);
  // The metric box is hidden for the hierarchical method, so a user could not choose there; the
  // test follows the dialog and later expects no metric in the record.
  if (child<QComboBox>("metricBox").isVisible()) chooseItem(child<QComboBox>("metricBox"), "Euclidean");
  chooseItem(child<QComboBox>("denoisingBox"), "Weak");
  const auto labels = run();
  ASSERT_TRUE(labels);
  // Asks whether the key exists before reading it, so that a missing key shows up as "<absent>" in
  // the comparison.
  auto meta = [&](const std::string& key) {
    return labels->hasMetaValue(key) ? labels->getMetaValue(key) : std::string("<absent>");
  };
  EXPECT_EQ(meta("Tool/Name"), "Segmentation");
  EXPECT_EQ(tasks_.scheduled().back()->getName(), "Segmentation (seg)") << "the task list's name";
  EXPECT_EQ(meta("Tool/Parameters/Algorithm"), param.method);
  EXPECT_EQ(meta("Tool/Parameters/Metric"), param.metric);
  EXPECT_EQ(meta("Tool/Parameters/Number of classes"), param.classes);
  EXPECT_EQ(meta("Tool/Parameters/Spectrum mode"), "All spectra");
  EXPECT_EQ(meta("Tool/Parameters/Denoising"), "Weak");
  // Inputs are numbered from 1, the range first and the region after it. The hash of a region is
  // filed under the same number as its id, here 2.
  EXPECT_EQ(meta("Tool/Input Data/1"), six_->getId());
  EXPECT_EQ(meta("Tool/Input Data/2"), c_->getId());
  EXPECT_EQ(meta("Tool/Input Data/RegionHashes/2"), c_->getHash());
  // "Six" is chosen as the range here, and its record must not mention a threshold.
  EXPECT_EQ(meta("Tool/Parameters/MzRange threshold"), "<absent>");
  // Collects the spots that got a label. Comparing the list with C's spots checks both directions:
  // no spot of C is left out and none outside C is labelled.
  ms::SpotList labelled;
  for (std::uint64_t spot = 0; spot < kSide * kSide; ++spot) {
    if (labels->getLabel(spot) != ms::Labels::kNoLabel) labelled.add({spot});
  }
  EXPECT_EQ(labelled, c_->getSpots());
}

INSTANTIATE_TEST_SUITE_P(Modules, ModuleSegmentationRecord,
                         testing::Values(SegmentationRecordCase{"k-Means", "Euclidean", "3"},
                                         SegmentationRecordCase{"Bisecting k-Means", "Euclidean", "<absent>"},
                                         SegmentationRecordCase{"Hierarchical Clustering", "<absent>", "<absent>"}),
                         [](const auto& info) { return moduleSegmentationTestName(info.param.method); });

// The pair is the mode set on the range and the word expected in the record.
class ModuleSegmentationThreshold : public ModuleSegmentationTest,
                                    public testing::WithParamInterface<std::pair<int, const char*>> {};

TEST_P(ModuleSegmentationThreshold, RecordsTheRangesThresholdAndItsMode) {
  // Mode and threshold are set before the dialog is filled, so the run sees them. The value has
  // nine decimals on purpose: 0.123456789 must be recorded rounded, as 0.123457.
  threshold_->setThresholdMode(GetParam().first);
  threshold_->setThreshold(0.123456789);  // still between the peaks' bins and the others
  fill({"C"}, "Threshold");
  chooseItem(child<QComboBox>("methodBox"), "k-Means");
  setClasses(2);
  const auto labels = run();
  ASSERT_TRUE(labels);
  EXPECT_EQ(labels->getMetaValue("Tool/Parameters/MzRange threshold"), "0.123457") << "6 significant digits";
  EXPECT_EQ(labels->getMetaValue("Tool/Parameters/MzRange threshold mode"), GetParam().second);
  EXPECT_EQ(labels->getMetaValue("Tool/Input Data/1"), threshold_->getId());
}

// Mode 0 keeps the intervals below the threshold, mode 1 those above it.
INSTANTIATE_TEST_SUITE_P(Modules, ModuleSegmentationThreshold,
                         testing::Values(std::pair{0, "Lower"}, std::pair{1, "Upper"}),
                         [](const auto& info) { return std::string(info.param.second); });

// Shows through the result that the interval width reaches the tool: A and B can only be told
// apart if the widened range takes in the peak bins.
TEST_F(ModuleSegmentationTest, ARangeNarrowerThanTheWidthReachesTheToolWidened) {
  // No bin lies in [150.1, 150.2]; widened to 1 Da about its centre it holds the bins at 150
  // and 150.5, where the left half has its peak and the right half only its baseline.
  storage_->addMzRange({{150.1, 150.2}}, ms::ObjectName("Narrow"));
  // The centre of [150.1, 150.2] is 150.15, so a width of 1 Da gives [149.65, 150.65], which takes
  // in both 150 and 150.5.
  model_.setIntervalWidth({1, ms::QuantityUnit::DALTON});
  fill({"A", "B"}, "Narrow");
  chooseItem(child<QComboBox>("methodBox"), "k-Means");
  setClasses(2);
  chooseItem(child<QComboBox>("metricBox"), "Euclidean");
  const auto labels = run();
  ASSERT_TRUE(labels);
  // Sets of labels, one per region. Size 1 means that the region was not split, and the last check
  // that the two regions went to different classes. The label numbers themselves are left open.
  std::set<std::uint64_t> ofA;
  std::set<std::uint64_t> ofB;
  for (const auto spot : a_->getSpots()) ofA.insert(labels->getLabel(spot));
  for (const auto spot : b_->getSpots()) ofB.insert(labels->getLabel(spot));
  ASSERT_EQ(ofA.size(), 1u);
  ASSERT_EQ(ofB.size(), 1u);
  EXPECT_NE(*ofA.begin(), *ofB.begin());
}

TEST_F(ModuleSegmentationTest, IndividualSpectraNameClassesByNumberWithGoldenHues) {
  fill({"A", "B"});
  chooseItem(child<QComboBox>("methodBox"), "k-Means");
  setClasses(3);
  const auto labels = run();
  ASSERT_TRUE(labels);
  // Labels count from 0 but names from 1, so class 0 is called "1".
  ASSERT_EQ(labels->getLabelSet(), (std::set<std::uint64_t>{0, 1, 2}));
  // Each hue lies 0.618033988749895 further than the one before, from 1.
  const double hues[] = {0.618034, 0.236068, 0.854102};
  // Only the fractional part of the sum is kept: 1 + 0.618034 leaves 0.618034, the next step
  // 1.236068 leaves 0.236068, and the third gives 0.854102. The tolerance leaves room for rounding
  // in the stored colour text.
  for (std::uint64_t k = 0; k < 3; ++k) {
    EXPECT_EQ(labels->getMetaValue("NameOfClass" + std::to_string(k)), std::to_string(k + 1));
    const QColor color(QString::fromStdString(labels->getMetaValue("ColorOfClass" + std::to_string(k))));
    ASSERT_TRUE(color.isValid()) << k;
    EXPECT_NEAR(color.hsvHueF(), hues[k], 0.002) << k;
    EXPECT_DOUBLE_EQ(color.hsvSaturationF(), 1.0);
    EXPECT_DOUBLE_EQ(color.valueF(), 1.0);
  }
}

// The parameter is the object name of the spectrum mode button; mean and skyline spectra must name
// their classes alike.
class ModuleSegmentationRegionNames : public ModuleSegmentationTest, public testing::WithParamInterface<const char*> {};

TEST_P(ModuleSegmentationRegionNames, NameEachClassAfterAllItsRegionsInOneChange) {
  // C and L hold the left peak, B the right one, the empty E nothing: three classes for four
  // regions, of which E's holds no spot and gets no name.
  const auto lowerLeft = addRegion("L", true, false);
  // L gets a colour unlike C's, so that blue on their common class proves that the first region
  // decides and that colours are not mixed.
  lowerLeft->setColor("#ffff00");
  fill({"C", "E", "L", "B"});
  clickRadio(GetParam());
  chooseItem(child<QComboBox>("methodBox"), "k-Means");
  setClasses(3);
  std::vector<std::pair<std::string, TavriLabModel::StorageUpdateType>> updates;
  // Connected before the run so that no update is missed. Changes from the run are collected in
  // the order in which the model reports them.
  QObject::connect(&model_, &TavriLabModel::storageUpdated,
                   [&](std::string id, std::string, TavriLabModel::StorageUpdateType type) { updates.emplace_back(id, type); });
  const auto labels = run();
  ASSERT_TRUE(labels);
  // Clustering may number its classes in any order, so the labels are looked up through one spot
  // of C and one of B.
  const auto left = labels->getLabel(c_->getSpots()[0]);
  const auto right = labels->getLabel(b_->getSpots()[0]);
  ASSERT_NE(left, right);
  EXPECT_EQ(labels->getLabel(lowerLeft->getSpots()[0]), left);
  EXPECT_EQ(labels->getMetaValue("NameOfClass" + std::to_string(left)), c_->getFullName() + ", " + lowerLeft->getFullName());
  EXPECT_EQ(labels->getMetaValue("ColorOfClass" + std::to_string(left)), "#0000ff") << "C's, the first region's";
  EXPECT_EQ(labels->getMetaValue("NameOfClass" + std::to_string(right)), b_->getFullName());
  EXPECT_EQ(labels->getMetaValue("ColorOfClass" + std::to_string(right)), "#00ff00");
  // Of the three labels 0, 1 and 2, the one that is neither left nor right belongs to E.
  for (std::uint64_t k = 0; k < 3; ++k) {
    if (k != left && k != right) EXPECT_FALSE(labels->hasMetaValue("NameOfClass" + std::to_string(k))) << "E's class";
  }

  // From the new labels on: the tool's record written into them, then names and colours in one
  // global change, not one change per value.
  const auto added = std::find(updates.begin(), updates.end(), std::pair{labels->getId(), TavriLabModel::ADDED});
  // Has to stop the test on failure, because the next line steps one past the found entry.
  ASSERT_NE(added, updates.end());
  // What came before the labels were added is ignored. The rest must match in number and order, so
  // one update for each name or colour would make the list too long.
  const std::vector<std::pair<std::string, TavriLabModel::StorageUpdateType>> after(added + 1, updates.end());
  EXPECT_EQ(after, (std::vector<std::pair<std::string, TavriLabModel::StorageUpdateType>>{
                       {labels->getId(), TavriLabModel::CHANGED}, {"", TavriLabModel::GLOBAL}}));
}

INSTANTIATE_TEST_SUITE_P(Modules, ModuleSegmentationRegionNames,
                         testing::Values("meanSpectraButton", "skylineSpectraButton"),
                         [](const auto& info) { return info.index == 0 ? std::string("Mean") : std::string("Skyline"); });

}  // namespace
}  // namespace tavri::test
