/*
 * Groups the spectra of the checked regions into classes and labels them. The dialog's choices are
 * copied into a SegmentationInputs at OK, as values for the tool and, for several of them, as
 * displayed texts for the record. createTask resolves regions and range in the task's snapshot and
 * asks createClusterings for the algorithm objects, whose combination decides which kind of
 * clustering run passes to ToolSegmentation. Once the tool has finished, run gives the classes
 * names and colours, taken from the regions or made from the class numbers depending on the
 * spectrum mode.
 */
#include "src/Modules/ModuleSegmentation.h"

#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Storage/RegionTree/RegionTreeWidget.h"
#include "src/Model/TavriLabModel.h"
#include "src/Modules/ChosenObject.h"
#include "src/Modules/ModuleInputs.h"
#include "src/Modules/ModuleTask.h"
#include "src/Modules/MzRangeSelector.h"
#include "src/Modules/normalizedIntervalsOf.h"
#include "src/Modules/countInputSpectra.h"
#include "tavri/Callback.h"
#include "tavri/math/clustering/Bisecting.h"
#include "tavri/math/clustering/HierarchicalClustering.h"
#include "tavri/math/clustering/Kmeans.h"
#include "tavri/math/metrics/CorrelationDistance.h"
#include "tavri/math/metrics/l1Norm.h"
#include "tavri/math/metrics/l2Norm.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Labels.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/tools/ToolSegmentation.h"
#include "ui_ModuleSegmentation.h"

namespace {

using SegmentationMethod = ModuleSegmentation::Method;

// Runs the segmentation tool, then names and colours the classes of its labels.
class SegmentationTask : public ModuleTask {
public:
  explicit SegmentationTask(std::shared_ptr<tavri::ms::IStorage> storage) : ModuleTask(std::move(storage)) {}

  std::shared_ptr<tavri::math::metrics::IMetric> metric;
  tavri::ms::MzRange::Range intervals;
  // createClusterings sets at least one of the two. Bisecting sets both, and run then goes by the
  // hierarchical one.
  std::shared_ptr<tavri::math::clustering::IHierarchicalClustering> hierarchicalClustering;
  std::shared_ptr<tavri::math::clustering::IPartitionalClustering> partitionalClustering;
  int denoising = 0;
  std::vector<std::shared_ptr<tavri::ms::AbstractRegion>> regions;
  tavri::ms::pipeline::IntervalProcessingMode intervalProcessingMode = tavri::ms::pipeline::IntervalProcessingMode::MAXIMUM;
  int spectrumMode = 0;

