/*
 * Draws a ROC curve of how well the current m/z image separates the spots of two regions, and
 * recomputes it as the model changes. Model and combo box signals lead to calculateRocCurve, which
 * checks its inputs, merges the overlap, labels the spots and ends on page 0 of the stacked widget
 * with a curve, or through showHint on page 1 with a reason. That page index doubles as state:
 * choosePair walks the region pairs until it becomes 0, and saveToBookmark writes nothing at any
 * other value. The combo box items hold the region models as QObject pointers, so a destroyed
 * model has to leave the boxes at once.
 */
#include "src/ViewManager/Views/RocPlot/RocPlot.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QSignalBlocker>
#include <QToolBar>

#include <vtkImageData.h>
#include <vtkSmartPointer.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Common/MzIntervalDisplay.h"
#include "Common/VtkImageFiles.h"
#include "Common/saveVtkScreenshot.h"
#include "src/Model/ModelList.h"
#include "src/Model/MzImageModel.h"
#include "src/Model/RegionModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "tavri/math/classification/RocCurve.h"
#include "tavri/ms/Bookmark.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/SpotList.h"
#include "ui_RocPlot.h"

namespace {

// The drawn curve has two points more than this, 102, for the corners (0, 0) and (1, 1).
constexpr std::size_t rocPlotThresholds = 100;
constexpr int rocPlotMaxScreenshotWidth = 1920;
constexpr int rocPlotMaxScreenshotHeight = 1080;

QString rocPlotNumber(double value) {
  return QString::number(value, 'g', 6);
}

QString rocPlotToolTip(double threshold, double sensitivity, double oneMinusSpecificity) {
  return QStringLiteral("Intensity: ") + rocPlotNumber(threshold) + QStringLiteral("\r\nSensitivity: ") +
         rocPlotNumber(sensitivity) + QStringLiteral("\r\n1-Specificity: ") + rocPlotNumber(oneMinusSpecificity);
}

// The intensities of the spots at their places in the spectra group's spot list; false when a
// spot has no spectrum there (or no intensity).
bool rocPlotIntensities(const tavri::ms::SpotList& spots, const std::vector<std::uint64_t>& group,
                        const boost::numeric::ublas::vector<double>& intensities, std::vector<double>& values) {
  // The binary search needs `group` in ascending order. With the group {2, 5, 9}, spot 5 is found
  // at position 1, while spot 6 lands on 9 and fails the equality test.
  for (const std::uint64_t spot : spots) {
    const auto place = std::lower_bound(group.begin(), group.end(), spot);
    if (place == group.end() || *place != spot) return false;
    const auto position = static_cast<std::size_t>(place - group.begin());
    // Intensities run parallel to the group, so a spot's position there is its intensity's index;
    // the test stops a read past the end of a shorter vector.
    if (position >= intensities.size()) return false;
    // Values appended before a later spot fails stay in the vector, so a caller must drop it on
    // false.
    values.push_back(intensities[position]);
  }
  return true;
}

// An empty box has an invalid QVariant as its data, which converts to a null pointer; the cast
// hands that on, so callers must test the result.
TemporaryRegionModel* rocPlotRegionOf(const QComboBox& box) {
  return qobject_cast<TemporaryRegionModel*>(box.currentData().value<QObject*>());
}

}  // namespace

RocPlot::RocPlot(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::RocPlot>()) {
  ui_->setupUi(this);
  addAction(ui_->actionReset_Zoom);
  addAction(ui_->actionSave_screenshot);
  addAction(ui_->actionCopy_to_clipboard);
  // The tool bar takes its buttons from the widget's own action list, so the actions have to be
  // added to the widget before this.
  ui_->toolBar->addActions(actions());
  ui_->toolBar->addSeparator();
  ui_->toolBar->setIconSize(QSize(24, 24));
  ui_->toolBar->setEnabled(false);
  // The loop runs over the addresses of the two members, so that it can both assign them and tell
  // which one it is naming.
  for (QComboBox** box : {&regionBox1_, &regionBox2_}) {
    *box = new QComboBox(this);
    (*box)->setObjectName(box == &regionBox1_ ? QStringLiteral("regionBox1") : QStringLiteral("regionBox2"));
    (*box)->setToolTip(tr("Select a Region"));
    (*box)->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ui_->toolBar->addWidget(*box);
    // A box choice goes to the overload without an argument, so it computes nothing while the
    // widget is hidden.
    connect(*box, qOverload<int>(&QComboBox::currentIndexChanged), this, qOverload<>(&RocPlot::calculateRocCurve));
  }
  // No curve before the first computation: a bookmark taken before then holds no ROC state.
  ui_->stackedWidget->setCurrentIndex(1);
  ui_->linePlot->setAxisTitle(tr("False positive rate (1-specificity)"), 0);
  ui_->linePlot->setAxisTitle(tr("True positive rate (sensitivity)"), 1);
}

