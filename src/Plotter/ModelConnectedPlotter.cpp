#include "src/Plotter/ModelConnectedPlotter.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMessageBox>
#include <QToolBar>
#include <QTransform>
#include <QVBoxLayout>
#include <boost/numeric/interval.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <iomanip>
#include <locale>
#include <sstream>
#include <utility>

#include "Common/CentroidAndWidthWidget.h"
#include "Common/FileDialogs.h"
#include "Common/IconTheme.h"
#include "Common/SaveImageDialog.h"
#include "Common/isCapsLockOn.h"
#include "Common/prompts/Prompts.h"
#include "Plotter/GelViewSpectrum.h"
#include "Plotter/ItemGroup.h"
#include "Plotter/MeanSpectrum.h"
#include "Plotter/Plotter.h"
#include "Plotter/ScaledProxyItem.h"
#include "Plotter/SelectionItem.h"
#include "Plotter/Spectrum.h"
#include "ProgressReporting/ProgressReportDialog.h"
#include "src/Model/BookmarkValue.h"
#include "src/Model/ColorMapModel.h"
#include "src/Model/ComponentAnalysisModel.h"
#include "src/Model/MzImageModel.h"
#include "src/Model/MzRangeModel.h"
#include "src/Model/RegionModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/SpectrumModel.h"
#include "src/Model/TavriLabModel.h"
#include "Storage/SaveDialog/saveMzIntervals.h"
#include "Common/notificationmanager/NotificationManager.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/MzIntervals.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"

namespace {

using ModelConnectedPlotterSpotGel =
    GelViewSpectrum<tavri::graphics::ResolutionTreeNode<tavri::graphics::SpectrumResolutionTreeNodeData>>;
using ModelConnectedPlotterMeanGel =
    GelViewSpectrum<tavri::graphics::ResolutionTreeNode<tavri::graphics::MeanSpectrumResolutionTreeNodeData>>;

// Runs f on the curve as its concrete spectrum type.
template <class F>
void modelConnectedPlotterWithCurve(PlotItem* item, F&& f) {
  if (auto* spectrum = dynamic_cast<Spectrum*>(item)) {
    f(*spectrum);
  } else if (auto* mean = dynamic_cast<MeanSpectrum*>(item)) {
    f(*mean);
  }
}

template <class F>
void modelConnectedPlotterWithGel(PlotItem* item, F&& f) {
  if (auto* spot = dynamic_cast<ModelConnectedPlotterSpotGel*>(item)) {
    f(*spot);
  } else if (auto* mean = dynamic_cast<ModelConnectedPlotterMeanGel*>(item)) {
    f(*mean);
  }
}

PlotItem* modelConnectedPlotterFind(const std::map<QObject*, std::unique_ptr<PlotItem>>& items, QObject* key) {
  const auto it = items.find(key);
  return it == items.end() ? nullptr : it->second.get();
}

// Six decimals with a point, whatever the process locale: 400 gives "400.000000".
std::string toFixedText(double value) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << std::fixed << std::setprecision(6) << value;
  return text.str();
}

// The two numbers of a stored range such as "400.000000,900.000000"; none when there are fewer
// than two parts. A part that is no number reads as 0.
std::optional<std::pair<float, float>> modelConnectedPlotterReadRange(const std::string& text) {
  const auto comma = text.find(',');
  if (comma == std::string::npos) return std::nullopt;
  const std::string second = text.substr(comma + 1);
  return std::make_pair(static_cast<float>(bookmarkTextToDouble(text.substr(0, comma))),
                        static_cast<float>(bookmarkTextToDouble(second.substr(0, second.find(',')))));
}

// Clears the selection guard however the write-back ends.
struct ModelConnectedPlotterGuard {
  explicit ModelConnectedPlotterGuard(bool& flag) : flag_(flag) { flag_ = true; }
  ~ModelConnectedPlotterGuard() { flag_ = false; }
  ModelConnectedPlotterGuard(const ModelConnectedPlotterGuard&) = delete;
  ModelConnectedPlotterGuard& operator=(const ModelConnectedPlotterGuard&) = delete;
  bool& flag_;
};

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

