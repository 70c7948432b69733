/*
 * Plots the intensities of two m/z images against each other, spot by spot, or shows a table of
 * r-squared values for pairs of images. The two combo boxes hold the images as item data and feed
 * both: model signals edit the boxes, then onPlotSettingsChanged fills the plots and
 * computeCorrelationTable the table. While the widget is hidden, intensity changes can wait in
 * pendingChoices_, so methods that rely on the boxes call catchUp first. During a bulk change,
 * bulk_ and the blocked boxes hold plotting back until its end. positionToSpot_ and
 * spotToPosition_ link plotted points to spots and must match the plotted data.
 */
#include "src/ViewManager/Views/MzCorrelationPlot/MzCorrelationPlot.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolBar>

#include <vtkImageAppend.h>
#include <vtkImageData.h>
#include <vtkNew.h>

#include <algorithm>
#include <charconv>
#include <string>
#include <utility>

#include <boost/numeric/ublas/vector.hpp>

#include "Common/ColorIcons.h"
#include "Common/MzIntervalDisplay.h"
#include "Common/VtkImageFiles.h"
#include "Common/saveVtkScreenshot.h"
#include "Common/prompts/Prompts.h"
#include "Storage/SaveDialog/saveSpotsAsRegion.h"
#include "src/Model/ModelList.h"
#include "src/Model/MzImageModel.h"
#include "src/Model/RegionModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/ViewManager/Views/MzCorrelationPlot/CorrelationTableModel.h"
#include "src/ViewManager/Views/MzCorrelationPlot/MySortProxy.h"
#include "src/VtkExtensions/Plots/HistogramPlot.h"
#include "src/VtkExtensions/Plots/ScatterPlot2D.h"
#include "tavri/NoCallback.h"
#include "tavri/math/clustering/GenericClusterableAdapter.h"
#include "tavri/math/clustering/HierarchicalClustering.h"
#include "tavri/math/linearRegression.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/ClusteringTree.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpotList.h"
#include "ui_MzCorrelationPlot.h"

