/*
 * Builds the spectrum view, wires it to the application model and keeps its toggles, axis title
 * and hint in step. The constructor creates the item groups and hands them to the plotter in
 * drawing order; setModel then connects the model's signals and reads its current settings once.
 * Curves and gel rows live in parallel groups, and the toggle slots derive their visibility from
 * the checked states of the gel, mean and skyline actions. The items of single spectra are owned
 * by maps keyed by model object, and these are emptied before the groups go.
 */
#include "src/Plotter/ModelConnectedPlotter.h"

#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QToolBar>

#include <algorithm>
#include <utility>

#include "Common/CentroidAndWidthWidget.h"
#include "Common/IconTheme.h"
#include "Plotter/ItemGroup.h"
#include "Plotter/MeanSpectrum.h"
#include "Plotter/Plotter.h"
#include "Plotter/ScaledProxyItem.h"
#include "Plotter/SelectionItem.h"
#include "Plotter/Spectrum.h"
#include "src/Model/ComponentAnalysisModel.h"
#include "src/Model/MzImageModel.h"
#include "src/Model/MzRangeModel.h"
#include "src/Model/RegionModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/SpectrumModel.h"
#include "src/Model/TavriLabModel.h"
#include "Common/notificationmanager/NotificationManager.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "ui_ModelConnectedPlotter.h"

namespace {

// Searches without inserting, so asking for an unknown model leaves the map as it is and gives
// null. The map keeps ownership of the item returned.
PlotItem* modelConnectedPlotterFind(const std::map<QObject*, std::unique_ptr<PlotItem>>& items, QObject* key) {
  const auto it = items.find(key);
  return it == items.end() ? nullptr : it->second.get();
}

}  // namespace