RocPlot::~RocPlot() = default;

void RocPlot::setModel(TavriLabModel* model) {
  model_ = model;
  if (!model_) return;
  ModelList<RegionModel>& regions = model_->getRegions();
  connect(&regions, &ModelListBase::added, this, &RocPlot::onRegionModelAdded);
  connect(&regions, &ModelListBase::endBulkChangeSignal, this, &RocPlot::onEndBulkChange);
  SpectraGroupModel& spectraGroup = model_->getSpectraGroupModel();
  connect(&spectraGroup, &SpectraGroupModel::spectraGroupChanged, this, qOverload<>(&RocPlot::calculateRocCurve));
  connect(&spectraGroup.getMzImageModels(), &ModelListBase::currentChanged, this,
          &RocPlot::onCurrentMzImageModelChanged);
  connect(model_, &TavriLabModel::intervalWidthChanged, this, &RocPlot::onCurrentMzImageModelChanged);
  connect(model_, &TavriLabModel::plotterLineWidthChanged, this, &RocPlot::onModelPlotterLineWidthChanged);
  connect(model_, &TavriLabModel::plotterFontSizeChanged, this, &RocPlot::onModelFontSizeChanged);
  // Models that were there before: their removal must reach the boxes as well.
  for (std::size_t i = 0; i < regions.size(); ++i) onRegionModelAdded(static_cast<int>(i));
  // The signals report only later changes, so the present image, line width and font size are
  // taken over by hand.
  onCurrentMzImageModelChanged();
  onModelPlotterLineWidthChanged(model_->getPlotterLineWidth());
  onModelFontSizeChanged(model_->getPlotterFontSize());
  fillRegionBoxes();
}

// Rebuilds both boxes in list order. Clearing a box and adding its first item change the current
// index; the blockers keep that from starting computations on half-filled boxes.
void RocPlot::fillRegionBoxes() {
  const QSignalBlocker block1(regionBox1_);
  const QSignalBlocker block2(regionBox2_);
  regionBox1_->clear();
  regionBox2_->clear();
  if (!model_) return;
  ModelList<RegionModel>& regions = model_->getRegions();
  for (std::size_t i = 0; i < regions.size(); ++i) {
    RegionModel* region = regions.at(static_cast<int>(i));
    const QVariant data = QVariant::fromValue<QObject*>(region);
    regionBox1_->addItem(region->StorageObjectBasicInformation::getName(), data);
    regionBox2_->addItem(region->StorageObjectBasicInformation::getName(), data);
  }
}

void RocPlot::on_actionReset_Zoom_triggered() {
  ui_->linePlot->resetZoom();
}

void RocPlot::on_actionSave_screenshot_triggered() {
  saveVtkScreenshot(this, size(), QSize(rocPlotMaxScreenshotWidth, rocPlotMaxScreenshotHeight),
                    [this](int width, int height) { return ui_->linePlot->renderToImage(width, height); });
}

void RocPlot::on_actionCopy_to_clipboard_triggered() {
  const auto image = ui_->linePlot->renderToImage(width(), height());
  QApplication::clipboard()->setImage(vtkImageToQImage(image), QClipboard::Clipboard);
}