namespace {

constexpr int mzCorrelationPlotMaxScreenshotWidth = 1920;
constexpr int mzCorrelationPlotMaxScreenshotHeight = 1080;
const char* const mzCorrelationPlotTitle = "m/z Correlation Plot";

// The exact word matters: restoreBookmark compares with "true" and takes other text as off.
QString mzCorrelationPlotBool(bool value) {
  return value ? QStringLiteral("true") : QStringLiteral("false");
}

// "%lf" of printf, without the process locale.
void mzCorrelationPlotAppendFixed(std::string& text, double value) {
  // The largest double has 309 digits before the point; with sign, point and six decimals that
  // makes 317 characters, so the buffer holds any finite value and the error code needs no test.
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
  text.append(buffer, result.ptr);
}

// The number is printed as given, so a caller that counts spots from 0 has to add 1. Number 5 with
// x 1.5 gives "Spectrum index: 5" and "x-intensity: 1.500000".
std::string mzCorrelationPlotDescription(std::uint64_t spotNumber, double x, double y) {
  std::string text = "Spectrum index: " + std::to_string(spotNumber) + "\nx-intensity: ";
  mzCorrelationPlotAppendFixed(text, x);
  text += "\ny-intensity: ";
  mzCorrelationPlotAppendFixed(text, y);
  return text;
}

// Whether the text reads as a whole number; the number then in value.
bool mzCorrelationPlotInt(const std::string& text, int& value) {
  // from_chars stops at the first character that does not fit, so the comparison with the end
  // refuses "12a", and an empty text fails with an error. value may have changed even when the
  // result is false ("12a" leaves 12), so use it only after true.
  const char* end = text.data() + text.size();
  const auto [last, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && last == end;
}

}  // namespace

MzCorrelationPlot::MzCorrelationPlot(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::MzCorrelationPlot>()) {
  ui_->setupUi(this);
  toolBar_ = new QToolBar(this);
  toolBar_->setObjectName(QStringLiteral("toolBar"));
  toolBar_->setIconSize(QSize(24, 24));
  ui_->verticalLayout->insertWidget(0, toolBar_);
  // Stays disabled until updatePageState finds images in both boxes and a spectra group.
  toolBar_->setEnabled(false);

  xChoice_ = new QComboBox(this);
  xChoice_->setObjectName(QStringLiteral("xImageChoice"));
  yChoice_ = new QComboBox(this);
  yChoice_->setObjectName(QStringLiteral("yImageChoice"));
  for (QComboBox* choice : {xChoice_, yChoice_}) {
    choice->setToolTip(tr("Select an m/z image"));
    choice->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  }
  ellipseChoice_ = new QComboBox(this);
  ellipseChoice_->setObjectName(QStringLiteral("ellipseChoice"));
  ellipseChoice_->setToolTip(tr("Set confidence interval"));
  const QString ellipses[] = {tr("No error ellipse"), tr("50% error ellipse"), tr("95% error ellipse"),
                              tr("99% error ellipse")};
  // The number kept as item data is the type handed to addErrorEllipse. In this order it equals
  // the item's index, which is what the bookmark stores, so reordering the items would change the
  // meaning of stored bookmarks.
  for (int type = 0; type < 4; ++type) ellipseChoice_->addItem(ellipses[type], type);

  toolBar_->addAction(ui_->actionReset_Zoom);
  toolBar_->addAction(ui_->actionSave_screenshot);
  toolBar_->addAction(ui_->actionCopy_to_clipboard);
  toolBar_->addSeparator();
  toolBar_->addAction(ui_->actionSave_as_Region);
  toolBar_->addSeparator();
  toolBar_->addAction(ui_->actionOnly_use_visible_regions);
  toolBar_->addAction(ui_->actionEncode_marker_by_region_color);
  toolBar_->addAction(ui_->actionShow_Histograms);
  toolBar_->addAction(ui_->actionShow_correlation_table);
  toolBar_->addSeparator();
  toolBar_->addWidget(ellipseChoice_);
  toolBar_->addSeparator();
  toolBar_->addWidget(xChoice_);
  toolBar_->addWidget(yChoice_);
  for (QAction* action : {ui_->actionReset_Zoom, ui_->actionSave_screenshot, ui_->actionCopy_to_clipboard,
                          ui_->actionSave_as_Region, ui_->actionOnly_use_visible_regions,
                          ui_->actionEncode_marker_by_region_color, ui_->actionShow_Histograms,
                          ui_->actionShow_correlation_table}) {
    addAction(action);
  }

  ui_->scatterPlot->setTitle(tr(mzCorrelationPlotTitle));
  for (HistogramPlot* histogram : {ui_->xHistogram, ui_->yHistogram}) {
    histogram->disableLeftButton();
    histogram->setAxisTitle(tr("Intensity (arb. unit)"), 0);
    histogram->setAxisTitle(QStringLiteral(" "), 1);
    histogram->hide();
  }
  // The view stays on this one proxy; computeCorrelationTable swaps the source model behind it.
  proxy_ = new MySortProxy(this);
  ui_->correlationTable->setModel(proxy_);
  ui_->correlationTable->hide();
  ui_->scatterPlot->hide();
  // Page 0 is the one shown when there is data, page 1 the one without; updatePageState switches
  // between them.
  ui_->stackedWidget->setCurrentIndex(1);

  // Connected after the ellipse items were added: the first item added to an empty box becomes
  // current and would fire the slot in the middle of the setup.
  for (QComboBox* choice : {xChoice_, yChoice_, ellipseChoice_}) {
    connect(choice, qOverload<int>(&QComboBox::currentIndexChanged), this,
            qOverload<>(&MzCorrelationPlot::onPlotSettingsChanged));
  }
  connect(ui_->scatterPlot, &ScatterPlot2D::leftMouseButtonPressed, this, &MzCorrelationPlot::onLeftMouseClick);
}

MzCorrelationPlot::~MzCorrelationPlot() = default;

void MzCorrelationPlot::setModel(SpectraGroupModel* model) {
  // Waiting changes belong to the old model, and updatePageState reads model_, so they are worked
  // off before the pointer changes.
  catchUp();
  if (model_) {
    disconnect(model_, nullptr, this, nullptr);
    ModelList<MzImageModel>& images = model_->getMzImageModels();
    disconnect(&images, nullptr, this, nullptr);
    for (std::size_t i = 0; i < images.size(); ++i) disconnect(images.at(static_cast<int>(i)), nullptr, this, nullptr);
    if (TavriLabModel* application = model_->getModel()) {
      disconnect(application, nullptr, this, nullptr);
      disconnect(&application->getRegions(), nullptr, this, nullptr);
    }
  }
  model_ = model;
  // With null nothing is connected, and hasSpectraGroup answers false from here on.
  if (!model_) return;
  ModelList<MzImageModel>& images = model_->getMzImageModels();
  connect(model_, &SpectraGroupModel::spectraGroupChanged, this, &MzCorrelationPlot::onSpectraGroupChanged);
  connect(&images, &ModelListBase::added, this, &MzCorrelationPlot::onMzImageModelAdded);
  connect(&images, &ModelListBase::beginBulkChangeSignal, this, &MzCorrelationPlot::onBeginBulkChange);
  connect(&images, &ModelListBase::endBulkChangeSignal, this, &MzCorrelationPlot::onEndBulkChange);
  TavriLabModel* application = model_->getModel();
  if (application) {
    ModelList<RegionModel>& regions = application->getRegions();
    connect(&regions, &ModelListBase::beginBulkChangeSignal, this, &MzCorrelationPlot::onBeginBulkChange);
    connect(&regions, &ModelListBase::endBulkChangeSignal, this, &MzCorrelationPlot::onEndBulkChange);
    connect(&regions, &ModelListBase::added, this, &MzCorrelationPlot::onRegionModelAdded);
    connect(application, &TavriLabModel::intervalProcessingModeChanged, this,
            qOverload<>(&MzCorrelationPlot::onPlotSettingsChanged));
    connect(application, &TavriLabModel::intervalWidthChanged, this, &MzCorrelationPlot::onMinimalIntervalWidthChanged);
    // Region models that were there before follow as the later ones do.
    for (std::size_t i = 0; i < regions.size(); ++i) onRegionModelAdded(static_cast<int>(i));
  }
  // The added signal tells only of later images, so the handler is run by hand for those already
  // in the list. It reads model_, which must be set by now.
  for (std::size_t i = 0; i < images.size(); ++i) onMzImageModelAdded(static_cast<int>(i));
  updatePageState();
  if (application) {
    connect(application, &TavriLabModel::plotterFontSizeChanged, this, &MzCorrelationPlot::onModelFontSizeChanged);
    connect(application, &TavriLabModel::plotterLineWidthChanged, this,
            &MzCorrelationPlot::onModelPlotterLineWidthChanged);
    // Likewise the present font size and line width are passed once, as the signals report only
    // changes.
    onModelFontSizeChanged(application->getPlotterFontSize());
    onModelPlotterLineWidthChanged(application->getPlotterLineWidth());
  }
}

bool MzCorrelationPlot::hasSpectraGroup() const {
  return model_ && model_->getSpectraGroup();
}

bool MzCorrelationPlot::isTableShown() const {
  return ui_->actionShow_correlation_table->isChecked();
}

void MzCorrelationPlot::recomputeTableIfShown() {
  if (isTableShown()) computeCorrelationTable();
}

// The condition for being listed in the boxes: an image needs both an m/z range and data, and
// updateImageChoice takes it out again when it loses either.
bool MzCorrelationPlot::isUsable(const MzImageModel& model) const {
  return !model.getMzRange().empty() && model.hasData();
}

// Unit and precision come from the application's settings, or are percent and 3 without an
// application. The boxes keep the finished text, so onMinimalIntervalWidthChanged has to write the
// labels anew when the width changes.
QString MzCorrelationPlot::labelOf(const MzImageModel& model) const {
  TavriLabModel* application = model_ ? model_->getModel() : nullptr;
  const auto unit = application ? application->getIntervalWidth().getUnit() : tavri::ms::QuantityUnit::PERCENT;
  const int precision = application ? application->getDisplayPrecision() : 3;
  return MzIntervalDisplay(model.getMzRange(), unit, precision).toString();
}

// The image is stored as a plain QObject pointer, the form that findData is given as well. Without
// a current item the data is an invalid variant, and the result is null.
MzImageModel* MzCorrelationPlot::currentImage(const QComboBox& choice) const {
  return qobject_cast<MzImageModel*>(choice.currentData().value<QObject*>());
}

void MzCorrelationPlot::addImageToChoices(MzImageModel* model) {
  if (!isUsable(*model)) return;
  const QVariant data = QVariant::fromValue<QObject*>(model);
  for (QComboBox* choice : {xChoice_, yChoice_}) {
    // An image that is already listed is left alone, so adding it twice still gives one entry per
    // box.
    if (choice->findData(data) < 0) choice->addItem(labelOf(*model), data);
  }
}

// Takes a QObject because the destroyed signal passes an object whose MzImageModel part is already
// gone. The pointer serves only as the key to find the entry.
void MzCorrelationPlot::removeImageFromChoices(QObject* model) {
  const QVariant data = QVariant::fromValue<QObject*>(model);
  bool wasCurrent = false;
  for (QComboBox* choice : {xChoice_, yChoice_}) {
    // Removing the current item selects another one and would fire a replot for each box. With the
    // signals blocked, wasCurrent leads to a single replot after both boxes are done. It has to be
    // worked out before removeItem, which shifts the current index.
    const QSignalBlocker block(choice);
    const int index = choice->findData(data);
    if (index < 0) continue;
    wasCurrent |= index == choice->currentIndex();
    choice->removeItem(index);
  }
  if (wasCurrent) onPlotSettingsChanged(false);
}

void MzCorrelationPlot::updateImageChoice(MzImageModel* model) {
  if (!isUsable(*model)) {
    removeImageFromChoices(model);
    return;
  }
  applyUsableChoice(model, labelOf(*model), false);
}

// Gives an image its new label, or lists it if neither box has it. A listed image causes a replot
// only if it is the current one in a box, no bulk change runs and hidden is false; catchUp passes
// true because its replay must not plot.
void MzCorrelationPlot::applyUsableChoice(MzImageModel* model, const QString& label, bool hidden) {
  const QVariant data = QVariant::fromValue<QObject*>(model);
  const int xIndex = xChoice_->findData(data);
  const int yIndex = yChoice_->findData(data);
  if (xIndex < 0 && yIndex < 0) {
    // No replot is asked for here: in an empty box the new item becomes current and the box's own
    // signal does it, and in a filled box the current item stays the same.
    for (QComboBox* choice : {xChoice_, yChoice_}) choice->addItem(label, data);
    return;
  }
  if (xIndex >= 0) xChoice_->setItemText(xIndex, label);
  if (yIndex >= 0) yChoice_->setItemText(yIndex, label);
  if (!hidden && !bulk_ && (xIndex == xChoice_->currentIndex() || yIndex == yChoice_->currentIndex())) {
    onPlotSettingsChanged(false);
  }
}

// Replays what the hidden plot left, as it would have done it then: hidden, so without plotting.
void MzCorrelationPlot::catchUp() {
  if (pendingChoices_.empty() && !pageStatePending_) return;
  // Flag and list are emptied before the replay. updatePageState may uncheck the histogram action,
  // whose slot calls catchUp again, and that inner call must find nothing left to do.
  const bool page = std::exchange(pageStatePending_, false);
  const std::vector<PendingChoice> pending = std::move(pendingChoices_);
  pendingChoices_.clear();
  {
    // An image added to an empty box becomes current; blocked signals keep that from starting a
    // plot during the replay.
    const QSignalBlocker blockX(xChoice_);
    const QSignalBlocker blockY(yChoice_);
    // Replayed in the order of arrival: if an image waits twice, its later label has to win.
    for (const PendingChoice& choice : pending) {
      if (choice.model) applyUsableChoice(choice.model, choice.label, true);
    }
  }
  if (page) updatePageState();
}

void MzCorrelationPlot::onMzImageModelAdded(int idx) {
  // Waiting images may not be listed yet, so they go in before the new one. The order of the items
  // counts, because bookmarks store bare indices.
  catchUp();
  MzImageModel* model = model_->getMzImageModels().at(idx);
  connect(model, &MzImageModel::instensitiesChanged, this, &MzCorrelationPlot::onIntensitiesChanged);
  connect(model, &QObject::destroyed, this, &MzCorrelationPlot::onMzImageModelDestroyed);
  addImageToChoices(model);
  // In a bulk change the image is connected and listed at once; page and table wait for
  // onEndBulkChange.
  if (bulk_) return;
  updatePageState();
  recomputeTableIfShown();
}

void MzCorrelationPlot::onIntensitiesChanged() {
  // The sender is the image that changed. If there is none, no entry is touched, but page and
  // table are still brought up to date.
  auto* model = qobject_cast<MzImageModel*>(sender());
  // The table shows every choice at once: with it on, nothing waits.
  if (model && !isVisible() && !isTableShown() && hasSpectraGroup() && isUsable(*model)) {
    // Only images that stay usable may wait; one that lost its range or data goes on to
    // updateImageChoice and leaves the boxes now. The label is made here, so the replay shows the
    // range and unit of this moment.
    pendingChoices_.push_back({model, labelOf(*model)});
    // A change inside a bulk does not ask for the page state, since onEndBulkChange updates it
    // anyway; once asked for, the request stays until catchUp.
    pageStatePending_ = pageStatePending_ || !bulk_;
    return;
  }
  catchUp();
  if (model) updateImageChoice(model);
  if (bulk_) return;
  updatePageState();
  recomputeTableIfShown();
}

void MzCorrelationPlot::onMzImageModelDestroyed(QObject* model) {
  catchUp();
  removeImageFromChoices(model);
  if (bulk_) return;
  updatePageState();
  recomputeTableIfShown();
}

void MzCorrelationPlot::onBeginBulkChange() {
  catchUp();
  // The flag serves images and regions alike. Handlers that see it leave out plot, page and table,
  // while the entries in the boxes are still kept up to date.
  bulk_ = true;
  // A QSignalBlocker used in between restores the state it found, so it does not lift this block
  // early.
  xChoice_->blockSignals(true);
  yChoice_->blockSignals(true);
}

void MzCorrelationPlot::onEndBulkChange() {
  catchUp();
  bulk_ = false;
  xChoice_->blockSignals(false);
  yChoice_->blockSignals(false);
  // Forced, as selection changes sent no signal while the boxes were blocked. However many images
  // or regions the bulk touched, the data is plotted once here.
  onPlotSettingsChanged(true);
  updatePageState();
  recomputeTableIfShown();
}

void MzCorrelationPlot::onSpectraGroupChanged() {
  catchUp();
  ModelList<MzImageModel>& images = model_->getMzImageModels();
  // A new group can give images data or take it away, so each one is tested again and added,
  // relabelled or removed.
  for (std::size_t i = 0; i < images.size(); ++i) updateImageChoice(images.at(static_cast<int>(i)));
  // Comes before the test for a group, because without one it is this call that clears the plots
  // and disables the toolbar.
  updatePageState();
  if (!hasSpectraGroup()) return;
  onPlotSettingsChanged(false);
  recomputeTableIfShown();
}

void MzCorrelationPlot::onRegionModelAdded(int idx) {
  RegionModel* region = model_->getModel()->getRegions().at(idx);
  // A changed or destroyed region alters which spots count, so it leads to a full replot; a new
  // colour only concerns the markers, and only while they are coloured by region.
  connect(region, &TemporaryRegionModel::regionChanged, this, &MzCorrelationPlot::onRegionChanged);
  connect(region, &TemporaryRegionModel::colorChanged, this, &MzCorrelationPlot::onRegionSettingsChanged);
  connect(region, &QObject::destroyed, this, &MzCorrelationPlot::onRegionChanged);
}

void MzCorrelationPlot::onRegionSettingsChanged() {
  catchUp();
  if (!bulk_ && ui_->actionEncode_marker_by_region_color->isChecked()) on_actionEncode_marker_by_region_color_triggered(true);
}

void MzCorrelationPlot::onRegionChanged() {
  catchUp();
  if (bulk_) return;
  onPlotSettingsChanged(false);
  recomputeTableIfShown();
}

void MzCorrelationPlot::onMinimalIntervalWidthChanged() {
  catchUp();
  for (QComboBox* choice : {xChoice_, yChoice_}) {
    for (int i = 0; i < choice->count(); ++i) {
      if (auto* model = qobject_cast<MzImageModel*>(choice->itemData(i).value<QObject*>())) {
        // A new item text leaves the current index alone and so fires no signal. The forced call
        // below is what carries the new labels into the axis and histogram titles.
        choice->setItemText(i, labelOf(*model));
      }
    }
  }
  onPlotSettingsChanged(true);
}

// Decides what is shown, not what it contains: with images in both boxes and a group, either the
// scatter plot or the table appears. Filling them is left to onPlotSettingsChanged and
// computeCorrelationTable.
void MzCorrelationPlot::updatePageState() {
  if (xChoice_->count() > 0 && yChoice_->count() > 0 && hasSpectraGroup()) {
    toolBar_->setEnabled(true);
    ui_->scatterPlot->setVisible(!isTableShown());
    ui_->correlationTable->setVisible(isTableShown());
    ui_->stackedWidget->setCurrentIndex(0);
    return;
  }
  ui_->scatterPlot->clear();
  ui_->scatterPlot->hide();
  ui_->correlationTable->hide();
  ui_->stackedWidget->setCurrentIndex(1);
  // Unchecking also hides both histograms, through the action's toggled slot.
  ui_->actionShow_Histograms->setChecked(false);
  ui_->xHistogram->clear();
  ui_->yHistogram->clear();
  toolBar_->setEnabled(false);
}

// Collects the spots of the application's region models, cut at limit. Without regions the result
// is empty, which onPlotSettingsChanged treats as nothing to plot.
std::vector<std::uint64_t> MzCorrelationPlot::visibleSpots(std::size_t limit) const {
  tavri::ms::SpotList spots;
  if (TavriLabModel* application = model_ ? model_->getModel() : nullptr) {
    ModelList<RegionModel>& regions = application->getRegions();
    for (std::size_t i = 0; i < regions.size(); ++i) spots.add(regions.at(static_cast<int>(i))->getSpots().toVector());
  }
  // The cut below needs ascending order, as lower_bound searches by halving. With spots 1, 4, 9
  // and limit 5 it stops at 9, and 1 and 4 remain.
  std::vector<std::uint64_t> result = spots.toVector();
  // Spots beyond the images' intensities have none to show.
  result.erase(std::lower_bound(result.begin(), result.end(), static_cast<std::uint64_t>(limit)), result.end());
  return result;
}

// With the restriction on, the values follow the order of visibleSpots, which rebuildSpotMaps uses
// too. Point p of the plot therefore belongs to positionToSpot_[p]; a change of order in one place
// needs the same change in the other.
std::vector<double> MzCorrelationPlot::restrictToRegions(const MzImageModel& model) const {
  const auto& intensities = model.getIntensities();
  if (intensities.empty() || !ui_->actionOnly_use_visible_regions->isChecked()) {
    return std::vector<double>(intensities.begin(), intensities.end());
  }
  std::vector<double> values;
  for (const std::uint64_t spot : visibleSpots(intensities.size())) values.push_back(intensities[spot]);
  return values;
}

// Builds both directions for the current x image. If it has 5 spots and regions show 1 and 4,
// positionToSpot_ is {1, 4} and spotToPosition_ is {-1, 0, -1, -1, 1}, where -1 marks a spot that
// is not plotted. Without an image both are empty.
void MzCorrelationPlot::rebuildSpotMaps() {
  spotToPosition_.clear();
  positionToSpot_.clear();
  MzImageModel* x = xChoice_->count() > 0 ? currentImage(*xChoice_) : nullptr;
  const std::size_t count = x ? x->getIntensities().size() : 0;
  if (ui_->actionOnly_use_visible_regions->isChecked()) {
    positionToSpot_ = visibleSpots(count);
  } else {
    positionToSpot_.resize(count);
    for (std::size_t s = 0; s < count; ++s) positionToSpot_[s] = s;
  }
  spotToPosition_.assign(count, -1);
  for (std::size_t p = 0; p < positionToSpot_.size(); ++p) spotToPosition_[positionToSpot_[p]] = static_cast<std::int64_t>(p);
}

// Slot for signals, whose arguments are dropped. It does not force, so a hidden plot waits until
// showEvent.
void MzCorrelationPlot::onPlotSettingsChanged() {
  onPlotSettingsChanged(false);
}

void MzCorrelationPlot::onPlotSettingsChanged(bool force) {
  if (!force && !isVisible()) return;
  catchUp();
  MzImageModel* x = currentImage(*xChoice_);
  MzImageModel* y = currentImage(*yChoice_);
  if (x && y && hasSpectraGroup()) {
    const std::vector<double> xValues = restrictToRegions(*x);
    const std::vector<double> yValues = restrictToRegions(*y);
    // Values are paired by position, so lists of different length give no points and are treated
    // like empty ones.
    if (xValues.empty() || xValues.size() != yValues.size()) {
      // No shown region: nothing of the unrestricted plot may stay as if it were restricted.
      ui_->scatterPlot->clear();
      ui_->scatterPlot->setTitle(tr(mzCorrelationPlotTitle));
      ui_->xHistogram->clear();
      ui_->yHistogram->clear();
      ui_->actionSave_as_Region->setEnabled(false);
      return;
    }
    ui_->scatterPlot->setData(xValues, yValues);
    updateLineOfBestFit(xValues, yValues);
    ui_->scatterPlot->setAxisTitle(xChoice_->currentText(), 0);
    ui_->scatterPlot->setAxisTitle(yChoice_->currentText(), 1);
    // Has to follow setData, because it reads the new points back from the plot. The argument has
    // no effect; the slot looks at the action's checked state.
    on_actionEncode_marker_by_region_color_triggered(true);
    ui_->xHistogram->setData(xValues);
    ui_->xHistogram->setReferenceData(yValues);
    ui_->xHistogram->setTitle(tr("Histogram of ") + xChoice_->currentText());
    ui_->yHistogram->setData(yValues);
    ui_->yHistogram->setReferenceData(xValues);
    ui_->yHistogram->setTitle(tr("Histogram of ") + yChoice_->currentText());
  }
  updateSaveAsRegion();
}

void MzCorrelationPlot::updateSaveAsRegion() {
  // A region is made from points selected in the scatter plot, so the action stays off under the
  // table even if a selection remains.
  ui_->actionSave_as_Region->setEnabled(!isTableShown() && !ui_->scatterPlot->getSelectedIndices().empty());
}

void MzCorrelationPlot::updateLineOfBestFit(const std::vector<double>& x, const std::vector<double>& y) {
  const tavri::math::LinearFit fit = tavri::math::linearRegression(x, y);
  // r-squared can be missing, and the title then says n/a. The slope is tested separately, since
  // the line needs it but the title does not.
  const QString value = fit.rSquared_ ? QString::number(*fit.rSquared_, 'g', 3) : tr("n/a");
  ui_->scatterPlot->setTitle(tr(mzCorrelationPlotTitle) + tr(", correlation value: ") + value);
  const QString name = tr("Line of best fit");
  if (!fit.slope_) {
    ui_->scatterPlot->setLine({}, {}, name);
    return;
  }
  // x must not be empty, or the iterators could not be read; onPlotSettingsChanged returns before
  // this call in that case. The line spans the data: slope 2 and intercept 1 with x from 0 to 10
  // run from (0, 1) to (10, 21).
  const auto [minimum, maximum] = std::minmax_element(x.begin(), x.end());
  ui_->scatterPlot->setLine({*minimum, *fit.slope_ * *minimum + *fit.intercept_},
                            {*maximum, *fit.slope_ * *maximum + *fit.intercept_}, name);
}

// Serves both states of the action: it sets descriptions, colours and ellipses for the points
// already plotted, which is why onPlotSettingsChanged calls it after new data too.
void MzCorrelationPlot::on_actionEncode_marker_by_region_color_triggered(bool) {
  catchUp();
  if (!hasSpectraGroup()) return;
  rebuildSpotMaps();
  const std::size_t mapped = positionToSpot_.size();
  // Fewer points than mapped spots mean the plot still holds other data than the maps describe,
  // and xs[p] would be read past its end.
  if (ui_->scatterPlot->getPointCount() < mapped || mapped == 0) return;
  const auto& xs = ui_->scatterPlot->getX();
  const auto& ys = ui_->scatterPlot->getY();
  std::vector<std::string> descriptions(ui_->scatterPlot->getPointCount());
  for (std::size_t p = 0; p < mapped; ++p) {
    // Spots are counted from 0 here and from 1 in the text.
    descriptions[p] = mzCorrelationPlotDescription(positionToSpot_[p] + 1, xs[p], ys[p]);
  }
  ui_->scatterPlot->clearEllipses();
  const int type = ellipseChoice_->currentData().toInt();
  std::vector<QColor> colors(ui_->scatterPlot->getPointCount(), QColor(0, 0, 255, 255));
  if (!ui_->actionEncode_marker_by_region_color->isChecked()) {
    ui_->scatterPlot->addErrorEllipse(xs, ys, type, tr("for Regions"), QColor(0, 255, 0, 255));
  } else {
    const QColor grey(150, 150, 150, 255);
    // Grey marks points outside the regions. With the restriction on, the points all come from
    // regions, so an ellipse over everything in grey is left out.
    if (!ui_->actionOnly_use_visible_regions->isChecked())
      ui_->scatterPlot->addErrorEllipse(xs, ys, type, tr("for Regions"), grey);
    std::fill(colors.begin(), colors.end(), grey);
    ModelList<RegionModel>& regions = model_->getModel()->getRegions();
    for (std::size_t i = 0; i < regions.size(); ++i) {
      RegionModel* region = regions.at(static_cast<int>(i));
      if (!region->getRegion()) continue;
      const QColor color = region->getColor();
      std::vector<double> regionX;
      std::vector<double> regionY;
      for (const std::uint64_t spot : region->getSpots()) {
        // Spots beyond the image or not plotted have no point. The test for -1 must come before
        // the cast, which would turn it into a huge index.
        if (spot >= spotToPosition_.size() || spotToPosition_[spot] < 0) continue;
        const auto p = static_cast<std::size_t>(spotToPosition_[spot]);
        // A spot in two regions takes the colour of the later one but counts for the ellipses of
        // both.
        colors[p] = color;
        regionX.push_back(xs[p]);
        regionY.push_back(ys[p]);
      }
      ui_->scatterPlot->addErrorEllipse(regionX, regionY, type,
                                        tr("for ") + region->StorageObjectBasicInformation::getName(),
                                        scaleColorBrightness(color, 0.75));
    }
  }
  ui_->scatterPlot->setDescriptions(descriptions);
  ui_->scatterPlot->setColors(colors);
  ui_->scatterPlot->drawEllipses();
}

// Translates in two steps, from plot position to index within the group and from there to the spot
// number in the group's list. With positionToSpot_ {1, 4} and the list {10, 11, 12, 13, 14},
// position 1 becomes 4 and then 14. model_ must be set, which the caller ensures through
// hasSpectraGroup.
std::vector<std::uint64_t> MzCorrelationPlot::selectedSpots() const {
  std::vector<std::uint64_t> spots;
  const std::vector<std::uint64_t>& group = model_->getSpotList();
  for (const std::size_t position : ui_->scatterPlot->getSelectedIndices()) {
    if (position >= positionToSpot_.size()) continue;
    const std::uint64_t spot = positionToSpot_[position];
    if (spot < group.size()) spots.push_back(group[spot]);
  }
  std::sort(spots.begin(), spots.end());
  spots.erase(std::unique(spots.begin(), spots.end()), spots.end());
  return spots;
}

void MzCorrelationPlot::onLeftMouseClick() {
  catchUp();
  if (!hasSpectraGroup()) return;
  const std::vector<std::size_t> selected = ui_->scatterPlot->getSelectedIndices();
  ui_->actionSave_as_Region->setEnabled(!selected.empty());
  if (selected.empty()) return;
  // Of several selected points the last in the list becomes the active spot. It takes the same two
  // steps as in selectedSpots, and the test below checks the first bound before it looks up the
  // second.
  const std::size_t position = selected.back();
  const std::vector<std::uint64_t>& group = model_->getSpotList();
  if (position >= positionToSpot_.size() || positionToSpot_[position] >= group.size()) return;
  if (TavriLabModel* application = model_->getModel()) application->setActiveSpot(group[positionToSpot_[position]]);
}

void MzCorrelationPlot::on_actionSave_as_Region_triggered() {
  catchUp();
  TavriLabModel* application = model_ ? model_->getModel() : nullptr;
  if (!application || !application->getStorage() || !hasSpectraGroup()) return;
  const std::vector<std::uint64_t> spots = selectedSpots();
  // Can be empty although points are selected, if their positions lie outside the maps or the
  // group.
  if (spots.empty()) return;
  // The spectra group is no region: its full name is empty, and an empty value is not stored.
  const QString source =
      model_->getFullName().isEmpty() ? model_->StorageObjectBasicInformation::getName() : model_->getFullName();
  saveSpotsAsRegion(this, *application->getStorage(), spots, tr("Save selected Spots as Region"), source);
}

void MzCorrelationPlot::on_actionShow_correlation_table_toggled(bool showTable) {
  catchUp();
  // Done while the plot gives way to the table, so the histograms, which belong to the plot,
  // disappear with it.
  if (showTable) ui_->actionShow_Histograms->setChecked(false);
  // These actions concern only the plot. Copying and the restriction to regions stay enabled,
  // because the table uses them as well.
  for (QAction* action : {ui_->actionShow_Histograms, ui_->actionEncode_marker_by_region_color,
                          ui_->actionSave_screenshot, ui_->actionReset_Zoom}) {
    action->setEnabled(!showTable);
  }
  for (QComboBox* choice : {ellipseChoice_, xChoice_, yChoice_}) choice->setEnabled(!showTable);
  updateSaveAsRegion();
  // The page index is tested because on page 1 neither plot nor table may appear.
  ui_->scatterPlot->setVisible(!showTable && ui_->stackedWidget->currentIndex() == 0);
  // The table is not kept up to date while it is off (see recomputeTableIfShown), so it is
  // computed anew before it is shown.
  if (showTable) computeCorrelationTable();
  ui_->correlationTable->setVisible(showTable && ui_->stackedWidget->currentIndex() == 0);
}

void MzCorrelationPlot::on_actionShow_Histograms_toggled(bool show) {
  catchUp();
  ui_->xHistogram->setVisible(show);
  ui_->yHistogram->setVisible(show);
}

void MzCorrelationPlot::on_actionOnly_use_visible_regions_triggered() {
  catchUp();
  onPlotSettingsChanged(false);
  recomputeTableIfShown();
}

void MzCorrelationPlot::onModelPlotterLineWidthChanged(int width) { ui_->scatterPlot->setLineWidth(width); }

void MzCorrelationPlot::onModelFontSizeChanged(int size) { ui_->scatterPlot->setFontSize(size); }

void MzCorrelationPlot::on_actionReset_Zoom_triggered() {
  ui_->scatterPlot->resetZoom();
  ui_->xHistogram->resetZoom();
  ui_->yHistogram->resetZoom();
}

vtkSmartPointer<vtkImageData> MzCorrelationPlot::composeImage(int width, int height) {
  catchUp();
  if (!ui_->actionShow_Histograms->isChecked()) return ui_->scatterPlot->renderToImage(width, height);
  // Odd sizes: the second histogram and the scatter take the extra pixel, so the picture
  // keeps its size without a seam.
  const int histogramWidth = width / 2;
  const int histogramHeight = height / 2;
  vtkNew<vtkImageAppend> row;
  row->SetAppendAxis(0);
  row->AddInputData(ui_->xHistogram->renderToImage(histogramWidth, histogramHeight));
  row->AddInputData(ui_->yHistogram->renderToImage(width - histogramWidth, histogramHeight));
  row->Update();
  vtkNew<vtkImageAppend> column;
  // VTK's rows run from the bottom up: the first input lies lowest.
  column->SetAppendAxis(1);
  column->AddInputData(row->GetOutput());
  column->AddInputData(ui_->scatterPlot->renderToImage(width, height - histogramHeight));
  column->Update();
  auto image = vtkSmartPointer<vtkImageData>::New();
  // The copy gives the caller an image that no longer depends on the append filters, which end
  // with this method.
  image->DeepCopy(column->GetOutput());
  return image;
}

void MzCorrelationPlot::on_actionSave_screenshot_triggered() {
  // The callback renders the picture at the size it is handed, rather than scaling a finished one.
  saveVtkScreenshot(this, size(), QSize(mzCorrelationPlotMaxScreenshotWidth, mzCorrelationPlotMaxScreenshotHeight),
                    [this](int width, int height) { return composeImage(width, height); });
}

void MzCorrelationPlot::on_actionCopy_to_clipboard_triggered() {
  catchUp();
  if (isTableShown()) {
    copyTableText();
    return;
  }
  QApplication::clipboard()->setImage(vtkImageToQImage(composeImage(width(), height())), QClipboard::Clipboard);
}

void MzCorrelationPlot::showEvent(QShowEvent* event) {
  catchUp();
  // Forced, because unforced calls were passed over while the widget was hidden and the plot may
  // lag behind. The table needs no such refill: while it is switched on, intensity changes do not
  // wait.
  if (ui_->stackedWidget->currentIndex() == 0) onPlotSettingsChanged(true);
  QWidget::showEvent(event);
}

// Fits each pair of listed images and writes r-squared into a symmetric table, with row and column
// i standing for item i of the x box. The images are then clustered, and their paths in the tree
// become sort keys, so that the proxy puts related images side by side.
void MzCorrelationPlot::computeCorrelationTable() {
  catchUp();
  const int count = xChoice_->count();
  if (count == 0) return;
  const auto modelAt = [this](int i) { return qobject_cast<MzImageModel*>(xChoice_->itemData(i).value<QObject*>()); };
  MzImageModel* first = modelAt(0);
  if (!first || restrictToRegions(*first).empty()) {
    // No spot to compare (no region shown): the table of other spots must not stay as if it were this one.
    auto empty = std::make_unique<CorrelationTableModel>(0, 0);
    // The proxy moves to the new model first; the assignment after it gives up the old one, which
    // the proxy must no longer be using by then.
    proxy_->setSourceModel(empty.get());
    tableModel_ = std::move(empty);
    return;
  }
  const auto n = static_cast<std::size_t>(count);
  auto table = std::make_unique<CorrelationTableModel>(n, n);
  QStringList labels;
  for (int i = 0; i < count; ++i) labels << xChoice_->itemText(i);

  std::vector<std::vector<double>> data(n);
  std::vector<bool> loaded(n, false);
  // Loads an image's values on first use and keeps them, as they are needed for many pairs. An
  // image without values is marked as loaded too and is not asked again. The returned references
  // stay valid because data does not change its size.
  const auto vectorOf = [&](std::size_t i) -> const std::vector<double>& {
    if (!loaded[i]) {
      MzImageModel* model = modelAt(static_cast<int>(i));
      if (model && hasSpectraGroup()) data[i] = restrictToRegions(*model);
      loaded[i] = true;
    }
    return data[i];
  };
  const QColor undefined(211, 211, 211);
  for (std::size_t i = 0; i < n; ++i) {
    // Starts at i, since the value for (i, k) also holds for (k, i): three images need 6 fits for
    // 9 cells.
    for (std::size_t k = i; k < n; ++k) {
      const std::vector<double>& a = vectorOf(i);
      const std::vector<double>& b = vectorOf(k);
      // Such pairs keep an empty cell without colour, unlike a fit without r-squared, which shows
      // n/a on grey.
      if (a.empty() || b.empty() || a.size() != b.size()) continue;
      const auto fit = tavri::math::linearRegression(a, b);
      QString text = tr("n/a");
      QColor color = undefined;
      if (fit.rSquared_) {
        const double value = *fit.rSquared_;
        text = QString::number(value, 'g', 3);
        // r-squared sets the saturation of red: 0 gives white, 0.5 gives 127 and 1 gives full red.
        // The clamp keeps a value slightly outside 0 to 1 within the range fromHsv accepts.
        color = QColor::fromHsv(0, std::clamp(static_cast<int>(value * 255), 0, 255), 255, 255);
      }
      table->setCell(i, k, text, color);
      table->setCell(k, i, text, color);
    }
  }

  if (n > 1) {
    // The clustering standardises its items in place, and needs them of one length: an image
    // without data stands apart as zeros.
    const std::size_t length = vectorOf(0).size();
    std::vector<boost::numeric::ublas::vector<double>> items(n, boost::numeric::ublas::vector<double>(length, 0.0));
    for (std::size_t i = 0; i < n; ++i) {
      const std::vector<double>& values = vectorOf(i);
      // The first image sets the length; one with another number of spots stays at zeros as well.
      if (values.size() == length) std::copy(values.begin(), values.end(), items[i].begin());
    }
    tavri::NoCallback callback;
    tavri::math::clustering::HierarchicalClustering clustering(100, 150, &callback);
    tavri::math::clustering::GenericClusterableAdapter<std::vector<boost::numeric::ublas::vector<double>>> adapter(items);
    clustering.run(adapter);
    tavri::ms::ClusteringTree tree(clustering.getMergeList(), 2);
    tree.expandAll();
    const std::vector<std::uint64_t>& classes = tree.getLabels();
    for (std::size_t k = 0; k < n && k < classes.size(); ++k) {
      QString path;
      // The path becomes text with one digit per branching. Images under the same branch share the
      // beginning, so sorting as text keeps them together: "00", "01", "1".
      for (const bool right : tree.getPath(classes[k])) path += right ? QLatin1Char('1') : QLatin1Char('0');
      // Only column 0 gets keys, because the sort below goes by that column alone.
      table->setSortKey(k, 0, path);
    }
  }

  // Attached after cells and keys are filled, as the setters send no signal that would make the
  // proxy read them again.
  proxy_->setSourceModel(table.get());
  tableModel_ = std::move(table);
  proxy_->setSortRole(Qt::UserRole);
  ui_->correlationTable->setModel(proxy_);
  // Switched on for this one sort and off again, so that a click on a header cannot sort by a
  // column without keys.
  ui_->correlationTable->setSortingEnabled(true);
  ui_->correlationTable->sortByColumn(0, ui_->correlationTable->horizontalHeader()->sortIndicatorOrder());
  ui_->correlationTable->setSortingEnabled(false);
  ui_->correlationTable->resizeColumnsToContents();
  ui_->correlationTable->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  tableModel_->setHeaders(labels, labels);
  // Once more with the labels: the cells alone ("1", "0.5") cut an m/z label to its first letters.
  ui_->correlationTable->resizeColumnsToContents();
}

// Writes a header row with an empty corner, then one row per image starting with its label, all
// separated by tabs. Reading through the proxy keeps the clustered order of rows and columns.
void MzCorrelationPlot::copyTableText() {
  catchUp();
  const int rows = proxy_->rowCount();
  const int columns = proxy_->columnCount();
  QString text = QStringLiteral("\t");
  for (int c = 0; c < columns; ++c) {
    text += proxy_->headerData(c, Qt::Horizontal).toString();
    text += c + 1 < columns ? QStringLiteral("\t") : QStringLiteral("\n");
  }
  for (int r = 0; r < rows; ++r) {
    text += proxy_->headerData(r, Qt::Vertical).toString() + QStringLiteral("\t");
    for (int c = 0; c < columns; ++c) text += proxy_->index(r, c).data().toString() + QStringLiteral("\t");
    text += QStringLiteral("\n");
  }
  QApplication::clipboard()->setText(text);
}

void MzCorrelationPlot::saveToBookmark(tavri::ms::Bookmark& bookmark, tavri::ms::MetaInformation& info) {
  catchUp();
  info.enterGroup("MzCorrelationPlot");
  // Only the position in the box is stored, so restoring relies on the same images in the same
  // order. Without a current item the key is left out, and restoreBookmark then leaves the box as
  // it is.
  if (xChoice_->currentIndex() >= 0) info.setValue("MzBox1Index", std::to_string(xChoice_->currentIndex()));
  if (yChoice_->currentIndex() >= 0) info.setValue("MzBox2Index", std::to_string(yChoice_->currentIndex()));
  ui_->scatterPlot->saveToBookmark(info);
  const bool histograms = ui_->actionShow_Histograms->isChecked();
  info.setValue("ShowHistograms", mzCorrelationPlotBool(histograms).toStdString());
  info.setValue("RestrictToRegion", mzCorrelationPlotBool(ui_->actionOnly_use_visible_regions->isChecked()).toStdString());
  info.setValue("ColorByRegion", mzCorrelationPlotBool(ui_->actionEncode_marker_by_region_color->isChecked()).toStdString());
  info.setValue("VarianceEllipses", std::to_string(ellipseChoice_->currentIndex()));
  // The same condition as in updatePageState: without images and a group there is no plot to take
  // a picture of.
  if (xChoice_->count() > 0 && yChoice_->count() > 0 && hasSpectraGroup()) {
    saveVtkImageToObject(composeImage(width(), height()), bookmark, QStringLiteral("png"));
  }
  if (histograms) {
    // Separate groups keep the entries of the two histograms apart. Each group has to be left
    // before the next is entered, and restoreBookmark must follow the same nesting.
    info.enterGroup("Mz1");
    ui_->xHistogram->saveToBookmark(info);
    info.leaveGroup();
    info.enterGroup("Mz2");
    ui_->yHistogram->saveToBookmark(info);
    info.leaveGroup();
  }
  info.leaveGroup();
}

void MzCorrelationPlot::restoreBookmark(tavri::ms::MetaInformation& info) {
  catchUp();
  info.enterGroup("MzCorrelationPlot");
  int index = 0;
  if (info.hasValue("MzBox1Index") && mzCorrelationPlotInt(info.getValue("MzBox1Index"), index)) {
    // Changes the selection through the box, whose signal refills a visible plot.
    xChoice_->setCurrentIndex(index);
  }
  if (info.hasValue("MzBox2Index") && mzCorrelationPlotInt(info.getValue("MzBox2Index"), index)) {
    yChoice_->setCurrentIndex(index);
  }
  // A missing or unreadable value falls back to 0, the entry without an ellipse.
  if (!info.hasValue("VarianceEllipses") || !mzCorrelationPlotInt(info.getValue("VarianceEllipses"), index)) index = 0;
  ellipseChoice_->setCurrentIndex(index);
  // Follows the choices above, because their signals may still put new data into the scatter plot.
  ui_->scatterPlot->restoreBookmark(info);
  const bool histograms = info.getValue("ShowHistograms") == "true";
  ui_->actionShow_Histograms->setChecked(histograms);
  // The histogram groups are written only when the histograms were shown, so they are read under
  // the same condition.
  if (histograms) {
    info.enterGroup("Mz1");
    ui_->xHistogram->restoreBookmark(info);
    info.leaveGroup();
    info.enterGroup("Mz2");
    ui_->yHistogram->restoreBookmark(info);
    info.leaveGroup();
  }
  ui_->actionOnly_use_visible_regions->setChecked(info.getValue("RestrictToRegion") == "true");
  ui_->actionEncode_marker_by_region_color->setChecked(info.getValue("ColorByRegion") == "true");
  info.leaveGroup();
}