void ModelConnectedPlotter::layoutGelRows() {
  const std::vector<ItemGroup*> groups{meanSpectraGel_, skylineSpectraGel_, loadingSpectraGel_, spotSpectraGel_};
  for (ItemGroup* group : groups) group->blockSignals(true);
  int counter = 0;
  for (ItemGroup* group : groups) {
    if (!group->isVisible()) continue;
    for (PlotItem* item : *group) {
      if (!item->isVisible()) continue;
      modelConnectedPlotterWithGel(item, [counter](auto& gel) { gel.row = counter; });
      item->emitItemChanged();
      ++counter;
    }
  }
  for (ItemGroup* group : groups) group->blockSignals(false);
  // Hiding and showing again makes the plot redraw once.
  spotSpectraGel_->setVisible(false);
  spotSpectraGel_->setVisible(actionToggle_gel_view_->isChecked());
}

void ModelConnectedPlotter::onModelPlotterLineWidthChanged(int width) {
  plotter_->setLineWidth(width);
  for (auto& entry : curveItems_) {
    modelConnectedPlotterWithCurve(entry.second.get(), [width](auto& curve) { curve.pen.setWidth(width); });
    entry.second->emitItemChanged();
  }
  mzRangeItem_->setLineWidth(width);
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

// --- items following the models ------------------------------------------------------------

bool ModelConnectedPlotter::isPeaks() const {
  const auto storage = model_ ? model_->getStorage() : nullptr;
  if (!storage) return false;
  auto global = storage->getGlobalMetaInformation();
  return global.hasValue("SpectraType") && global.getValue("SpectraType") == "Peaks";
}

int ModelConnectedPlotter::drawModeOf(Kind kind) const {
  using Mode = Spectrum::DrawMode;
  if (kind == Kind::Loading) return Mode::Sticks;
  if (kind != Kind::Spot && isPeaks()) return Mode::Line | Mode::Sticks;
  return sticksMode_ ? Mode::Sticks : Mode::Line;
}

void ModelConnectedPlotter::buildItems(SpectrumModel* model, Kind kind) {
  QObject* key = model;
  gelItems_.erase(key);
  proxyItems_.erase(key);
  curveItems_.erase(key);
  std::unique_ptr<PlotItem> curve;
  if (kind == Kind::Mean) {
    auto mean = std::make_unique<MeanSpectrum>(model->getMzValues(), model->getIntensities(), model->getVariances(),
                                               nullptr);
    mean->setShowStandardDeviation(actionShow_standard_deviation_->isChecked());
    curve = std::move(mean);
  } else {
    curve = std::make_unique<Spectrum>(model->getMzValues(), model->getIntensities(), nullptr);
  }
  const int precision = model_->getDisplayPrecision();
  const int mode = drawModeOf(kind);
  const int width = model_->getPlotterLineWidth();
  curve->setVisible(model->isVisible());
  modelConnectedPlotterWithCurve(curve.get(), [&](auto& c) {
    c.pen.setColor(model->getColor());
    c.pen.setWidth(width);
    c.name = model->getName();
    c.drawMode = mode;
    c.precision = precision;
  });
  curve->emitItemChanged();

  auto proxy = std::make_unique<ScaledProxyItem>(nullptr);
  proxy->setSourceItem(curve.get());
  if (actionCompareSpectra_->isChecked()) proxy->setScaleMode(ScaledProxyItem::ScaleMode::Normalize);

  std::unique_ptr<PlotItem> gel;
  if (auto* spectrum = dynamic_cast<Spectrum*>(curve.get())) {
    gel = std::make_unique<ModelConnectedPlotterSpotGel>(spectrum);
  } else {
    gel = std::make_unique<ModelConnectedPlotterMeanGel>(static_cast<MeanSpectrum*>(curve.get()));
  }
  gel->setVisible(model->isVisible());
  modelConnectedPlotterWithGel(gel.get(), [&](auto& g) {
    g.color = model->getColor();
    g.name = model->getName();
    if (kind != Kind::Loading) g.precision = precision;
    if (kind == Kind::Loading) g.sticks = true;
  });
  gel->emitItemChanged();

  ItemGroup* curveGroup = spotSpectraCurves_;
  ItemGroup* gelGroup = spotSpectraGel_;
  if (kind == Kind::Mean) {
    curveGroup = meanSpectraCurves_;
    gelGroup = meanSpectraGel_;
  } else if (kind == Kind::Skyline) {
    curveGroup = skylineSpectraCurves_;
    gelGroup = skylineSpectraGel_;
  } else if (kind == Kind::Loading) {
    curveGroup = loadingSpectraCurves_;
    gelGroup = loadingSpectraGel_;
  }
  curveGroup->addItem(proxy.get());
  gelGroup->addItem(gel.get());
  curveItems_[key] = std::move(curve);
  proxyItems_[key] = std::move(proxy);
  gelItems_[key] = std::move(gel);
  if (kind != Kind::Loading && actionToggle_gel_view_->isChecked() && gelGroup->isVisible()) {
    layoutGelRows();
    if (kind != Kind::Skyline) plotter_->fitYToItems();
  }
}

void ModelConnectedPlotter::bindSpectrumModel(SpectrumModel* model, Kind kind) {
  if (kind == Kind::Spot) {
    connect(model, &SpectrumModel::dataChanged, this, &ModelConnectedPlotter::onSpectrumModelDataChanged);
  } else if (kind == Kind::Mean) {
    connect(model, &SpectrumModel::dataChanged, this, &ModelConnectedPlotter::onMeanSpectrumModelDataChanged);
  } else if (kind == Kind::Skyline) {
    connect(model, &SpectrumModel::dataChanged, this, &ModelConnectedPlotter::onSkylineSpectrumModelDataChanged);
  }
  void (ModelConnectedPlotter::*property)() = &ModelConnectedPlotter::onSpectrumModelPropertyChanged;
  if (kind == Kind::Mean) property = &ModelConnectedPlotter::onMeanSpectrumModelPropertyChanged;
  if (kind == Kind::Skyline) property = &ModelConnectedPlotter::onSkylineSpectrumModelPropertyChanged;
  connect(model, &ColorAndVisibilityModel::colorChanged, this, property);
  connect(model, &ColorAndVisibilityModel::visibleChanged, this, property);
  connect(model, &SpectrumModel::nameChanged, this, property);
  connect(model, &QObject::destroyed, this, &ModelConnectedPlotter::onModelDestroyed);
}

void ModelConnectedPlotter::onSpectrumModelAdded(int idx) {
  bindSpectrumModel(model_->getSpectra().at(idx), Kind::Spot);
}

void ModelConnectedPlotter::onRegionModelAdded(int idx) {
  RegionModel* region = model_->getRegions().at(idx);
  bindSpectrumModel(&region->getMeanSpectrumModel(), Kind::Mean);
  bindSpectrumModel(&region->getSkylineModel(), Kind::Skyline);
}

void ModelConnectedPlotter::onSpectrumModelDataChanged() {
  if (auto* model = qobject_cast<SpectrumModel*>(sender())) buildItems(model, Kind::Spot);
}

void ModelConnectedPlotter::onMeanSpectrumModelDataChanged() {
  auto* model = qobject_cast<SpectrumModel*>(sender());
  if (model == nullptr) return;
  if (model_->getRegions().isInBulkChange()) {
    pendingMeanModels_.emplace_back(model);
  } else {
    rebuildMeanSpectrum(model);
  }
}

void ModelConnectedPlotter::onSkylineSpectrumModelDataChanged() {
  auto* model = qobject_cast<SpectrumModel*>(sender());
  if (model == nullptr) return;
  if (model_->getRegions().isInBulkChange()) {
    pendingSkylineModels_.emplace_back(model);
  } else {
    rebuildSkylineSpectrum(model);
  }
}

void ModelConnectedPlotter::rebuildMeanSpectrum(SpectrumModel* model) {
  if (model_->getStorage()) buildItems(model, Kind::Mean);
}

void ModelConnectedPlotter::rebuildSkylineSpectrum(SpectrumModel* model) {
  if (model_->getStorage()) buildItems(model, Kind::Skyline);
}

void ModelConnectedPlotter::updateProperties(QObject* sender, bool setPrecision, ItemGroup* gelGroup) {
  auto* model = qobject_cast<SpectrumModel*>(sender);
  PlotItem* curve = model ? getCurveItem(model) : nullptr;
  if (curve == nullptr) return;
  curve->setVisible(model->isVisible());
  modelConnectedPlotterWithCurve(curve, [model](auto& c) {
    c.pen.setColor(model->getColor());
    c.name = model->getName();
  });
  curve->emitItemChanged();
  PlotItem* gel = getGelItem(model);
  gel->setVisible(model->isVisible());
  const int precision = model_->getDisplayPrecision();
  modelConnectedPlotterWithGel(gel, [&](auto& g) {
    g.color = model->getColor();
    g.name = model->getName();
    if (setPrecision) g.precision = precision;
  });
  gel->emitItemChanged();
  if (actionToggle_gel_view_->isChecked() && gelGroup->isVisible()) layoutGelRows();
}

void ModelConnectedPlotter::onSpectrumModelPropertyChanged() { updateProperties(sender(), false, spotSpectraGel_); }

void ModelConnectedPlotter::onMeanSpectrumModelPropertyChanged() {
  updateProperties(sender(), false, meanSpectraGel_);
}

void ModelConnectedPlotter::onSkylineSpectrumModelPropertyChanged() {
  updateProperties(sender(), true, skylineSpectraGel_);
}

void ModelConnectedPlotter::onModelDestroyed(QObject* sm) {
  gelItems_.erase(sm);
  proxyItems_.erase(sm);
  curveItems_.erase(sm);
  // The guards of a destroyed model are already empty.
  for (auto* pending : {&pendingMeanModels_, &pendingSkylineModels_}) {
    pending->erase(std::remove_if(pending->begin(), pending->end(),
                                  [sm](const QPointer<SpectrumModel>& m) { return m.isNull() || m == sm; }),
                   pending->end());
  }
  if (actionToggle_gel_view_->isChecked() && spotSpectraGel_->isVisible()) {
    layoutGelRows();
    plotter_->fitYToItems();
  }
}

void ModelConnectedPlotter::onBeginBulkOperation() {
  for (ItemGroup* group : allGroups()) group->blockSignals(true);
  spotSpectraCurves_->setVisible(false);
  spotSpectraGel_->setVisible(false);
}

void ModelConnectedPlotter::onEndBulkOperation() {
  ProgressReportDialog dialog(this);
  dialog.disableCancel();
  dialog.setModal(true);
  dialog.show();
  auto& callback = dialog.getCallback();
  callback.status(0, 0, "Preparing spectra");
  // Events processed between rebuilds may destroy models or queue more of them: walk local
  // copies of the lists, skip destroyed models and repeat until nothing new arrived.
  std::size_t done = 0;
  while (!pendingMeanModels_.empty() || !pendingSkylineModels_.empty()) {
    auto means = std::move(pendingMeanModels_);
    auto skylines = std::move(pendingSkylineModels_);
    pendingMeanModels_.clear();
    pendingSkylineModels_.clear();
    const std::size_t total = done + means.size() + skylines.size();
    const auto step = [&] {
      ++done;
      callback.progress(static_cast<double>(done) * 100.0 / static_cast<double>(total));
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 30);
    };
    for (const auto& model : means) {
      if (model.isNull()) continue;
      rebuildMeanSpectrum(model.data());
      step();
    }
    for (const auto& model : skylines) {
      if (model.isNull()) continue;
      rebuildSkylineSpectrum(model.data());
      step();
    }
  }
  callback.finished();
  for (ItemGroup* group : allGroups()) group->blockSignals(false);
  const bool gel = actionToggle_gel_view_->isChecked();
  spotSpectraCurves_->setVisible(!gel);
  spotSpectraGel_->setVisible(gel);
  if (gel && spotSpectraGel_->isVisible()) {
    layoutGelRows();
    plotter_->fitYToItems();
  }
  for (ItemGroup* group : allGroups()) group->emitItemChanged();
}