// Makes only the connections: a region's items come from fillRegionBoxes or onModelRegionChanged.
// setModel also calls this for regions that are already in the list.
void RocPlot::onRegionModelAdded(int idx) {
  RegionModel* region = model_->getRegions().at(idx);
  connect(region, &TemporaryRegionModel::regionChanged, this, &RocPlot::onModelRegionChanged);
  connect(region, &TemporaryRegionModel::nameChanged, this, &RocPlot::onModelRegionChanged);
  connect(region, &QObject::destroyed, this, &RocPlot::onRegionModelDestroyed);
}

// Looks the model up by pointer value alone, so this also works from `destroyed`, when the derived
// parts of the object are already gone and a cast to a region type would fail.
void RocPlot::removeRegionItems(QObject* model) {
  const QSignalBlocker block1(regionBox1_);
  const QSignalBlocker block2(regionBox2_);
  for (QComboBox* box : {regionBox1_, regionBox2_}) {
    const int index = box->findData(QVariant::fromValue<QObject*>(model));
    if (index >= 0) box->removeItem(index);
  }
}

void RocPlot::onRegionModelDestroyed(QObject* model) {
  removeRegionItems(model);
  // The removal above was silent, so the curve for the newly selected items is computed here, once
  // for both boxes.
  calculateRocCurve(false);
}

void RocPlot::onEndBulkChange() {
  fillRegionBoxes();
  calculateRocCurve(false);
  // After the rebuild both boxes stand at index 0. A region compared with itself gives no curve,
  // so the walk looks for a pair that does.
  choosePair();
}

void RocPlot::onModelRegionChanged() {
  // During a bulk change the single signals are skipped; onEndBulkChange then rebuilds the boxes
  // once for all of them.
  if (!model_ || model_->getRegions().isInBulkChange()) return;
  auto* region = qobject_cast<TemporaryRegionModel*>(sender());
  if (!region) return;
  // The item is taken out and appended again to carry the current name, so a changed region moves
  // to the end of both boxes and the selection can change.
  removeRegionItems(region);
  if (!region->getRegion()) return;
  {
    const QSignalBlocker block1(regionBox1_);
    const QSignalBlocker block2(regionBox2_);
    const QVariant data = QVariant::fromValue<QObject*>(region);
    regionBox1_->addItem(region->StorageObjectBasicInformation::getName(), data);
    regionBox2_->addItem(region->StorageObjectBasicInformation::getName(), data);
  }
  calculateRocCurve(false);
  choosePair();
}

void RocPlot::onCurrentMzImageModelChanged() {
  // Without this, a former image would still start computations, and a call for the same image, as
  // after a change of the interval width, would connect it twice.
  if (currentImage_) disconnect(currentImage_, nullptr, this, nullptr);
  currentImage_ = model_ ? model_->getSpectraGroupModel().getMzImageModels().getCurrentModel() : nullptr;
  if (currentImage_) {
    connect(currentImage_, &MzImageModel::instensitiesChanged, this, qOverload<>(&RocPlot::calculateRocCurve));
    connect(currentImage_, &QObject::destroyed, this, &RocPlot::onCurrentDestroyed);
  }
  calculateRocCurve(false);
}

void RocPlot::onCurrentDestroyed() {
  // The pointer must not outlive the image: the next change of image would call disconnect on it,
  // and the next computation hasData.
  currentImage_ = nullptr;
}

void RocPlot::onModelPlotterLineWidthChanged(int width) {
  ui_->linePlot->setLineWidth(width);
}

void RocPlot::onModelFontSizeChanged(int size) {
  ui_->linePlot->setFontSize(size);
}

// A separate target for signals: connected to the bool overload, a box index such as 3 would
// convert to true and force a computation while hidden.
void RocPlot::calculateRocCurve() {
  calculateRocCurve(false);
}

void RocPlot::resetChart() {
  LinePlot2D& chart = *ui_->linePlot;
  chart.clear();
  chart.setTitle(QString());
  // The diagonal is where a classifier no better than chance lies; it runs 0.05 past the unit
  // square at both ends.
  chart.addCurve({-0.05, 1.05}, {-0.05, 1.05}, QStringLiteral("m"), QColor(0, 0, 0, 255), 0);
}