  void run() override;

private:
  void nameClassesByRegions(tavri::ms::Labels& labels) const;
  static void nameClassesByNumber(tavri::ms::Labels& labels);
};

// One level of a bulk change of the project, closed however the block is left.
class SegmentationBulkChange {
public:
  explicit SegmentationBulkChange(tavri::ms::IStorage& storage) : storage_(storage) { storage_.setBulkChange(true); }
  ~SegmentationBulkChange() { storage_.setBulkChange(false); }
  // A copy would close the same level a second time in its destructor, so copying is deleted.
  SegmentationBulkChange(const SegmentationBulkChange&) = delete;
  SegmentationBulkChange& operator=(const SegmentationBulkChange&) = delete;

private:
  tavri::ms::IStorage& storage_;
};

void SegmentationTask::run() {
  const auto& storage = getStorage();
  const auto spectraGroup = getSnapshot()->getSpectraGroups();
  const auto smoothing = static_cast<tavri::ms::pipeline::SmoothingStrength>(denoising);
  std::unique_ptr<tavri::ms::tools::ToolSegmentation> tool;
  if (hierarchicalClustering) {
    tool = std::make_unique<tavri::ms::tools::ToolSegmentation>(storage, spectraGroup, getNormalization(), regions,
                                                                 intervals, getResultName(), hierarchicalClustering,
                                                                 intervalProcessingMode, spectrumMode, smoothing);
  } else {
    tool = std::make_unique<tavri::ms::tools::ToolSegmentation>(storage, spectraGroup, getNormalization(), regions,
                                                                 intervals, getResultName(), partitionalClustering,
                                                                 intervalProcessingMode, spectrumMode, smoothing);
  }
  tool->setMetaInformation(getMetaInformation());
  tool->run(callback);
  setResults(tool->getCreatedObjects());
  const auto labels = std::dynamic_pointer_cast<tavri::ms::Labels>(tool->getResult());
  if (!labels) return;
  // Observers see the names and colours as one change.
  SegmentationBulkChange bulk(*storage);
  // In the mean and skyline modes a region enters as one spectrum, so a class consists of whole
  // regions and can bear their names; with spot spectra a class can cut across regions.
  if (spectrumMode != tavri::ms::tools::ToolSegmentation::kSpectraOfSpots) {
    nameClassesByRegions(*labels);
  } else if (labels->getType() == "Labels") {
    // A clustering tree's labels are named by their tree.
    nameClassesByNumber(*labels);
  }
}

// Suppose Liver and Kidney fall into class 0 and Heart into class 1: class 0 is then named "Liver,
// Kidney", in the order of regions, and takes Liver's colour.
void SegmentationTask::nameClassesByRegions(tavri::ms::Labels& labels) const {
  labels.load();
  // Every spot of a region carries its region's class; an empty region names none.
  std::map<std::uint64_t, std::vector<std::shared_ptr<tavri::ms::AbstractRegion>>> regionsOfClass;
  for (const auto& region : regions) {
    if (!region) continue;
    for (const std::uint64_t spot : region->getSpots()) {
      const std::uint64_t label = labels.getLabel(spot);
      if (label == tavri::ms::Labels::kNoLabel) continue;
      regionsOfClass[label].push_back(region);
      // One labelled spot settles the region's class; without the break the region would be added
      // once for each labelled spot.
      break;
    }
  }
  for (const auto& [label, members] : regionsOfClass) {
    std::string names;
    for (const auto& region : members) names += (names.empty() ? "" : ", ") + region->getFullName();
    labels.setMetaValue("NameOfClass" + std::to_string(label), names);
    labels.setMetaValue("ColorOfClass" + std::to_string(label), members.front()->getColor());
  }
}

void SegmentationTask::nameClassesByNumber(tavri::ms::Labels& labels) {
  labels.load();
  // Each next class turns the hue by the golden ratio's fraction: neighbours stay far apart.
  float hue = 1.0F;
  for (const std::uint64_t label : labels.getLabelSet()) {
    if (label == tavri::ms::Labels::kNoLabel) continue;
    // Starting from 1.0, the sum is 1.618 and the hue 0.618; the next classes get 0.236 and 0.854.
    const float turned = hue + 0.618033988749895F;
    // Dropping the whole part keeps the hue in the range 0 to 1 that fromHsvF accepts.
    hue = turned - std::floor(turned);
    const QColor color = QColor::fromHsvF(hue, 1.0, 1.0, 1.0);
    labels.setMetaValue("ColorOfClass" + std::to_string(label), color.name().toStdString());
    // The keys use the label itself while the shown name counts from 1: label 0 is stored under
    // "NameOfClass0" with the name "1".
    labels.setMetaValue("NameOfClass" + std::to_string(label), std::to_string(label + 1));
  }
}

// What the dialog held at OK.
class SegmentationInputs : public ModuleInputs {
public:
  std::vector<ChosenObject> regions;
  ChosenObject mzRange;
  tavri::ms::Quantity intervalWidth;
  tavri::ms::pipeline::IntervalProcessingMode intervalProcessingMode = tavri::ms::pipeline::IntervalProcessingMode::MAXIMUM;
  int spectrumMode = 0;
  int denoising = 0;
  // Texts are kept beside the values because the record stores what the dialog displayed, and
  // createTask works without the widgets.
  std::string denoisingText;
  SegmentationMethod method = SegmentationMethod::BISECTING;
  std::string methodText;
  int metricIndex = 0;
  std::string metricText;
  int classes = 5;
  std::string classesText;