void ModelConnectedPlotter::onComponentAnalysisChanged() {
  auto& analysis = model_->getComponentAnalysisModel();
  loadingSpectraCurves_->blockSignals(true);
  loadingSpectraGel_->blockSignals(true);
  for (std::size_t i = 0; i < analysis.getComponentCount() && i < analysis.getSpectrumModels().size(); ++i) {
    SpectrumModel* model = analysis.getSpectrumModels().at(static_cast<int>(i));
    buildItems(model, Kind::Loading);
    bindSpectrumModel(model, Kind::Loading);
  }
  loadingSpectraCurves_->blockSignals(false);
  loadingSpectraGel_->blockSignals(false);
  loadingSpectraCurves_->emitItemChanged();
  loadingSpectraGel_->emitItemChanged();
  if (actionToggle_gel_view_->isChecked() && loadingSpectraGel_->isVisible()) {
    layoutGelRows();
    plotter_->fitYToItems();
  }
}

void ModelConnectedPlotter::setCurveDrawModes(ItemGroup* group, int mode) {
  for (PlotItem* item : *group) {
    PlotItem* curve = static_cast<ScaledProxyItem*>(item)->getSourceItem();
    modelConnectedPlotterWithCurve(curve, [mode](auto& c) { c.drawMode = mode; });
    if (curve != nullptr) curve->emitItemChanged();
  }
}