void RocPlot::showHint(const QString& text) {
  ui_->stackedWidget->setCurrentIndex(1);
  ui_->hintLabel->setText(text);
  // The automatic choice of regions comes here for every pair: the chart, hidden meanwhile,
  // is reset once.
  if (chartDirty_) {
    resetChart();
    chartDirty_ = false;
  }
}

void RocPlot::calculateRocCurve(bool forceOnInvisible) {
  if (!forceOnInvisible && !isVisible()) return;
  // The order matters: the model and the image are tested for null before they are used. Two
  // entries per box are the least that can form a pair.
  const bool ready = model_ && regionBox1_->count() > 1 && regionBox2_->count() > 1 &&
                     model_->getSpectraGroupModel().getSpectraGroup() && currentImage_ && currentImage_->hasData();
  if (!ready) {
    ui_->toolBar->setEnabled(false);
    showHint(tr("To see a ROC curve select an m/z image and two Regions"));
    return;
  }
  ui_->toolBar->setEnabled(true);
  TemporaryRegionModel* region1 = rocPlotRegionOf(*regionBox1_);
  TemporaryRegionModel* region2 = rocPlotRegionOf(*regionBox2_);
  tavri::ms::SpotList spots1 = region1 ? region1->getSpots() : tavri::ms::SpotList();
  tavri::ms::SpotList spots2 = region2 ? region2->getSpots() : tavri::ms::SpotList();

  // The two classes must not share spots. {1, 2, 3} and {3, 4} share {3} and become {1, 2} and
  // {4}, with a warning. If one region lies wholly inside the other, it is emptied, which leads to
  // the subset hint below; an empty region ends there too.
  const tavri::ms::SpotList shared = spots1.intersection(spots2);
  QString warning;
  if (spots2.size() == shared.size()) {
    spots2 = tavri::ms::SpotList();
  } else if (spots1.size() == shared.size()) {
    spots1 = tavri::ms::SpotList();
  } else if (!shared.empty()) {
    spots1 = spots1.without(shared);
    spots2 = spots2.without(shared);
  }
  if (!shared.empty()) warning = tr("WARNING: Regions are not disjoint, ignoring intersection");
  if (spots1.empty() || spots2.empty()) {
    showHint(tr("WARNING: The selected Regions are subsets, no ROC calculation possible"));
    return;
  }

  const std::vector<std::uint64_t>& group = model_->getSpectraGroupModel().getSpotList();
  const auto& intensities = currentImage_->getIntensities();
  std::vector<double> values;
  values.reserve(spots1.size() + spots2.size());
  // Region 1 has to be appended before region 2, because the labels below are assigned by position
  // alone.
  if (!rocPlotIntensities(spots1, group, intensities, values)) {
    showHint(tr("WARNING: Missing Spectra for Region 1"));
    return;
  }
  if (!rocPlotIntensities(spots2, group, intensities, values)) {
    showHint(tr("WARNING: Missing Spectra for Region 2"));
    return;
  }
  // Labels run parallel to the values: 3 spots in region 1 and 2 in region 2 give 1, 1, 1, 0, 0,
  // so region 1 is the positive class.
  std::vector<std::uint8_t> labels(values.size(), 0);
  std::fill(labels.begin(), labels.begin() + static_cast<std::ptrdiff_t>(spots1.size()), 1);

  const tavri::math::classification::RocCurve roc(values, labels, rocPlotThresholds);
  const std::size_t n = rocPlotThresholds;
  // Point 0 keeps the zeros that the vectors start with and so is the corner (0, 0); the last
  // point is set to (1, 1) after the loop.
  std::vector<double> x(n + 2);
  std::vector<double> y(n + 2);
  QStringList toolTips;
  toolTips.reserve(static_cast<int>(n + 2));
  toolTips.append(rocPlotToolTip(roc.thresholds_[0], 0, 0));
  for (std::size_t i = 1; i <= n; ++i) {
    // Point i shows threshold k = n − i: the points run from the largest threshold down.
    const std::size_t k = n - i;
    // The rates are read one place above their threshold. With n = 100, point 1 pairs
    // thresholds_[99] with index 100 of the rates, and point 100 pairs thresholds_[0] with index
    // 1.
    x[i] = 1 - roc.specificities_[k + 1];
    y[i] = roc.sensitivities_[k + 1];
    toolTips.append(rocPlotToolTip(roc.thresholds_[k], y[i], x[i]));
  }
  x[n + 1] = 1;
  y[n + 1] = 1;
  toolTips.append(rocPlotToolTip(roc.thresholds_[n - 1], 1, 1));

  // The old curve goes only now that a new one is certain; on the returns above, showHint takes
  // care of the chart.
  resetChart();
  LinePlot2D& chart = *ui_->linePlot;
  chart.addCurve(x, y, QStringLiteral("ROC"), QColor(0, 0, 255, 255), 1, toolTips);
  const MzIntervalDisplay interval(currentImage_->getMzRange(), model_->getIntervalWidth().getUnit(),
                                   model_->getDisplayPrecision());
  chart.setTitle(warning + QStringLiteral("AUC = ") + QString::number(roc.auc_, 'f', 3) + QStringLiteral(", ") +
                 interval.toString());
  chartDirty_ = true;
  // Switched last, because choosePair and saveToBookmark take page 0 to mean that a finished curve
  // is there.
  ui_->stackedWidget->setCurrentIndex(0);
}