  ModuleTask* createTask(const std::shared_ptr<tavri::ms::IStorage>& storage) const override;
};

// The index is the entry's position in the metric box, so the form's order matters: 1 is l1, 2 is
// l2, and any other index, also the -1 of a box without a selection, gives the correlation
// distance.
std::shared_ptr<tavri::math::metrics::IMetric> segmentationMetric(int index) {
  switch (index) {
    case 1: return std::make_shared<tavri::math::metrics::l1Norm>();
    case 2: return std::make_shared<tavri::math::metrics::l2Norm>();
    default: return std::make_shared<tavri::math::metrics::CorrelationDistance>();
  }
}

const char* segmentationSpectrumModeText(int mode) {
  switch (mode) {
    case tavri::ms::tools::ToolSegmentation::kMeanSpectra: return "Mean";
    case tavri::ms::tools::ToolSegmentation::kSkylineSpectra: return "Skyline";
    default: return "All spectra";
  }
}

ModuleTask* SegmentationInputs::createTask(const std::shared_ptr<tavri::ms::IStorage>& storage) const {
  auto task = std::make_unique<SegmentationTask>(storage);
  const auto& snapshot = task->getSnapshot();
  task->regions = ChosenObject::findAllIn<tavri::ms::AbstractRegion>(regions, snapshot);
  const auto range = mzRange.findIn<tavri::ms::MzRange>(snapshot);
  task->intervals = normalizedIntervalsOf(range, intervalWidth);

  tavri::ms::MetaInformation record;
  record.enterGroup("Tool");
  record.enterGroup("Parameters");
  record.setValue("Denoising", denoisingText);
  record.setValue("Algorithm", methodText);
  record.setValue("Spectrum mode", segmentationSpectrumModeText(spectrumMode));
  addMzRangeThreshold(record, range);
  record.leaveGroup();
  record.enterGroup("Input Data");
  // validate insists on a range, so its id is written without a test. It takes number 1 and the
  // regions follow from 2.
  record.setValue("1", mzRange.getId());
  record = ModuleBase::addRegionsToMetaInformation(record, task->regions, 2);
  record.leaveGroup();

  task->metric = segmentationMetric(metricIndex);
  // The Parameters group was left above but "Tool" is still entered, so the path with a slash adds
  // to Tool/Parameters. Hierarchical clustering gets no metric entry because it is not given the
  // metric, and the number of classes is recorded only for k-means.
  if (method != SegmentationMethod::HIERARCHICAL) record.setValue("Parameters/Metric", metricText);
  if (method == SegmentationMethod::KMEANS) record.setValue("Parameters/Number of classes", classesText);
  const auto clusterings = ModuleSegmentation::createClusterings(method, classes, task->metric, &task->getQuietCallback());
  task->hierarchicalClustering = clusterings.hierarchical;
  task->partitionalClustering = clusterings.partitional;
  record.leaveGroup();

  task->setMetaInformation(record);
  task->denoising = denoising;
  task->intervalProcessingMode = intervalProcessingMode;
  task->spectrumMode = spectrumMode;
  return task.release();
}

}  // namespace

// k-Means fills only partitional, hierarchical clustering only hierarchical, and bisecting both.
// classes matters only for k-means, and the hierarchical case does not use the metric.
ModuleSegmentation::Clusterings ModuleSegmentation::createClusterings(
    Method method, int classes, const std::shared_ptr<tavri::math::metrics::IMetric>& metric, tavri::Callback* callback) {
  Clusterings clusterings;
  switch (method) {
    case Method::KMEANS: {
      auto kmeans = std::make_shared<tavri::math::clustering::Kmeans>(classes, metric, callback);
      // The limit grows with the class count: 5 classes allow 4000 iterations, 2 allow 1000 as in
      // the bisecting case. classes has to be at least 1, because a negative difference would turn
      // into a huge unsigned number.
      kmeans->setMaxIterations(1000 * static_cast<std::size_t>(classes - 1));
      clusterings.partitional = kmeans;
      break;
    }
    case Method::BISECTING: {
      // Bisecting divides a cluster in two at each step, so this k-means has 2 classes whatever
      // the caller passed.
      auto kmeans = std::make_shared<tavri::math::clustering::Kmeans>(2, metric, callback);
      kmeans->setMaxIterations(1000);
      clusterings.hierarchical = std::make_shared<tavri::math::clustering::Bisecting>(kmeans, metric, callback);
      // This is the two-class splitter itself and not the whole bisecting run, so callers have to
      // look at hierarchical first.
      clusterings.partitional = kmeans;
      break;
    }
    case Method::HIERARCHICAL:
      clusterings.hierarchical = std::make_shared<tavri::math::clustering::HierarchicalClustering>(10000, 20000, callback);
      break;
  }
  return clusterings;
}

