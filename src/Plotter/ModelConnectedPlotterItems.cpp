/*
 * Turns spectrum models into plot items and keeps them in step as the models change. Model signals
 * reach the slots bound here, which rebuild a model's items when its data changes and only restyle
 * them when its colour, name or visibility changes. A model's curve, proxy and gel item sit in
 * three maps under the same QObject key, and the item groups show the proxy and the gel item. Mean
 * and skyline rebuilds that arrive during a bulk change of the regions wait in two lists until
 * onEndBulkOperation works them off. The m/z range, threshold and image band items are refreshed
 * by slots of their own.
 */
#include "src/Plotter/ModelConnectedPlotter.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QTransform>
#include <boost/numeric/interval.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

#include "Common/CentroidAndWidthWidget.h"
#include "Plotter/GelViewSpectrum.h"
#include "Plotter/ItemGroup.h"
#include "Plotter/MeanSpectrum.h"
#include "Plotter/Plotter.h"
#include "Plotter/ScaledProxyItem.h"
#include "Plotter/SelectionItem.h"
#include "Plotter/Spectrum.h"
#include "ProgressReporting/ProgressReportDialog.h"
#include "src/Model/ColorMapModel.h"
#include "src/Model/ComponentAnalysisModel.h"
#include "src/Model/MzImageModel.h"
#include "src/Model/MzRangeModel.h"
#include "src/Model/RegionModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/SpectrumModel.h"
#include "src/Model/TavriLabModel.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/MzIntervals.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "ui_ModelConnectedPlotter.h"

namespace {

using ModelConnectedPlotterSpotGel =
    GelViewSpectrum<tavri::graphics::ResolutionTreeNode<tavri::graphics::SpectrumResolutionTreeNodeData>>;
using ModelConnectedPlotterMeanGel =
    GelViewSpectrum<tavri::graphics::ResolutionTreeNode<tavri::graphics::MeanSpectrumResolutionTreeNodeData>>;
// Runs f on the curve as its concrete spectrum type.
template <class F>
void modelConnectedPlotterWithCurve(PlotItem* item, F&& f) {
  // A null item or one of another type fails both casts, and f is then not called. f has to
  // compile for both types, so callers pass generic lambdas.
  if (auto* spectrum = dynamic_cast<Spectrum*>(item)) {
    f(*spectrum);
  } else if (auto* mean = dynamic_cast<MeanSpectrum*>(item)) {
    f(*mean);
  }
}

// Same dispatch for the gel items. Spots, skylines and loadings share the first type, because
// buildItems makes a Spectrum for each of them; only means use the second.
template <class F>
void modelConnectedPlotterWithGel(PlotItem* item, F&& f) {
  if (auto* spot = dynamic_cast<ModelConnectedPlotterSpotGel*>(item)) {
    f(*spot);
  } else if (auto* mean = dynamic_cast<ModelConnectedPlotterMeanGel*>(item)) {
    f(*mean);
  }
}

}  // namespace

// --- items following the models ------------------------------------------------------------

bool ModelConnectedPlotter::isPeaks() const {
  // False without a model, without a storage, or when the storage has no SpectraType entry, so
  // callers need no checks of their own.
  const auto storage = model_ ? model_->getStorage() : nullptr;
  if (!storage) return false;
  auto global = storage->getGlobalMetaInformation();
  return global.hasValue("SpectraType") && global.getValue("SpectraType") == "Peaks";
}

// Loadings are sticks whatever the data. With peak data, means and skylines get both flags at
// once, while spots still follow sticksMode_. For other data all three follow sticksMode_, which
// onMinimalIntervalWidthChanged maintains.
int ModelConnectedPlotter::drawModeOf(Kind kind) const {
  using Mode = Spectrum::DrawMode;
  if (kind == Kind::Loading) return Mode::Sticks;
  if (kind != Kind::Spot && isPeaks()) return Mode::Line | Mode::Sticks;
  return sticksMode_ ? Mode::Sticks : Mode::Line;
}