ModelConnectedPlotter::ModelConnectedPlotter(QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::ModelConnectedPlotter>()),
      spotSpectraCurves_(nullptr),
      meanSpectraCurves_(nullptr),
      skylineSpectraCurves_(nullptr),
      loadingSpectraCurves_(nullptr),
      spotSpectraGel_(nullptr),
      meanSpectraGel_(nullptr),
      skylineSpectraGel_(nullptr),
      loadingSpectraGel_(nullptr),
      mzRangeItem_(nullptr),
      mzRangeSpectrumProxy_(nullptr),
      mzRangeSpectrumGroup_(nullptr),
      mzImageRangeItem_(nullptr) {
  // setupUi also connects the on_action slots by name, so from here on a changed check state runs
  // its slot. Those slots dereference the item groups, which is why all groups are created before
  // the first setChecked below.
  ui_->setupUi(this);
  // One picture per check state, each from the theme where it has one: beyond what a form holds.
  ui_->actionLock_Axes->setIcon(
      IconTheme::icon(QStringLiteral(":/Plotter/Unlocked"), QStringLiteral(":/Plotter/Locked")));
  spotSpectraCurves_ = new ItemGroup(this);
  meanSpectraCurves_ = new ItemGroup(this);
  skylineSpectraCurves_ = new ItemGroup(this);
  loadingSpectraCurves_ = new ItemGroup(this);
  spotSpectraGel_ = new ItemGroup(this);
  meanSpectraGel_ = new ItemGroup(this);
  skylineSpectraGel_ = new ItemGroup(this);
  loadingSpectraGel_ = new ItemGroup(this);
  mzRangeItem_ = new SelectionItem(this);
  mzRangeSpectrumProxy_ = new ScaledProxyItem(this);
  mzRangeSpectrumGroup_ = new ItemGroup(this);
  mzImageRangeItem_ = new SelectionItem(this);

  ui_->plotter->setXAxisTitle(QStringLiteral("m/z"));
  ui_->plotter->setYAxisTitle(QStringLiteral("Absolute Intensity"));
  // Drawing order: the m/z image band under everything, the m/z range brackets on top.
  for (PlotItem* item : {static_cast<PlotItem*>(mzImageRangeItem_), static_cast<PlotItem*>(meanSpectraGel_),
                         static_cast<PlotItem*>(skylineSpectraGel_), static_cast<PlotItem*>(loadingSpectraGel_),
                         static_cast<PlotItem*>(spotSpectraGel_), static_cast<PlotItem*>(mzRangeSpectrumProxy_),
                         static_cast<PlotItem*>(spotSpectraCurves_), static_cast<PlotItem*>(meanSpectraCurves_),
                         static_cast<PlotItem*>(skylineSpectraCurves_), static_cast<PlotItem*>(loadingSpectraCurves_),
                         static_cast<PlotItem*>(mzRangeItem_)}) {
    // The casts in the list give its elements one common type, which the loop needs.
    // mzRangeSpectrumGroup_ is not in the list because it is drawn through mzRangeSpectrumProxy_,
    // which takes it as its source further down.
    ui_->plotter->addItem(item);
  }
  // The slots are called directly because an action emits toggled only when its state changes. An
  // action that keeps the state from the form would otherwise leave its groups without a defined
  // visibility.
  on_actionToggle_gel_view_toggled(false);
  on_actionShow_mean_spectra_toggled(ui_->actionShow_mean_spectra->isChecked());
  on_actionShow_skyline_spectra_toggled(ui_->actionShow_skyline_spectra->isChecked());

  mzRangeItem_->setColor(QColor(255, 0, 0));
  mzRangeItem_->setStyle(SelectionItem::Style::Bracket);
  mzImageRangeItem_->setColor(QColor(QStringLiteral("#2484c6")));
  mzImageRangeItem_->setStyle(SelectionItem::Style::Band);
  mzRangeSpectrumProxy_->setScaleMode(ScaledProxyItem::ScaleMode::FitHeight);
  mzRangeSpectrumProxy_->setSourceItem(mzRangeSpectrumGroup_);

  ui_->actionShowValueIndicator->setChecked(true);
  // If this changes the state, the slot runs and shows the mean curves. No warning can come from
  // it, since model_ is still null.
  ui_->actionShow_mean_spectra->setChecked(true);
  ui_->actionAuto_zoom_y_axis->setChecked(true);
  ui_->actionAuto_zoom_y_axis->setVisible(true);

  centroidAndWidthWidget_ = new CentroidAndWidthWidget(this);
  centroidAndWidthWidget_->setObjectName(QStringLiteral("centroidAndWidthWidget"));
  centroidAndWidthWidget_->setMaximumWidth(250);
  // insertWidget puts the field in front of the given action, so the place in the tool bar follows
  // that action.
  ui_->toolBar->insertWidget(ui_->actionSave_selection_as_m_z_intervals, centroidAndWidthWidget_);
  connect(centroidAndWidthWidget_, &CentroidAndWidthWidget::valueEdited, this,
          &ModelConnectedPlotter::onCentroidandWidthValueEdited);
  // Every change of the selection comes back through this slot, whether it was made with the
  // mouse, typed into the field or set by the model. That keeps the field and the actions in step
  // with it.
  connect(ui_->plotter->getSelection(), &PlotItem::itemChanged, this, &ModelConnectedPlotter::onMouseSelectionChanged);

  // Where a spot's spectrum will appear, while none is shown: a plain click in the image only
  // moves the crosshair.
  spotHint_ = new QLabel(tr("Shift+click a spot in the image to show its spectrum here"), ui_->plotter);
  spotHint_->setObjectName(QStringLiteral("spotSpectrumHint"));
  // The label lies over the plot; without this attribute it would swallow clicks and drags meant
  // for the plot below.
  spotHint_->setAttribute(Qt::WA_TransparentForMouseEvents);
  spotHint_->setStyleSheet(QStringLiteral("color: #606060; background: transparent;"));
  // Hidden until updateSpotHint finds an open project without a spot spectrum.
  spotHint_->hide();
}

void ModelConnectedPlotter::setSaveDialogRunner(SaveDialogRunner runner) { saveDialogRunner_ = std::move(runner); }

ModelConnectedPlotter::~ModelConnectedPlotter() {
  // The items leave their groups while the groups still exist.
  gelItems_.clear();
  proxyItems_.clear();
  curveItems_.clear();
  deleteMzRangeItems();
}

Plotter* ModelConnectedPlotter::getPlotter() const { return ui_->plotter; }

