#include "src/Plotter/ModelConnectedPlotter.h"

#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QToolBar>
#include <QVBoxLayout>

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

namespace {

PlotItem* modelConnectedPlotterFind(const std::map<QObject*, std::unique_ptr<PlotItem>>& items, QObject* key) {
  const auto it = items.find(key);
  return it == items.end() ? nullptr : it->second.get();
}

}  // namespace

ModelConnectedPlotter::ModelConnectedPlotter(QWidget* parent)
    : QWidget(parent),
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
  buildForm();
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

  plotter_->setXAxisTitle(QStringLiteral("m/z"));
  plotter_->setYAxisTitle(QStringLiteral("Absolute Intensity"));
  // Drawing order: the m/z image band under everything, the m/z range brackets on top.
  for (PlotItem* item : {static_cast<PlotItem*>(mzImageRangeItem_), static_cast<PlotItem*>(meanSpectraGel_),
                         static_cast<PlotItem*>(skylineSpectraGel_), static_cast<PlotItem*>(loadingSpectraGel_),
                         static_cast<PlotItem*>(spotSpectraGel_), static_cast<PlotItem*>(mzRangeSpectrumProxy_),
                         static_cast<PlotItem*>(spotSpectraCurves_), static_cast<PlotItem*>(meanSpectraCurves_),
                         static_cast<PlotItem*>(skylineSpectraCurves_), static_cast<PlotItem*>(loadingSpectraCurves_),
                         static_cast<PlotItem*>(mzRangeItem_)}) {
    plotter_->addItem(item);
  }
  on_actionToggle_gel_view_toggled(false);
  on_actionShow_mean_spectra_toggled(actionShow_mean_spectra_->isChecked());
  on_actionShow_skyline_spectra_toggled(actionShow_skyline_spectra_->isChecked());

  mzRangeItem_->setColor(QColor(255, 0, 0));
  mzRangeItem_->setStyle(SelectionItem::Style::Bracket);
  mzImageRangeItem_->setColor(QColor(QStringLiteral("#2484c6")));
  mzImageRangeItem_->setStyle(SelectionItem::Style::Band);
  mzRangeSpectrumProxy_->setScaleMode(ScaledProxyItem::ScaleMode::FitHeight);
  mzRangeSpectrumProxy_->setSourceItem(mzRangeSpectrumGroup_);

  actionShowValueIndicator_->setChecked(true);
  actionShow_mean_spectra_->setChecked(true);
  actionAuto_zoom_y_axis_->setChecked(true);
  actionAuto_zoom_y_axis_->setVisible(true);

  centroidAndWidthWidget_ = new CentroidAndWidthWidget(this);
  centroidAndWidthWidget_->setObjectName(QStringLiteral("centroidAndWidthWidget"));
  centroidAndWidthWidget_->setMaximumWidth(250);
  toolBar_->insertWidget(actionSave_selection_as_m_z_intervals_, centroidAndWidthWidget_);
  connect(centroidAndWidthWidget_, &CentroidAndWidthWidget::valueEdited, this,
          &ModelConnectedPlotter::onCentroidandWidthValueEdited);
  connect(plotter_->getSelection(), &PlotItem::itemChanged, this, &ModelConnectedPlotter::onMouseSelectionChanged);
}

void ModelConnectedPlotter::setSaveDialogRunner(SaveDialogRunner runner) { saveDialogRunner_ = std::move(runner); }

ModelConnectedPlotter::~ModelConnectedPlotter() {
  // The items leave their groups while the groups still exist.
  gelItems_.clear();
  proxyItems_.clear();
  curveItems_.clear();
  deleteMzRangeItems();
}

QAction* ModelConnectedPlotter::addAction(const char* objectName, const QString& text, const QString& icon,
                                          bool checkable) {
  auto* action = new QAction(this);
  action->setObjectName(QString::fromLatin1(objectName));
  action->setText(text);
  action->setIcon(IconTheme::icon(icon));
  action->setCheckable(checkable);
  return action;
}