void ModelConnectedPlotter::setThresholdSpectrumDrawMode(int mode) {
  if (thresholdSpectrumItem_.isNull()) return;
  thresholdSpectrumItem_->drawMode = mode;
  thresholdSpectrumItem_->emitItemChanged();
}

void ModelConnectedPlotter::onMinimalIntervalWidthChanged() {
  if (model_ == nullptr) return;
  const auto& width = model_->getIntervalWidth();
  tavri::ms::Quantity minimal = width * 0.5;
  // A width on show keeps the unit it is read in when a project with another unit comes: not
  // 6.177 Da turned into 6177.000 mDa. Only an empty field takes the project's unit.
  if (centroidAndWidthWidget_->hasValue()) {
    const auto shown = centroidAndWidthWidget_->getInterval();
    minimal = minimal.expressedAt((shown.lower() + shown.upper()) / 2,
                                  centroidAndWidthWidget_->getWidthQuantity().getUnit());
  }
  centroidAndWidthWidget_->setMinimalIntervalWidth(minimal);
  auto selection = plotter_->getSelection()->getIntervals();
  tavri::ms::normalizeIntervals(selection, width, true);
  plotter_->getSelection()->setIntervals(selection);
  onMzRangeModelDataChanged();

  const auto& axis = model_->getSpectraGroupModel().getMassAxis();
  if (axis.size() < 2) return;
  const double m = axis.back();
  const double step = m - axis[axis.size() - 2];
  const double w = width.getAbsoluteWidth(m);
  const bool peaks = isPeaks();
  if (peaks || (step > w && !sticksMode_)) {
    onBeginBulkOperation();
    setCurveDrawModes(spotSpectraCurves_, Spectrum::Sticks);
    if (!peaks) {
      setCurveDrawModes(meanSpectraCurves_, Spectrum::Sticks);
      setCurveDrawModes(skylineSpectraCurves_, Spectrum::Sticks);
    }
    setThresholdSpectrumDrawMode(Spectrum::Sticks);
    onEndBulkOperation();
    sticksMode_ = true;
  } else if (w > step && sticksMode_) {
    onBeginBulkOperation();
    setCurveDrawModes(spotSpectraCurves_, Spectrum::Line);
    setCurveDrawModes(meanSpectraCurves_, Spectrum::Line);
    setCurveDrawModes(skylineSpectraCurves_, Spectrum::Line);
    setThresholdSpectrumDrawMode(thresholdSpectrumSticks_ ? Spectrum::Sticks : Spectrum::Line);
    onEndBulkOperation();
    sticksMode_ = false;
  }
}