// Needs a non-null model and is meant to be called once, since each call adds another set of
// connections. Spectra and regions reach the view through the added signals, so the call belongs
// before the lists are filled.
void ModelConnectedPlotter::setModel(TavriLabModel* model) {
  // Set before anything else because the slots called further down read model_.
  model_ = model;
  connect(model, &TavriLabModel::storageChanged, this, &ModelConnectedPlotter::onStorageChanged);
  connect(model, &TavriLabModel::bookmarkCreated, this, &ModelConnectedPlotter::saveToBookmark);
  connect(model, &TavriLabModel::bookmarkRestored, this, &ModelConnectedPlotter::restoreBookmark);

  auto& spectra = model->getSpectra();
  connect(&spectra, &ModelListBase::added, this, &ModelConnectedPlotter::onSpectrumModelAdded);
  // The spectra and region lists share the same pair of bulk slots, so a batch of changes in
  // either is bracketed alike.
  connect(&spectra, &ModelListBase::beginBulkChangeSignal, this, &ModelConnectedPlotter::onBeginBulkOperation);
  connect(&spectra, &ModelListBase::endBulkChangeSignal, this, &ModelConnectedPlotter::onEndBulkOperation);
  auto& regions = model->getRegions();
  connect(&regions, &ModelListBase::added, this, &ModelConnectedPlotter::onRegionModelAdded);
  connect(&regions, &ModelListBase::beginBulkChangeSignal, this, &ModelConnectedPlotter::onBeginBulkOperation);
  connect(&regions, &ModelListBase::endBulkChangeSignal, this, &ModelConnectedPlotter::onEndBulkOperation);

  auto& mzRange = model->getMzRangeModel();
  connect(&mzRange, &MzRangeModel::mzRangeChanged, this, &ModelConnectedPlotter::onMzRangeModelDataChanged);
  // Colour and visibility go straight to the bracket item; changes of the range or its threshold
  // take the way through a slot of this view.
  connect(&mzRange, &ColorAndVisibilityModel::colorChanged, mzRangeItem_, &SelectionItem::setColor);
  connect(&mzRange, &ColorAndVisibilityModel::visibleChanged, mzRangeItem_, &PlotItem::setVisible);
  connect(&mzRange, &MzRangeModel::thresholdChanged, this, &ModelConnectedPlotter::onMzRangeModelDataChanged);
  connect(&mzRange, &MzRangeModel::thresholdModeChanged, this, &ModelConnectedPlotter::onMzRangeModelDataChanged);

  connect(&model->getComponentAnalysisModel(), &ComponentAnalysisModel::componentAnalysisChanged, this,
          &ModelConnectedPlotter::onComponentAnalysisChanged);

  // Signals report later changes only, so the present interval width, image, line width and font
  // size are read once by hand.
  onMinimalIntervalWidthChanged();
  onModelCurrentMzImageChanged();
  onModelPlotterLineWidthChanged(model->getPlotterLineWidth());
  onModelPlotterFontSizeChanged(model->getPlotterFontSize());

  connect(model, &TavriLabModel::intervalWidthChanged, this, &ModelConnectedPlotter::onMinimalIntervalWidthChanged);
  connect(&model->getSpectraGroupModel(), &SpectraGroupModel::spectraGroupChanged, this,
          &ModelConnectedPlotter::onMinimalIntervalWidthChanged);
  connect(&model->getSpectraGroupModel().getMzImageModels(), &ModelListBase::currentChanged, this,
          &ModelConnectedPlotter::onModelCurrentMzImageChanged);

  // Needs model_ to be set already, because the slot widens the range to the model's interval
  // width.
  onModelSelectedRangeChanged(model->getSelectedRange());
  connect(model, &TavriLabModel::selectedRangeChanged, this, &ModelConnectedPlotter::onModelSelectedRangeChanged);
  connect(model, &TavriLabModel::displayPrecisionChanged, this, &ModelConnectedPlotter::onDisplayPrecisionChanged);
  connect(model, &TavriLabModel::plotterLineWidthChanged, this,
          &ModelConnectedPlotter::onModelPlotterLineWidthChanged);
  connect(model, &TavriLabModel::plotterFontSizeChanged, this, &ModelConnectedPlotter::onModelPlotterFontSizeChanged);
  // Brings the axis and the field to the same starting precision; onDisplayPrecisionChanged keeps
  // both equal afterwards.
  ui_->plotter->setXLabelPrecision(model->getDisplayPrecision());
  centroidAndWidthWidget_->setMzPrecision(model->getDisplayPrecision());
}

PlotItem* ModelConnectedPlotter::getCurveItem(QObject* spectrumModel) const {
  return modelConnectedPlotterFind(curveItems_, spectrumModel);
}

PlotItem* ModelConnectedPlotter::getGelItem(QObject* spectrumModel) const {
  return modelConnectedPlotterFind(gelItems_, spectrumModel);
}

// This getter and the two after it give null once the item has been destroyed, because a QPointer
// clears itself. Callers must check the result and not keep it.
Spectrum* ModelConnectedPlotter::getThresholdSpectrumItem() const { return thresholdSpectrumItem_.data(); }

Spectrum* ModelConnectedPlotter::getThresholdLineItem() const { return thresholdLineItem_.data(); }

Spectrum* ModelConnectedPlotter::getBaseLineItem() const { return baseLineItem_.data(); }