void ModelConnectedPlotter::buildForm() {
  resize(639, 234);
  auto* layout = new QVBoxLayout(this);
  layout->setObjectName(QStringLiteral("verticalLayout"));
  layout->setSpacing(0);
  layout->setContentsMargins(0, 0, 0, 0);
  toolBar_ = new QToolBar(this);
  toolBar_->setObjectName(QStringLiteral("toolBar"));
  toolBar_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  toolBar_->setMinimumSize(0, 0);
  toolBar_->setMaximumHeight(28);
  toolBar_->setCursor(Qt::ArrowCursor);
  toolBar_->setOrientation(Qt::Horizontal);
  toolBar_->setIconSize(QSize(16, 16));
  toolBar_->setFloatable(false);
  layout->addWidget(toolBar_);
  plotter_ = new Plotter(this);
  plotter_->setObjectName(QStringLiteral("plotter"));
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  policy.setHorizontalStretch(100);
  policy.setVerticalStretch(100);
  plotter_->setSizePolicy(policy);
  layout->addWidget(plotter_);

  const auto tr = [](const char* text) { return QCoreApplication::translate("ModelConnectedPlotter", text); };
  actionReset_Zoom_ = addAction("actionReset_Zoom", tr("Reset zoom"), QStringLiteral(":/Toolbars/ZoomReset"), false);
  actionReset_Zoom_->setShortcut(QKeySequence(QStringLiteral("Ctrl+0")));
  actionZoom_to_selection_ =
      addAction("actionZoom_to_selection", tr("Zoom to selection"), QStringLiteral(":/Toolbars/ZoomIn"), false);
  actionZoom_to_selection_->setShortcut(QKeySequence(QStringLiteral("Ctrl++")));
  actionZoom_to_selection_->setEnabled(false);
  actionSave_Screenshot_ =
      addAction("actionSave_Screenshot", tr("Save screenshot"), QStringLiteral(":/Toolbars/Screenshot"), false);
  actionCopy_screenshot_to_clipboard_ = addAction("actionCopy_screenshot_to_clipboard",
                                                  tr("Copy screenshot to clipboard"),
                                                  QStringLiteral(":/Toolbars/Copy"), false);
  actionCopy_screenshot_to_clipboard_->setToolTip(tr("Copy screenshot to clipboard"));
  actionLock_Axes_ = addAction("actionLock_Axes", tr("Lock axes"), QString(), true);
  actionLock_Axes_->setIcon(IconTheme::icon(QStringLiteral(":/Plotter/Unlocked"), QStringLiteral(":/Plotter/Locked")));
  actionLock_Axes_->setToolTip(tr("Lock axes"));
  actionCompareSpectra_ =
      addAction("actionCompareSpectra", tr("Compare spectra"), QStringLiteral(":/Plotter/CompareMode"), true);
  actionCompareSpectra_->setToolTip(tr("Compare spectra"));
  actionShowValueIndicator_ = addAction("actionShowValueIndicator", tr("Show value indicator"),
                                        QStringLiteral(":/Plotter/IndicatorCross"), true);
  actionShow_mean_spectra_ =
      addAction("actionShow_mean_spectra", tr("Show mean spectra"), QStringLiteral(":/Plotter/MeanSpectrum"), true);
  actionShow_standard_deviation_ = addAction("actionShow_standard_deviation", tr("Show standard deviation"),
                                             QStringLiteral(":/Plotter/Variances"), true);
  actionShow_skyline_spectra_ =
      addAction("actionShow_skyline_spectra", tr("Show skyline spectra"), QStringLiteral(":/Plotter/Skyline"), true);
  actionSave_selection_as_m_z_intervals_ =
      addAction("actionSave_selection_as_m_z_intervals", tr("Save selection as m/z intervals"),
                QStringLiteral(":/StorageObjects/MzRangeAdd"), false);
  actionCreate_single_m_z_image_from_the_selection_ =
      addAction("actionCreate_single_m_z_image_from_the_selection", tr("Create single m/z image from the selection"),
                QStringLiteral(":/Plotter/MzRangeToSpatialView"), false);
  actionAdd_m_z_intervals_to_selection_ =
      addAction("actionAdd_m_z_intervals_to_selection", tr("Add m/z intervals to selection"),
                QStringLiteral(":/Plotter/SelectionJoinPeaks"), false);
  actionRemove_m_z_intervals_from_selection_ =
      addAction("actionRemove_m_z_intervals_from_selection", tr("Remove m/z intervals from selection"),
                QStringLiteral(":/Plotter/SelectionMinusPeaks"), false);
  actionReduce_selection_to_m_z_intervals_ =
      addAction("actionReduce_selection_to_m_z_intervals", tr("Reduce selection to m/z intervals"),
                QStringLiteral(":/Plotter/SelectionIntersectPeaks"), false);
  actionSelect_previous_m_z_interval_ =
      addAction("actionSelect_previous_m_z_interval", tr("Select previous m/z interval"),
                QStringLiteral(":/Plotter/IntervalPrevious"), false);
  actionSelect_previous_m_z_interval_->setToolTip(tr("Select previous m/z interval (CTRL+Left)"));
  actionSelect_next_m_z_interval_ = addAction("actionSelect_next_m_z_interval", tr("Select next m/z interval"),
                                              QStringLiteral(":/Plotter/IntervalNext"), false);
  actionSelect_next_m_z_interval_->setToolTip(tr("Select next m/z interval (CTRL+Right)"));
  for (QAction* action : {actionSave_selection_as_m_z_intervals_, actionCreate_single_m_z_image_from_the_selection_,
                          actionAdd_m_z_intervals_to_selection_, actionRemove_m_z_intervals_from_selection_,
                          actionReduce_selection_to_m_z_intervals_, actionSelect_previous_m_z_interval_,
                          actionSelect_next_m_z_interval_}) {
    action->setEnabled(false);
  }
  actionToggle_gel_view_ =
      addAction("actionToggle_gel_view", tr("Toggle gel view"), QStringLiteral(":/Plotter/GelView"), true);
  actionAuto_zoom_y_axis_ =
      addAction("actionAuto_zoom_y_axis", tr("Auto zoom y axis"), QStringLiteral(":/Plotter/AutoZoom"), true);
  actionAuto_zoom_y_axis_->setToolTip(tr("Automatically zoom y axis to visible range"));

  toolBar_->addAction(actionReset_Zoom_);
  toolBar_->addAction(actionZoom_to_selection_);
  toolBar_->addAction(actionAuto_zoom_y_axis_);
  toolBar_->addSeparator();
  toolBar_->addAction(actionSave_Screenshot_);
  toolBar_->addAction(actionCopy_screenshot_to_clipboard_);
  toolBar_->addSeparator();
  toolBar_->addAction(actionLock_Axes_);
  toolBar_->addAction(actionCompareSpectra_);
  toolBar_->addAction(actionToggle_gel_view_);
  toolBar_->addAction(actionShowValueIndicator_);
  toolBar_->addSeparator();
  toolBar_->addAction(actionShow_mean_spectra_);
  toolBar_->addAction(actionShow_standard_deviation_);
  toolBar_->addAction(actionShow_skyline_spectra_);
  toolBar_->addSeparator();
  toolBar_->addAction(actionSave_selection_as_m_z_intervals_);
  toolBar_->addAction(actionCreate_single_m_z_image_from_the_selection_);
  toolBar_->addSeparator();
  toolBar_->addAction(actionAdd_m_z_intervals_to_selection_);
  toolBar_->addAction(actionRemove_m_z_intervals_from_selection_);
  toolBar_->addAction(actionReduce_selection_to_m_z_intervals_);
  toolBar_->addAction(actionSelect_previous_m_z_interval_);
  toolBar_->addAction(actionSelect_next_m_z_interval_);
  QMetaObject::connectSlotsByName(this);
}