// Replaces all three items of the model, so it serves the first build as well as later ones.
// Whatever was set on the old items is lost and has to be set again here from the model and the
// actions.
void ModelConnectedPlotter::buildItems(SpectrumModel* model, Kind kind) {
  QObject* key = model;
  // The proxy and the gel item were given a raw pointer to the curve, so they go first and the
  // curve last. Erasing a key that is not there does nothing, which covers the first build.
  gelItems_.erase(key);
  proxyItems_.erase(key);
  curveItems_.erase(key);
  std::unique_ptr<PlotItem> curve;
  if (kind == Kind::Mean) {
    auto mean = std::make_unique<MeanSpectrum>(model->getMzValues(), model->getIntensities(), model->getVariances(),
                                               nullptr);
    mean->setShowStandardDeviation(ui_->actionShow_standard_deviation->isChecked());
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
  // The group gets this proxy, not the curve itself, so scaling for comparison is set on the proxy
  // and the curve keeps the model's own values.
  proxy->setSourceItem(curve.get());
  if (ui_->actionCompareSpectra->isChecked()) proxy->setScaleMode(ScaledProxyItem::ScaleMode::Normalize);

  std::unique_ptr<PlotItem> gel;
  if (auto* spectrum = dynamic_cast<Spectrum*>(curve.get())) {
    gel = std::make_unique<ModelConnectedPlotterSpotGel>(spectrum);
  } else {
    // The static cast holds because the curve was created above as either a Spectrum or a
    // MeanSpectrum, and the first has just been ruled out.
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

  // The spot groups are the default; the other kinds replace both pointers together so that curve
  // and gel item land in matching groups.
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
  // The groups take plain pointers while the maps below keep the ownership, so an item lives until
  // its map entry is erased or replaced.
  curveGroup->addItem(proxy.get());
  gelGroup->addItem(gel.get());
  curveItems_[key] = std::move(curve);
  proxyItems_[key] = std::move(proxy);
  gelItems_[key] = std::move(gel);
  // A new gel item has no row yet, so the visible rows are numbered again. Loadings are left out
  // because onComponentAnalysisChanged builds several in a loop and lays them out once at the end.
  if (kind != Kind::Loading && ui_->actionToggle_gel_view->isChecked() && gelGroup->isVisible()) {
    layoutGelRows();
    if (kind != Kind::Skyline) ui_->plotter->fitYToItems();
  }
}

// Loadings get no dataChanged connection: their items are built by onComponentAnalysisChanged.
// They share the property slot with the spots.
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
  // Needed for every kind, since the maps are keyed by the model's address and an entry must not
  // outlive its model.
  connect(model, &QObject::destroyed, this, &ModelConnectedPlotter::onModelDestroyed);
}

void ModelConnectedPlotter::onSpectrumModelAdded(int idx) {
  bindSpectrumModel(model_->getSpectra().at(idx), Kind::Spot);
}

// A region brings two spectra, each with its own model, items and slots. Only connections are made
// here; the items appear with the first dataChanged.
void ModelConnectedPlotter::onRegionModelAdded(int idx) {
  RegionModel* region = model_->getRegions().at(idx);
  bindSpectrumModel(&region->getMeanSpectrumModel(), Kind::Mean);
  bindSpectrumModel(&region->getSkylineModel(), Kind::Skyline);
}

// Relies on sender(), so it does its work only when called through a signal of a SpectrumModel; a
// direct call finds no sender and returns.
void ModelConnectedPlotter::onSpectrumModelDataChanged() {
  auto* model = qobject_cast<SpectrumModel*>(sender());
  if (model == nullptr) return;
  buildItems(model, Kind::Spot);
  // Items are built even for a null model, but such a model does not count as shown. spotsShown_
  // is a set of keys, so repeated data changes do not add up.
  if (model->isNull())
    spotsShown_.erase(model);
  else
    spotsShown_.insert(model);
  updateSpotHint();
}

void ModelConnectedPlotter::onMeanSpectrumModelDataChanged() {
  auto* model = qobject_cast<SpectrumModel*>(sender());
  if (model == nullptr) return;
  // Rebuilding at once would repeat the work for every region of a bulk change. The queue holds
  // guarded pointers, because a model may be destroyed before its turn comes.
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

// Without a storage nothing is built, and items from an earlier build stay as they are. A queued
// model can get here after the project has gone.
void ModelConnectedPlotter::rebuildMeanSpectrum(SpectrumModel* model) {
  if (model_->getStorage()) buildItems(model, Kind::Mean);
}

void ModelConnectedPlotter::rebuildSkylineSpectrum(SpectrumModel* model) {
  if (model_->getStorage()) buildItems(model, Kind::Skyline);
}

// Restyles the existing items without reading the spectrum's values again. The precision is passed
// on only for skylines; the other kinds keep what buildItems gave them.
void ModelConnectedPlotter::updateProperties(QObject* sender, bool setPrecision, ItemGroup* gelGroup) {
  auto* model = qobject_cast<SpectrumModel*>(sender);
  PlotItem* curve = model ? getCurveItem(model) : nullptr;
  // A property can change before the first data arrive, when there are no items yet. buildItems
  // reads the same properties later, so nothing is lost by returning.
  if (curve == nullptr) return;
  curve->setVisible(model->isVisible());
  modelConnectedPlotterWithCurve(curve, [model](auto& c) {
    c.pen.setColor(model->getColor());
    c.name = model->getName();
  });
  curve->emitItemChanged();
  // Not checked for null: buildItems stores the curve and the gel item in the same call, so one
  // exists with the other.
  PlotItem* gel = getGelItem(model);
  gel->setVisible(model->isVisible());
  const int precision = model_->getDisplayPrecision();
  modelConnectedPlotterWithGel(gel, [&](auto& g) {
    g.color = model->getColor();
    g.name = model->getName();
    if (setPrecision) g.precision = precision;
  });
  gel->emitItemChanged();
  // A changed visibility adds or removes a row, so the rows below it have to move.
  if (ui_->actionToggle_gel_view->isChecked() && gelGroup->isVisible()) layoutGelRows();
}

void ModelConnectedPlotter::onSpectrumModelPropertyChanged() { updateProperties(sender(), false, spotSpectraGel_); }

void ModelConnectedPlotter::onMeanSpectrumModelPropertyChanged() {
  updateProperties(sender(), false, meanSpectraGel_);
}

void ModelConnectedPlotter::onSkylineSpectrumModelPropertyChanged() {
  updateProperties(sender(), true, skylineSpectraGel_);
}

// QObject sends destroyed from its own destructor, when the SpectrumModel part is already gone.
// The pointer therefore serves only as a key and must not be cast or used to call the model.
void ModelConnectedPlotter::onModelDestroyed(QObject* sm) {
  if (spotsShown_.erase(sm) > 0) updateSpotHint();
  // Same order as in buildItems: the items that point to the curve go before it.
  gelItems_.erase(sm);
  proxyItems_.erase(sm);
  curveItems_.erase(sm);
  // The guards of a destroyed model are already empty.
  for (auto* pending : {&pendingMeanModels_, &pendingSkylineModels_}) {
    pending->erase(std::remove_if(pending->begin(), pending->end(),
                                  [sm](const QPointer<SpectrumModel>& m) { return m.isNull() || m == sm; }),
                   pending->end());
  }
  if (ui_->actionToggle_gel_view->isChecked() && spotSpectraGel_->isVisible()) {
    layoutGelRows();
    ui_->plotter->fitYToItems();
  }
}

// Silences the groups so that a mass change does not trigger an update per item. Each call must be
// paired with onEndBulkOperation, which unblocks the groups and shows the spots again.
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
    // The members are moved out and then cleared, as a moved-from vector is not guaranteed to be
    // empty. Models queued while this round runs go into the members and are picked up by the next
    // one.
    auto means = std::move(pendingMeanModels_);
    auto skylines = std::move(pendingSkylineModels_);
    pendingMeanModels_.clear();
    pendingSkylineModels_.clear();
    // The total counts earlier rounds too. With 3 means and 1 skyline the steps report 25, 50, 75
    // and 100; if 2 more models arrived meanwhile, the next round goes on with 5 of 6, about 83.
    const std::size_t total = done + means.size() + skylines.size();
    const auto step = [&] {
      ++done;
      callback.progress(static_cast<double>(done) * 100.0 / static_cast<double>(total));
      // Keeps the dialog painting for up to 30 ms per step. User input is held back so that no
      // click can start another operation in the middle of the rebuild.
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
  const bool gel = ui_->actionToggle_gel_view->isChecked();
  // Curves and gel rows are alternatives: the toggle decides which of the two spot groups comes
  // back after onBeginBulkOperation hid both.
  spotSpectraCurves_->setVisible(!gel);
  spotSpectraGel_->setVisible(gel);
  if (gel && spotSpectraGel_->isVisible()) {
    layoutGelRows();
    ui_->plotter->fitYToItems();
  }
  // Signals sent while blocked are dropped, not delayed, so each group has to announce its change
  // once more.
  for (ItemGroup* group : allGroups()) group->emitItemChanged();
}

void ModelConnectedPlotter::onComponentAnalysisChanged() {
  auto& analysis = model_->getComponentAnalysisModel();
  loadingSpectraCurves_->blockSignals(true);
  loadingSpectraGel_->blockSignals(true);
  // Bounded by both numbers, since the component count and the list of models may differ; the
  // smaller one wins.
  for (std::size_t i = 0; i < analysis.getComponentCount() && i < analysis.getSpectrumModels().size(); ++i) {
    SpectrumModel* model = analysis.getSpectrumModels().at(static_cast<int>(i));
    buildItems(model, Kind::Loading);
    bindSpectrumModel(model, Kind::Loading);
  }
  loadingSpectraCurves_->blockSignals(false);
  loadingSpectraGel_->blockSignals(false);
  loadingSpectraCurves_->emitItemChanged();
  loadingSpectraGel_->emitItemChanged();
  if (ui_->actionToggle_gel_view->isChecked() && loadingSpectraGel_->isVisible()) {
    layoutGelRows();
    ui_->plotter->fitYToItems();
  }
}

void ModelConnectedPlotter::setCurveDrawModes(ItemGroup* group, int mode) {
  // The curve groups hold the proxies added by buildItems, which is what makes the static cast
  // valid. The mode belongs to the source curve, so it is set there and not on the proxy.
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
  // The field holds the smallest width in the project's unit, so that it is the same width at
  // every m/z. A width on show keeps the unit it is read in when a project with another unit
  // comes: not 6.177 Da turned into 6177.000 mDa. Only an empty field takes the project's unit.
  const tavri::ms::Quantity shownUnit = centroidAndWidthWidget_->getWidthQuantity();
  centroidAndWidthWidget_->setMinimalIntervalWidth(width * 0.5);
  if (centroidAndWidthWidget_->hasValue()) {
    // The interval is read before the unit is switched and put back afterwards, so the switch
    // cannot alter the interval on show.
    const auto used = centroidAndWidthWidget_->getInterval();
    centroidAndWidthWidget_->setWidthUnit(shownUnit);
    centroidAndWidthWidget_->setInterval(used);
  }
  auto selection = ui_->plotter->getSelection()->getIntervals();
  tavri::ms::normalizeIntervals(selection, width, true);
  ui_->plotter->getSelection()->setIntervals(selection);
  // The m/z range intervals are normalised with the same width, so they have to be worked out
  // again.
  onMzRangeModelDataChanged();

  const auto& axis = model_->getSpectraGroupModel().getMassAxis();
  centroidAndWidthWidget_->setMassAxis(axis);
  // A spacing needs two axis points. With fewer, the draw mode stays as it is.
  if (axis.size() < 2) return;
  const double m = axis.back();
  // The gap between the last two axis points stands for the sampling of the spectra, and is
  // compared with the interval width at that same m/z. An axis ending in 999.5 and 1000.0 has a
  // step of 0.5: a width of 0.3 there gives sticks, a width of 0.8 gives lines. When both are
  // equal neither branch runs and the current mode stays.
  const double step = m - axis[axis.size() - 2];
  const double w = width.getAbsoluteWidth(m);
  const bool peaks = isPeaks();
  if (peaks || (step > w && !sticksMode_)) {
    onBeginBulkOperation();
    setCurveDrawModes(spotSpectraCurves_, Spectrum::Sticks);
    // With peak data, means and skylines keep the line and sticks combination from drawModeOf.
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
    // A threshold spectrum that needs sticks for its own spacing keeps them when the others return
    // to lines.
    setThresholdSpectrumDrawMode(thresholdSpectrumSticks_ ? Spectrum::Sticks : Spectrum::Line);
    onEndBulkOperation();
    sticksMode_ = false;
  }
}

void ModelConnectedPlotter::deleteMzRangeItems() {
  // The members are guarded pointers: deleting the item resets them, and deleting null does
  // nothing. This may therefore run when no threshold items exist.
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

  // The items are made anew on each change instead of being updated, so the old ones have to go in
  // either case, also when the new range has no threshold.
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
    // One gap wider than the interval width is enough for sticks, and the search ends there. For x
    // = 500.0, 500.1, 501.1 and a width of 0.3, the second gap of 1.0 decides it.
    for (std::size_t i = 1; i < x.size() && !thresholdSpectrumSticks_; ++i) {
      if (std::abs(x[i] - x[i - 1]) > width.getAbsoluteWidth(x[i])) thresholdSpectrumSticks_ = true;
    }
    peaks->drawMode = (thresholdSpectrumSticks_ || sticksMode_) ? Spectrum::Sticks : Spectrum::Line;
    peaks->baseLevel = static_cast<float>(s.getValueToRemove());

    const DataRect extent = peaks->getBoundingRect();
    // Makes a horizontal line as a spectrum of two points, spanning the threshold spectrum from
    // left to right at height y.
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
      // The item is the context object of these connections, so they end with it. Rebuilding the
      // items while the model lives on leaves no connection to a deleted item.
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
  for (QAction* action : {ui_->actionAdd_m_z_intervals_to_selection, ui_->actionRemove_m_z_intervals_from_selection,
                          ui_->actionReduce_selection_to_m_z_intervals, ui_->actionSelect_next_m_z_interval,
                          ui_->actionSelect_previous_m_z_interval}) {
    action->setEnabled(hasIntervals);
  }
}

void ModelConnectedPlotter::onModelCurrentMzImageChanged() {
  if (!currentMzImage_.isNull()) {
    // Without this the previous image and its colour map would go on moving the band. The colour
    // map is an object of its own and needs its own call, which also removes the lambda connected
    // below.
    disconnect(currentMzImage_.data(), nullptr, this, nullptr);
    disconnect(currentMzImage_->getColorMapModel(), nullptr, this, nullptr);
  }
  currentMzImage_ = model_->getSpectraGroupModel().getMzImageModels().getCurrentModel();
  if (!currentMzImage_.isNull()) {
    connect(currentMzImage_.data(), &MzImageModel::mzRangeChanged, this,
            &ModelConnectedPlotter::onModelCurrentMzImageDataChanged);
    connect(currentMzImage_->getColorMapModel(), &ColorMapModel::colorMapChanged, this, [this] {
      bandStrip_.stale = true;
      onModelCurrentMzImageDataChanged();
    });
  }
  bandStrip_.stale = true;
  // Painted now, before the image's first m/z: that image then finds it as later ones do.
  if (!currentMzImage_.isNull()) currentBandStrip();
  onModelCurrentMzImageDataChanged();
}

void ModelConnectedPlotter::onModelCurrentMzImageDataChanged() {
  if (mzImageRangeItem_ == nullptr) return;
  if (currentMzImage_.isNull() || currentMzImage_->getMzRange().empty()) {
    // An image without an m/z range has no band; the item is emptied but kept for the next range.
    mzImageRangeItem_->clear();
    return;
  }
  mzImageRangeItem_->setIntervals(currentMzImage_->getMzRange());
  mzImageRangeItem_->setBrush(QBrush(currentBandStrip()));
  if (!ui_->actionLock_Axes->isChecked()) centreOn(mzImageRangeItem_->getBoundingRect());
}

// Returns the cached strip and repaints it only when the height, the map or its manual colours
// differ, or stale is set. The current image must not be null. The reference is to a member, so a
// later repaint changes what it shows.
const QPixmap& ModelConnectedPlotter::currentBandStrip() {
  const ColorMapModel& map = *currentMzImage_->getColorMapModel();
  const int h = std::max(1, ui_->plotter->height());
  BandStrip& strip = bandStrip_;
  if (strip.stale || strip.height != h || strip.mapName != map.getColorMapName() ||
      strip.manualColours != map.getManualColors()) {
    // The matrix sends (x, y) to (-y, -x), which stands the strip upright: x = 0 of the pixmap
    // ends at the bottom and its far end at the top.
    strip.pixmap = map.createPixmap(h, 1).transformed(QTransform(0, -1, -1, 0, 0, 0));
    strip.mapName = map.getColorMapName();
    strip.manualColours = map.getManualColors();
    strip.height = h;
    strip.stale = false;
  }
  return strip.pixmap;
}

// Moves the view only if the extent is not wholly inside it, and keeps the zoom. A view of 100 to
// 200 and an extent of 250 to 252 give a centre of 251 and a view of 201 to 301. An extent wider
// than the view is centred with both ends cut off.
void ModelConnectedPlotter::centreOn(const DataRect& extent) {
  DataRect v = ui_->plotter->getVisualDataRect();
  if (v.left() > extent.left() || v.right() < extent.right()) {
    const double c = (extent.left() + extent.right()) * 0.5;
    const double half = v.width() * 0.5;
    v.setLeft(c - half);
    v.setRight(c + half);
    ui_->plotter->setVisualDataRect(v);
  }
}

void ModelConnectedPlotter::centreOnSelection() { centreOn(ui_->plotter->getSelection()->getBoundingRect()); }

// Numbers the visible gel items from 0 across the groups in the order listed, so means come first
// and spots last. Hidden groups and items use no row: 2 means, hidden skylines and 3 spots get
// rows 0 to 4.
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
  spotSpectraGel_->setVisible(ui_->actionToggle_gel_view->isChecked());
}

void ModelConnectedPlotter::onModelPlotterLineWidthChanged(int width) {
  ui_->plotter->setLineWidth(width);
  // Covers the curves of every kind, since they share one map. Later builds read the width from
  // the model.
  for (auto& entry : curveItems_) {
    modelConnectedPlotterWithCurve(entry.second.get(), [width](auto& curve) { curve.pen.setWidth(width); });
    entry.second->emitItemChanged();
  }
  mzRangeItem_->setLineWidth(width);
}