// Lists the groups that hold spectra, four of curves and four of gel rows. The items for the m/z
// range and the m/z image are left out.
std::vector<ItemGroup*> ModelConnectedPlotter::allGroups() const {
  return {spotSpectraCurves_, meanSpectraCurves_, skylineSpectraCurves_, loadingSpectraCurves_,
          spotSpectraGel_,    meanSpectraGel_,    skylineSpectraGel_,    loadingSpectraGel_};
}

// --- toggles and settings ------------------------------------------------------------------

void ModelConnectedPlotter::onStorageChanged() {
  ui_->plotter->fitToItems();
  // The hint depends on whether the model has a storage, so it is decided anew with each change of
  // storage.
  updateSpotHint();
}

// The hint sits 8 pixels from the right edge of the plot area but never starts left of it. With
// the area from 50 to 649 and a hint 300 wide, x is 649 - 300 - 8 = 341; with the right edge at
// 250 the sum is -58, so x becomes 50.
void ModelConnectedPlotter::updateSpotHint() {
  const bool show = model_ && model_->getStorage() && spotsShown_.empty();
  if (show) {
    // The width is read for the position below, so the label must take its final size first.
    spotHint_->adjustSize();
    const QRect area = ui_->plotter->getPlotArea();
    spotHint_->move(std::max(area.left(), area.right() - spotHint_->width() - 8), area.top() + 4);
  }
  spotHint_->setVisible(show);
}

void ModelConnectedPlotter::on_actionReset_Zoom_triggered() { ui_->plotter->fitToItems(); }

// Also called by the gel toggle, so it reads the gel state from the action itself. At most one of
// the two mean groups is visible: the curves when b is set without gel view, the gel rows when b
// is set with it.
void ModelConnectedPlotter::on_actionShow_mean_spectra_toggled(bool b) {
  const bool gel = ui_->actionToggle_gel_view->isChecked();
  meanSpectraCurves_->setVisible(b && !gel);
  meanSpectraGel_->setVisible(b && gel);
  // Read after the visibility is set: the standard deviation is drawn on the mean curves, so its
  // action is enabled only while they show.
  ui_->actionShow_standard_deviation->setEnabled(meanSpectraCurves_->isVisible());
  warnIfNoRegionSpectra();
}

void ModelConnectedPlotter::on_actionShow_skyline_spectra_toggled(bool b) {
  const bool gel = ui_->actionToggle_gel_view->isChecked();
  skylineSpectraCurves_->setVisible(b && !gel);
  skylineSpectraGel_->setVisible(b && gel);
  warnIfNoRegionSpectra();
}

// Runs after each mean or skyline toggle and warns only when both actions are off. Switching the
// gel view calls both toggle slots, so it can arrive here twice in a row.
void ModelConnectedPlotter::warnIfNoRegionSpectra() {
  // The constructor passes through the unchecked states; nothing is shown before a model is set.
  if (model_ == nullptr) return;
  if (ui_->actionShow_mean_spectra->isChecked() || ui_->actionShow_skyline_spectra->isChecked()) return;
  auto& notifications = NotificationManager::instance();
  // The earlier warning is taken back first, so repeated toggling leaves one message instead of a
  // pile.
  if (regionWarningId_) notifications.removeMessage(*regionWarningId_);
  regionWarningId_ =
      notifications.postWarning(tr("The spectrum view will not show anything region related now."), 5);
}

// Changes all mean spectra as one step: the group is hidden and its signals are blocked, so the
// single items do not each announce a change through it.
void ModelConnectedPlotter::on_actionShow_standard_deviation_toggled(bool b) {
  const bool wasVisible = meanSpectraCurves_->isVisible();
  meanSpectraCurves_->setVisible(false);
  meanSpectraCurves_->blockSignals(true);
  for (PlotItem* item : *meanSpectraCurves_) {
    // The static cast relies on meanSpectraCurves_ holding nothing but proxies. The dynamic cast
    // then skips a proxy whose source is null or is no MeanSpectrum.
    if (auto* mean = dynamic_cast<MeanSpectrum*>(static_cast<ScaledProxyItem*>(item)->getSourceItem())) {
      mean->setShowStandardDeviation(b);
    }
  }
  // Signals are released before the visibility is restored, so that this last step is announced
  // and the plot can follow the new state.
  meanSpectraCurves_->blockSignals(false);
  meanSpectraCurves_->setVisible(wasVisible);
}