void ModelConnectedPlotter::setModel(TavriLabModel* model) {
  model_ = model;
  connect(model, &TavriLabModel::storageChanged, this, &ModelConnectedPlotter::onStorageChanged);
  connect(model, &TavriLabModel::bookmarkCreated, this, &ModelConnectedPlotter::saveToBookmark);
  connect(model, &TavriLabModel::bookmarkRestored, this, &ModelConnectedPlotter::restoreBookmark);

  auto& spectra = model->getSpectra();
  connect(&spectra, &ModelListBase::added, this, &ModelConnectedPlotter::onSpectrumModelAdded);
  connect(&spectra, &ModelListBase::beginBulkChangeSignal, this, &ModelConnectedPlotter::onBeginBulkOperation);
  connect(&spectra, &ModelListBase::endBulkChangeSignal, this, &ModelConnectedPlotter::onEndBulkOperation);
  auto& regions = model->getRegions();
  connect(&regions, &ModelListBase::added, this, &ModelConnectedPlotter::onRegionModelAdded);
  connect(&regions, &ModelListBase::beginBulkChangeSignal, this, &ModelConnectedPlotter::onBeginBulkOperation);
  connect(&regions, &ModelListBase::endBulkChangeSignal, this, &ModelConnectedPlotter::onEndBulkOperation);

  auto& mzRange = model->getMzRangeModel();
  connect(&mzRange, &MzRangeModel::mzRangeChanged, this, &ModelConnectedPlotter::onMzRangeModelDataChanged);
  connect(&mzRange, &ColorAndVisibilityModel::colorChanged, mzRangeItem_, &SelectionItem::setColor);
  connect(&mzRange, &ColorAndVisibilityModel::visibleChanged, mzRangeItem_, &PlotItem::setVisible);
  connect(&mzRange, &MzRangeModel::thresholdChanged, this, &ModelConnectedPlotter::onMzRangeModelDataChanged);
  connect(&mzRange, &MzRangeModel::thresholdModeChanged, this, &ModelConnectedPlotter::onMzRangeModelDataChanged);

  connect(&model->getComponentAnalysisModel(), &ComponentAnalysisModel::componentAnalysisChanged, this,
          &ModelConnectedPlotter::onComponentAnalysisChanged);

  onMinimalIntervalWidthChanged();
  onModelCurrentMzImageChanged();
  onModelPlotterLineWidthChanged(model->getPlotterLineWidth());
  onModelPlotterFontSizeChanged(model->getPlotterFontSize());

  connect(model, &TavriLabModel::intervalWidthChanged, this, &ModelConnectedPlotter::onMinimalIntervalWidthChanged);
  connect(&model->getSpectraGroupModel(), &SpectraGroupModel::spectraGroupChanged, this,
          &ModelConnectedPlotter::onMinimalIntervalWidthChanged);
  connect(&model->getSpectraGroupModel().getMzImageModels(), &ModelListBase::currentChanged, this,
          &ModelConnectedPlotter::onModelCurrentMzImageChanged);

  onModelSelectedRangeChanged(model->getSelectedRange());
  connect(model, &TavriLabModel::selectedRangeChanged, this, &ModelConnectedPlotter::onModelSelectedRangeChanged);
  connect(model, &TavriLabModel::displayPrecisionChanged, this, &ModelConnectedPlotter::onDisplayPrecisionChanged);
  connect(model, &TavriLabModel::plotterLineWidthChanged, this,
          &ModelConnectedPlotter::onModelPlotterLineWidthChanged);
  connect(model, &TavriLabModel::plotterFontSizeChanged, this, &ModelConnectedPlotter::onModelPlotterFontSizeChanged);
  plotter_->setXLabelPrecision(model->getDisplayPrecision());
  centroidAndWidthWidget_->setMzPrecision(model->getDisplayPrecision());
}