// Each setCurrentIndex that changes a box runs calculateRocCurve through its signal, and a success
// turns to page 0, which ends both loops. With three regions and both boxes at 0, the pairs tried
// are (0, 1), (0, 2), (1, 2) and so on. If none gives a curve, the last choice stays with its
// hint.
void RocPlot::choosePair() {
  const auto plotShown = [this] { return ui_->stackedWidget->currentIndex() == 0; };
  // Hidden, nothing is computed: the walk would only leave the last pair chosen. Showing
  // chooses.
  if (plotShown() || !isVisible()) return;
  for (int i = 0; i < regionBox1_->count() && !plotShown(); ++i) {
    regionBox1_->setCurrentIndex(i);
    for (int j = 0; j < regionBox2_->count() && !plotShown(); ++j) {
      // Setting the index a box already has emits nothing, so the pair found on entry is not
      // computed here; callers compute it before they call choosePair.
      if (j != i) regionBox2_->setCurrentIndex(j);
    }
  }
}

// Catches up with what changed while the widget was hidden, since the slots computed nothing then.
void RocPlot::showEvent(QShowEvent* event) {
  calculateRocCurve(true);
  choosePair();
  QWidget::showEvent(event);
}

void RocPlot::saveToBookmark(tavri::ms::Bookmark& bookmark, tavri::ms::MetaInformation& info) {
  if (ui_->stackedWidget->currentIndex() != 0) return;
  info.enterGroup("RocPlot");
  ui_->linePlot->saveToBookmark(bookmark, info);
  // Regions are saved by model name, because an item's index changes when its region is edited. A
  // box entry without a model gives an empty name.
  const auto modelName = [](const QComboBox& box) {
    auto* region = qobject_cast<ModelsBase*>(box.currentData().value<QObject*>());
    return region ? region->getName() : std::string();
  };
  if (regionBox1_->count() > 0) info.setValue("Region1ID", modelName(*regionBox1_));
  if (regionBox2_->count() > 0) info.setValue("Region2ID", modelName(*regionBox2_));
  info.leaveGroup();
}

void RocPlot::restoreBookmark(tavri::ms::MetaInformation& info) {
  if (!info.hasGroup("RocPlot")) return;
  info.enterGroup("RocPlot");
  const auto choose = [&info](QComboBox& box, const char* key) {
    if (!info.hasValue(key)) return;
    const std::string name = info.getValue(key);
    // The search goes on after a match, so among regions of the same name the last one is chosen.
    // A name that no item has leaves the box as it is.
    for (int i = 0; i < box.count(); ++i) {
      auto* region = qobject_cast<ModelsBase*>(box.itemData(i).value<QObject*>());
      if (region && region->getName() == name) box.setCurrentIndex(i);
    }
  };
  choose(*regionBox1_, "Region1ID");
  choose(*regionBox2_, "Region2ID");
  // After the choices: a new curve would set the axes to its own extent.
  ui_->linePlot->restoreBookmark(info);
  info.leaveGroup();
}