// The bulk bracket makes the new scale modes count as one change. Comparing and automatic y zoom
// exclude each other: switching this on switches the zoom off, while switching it off leaves the
// zoom as it is.
void ModelConnectedPlotter::on_actionCompareSpectra_toggled(bool b) {
  onBeginBulkOperation();
  if (b) ui_->actionAuto_zoom_y_axis->setChecked(false);
  for (auto& entry : proxyItems_) {
    // The cast relies on proxyItems_ holding only ScaledProxyItem objects.
    static_cast<ScaledProxyItem*>(entry.second.get())
        ->setScaleMode(b ? ScaledProxyItem::ScaleMode::Normalize : ScaledProxyItem::ScaleMode::None);
  }
  updateYAxisTitle();
  onEndBulkOperation();
  // Comes after the bulk operation has ended, so the fit sees the new scales.
  ui_->plotter->fitYToItems();
}

void ModelConnectedPlotter::on_actionAuto_zoom_y_axis_toggled(bool isEnabeld) {
  // The counterpart of on_actionCompareSpectra_toggled. The two cannot call each other endlessly,
  // because each one only unchecks the other, and only when it is itself being checked.
  if (isEnabeld) ui_->actionCompareSpectra->setChecked(false);
  ui_->plotter->setAutoZoomY(isEnabeld);
}

void ModelConnectedPlotter::on_actionShowValueIndicator_toggled(bool b) { ui_->plotter->setValueIndicatorVisible(b); }

// Swaps curves for gel rows or back. Spot and loading groups follow b alone; mean and skyline
// groups also depend on their own actions, so their slots are run again.
void ModelConnectedPlotter::on_actionToggle_gel_view_toggled(bool b) {
  spotSpectraCurves_->setVisible(!b);
  loadingSpectraCurves_->setVisible(!b);
  spotSpectraGel_->setVisible(b);
  loadingSpectraGel_->setVisible(b);
  on_actionShow_mean_spectra_toggled(ui_->actionShow_mean_spectra->isChecked());
  on_actionShow_skyline_spectra_toggled(ui_->actionShow_skyline_spectra->isChecked());
  // Rows are laid out once the visibility of all groups is settled, and the y fit follows so that
  // it works on the final rows.
  layoutGelRows();
  ui_->plotter->fitYToItems();
  // In gel view the y axis counts rows, so an intensity scale and a zero line would mean nothing.
  ui_->plotter->setYAxisScaleVisible(!b);
  ui_->plotter->setZeroLineVisible(!b);
  updateYAxisTitle();
}

// Gel view takes precedence: with both gel view and comparison checked, the title is that of the
// gel rows.
void ModelConnectedPlotter::updateYAxisTitle() {
  if (ui_->actionToggle_gel_view->isChecked()) {
    ui_->plotter->setYAxisTitle(QStringLiteral("Gel View Row"));
  } else if (ui_->actionCompareSpectra->isChecked()) {
    ui_->plotter->setYAxisTitle(QStringLiteral("Relative Intensity"));
  } else {
    ui_->plotter->setYAxisTitle(QStringLiteral("Absolute Intensity"));
  }
}

void ModelConnectedPlotter::onModelPlotterFontSizeChanged(int size) { ui_->plotter->setFontSize(size); }

void ModelConnectedPlotter::onDisplayPrecisionChanged(int precision) {
  centroidAndWidthWidget_->setMzPrecision(precision);
  ui_->plotter->setXLabelPrecision(precision);
}

void ModelConnectedPlotter::keyPressEvent(QKeyEvent* event) {
  // Arrow keys count only while this view or the plotter has the focus, so a focused field in the
  // tool bar keeps its own. The guard drops a key event that arrives again while the first is
  // still being handled.
  if (keyGuard_ || !(hasFocus() || ui_->plotter->hasFocus())) return;
  keyGuard_ = true;
  const bool ctrl = QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
  // Plain arrows shift the selection, and arrows with Ctrl jump to the neighbouring m/z interval.
  // The four conditions exclude each other, so one key press does one thing.
  if (!ctrl && event->key() == Qt::Key_Left) ui_->plotter->getSelection()->shiftLeft();
  if (!ctrl && event->key() == Qt::Key_Right) ui_->plotter->getSelection()->shiftRight();
  if (ctrl && event->key() == Qt::Key_Right) on_actionSelect_next_m_z_interval_triggered();
  if (ctrl && event->key() == Qt::Key_Left) on_actionSelect_previous_m_z_interval_triggered();
  // Cleared by hand, so no return may be added between setting the guard and this line.
  keyGuard_ = false;
}

void ModelConnectedPlotter::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The colour strip of the image band is made for a certain height, so the band is refreshed on a
  // resize. The hint is moved as well because it is placed from the right edge.
  onModelCurrentMzImageDataChanged();
  updateSpotHint();
}