PlotItem* ModelConnectedPlotter::getCurveItem(QObject* spectrumModel) const {
  return modelConnectedPlotterFind(curveItems_, spectrumModel);
}

PlotItem* ModelConnectedPlotter::getGelItem(QObject* spectrumModel) const {
  return modelConnectedPlotterFind(gelItems_, spectrumModel);
}

Spectrum* ModelConnectedPlotter::getThresholdSpectrumItem() const { return thresholdSpectrumItem_.data(); }

Spectrum* ModelConnectedPlotter::getThresholdLineItem() const { return thresholdLineItem_.data(); }

Spectrum* ModelConnectedPlotter::getBaseLineItem() const { return baseLineItem_.data(); }

std::vector<ItemGroup*> ModelConnectedPlotter::allGroups() const {
  return {spotSpectraCurves_, meanSpectraCurves_, skylineSpectraCurves_, loadingSpectraCurves_,
          spotSpectraGel_,    meanSpectraGel_,    skylineSpectraGel_,    loadingSpectraGel_};
}

// --- toggles and settings ------------------------------------------------------------------

void ModelConnectedPlotter::onStorageChanged() { plotter_->fitToItems(); }

void ModelConnectedPlotter::on_actionReset_Zoom_triggered() { plotter_->fitToItems(); }

void ModelConnectedPlotter::on_actionShow_mean_spectra_toggled(bool b) {
  const bool gel = actionToggle_gel_view_->isChecked();
  meanSpectraCurves_->setVisible(b && !gel);
  meanSpectraGel_->setVisible(b && gel);
  actionShow_standard_deviation_->setEnabled(meanSpectraCurves_->isVisible());
  warnIfNoRegionSpectra();
}

void ModelConnectedPlotter::on_actionShow_skyline_spectra_toggled(bool b) {
  const bool gel = actionToggle_gel_view_->isChecked();
  skylineSpectraCurves_->setVisible(b && !gel);
  skylineSpectraGel_->setVisible(b && gel);
  warnIfNoRegionSpectra();
}