void ModelConnectedPlotter::deleteMzRangeItems() {
  delete thresholdSpectrumItem_.data();
  delete thresholdLineItem_.data();
  delete baseLineItem_.data();
}

void ModelConnectedPlotter::onMzRangeModelDataChanged() {
  if (model_ == nullptr) return;
  auto& range = model_->getMzRangeModel();
  const auto& width = model_->getIntervalWidth();
  auto intervals = range.getRanges();
  tavri::ms::normalizeIntervals(intervals, width, true);
  mzRangeItem_->setIntervals(intervals);

  deleteMzRangeItems();
  if (range.isThresholdMzRange()) {
    mzRangeItem_->setStyle(SelectionItem::Style::Bracket);
    SpectrumModel& s = range.getSpectrumModel();
    const auto& x = s.getMzValues();
    auto* peaks = new Spectrum(x, s.getIntensities(), this);
    thresholdSpectrumItem_ = peaks;
    peaks->pen.setColor(s.getColor());
    peaks->setVisible(s.isVisible());
    peaks->name = s.getName();
    peaks->yAxisText = range.getDataDescription();
    peaks->precision = model_->getDisplayPrecision();
    thresholdSpectrumSticks_ = range.getType() == "HypothesisTestMzRange";
    for (std::size_t i = 1; i < x.size() && !thresholdSpectrumSticks_; ++i) {
      if (std::abs(x[i] - x[i - 1]) > width.getAbsoluteWidth(x[i])) thresholdSpectrumSticks_ = true;
    }
    peaks->drawMode = (thresholdSpectrumSticks_ || sticksMode_) ? Spectrum::Sticks : Spectrum::Line;
    peaks->baseLevel = static_cast<float>(s.getValueToRemove());

    const DataRect extent = peaks->getBoundingRect();
    const auto line = [&](double y, Qt::PenStyle style) {
      boost::numeric::ublas::vector<double> xs(2);
      boost::numeric::ublas::vector<double> ys(2);
      xs[0] = extent.left();
      xs[1] = extent.right();
      ys[0] = ys[1] = y;
      auto* item = new Spectrum(xs, ys, this);
      item->pen.setColor(s.getColor());
      item->pen.setStyle(style);
      item->setVisible(s.isVisible());
      item->name = QStringLiteral("Threshold");
      return item;
    };
    thresholdLineItem_ = line(range.getThreshold(), Qt::DashLine);
    baseLineItem_ = line(s.getValueToRemove(), Qt::SolidLine);
    for (Spectrum* item : {thresholdSpectrumItem_.data(), thresholdLineItem_.data(), baseLineItem_.data()}) {
      connect(&s, &ColorAndVisibilityModel::colorChanged, item, [item](QColor color) {
        item->pen.setColor(color);
        item->emitItemChanged();
      });
      connect(&s, &ColorAndVisibilityModel::visibleChanged, item, &PlotItem::setVisible);
      connect(&s, &QObject::destroyed, item, &QObject::deleteLater);
      mzRangeSpectrumGroup_->addItem(item);
    }
  } else {
    mzRangeItem_->setStyle(SelectionItem::Style::PointerBracket);
    mzRangeItem_->setLineWidth(model_->getPlotterLineWidth());
  }
  const bool hasIntervals = !mzRangeItem_->isEmpty();
  for (QAction* action : {actionAdd_m_z_intervals_to_selection_, actionRemove_m_z_intervals_from_selection_,
                          actionReduce_selection_to_m_z_intervals_, actionSelect_next_m_z_interval_,
                          actionSelect_previous_m_z_interval_}) {
    action->setEnabled(hasIntervals);
  }
}