ModuleSegmentation::ModuleSegmentation(TavriLabModel* model, QWidget* parent)
    : ModuleBase(Name, model, parent), ui_(std::make_unique<Ui::ModuleSegmentation>()) {
  // setupUi makes rows the parent of the form's widgets, so they must be moved to the dialog
  // before rows is destroyed at the end of the constructor.
  QWidget rows;
  ui_->setupUi(&rows);
  addRowsFrom(ui_->dataRows, ui_->parameterRows);
  ui_->regionTree->setItemsRecursiveCheckable(false);
  connect(ui_->methodBox, qOverload<const QString&>(&QComboBox::currentIndexChanged), this,
          &ModuleSegmentation::OnAlgorithmBoxSelectionChanged);
  // The signal fires only on a change, so the handler is called once by hand to match the visible
  // rows to the initial method.
  OnAlgorithmBoxSelectionChanged(ui_->methodBox->currentText());
}

ModuleSegmentation::~ModuleSegmentation() = default;

// k-Means shows class count and metric, hierarchical clustering neither, and any other text, taken
// as bisecting, the metric alone. Hidden boxes keep their values, and collectInputs still reads
// them.
void ModuleSegmentation::OnAlgorithmBoxSelectionChanged(QString method) {
  const bool kmeans = method == tr("k-Means");
  ui_->classesLabel->setVisible(kmeans);
  ui_->classesBox->setVisible(kmeans);
  const bool hierarchical = method == tr("Hierarchical Clustering");
  ui_->metricLabel->setVisible(!hierarchical);
  ui_->metricBox->setVisible(!hierarchical);
}

void ModuleSegmentation::refreshInputs() {
  refreshRangesAndRegions(*ui_->mzRangeSelector, *ui_->regionTree);
}

bool ModuleSegmentation::validate(tavri::Callback& reporter) {
  const bool allSpectra = ui_->allSpectraButton->isChecked();
  if (!validateRegionsOfSpectra(*ui_->regionTree, allSpectra, tr("Specify at least 2 Regions or work on individual spectra"),
                                reporter)) {
    return false;
  }
  const auto regions = ui_->regionTree->getCheckedRegions();
  if (ui_->methodBox->currentText() == tr("k-Means")) {
    const auto classes = static_cast<std::size_t>(ui_->classesBox->value());
    // With 5 classes, 5 input spectra pass and 4 are refused, as k-means cannot fill more classes
    // than it has spectra.
    if (countInputSpectra(regions, allSpectra) < classes) {
      reporter.error(tr("Number of classes cannot be greater than the number of input Spectra.").toStdString());
      return false;
    }
  }
  return validateMzRange(ui_->mzRangeSelector, ui_->mzRangeSelector->getCurrentObject(), true, reporter);
}

std::unique_ptr<ModuleInputs> ModuleSegmentation::collectInputs() {
  auto inputs = std::make_unique<SegmentationInputs>();
  inputs->regions = ChosenObject::of(ui_->regionTree->getCheckedRegions());
  inputs->mzRange = chosenIn(*ui_->mzRangeSelector);
  inputs->intervalWidth = getIntervalWidth();
  inputs->intervalProcessingMode = model_->getIntervalProcessingMode();
  inputs->spectrumMode = ui_->meanSpectraButton->isChecked()      ? tavri::ms::tools::ToolSegmentation::kMeanSpectra
                         : ui_->skylineSpectraButton->isChecked() ? tavri::ms::tools::ToolSegmentation::kSkylineSpectra
                                                                  : tavri::ms::tools::ToolSegmentation::kSpectraOfSpots;
  // The strengths stand in the box in their own order.
  inputs->denoising = ui_->denoisingBox->currentIndex();
  inputs->denoisingText = ui_->denoisingBox->currentText().toStdString();
  const QString method = ui_->methodBox->currentText();
  // The texts go through tr as in OnAlgorithmBoxSelectionChanged and validate; the three places
  // must use the same strings, or a method would fall through to bisecting without notice.
  inputs->method = method == tr("k-Means")                   ? SegmentationMethod::KMEANS
                   : method == tr("Hierarchical Clustering") ? SegmentationMethod::HIERARCHICAL
                                                             : SegmentationMethod::BISECTING;
  inputs->methodText = method.toStdString();
  inputs->metricIndex = ui_->metricBox->currentIndex();
  inputs->metricText = ui_->metricBox->currentText().toStdString();
  inputs->classes = ui_->classesBox->value();
  inputs->classesText = ui_->classesBox->text().toStdString();
  return inputs;
}