void ModelConnectedPlotter::warnIfNoRegionSpectra() {
  // The constructor passes through the unchecked states; nothing is shown before a model is set.
  if (model_ == nullptr) return;
  if (actionShow_mean_spectra_->isChecked() || actionShow_skyline_spectra_->isChecked()) return;
  auto& notifications = NotificationManager::instance();
  if (regionWarningId_) notifications.removeMessage(*regionWarningId_);
  regionWarningId_ =
      notifications.postWarning(tr("The spectrum view will not show anything region related now."), 5);
}

void ModelConnectedPlotter::on_actionShow_standard_deviation_toggled(bool b) {
  const bool wasVisible = meanSpectraCurves_->isVisible();
  meanSpectraCurves_->setVisible(false);
  meanSpectraCurves_->blockSignals(true);
  for (PlotItem* item : *meanSpectraCurves_) {
    if (auto* mean = dynamic_cast<MeanSpectrum*>(static_cast<ScaledProxyItem*>(item)->getSourceItem())) {
      mean->setShowStandardDeviation(b);
    }
  }
  meanSpectraCurves_->blockSignals(false);
  meanSpectraCurves_->setVisible(wasVisible);
}

void ModelConnectedPlotter::on_actionCompareSpectra_toggled(bool b) {
  onBeginBulkOperation();
  if (b) actionAuto_zoom_y_axis_->setChecked(false);
  for (auto& entry : proxyItems_) {
    static_cast<ScaledProxyItem*>(entry.second.get())
        ->setScaleMode(b ? ScaledProxyItem::ScaleMode::Normalize : ScaledProxyItem::ScaleMode::None);
  }
  updateYAxisTitle();
  onEndBulkOperation();
  plotter_->fitYToItems();
}

void ModelConnectedPlotter::on_actionAuto_zoom_y_axis_toggled(bool isEnabeld) {
  if (isEnabeld) actionCompareSpectra_->setChecked(false);
  plotter_->setAutoZoomY(isEnabeld);
}

void ModelConnectedPlotter::on_actionShowValueIndicator_toggled(bool b) { plotter_->setValueIndicatorVisible(b); }

void ModelConnectedPlotter::on_actionToggle_gel_view_toggled(bool b) {
  spotSpectraCurves_->setVisible(!b);
  loadingSpectraCurves_->setVisible(!b);
  spotSpectraGel_->setVisible(b);
  loadingSpectraGel_->setVisible(b);
  on_actionShow_mean_spectra_toggled(actionShow_mean_spectra_->isChecked());
  on_actionShow_skyline_spectra_toggled(actionShow_skyline_spectra_->isChecked());
  layoutGelRows();
  plotter_->fitYToItems();
  plotter_->setYAxisScaleVisible(!b);
  plotter_->setZeroLineVisible(!b);
  updateYAxisTitle();
}

void ModelConnectedPlotter::updateYAxisTitle() {
  if (actionToggle_gel_view_->isChecked()) {
    plotter_->setYAxisTitle(QStringLiteral("Gel View Row"));
  } else if (actionCompareSpectra_->isChecked()) {
    plotter_->setYAxisTitle(QStringLiteral("Relative Intensity"));
  } else {
    plotter_->setYAxisTitle(QStringLiteral("Absolute Intensity"));
  }
}

void ModelConnectedPlotter::onModelPlotterFontSizeChanged(int size) { plotter_->setFontSize(size); }

void ModelConnectedPlotter::onDisplayPrecisionChanged(int precision) {
  centroidAndWidthWidget_->setMzPrecision(precision);
  plotter_->setXLabelPrecision(precision);
}

void ModelConnectedPlotter::keyPressEvent(QKeyEvent* event) {
  if (keyGuard_ || !(hasFocus() || plotter_->hasFocus())) return;
  keyGuard_ = true;
  const bool ctrl = QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
  if (!ctrl && event->key() == Qt::Key_Left) plotter_->getSelection()->shiftLeft();
  if (!ctrl && event->key() == Qt::Key_Right) plotter_->getSelection()->shiftRight();
  if (ctrl && event->key() == Qt::Key_Right) on_actionSelect_next_m_z_interval_triggered();
  if (ctrl && event->key() == Qt::Key_Left) on_actionSelect_previous_m_z_interval_triggered();
  keyGuard_ = false;
}

void ModelConnectedPlotter::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  onModelCurrentMzImageDataChanged();
}