void ModelConnectedPlotter::onModelCurrentMzImageChanged() {
  if (!currentMzImage_.isNull()) {
    disconnect(currentMzImage_.data(), nullptr, this, nullptr);
    disconnect(currentMzImage_->getColorMapModel(), nullptr, this, nullptr);
  }
  currentMzImage_ = model_->getSpectraGroupModel().getMzImageModels().getCurrentModel();
  if (!currentMzImage_.isNull()) {
    connect(currentMzImage_.data(), &MzImageModel::mzRangeChanged, this,
            &ModelConnectedPlotter::onModelCurrentMzImageDataChanged);
    connect(currentMzImage_->getColorMapModel(), &ColorMapModel::colorMapChanged, this,
            &ModelConnectedPlotter::onModelCurrentMzImageDataChanged);
  }
  onModelCurrentMzImageDataChanged();
}

void ModelConnectedPlotter::onModelCurrentMzImageDataChanged() {
  if (mzImageRangeItem_ == nullptr) return;
  if (currentMzImage_.isNull() || currentMzImage_->getMzRange().empty()) {
    mzImageRangeItem_->clear();
    return;
  }
  mzImageRangeItem_->setIntervals(currentMzImage_->getMzRange());
  const int h = std::max(1, plotter_->height());
  const QPixmap strip =
      currentMzImage_->getColorMapModel()->createPixmap(h, 1).transformed(QTransform(0, -1, -1, 0, 0, 0));
  mzImageRangeItem_->setBrush(QBrush(strip));
  if (!actionLock_Axes_->isChecked()) centreOn(mzImageRangeItem_->getBoundingRect());
}

void ModelConnectedPlotter::centreOn(const DataRect& extent) {
  DataRect v = plotter_->getVisualDataRect();
  if (v.left() > extent.left() || v.right() < extent.right()) {
    const double c = (extent.left() + extent.right()) * 0.5;
    const double half = v.width() * 0.5;
    v.setLeft(c - half);
    v.setRight(c + half);
    plotter_->setVisualDataRect(v);
  }
}

void ModelConnectedPlotter::centreOnSelection() { centreOn(plotter_->getSelection()->getBoundingRect()); }

// --- m/z interval actions ------------------------------------------------------------------

void ModelConnectedPlotter::showNoSlotBox(QWidget* parent, bool critical) {
  const QString title = tr("Cannot display MzImage for this Range");
  const QString text = tr("There is no slot selected to display this MzImage, please create or select a slot from "
                          "the legend and try again");
  if (critical) {
    prompts().critical(parent, title, text, QMessageBox::Ok);
  } else {
    prompts().information(parent, title, text, QMessageBox::Ok);
  }
}

void ModelConnectedPlotter::onMouseSelectionChanged() {
  if (selectionGuard_) return;
  SelectionItem* selection = plotter_->getSelection();
  centroidAndWidthWidget_->setInterval(selection->getRange());
  if (selection->getIntervals().size() >= 2) centroidAndWidthWidget_->displayMultiSelection();

  tavri::ms::MzRange::Range n = selection->getIntervals();
  if (model_ != nullptr) tavri::ms::normalizeIntervals(n, model_->getIntervalWidth(), false);
  {
    ModelConnectedPlotterGuard guard(selectionGuard_);
    selection->setIntervals(n);
  }

  const bool enabled = !n.empty() && model_ != nullptr && model_->getStorage() != nullptr;
  for (QAction* action : {actionSave_selection_as_m_z_intervals_, actionCreate_single_m_z_image_from_the_selection_,
                          actionZoom_to_selection_}) {
    action->setEnabled(enabled);
  }

  const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
  if (n.empty() || model_ == nullptr || !(modifiers.testFlag(Qt::ShiftModifier) || isCapsLockOn())) return;
  auto& images = model_->getSpectraGroupModel().getMzImageModels();
  MzImageModel* target = images.getCurrentModel();
  if (modifiers.testFlag(Qt::AltModifier)) target = images.add();
  if (target != nullptr) {
    target->setMzRange(n);
  } else {
    showNoSlotBox(nullptr, true);
  }
}

void ModelConnectedPlotter::onCentroidandWidthValueEdited() {
  plotter_->getSelection()->setIntervals({centroidAndWidthWidget_->getInterval()});
  if (!actionLock_Axes_->isChecked()) plotter_->fitToItems();
}

void ModelConnectedPlotter::onModelSelectedRangeChanged(tavri::ms::MzRange::Range range) {
  if (model_ != nullptr) tavri::ms::normalizeIntervals(range, model_->getIntervalWidth(), true);
  plotter_->getSelection()->setIntervals(range);
}

void ModelConnectedPlotter::on_actionZoom_to_selection_triggered() {
  const SelectionItem* selection = plotter_->getSelection();
  if (selection->isEmpty()) return;
  DataRect v = plotter_->getVisualDataRect();
  const auto hull = selection->getRange();
  v.setLeft(static_cast<float>(hull.lower()));
  v.setRight(static_cast<float>(hull.upper()));
  plotter_->setVisualDataRect(v);
}

void ModelConnectedPlotter::on_actionCreate_single_m_z_image_from_the_selection_triggered() {
  MzImageModel* current =
      model_ == nullptr ? nullptr : model_->getSpectraGroupModel().getMzImageModels().getCurrentModel();
  if (current != nullptr) {
    current->setMzRange(plotter_->getSelection()->getIntervals());
  } else {
    showNoSlotBox(this, false);
  }
}

void ModelConnectedPlotter::on_actionAdd_m_z_intervals_to_selection_triggered() {
  if (model_ == nullptr) return;
  plotter_->getSelection()->addIntervals(model_->getMzRangeModel().getRanges());
  if (!actionLock_Axes_->isChecked()) plotter_->fitToItems();
}

void ModelConnectedPlotter::on_actionRemove_m_z_intervals_from_selection_triggered() {
  if (model_ != nullptr) plotter_->getSelection()->removeOverlapping(model_->getMzRangeModel().getRanges());
}

void ModelConnectedPlotter::on_actionReduce_selection_to_m_z_intervals_triggered() {
  if (model_ != nullptr) plotter_->getSelection()->intersectWith(model_->getMzRangeModel().getRanges());
}

void ModelConnectedPlotter::on_actionSelect_next_m_z_interval_triggered() { selectNeighbourInterval(true); }

void ModelConnectedPlotter::on_actionSelect_previous_m_z_interval_triggered() { selectNeighbourInterval(false); }

void ModelConnectedPlotter::selectNeighbourInterval(bool next) {
  if (model_ == nullptr) return;
  const auto r = model_->getMzRangeModel().getRanges();
  if (r.empty()) return;
  SelectionItem* selection = plotter_->getSelection();
  if (selection->isEmpty()) {
    selection->addInterval(next ? r.front() : r.back());
    return;
  }
  const auto hull = selection->getRange();
  // Next looks at the starts right of the selection, previous at the ends left of it; the
  // first of equally near ones wins.
  const auto edge = [next](const SelectionItem::Interval& i) { return next ? i.lower() : i.upper(); };
  const auto beyond = [&](const SelectionItem::Interval& i) {
    return next ? i.lower() > hull.upper() : i.upper() < hull.lower();
  };
  const double from = next ? hull.upper() : hull.lower();
  const SelectionItem::Interval* winner = nullptr;
  double best = 1e300;
  for (const auto& interval : r) {
    if (beyond(interval) && std::abs(edge(interval) - from) < best) {
      best = std::abs(edge(interval) - from);
      winner = &interval;
    }
  }
  // Past the last interval the search wraps to the leftmost start or the rightmost end.
  if (winner == nullptr) {
    winner = &r.front();
    for (const auto& interval : r) {
      if (next ? edge(interval) < edge(*winner) : edge(interval) > edge(*winner)) winner = &interval;
    }
  }
  const SelectionItem::Interval chosen = *winner;
  selection->clear();
  selection->addInterval(chosen);
  if (!actionLock_Axes_->isChecked()) centreOnSelection();
}

void ModelConnectedPlotter::on_actionSave_selection_as_m_z_intervals_triggered() {
  const auto storage = model_ == nullptr ? nullptr : model_->getStorage();
  if (!storage) return;
  saveMzIntervals(this, storage, model_->getSpectraGroupModel().getSpectraGroup(),
                  plotter_->getSelection()->getIntervals(), saveDialogRunner_);
}

// --- bookmark and pictures -----------------------------------------------------------------

void ModelConnectedPlotter::saveToBookmark(tavri::ms::BookmarkPtr bookmark) {
  if (!bookmark) return;
  // The info record, not the object's own meta values: those do not belong among the view states.
  tavri::ms::MetaInformation info = bookmark->getInfo();
  info.enterGroup("Canvas");
  const DataRect v = plotter_->getVisualDataRect();
  info.setValue("xVisibleRange", toFixedText(v.left()) + "," + toFixedText(v.right()));
  info.setValue("yVisibleRange", toFixedText(v.top()) + "," + toFixedText(v.bottom()));
  const auto flag = [](const QAction* action) { return std::string(action->isChecked() ? "true" : "false"); };
  info.setValue("CompareMode", flag(actionCompareSpectra_));
  info.setValue("GelView", flag(actionToggle_gel_view_));
  info.setValue("Indicator", flag(actionShowValueIndicator_));
  info.setValue("MeanSpectra", flag(actionShow_mean_spectra_));
  info.setValue("Variances", flag(actionShow_standard_deviation_));
  info.setValue("Skylines", flag(actionShow_skyline_spectra_));
  info.setValue("AutozoomY", flag(actionAuto_zoom_y_axis_));
  bookmark->setInfo(info);

  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  plotter_->renderImage(width(), height()).save(&buffer, "PNG");
  bookmark->addImage(tavri::ms::ImageRecord{std::vector<char>(bytes.begin(), bytes.end()), "PNG"});
}

void ModelConnectedPlotter::restoreBookmark(tavri::ms::BookmarkPtr bookmark) {
  if (!bookmark) return;
  tavri::ms::MetaInformation info = bookmark->getInfo();
  info.enterGroup("Canvas");
  DataRect v = plotter_->getVisualDataRect();
  if (const auto x = modelConnectedPlotterReadRange(info.getValue("xVisibleRange"))) {
    v.setLeft(x->first);
    v.setRight(x->second);
  }
  if (const auto y = modelConnectedPlotterReadRange(info.getValue("yVisibleRange"))) {
    v.setTop(y->first);
    v.setBottom(y->second);
  }
  plotter_->setVisualDataRect(v);
  const std::pair<const char*, QAction*> keys[] = {
      {"CompareMode", actionCompareSpectra_},          {"GelView", actionToggle_gel_view_},
      {"Indicator", actionShowValueIndicator_},        {"MeanSpectra", actionShow_mean_spectra_},
      {"Variances", actionShow_standard_deviation_},   {"Skylines", actionShow_skyline_spectra_},
      {"AutozoomY", actionAuto_zoom_y_axis_}};
  for (const auto& [key, action] : keys) action->setChecked(info.getValue(key) == "true");
}

void ModelConnectedPlotter::on_actionSave_Screenshot_triggered() {
  SaveImageDialog resolution(this);
  resolution.setResolution(width(), height());
  if (prompts().exec(resolution) != QDialog::Accepted) return;
  const QString file = getSaveFileNameWithLastDir(
      this, tr("Select File Name"), QString(), QString(),
      tr("PNG File (*.png);;JPEG File (*.jpg);;TIFF File (*.tiff);;SVG File (*.svg)"));
  if (file.isEmpty()) return;
  const int w = resolution.getWidth();
  const int h = resolution.getHeight();
  // "plot.SVG" is an SVG too: no raster format of that name exists.
  const bool saved = file.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)
                         ? plotter_->saveSvg(file, w, h)
                         : plotter_->renderImage(w, h).save(file);
  if (!saved) {
    prompts().warning(this, tr("Warning"), tr("Unable to save screenshot:\r\n%0").arg(file), QMessageBox::Ok);
  }
}

void ModelConnectedPlotter::on_actionCopy_screenshot_to_clipboard_triggered() {
  QGuiApplication::clipboard()->setImage(plotter_->renderImage(plotter_->width(), plotter_->height()));
}
