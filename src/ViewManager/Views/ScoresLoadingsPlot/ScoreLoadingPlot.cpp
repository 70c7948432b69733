/*
 * Plots two components of an analysis as point series and turns what the user selects into an
 * active spot, an m/z range, a region, spectra or images. setModel and a changed analysis leave
 * the chart empty; setComponents then clears it, remembers its arguments and draws scores or
 * loadings with their ellipses. While scores are drawn, seriesMaps_ gets one entry per point
 * series in the order the series are added, so that plot p and map p belong together. The
 * selection methods depend on that order to get from a table row back to a column of the analysis,
 * and with it to a spot.
 */
#include "src/ViewManager/Views/ScoresLoadingsPlot/ScoreLoadingPlot.h"

#include <QCoreApplication>

#include <vtkCommand.h>
#include <vtkContextInteractorStyle.h>
#include <vtkContextMouseEvent.h>
#include <vtkEventQtSlotConnect.h>
#include <vtkFloatArray.h>
#include <vtkIdTypeArray.h>
#include <vtkNew.h>
#include <vtkPlotPoints.h>
#include <vtkStringArray.h>
#include <vtkTable.h>

#include <algorithm>
#include <boost/numeric/interval.hpp>

#include "Common/QtCallback.h"
#include "Common/prompts/Prompts.h"
#include "ProgressReporting/ProgressReportDialog.h"
#include "Storage/SaveDialog/SaveStorageObjectDialog.h"
#include "Storage/SaveDialog/saveSpotsAsRegion.h"
#include "src/Model/ComponentAnalysisModel.h"
#include "src/Model/ModelList.h"
#include "src/Model/MzImageGenerator.h"
#include "src/Model/RegionModel.h"
#include "src/Model/SpectrumModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/ViewManager/Views/ScoresLoadingsPlot/RegionScoreColumns.h"
#include "src/VtkExtensions/Plots/ChartAxisRanges.h"
#include "src/VtkExtensions/vtkOwnChartXY.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/MzIntervals.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpotList.h"

namespace {

// Shared by saveState and restoreState. With another name, ranges saved earlier would not be found
// and restoring would reset the zoom.
const char* const scoreLoadingPlotGroup = "ScoreLoadingPlot";
const QColor scoreLoadingPlotGreen(0, 255, 0);
const QColor scoreLoadingPlotGrey(150, 150, 150);

// A table of the three columns the chart plots: x, y and the label of each row.
struct ScoreLoadingPlotTable {
  // The order in which the columns are added matters: addPointSeries takes columns 0 and 1 as
  // coordinates and column 2 as the labels, by position and not by name.
  vtkNew<vtkTable> table;
  vtkNew<vtkFloatArray> x;
  vtkNew<vtkFloatArray> y;
  vtkNew<vtkStringArray> labels;

  ScoreLoadingPlotTable(const char* labelName, std::size_t rows) {
    x->SetName("Component 1");
    y->SetName("Component 2");
    labels->SetName(labelName);
    table->AddColumn(x);
    table->AddColumn(y);
    table->AddColumn(labels);
    // Must come after the columns are added, because it sizes them as well. The SetValue calls in
    // set write into that space and do not grow the arrays.
    table->SetNumberOfRows(static_cast<vtkIdType>(rows));
  }
  // The row must be below the count given to the constructor. Coordinates are narrowed to float
  // here, while the ellipses are computed from the double vectors the callers keep beside the
  // table.
  void set(std::size_t row, double xValue, double yValue, const QString& label) {
    const auto r = static_cast<vtkIdType>(row);
    x->SetValue(r, static_cast<float>(xValue));
    y->SetValue(r, static_cast<float>(yValue));
    labels->SetValue(r, label.toStdString());
  }
};

// Scales the three channels to three quarters and cuts off the fraction, so 200 becomes 150 and
// 255 becomes 191; alpha stays. It sets a region's ellipse apart from its points.
QColor scoreLoadingPlotDarker(const QColor& color) {
  return QColor(static_cast<int>(color.red() * 0.75), static_cast<int>(color.green() * 0.75),
                static_cast<int>(color.blue() * 0.75), color.alpha());
}

}  // namespace

ScoreLoadingPlot::ScoreLoadingPlot(QWidget* parent) : EllipsePlot(parent) {
  chart().SetActionToButton(vtkChart::PAN, vtkContextMouseEvent::RIGHT_BUTTON);
  chart().SetActionToButton(vtkChart::SELECT, vtkContextMouseEvent::LEFT_BUTTON);
  // An observer on the interactor style replaces the style's own handling of that event, so the
  // slot has to pass the release on itself.
  VtkPlotBase::connections_->Connect(interactionStyle_, vtkCommand::LeftButtonReleaseEvent, this,
                                     SLOT(onLeftButtonRelease(vtkObject*)));
}

ScoreLoadingPlot::~ScoreLoadingPlot() = default;

// Null is allowed and leaves an empty chart. The old connections go first, so the previous model
// can no longer clear or restyle this plot.
void ScoreLoadingPlot::setModel(ComponentAnalysisModel* model) {
  for (const auto& connection : connections_) disconnect(connection);
  connections_.clear();
  model_ = model;
  if (model_) {
    connections_.push_back(connect(model_, &ComponentAnalysisModel::componentAnalysisChanged, this,
                                   &ScoreLoadingPlot::onComponentAnalysisChanged));
    TavriLabModel* application = model_->getModel();
    connections_.push_back(
        connect(application, &TavriLabModel::plotterFontSizeChanged, this, &ScoreLoadingPlot::setFontSize));
    connections_.push_back(
        connect(application, &TavriLabModel::plotterLineWidthChanged, this, &ScoreLoadingPlot::setLineWidth));
    // This already redraws through setComponents, so model_ must be set before it. The call at the
    // end of the method empties the chart again, and the points return with the next
    // setComponents.
    setLineWidth(application->getPlotterLineWidth());
    setFontSize(application->getPlotterFontSize());
  }
  onComponentAnalysisChanged();
}

// Clears without drawing the new analysis, as the chosen components may not exist in it. The maps
// go together with the plots; stale ones would assign old columns to new series. The raised
// generation ends a loading loop in createSpectraFromSelection that is still running.
void ScoreLoadingPlot::onComponentAnalysisChanged() {
  ++analysisGeneration_;
  seriesMaps_.clear();
  chart().ClearPlots();
  repaintChart();
}

void ScoreLoadingPlot::setLineWidth(int lineWidth) {
  EllipsePlot::setLineWidth(lineWidth);
  // Series take their width when they are created in addPointSeries, so a new width needs a full
  // redraw with the remembered arguments. The redraw drops the current selection.
  setComponents(x_, y_, mode_, ellipseLevel_);
}

// The arguments are stored even if nothing can be drawn, since setLineWidth repeats the drawing
// from them. Plots and maps are cleared before the check, so an analysis with one component shows
// an empty chart and not the previous drawing.
void ScoreLoadingPlot::setComponents(unsigned x, unsigned y, ScoreLoadingMode mode, int ellipseLevel) {
  chart().ClearPlots();
  seriesMaps_.clear();
  mode_ = mode;
  ellipseLevel_ = ellipseLevel;
  x_ = x;
  y_ = y;
  if (!model_ || !model_->getComponentAnalysis() || model_->getComponentCount() < 2) {
    repaintChart();
    return;
  }
  draw();
}

// Needs a model with an analysis, which setComponents has checked. The ellipses of the last
// drawing are dropped first, because the two draw methods collect new ones that drawEllipses adds
// at the end, after the point series.
void ScoreLoadingPlot::draw() {
  clearEllipses();
  const bool scores = mode_ == SCORES || mode_ == SCORES_BY_REGION;
  // Titles while the chart is still empty: each of them renders, and an empty chart is cheap.
  setTitle(scores ? QStringLiteral("Scores Plot") : QStringLiteral("Loadings Plot"));
  const QStringList& names = model_->getComponentNames();
  // The list of names may be shorter than the number of components; a missing name gives an empty
  // title.
  const auto name = [&names](unsigned c) { return static_cast<int>(c) < names.size() ? names[static_cast<int>(c)] : QString(); };
  setAxisTitle(name(x_), 0);
  setAxisTitle(name(y_), 1);
  if (scores) {
    drawScores();
  } else {
    drawLoadings();
  }
  // Renders the frame with every series.
  drawEllipses();
}

// In the score modes the caller must push the matching entry to seriesMaps_ right after this call,
// or later selections are mapped through the wrong series.
void ScoreLoadingPlot::addPointSeries(vtkTable* table, const QColor& color) {
  vtkPlot* points = chart().AddPlot(vtkChart::POINTS);
  points->SetInputData(table, 0, 1);
  points->SetIndexedLabels(vtkStringArray::SafeDownCast(table->GetColumn(2)));
  // The placeholder stands for the indexed label of the point under the mouse, so the tooltip
  // shows the text from column 2 of the table.
  points->SetTooltipLabelFormat("%i");
  // Points are drawn opaque whatever alpha the colour carries.
  points->SetColor(static_cast<unsigned char>(color.red()), static_cast<unsigned char>(color.green()),
                   static_cast<unsigned char>(color.blue()), 255);
  points->SetWidth(static_cast<float>(getLineWidth()));
  vtkPlotPoints::SafeDownCast(points)->SetMarkerStyle(vtkPlotPoints::CROSS);
}

// The loadings have one row per m/z value and one column per component. If an index or the row
// count does not fit, an empty series is still added, so plot 0 exists. No map is stored, because
// table row and m/z position are the same number here.
void ScoreLoadingPlot::drawLoadings() {
  const auto& loadings = model_->getBaseVectors();
  const auto& mz = model_->getSamplePositions();
  const std::size_t components = model_->getComponentCount();
  const bool fits = x_ < components && y_ < components && mz.size() == loadings.size1();
  ScoreLoadingPlotTable table("m/z values", fits ? loadings.size1() : 0);
  std::vector<double> xs;
  std::vector<double> ys;
  if (fits) {
    xs.resize(loadings.size1());
    ys.resize(loadings.size1());
    for (std::size_t row = 0; row < loadings.size1(); ++row) {
      xs[row] = loadings(row, x_);
      ys[row] = loadings(row, y_);
      // Six significant digits: 1234.5678 is labelled "m/z 1234.57".
      table.set(row, xs[row], ys[row], QStringLiteral("m/z ") + QString::number(mz[row], 'g', 6));
    }
  }
  addErrorEllipse(xs, ys, ellipseLevel_, QStringLiteral("for loadings"), scoreLoadingPlotGreen);
  addPointSeries(table.table, QColor(0, 0, 255));
}

// The coefficients lie the other way round than the loadings: a row per component and a column per
// spot. The first series holds the whole spot list; in region mode it turns grey and one further
// series per region is drawn after it. A spot inside a region is therefore present in more than
// one series.
void ScoreLoadingPlot::drawScores() {
  const auto& scores = model_->getCoefficients();
  const auto& spots = model_->getSpotList();
  const std::size_t components = model_->getComponentCount();
  const bool byRegion = mode_ == SCORES_BY_REGION;
  const bool fits = x_ < components && y_ < components && scores.size1() >= components && scores.size2() == spots.size();
  const std::size_t count = fits ? spots.size() : 0;
  ScoreLoadingPlotTable main("Spectra Names", count);
  std::vector<double> xs(count);
  std::vector<double> ys(count);
  // The first series has its points in column order, so its map is the identity: row 7 is column
  // 7.
  std::vector<std::size_t> identity(count);
  for (std::size_t i = 0; i < count; ++i) {
    xs[i] = scores(x_, i);
    ys[i] = scores(y_, i);
    identity[i] = i;
    // The label carries the spot's own index, which can differ from its column i in the analysis.
    main.set(i, xs[i], ys[i], QStringLiteral("Spectrum index: %0").arg(spots[i]));
  }
  addErrorEllipse(xs, ys, ellipseLevel_, QStringLiteral("for Regions"), byRegion ? scoreLoadingPlotGrey : scoreLoadingPlotGreen);
  addPointSeries(main.table, byRegion ? scoreLoadingPlotGrey : QColor(0, 0, 255));
  seriesMaps_.push_back(std::move(identity));
  if (!byRegion) return;

  ModelList<RegionModel>& regions = model_->getModel()->getRegions();
  // If the matrix does not fit, an empty entry per region stands in, so the loop below still runs
  // once per region and r stays a valid index into regions.
  const auto columns = fits ? RegionScoreColumns::of(regions, spots) : std::vector<RegionScoreColumns>(regions.size());
  for (std::size_t r = 0; r < columns.size(); ++r) {
    const RegionScoreColumns& region = columns[r];
    ScoreLoadingPlotTable table("Spectra Names", region.columns.size());
    std::vector<double> rx(region.columns.size());
    std::vector<double> ry(region.columns.size());
    for (std::size_t j = 0; j < region.columns.size(); ++j) {
      // With region columns {2, 5}, table row 1 takes its coordinates from column 5. The same list
      // is stored as the map, so selecting that row gives 5 again.
      const std::size_t column = region.columns[j];
      rx[j] = xs[column];
      ry[j] = ys[column];
      table.set(j, rx[j], ry[j], QStringLiteral("Spectrum index: %0").arg(spots[column]));
    }
    const QString name = regions.at(static_cast<int>(r))->StorageObjectBasicInformation::getName();
    addErrorEllipse(rx, ry, ellipseLevel_, QStringLiteral("for ") + name, scoreLoadingPlotDarker(region.color));
    addPointSeries(table.table, region.color);
    seriesMaps_.push_back(region.columns);
  }
}

// Goes through the point series and translates selected rows by the map of the same index. The set
// merges a spot that was hit both in the main series and in a region series, so it counts once. In
// loadings mode there are no maps and the result is empty.
std::set<std::size_t> ScoreLoadingPlot::getSelectedRows() const {
  std::set<std::size_t> rows;
  // The smaller count keeps p valid for both the chart and the maps, also when further plots such
  // as ellipses follow the point series.
  const auto plots = std::min(static_cast<std::size_t>(chart().GetNumberOfPlots()), seriesMaps_.size());
  for (std::size_t p = 0; p < plots; ++p) {
    vtkIdTypeArray* selection = chart().GetPlot(static_cast<vtkIdType>(p))->GetSelection();
    if (!selection) continue;
    const auto& map = seriesMaps_[p];
    for (vtkIdType k = 0; k < selection->GetNumberOfTuples(); ++k) {
      const vtkIdType row = selection->GetValue(k);
      if (row >= 0 && static_cast<std::size_t>(row) < map.size()) rows.insert(map[static_cast<std::size_t>(row)]);
    }
  }
  return rows;
}

// Loadings leave seriesMaps_ empty, so getSelectedRows cannot answer for them and the selection of
// plot 0 is read directly.
bool ScoreLoadingPlot::isSelectionEmpty() const {
  if (mode_ == SCORES || mode_ == SCORES_BY_REGION) return getSelectedRows().empty();
  if (chart().GetNumberOfPlots() == 0) return true;
  vtkIdTypeArray* selection = chart().GetPlot(0)->GetSelection();
  return !selection || selection->GetNumberOfTuples() == 0;
}

// Meant for loadings mode, because the rows of plot 0 are read as positions in the m/z list.
// Without a model, a plot or a selection the result is empty.
tavri::ms::MzRange::Range ScoreLoadingPlot::getSelectedIntervals() const {
  tavri::ms::MzRange::Range intervals;
  if (!model_ || chart().GetNumberOfPlots() == 0) return intervals;
  vtkIdTypeArray* selection = chart().GetPlot(0)->GetSelection();
  if (!selection) return intervals;
  const auto& mz = model_->getSamplePositions();
  for (vtkIdType k = 0; k < selection->GetNumberOfTuples(); ++k) {
    const vtkIdType row = selection->GetValue(k);
    if (row < 0 || static_cast<std::size_t>(row) >= mz.size()) continue;
    const double value = mz[static_cast<std::size_t>(row)];
    // Starts as an interval of no width at the m/z value; the width comes in through
    // normalizeIntervals below.
    intervals.emplace_back(value, value);
  }
  tavri::ms::normalizeIntervals(intervals, model_->getModel()->getIntervalWidth(), true);
  return intervals;
}

void ScoreLoadingPlot::onLeftButtonRelease(vtkObject*) {
  // Has to run first: it completes the chart's selection, which the code below reads.
  interactionStyle_->OnLeftButtonUp();
  if (model_ && model_->getComponentAnalysis()) {
    TavriLabModel* application = model_->getModel();
    if (mode_ == LOADINGS) {
      vtkIdTypeArray* selection = chart().GetNumberOfPlots() > 0 ? chart().GetPlot(0)->GetSelection() : nullptr;
      // Clicking into empty space leaves the application's selected range as it was.
      if (selection && selection->GetNumberOfTuples() > 0) application->setSelectedRange(getSelectedIntervals());
    } else {
      const auto rows = getSelectedRows();
      const auto& spots = model_->getSpotList();
      // Several selected spots leave the active spot alone. A spot hit in two series still counts
      // as one, since the rows form a set.
      if (rows.size() == 1 && *rows.begin() < spots.size()) application->setActiveSpot(spots[*rows.begin()]);
    }
  }
  Q_EMIT selectionChanged();
}

void ScoreLoadingPlot::createMzImagesFromSelection() {
  if (!model_) return;
  MzImageGenerator generator(nullptr);
  generator.setIntervals(model_, getSelectedIntervals());
  prompts().exec(generator);
}

void ScoreLoadingPlot::createSpectraFromSelection() {
  if (!model_ || !model_->getComponentAnalysis()) return;
  // Every row's spot before any event runs: a new analysis meanwhile must not remap them.
  std::vector<tavri::ms::Spot> spots;
  const auto& analysisSpots = model_->getSpotList();
  for (const std::size_t row : getSelectedRows()) {
    if (row < analysisSpots.size()) spots.push_back(analysisSpots[row]);
  }
  if (spots.empty()) return;
  ProgressReportDialog progress(this);
  progress.setModal(true);
  progress.show();
  QtCallback& callback = progress.getCallback();
  callback.status(0, 0, "Loading Spectra, please wait...");
  ModelList<SpectrumModel>& spectra = model_->getModel()->getSpectra();
  // processEvents lets other slots run, among them onComponentAnalysisChanged. Comparing with this
  // value after each round notices that and ends the loop.
  const unsigned generation = analysisGeneration_;
  // Both ways of leaving the loop early use break, so the matching endBulkChange and the
  // callback's finished are still reached.
  spectra.beginBulkChange();
  std::size_t loaded = 0;
  for (const tavri::ms::Spot spot : spots) {
    spectra.add()->setSpectrum(spot);
    ++loaded;
    if (callback.isCancelled()) break;
    // Percent of the spots loaded so far: 1 of 4 gives 25.
    callback.progress(100.0 / static_cast<double>(spots.size()) * static_cast<double>(loaded));
    QCoreApplication::processEvents();
    if (generation != analysisGeneration_) break;
  }
  spectra.endBulkChange();
  callback.finished();
}

void ScoreLoadingPlot::saveSelectionAsMzIntervals() {
  if (!model_ || chart().GetNumberOfPlots() == 0 || !chart().GetPlot(0)->GetSelection()) return;
  TavriLabModel* application = model_->getModel();
  if (!application->getStorage()) return;
  SaveStorageObjectDialog dialog(application->getStorage(), this);
  dialog.setWindowTitle(tr("Save m/z intervals"));
  dialog.setInfoText(tr("Enter a name for the m/z intervals"));
  dialog.setNamePlaceholderText(tr("Enter a name"));
  if (prompts().exec(dialog) != QDialog::Accepted) return;
  // The intervals are read when the dialog has been accepted, not before it opens.
  const auto range = application->getStorage()->addMzRange(getSelectedIntervals(),
                                                           tavri::ms::ObjectName(dialog.getName().toStdString()));
  range->setMetaValue("Tool/Name", "Loadings Plot");
  range->setMetaValue("Tool/Parameters/Component 1", std::to_string(x_));
  range->setMetaValue("Tool/Parameters/Component 2", std::to_string(y_));
  range->setMetaValue("Tool/Input Data/1", model_->getId());
  dialog.saveMetaInformation(range);
}

void ScoreLoadingPlot::saveSelectionAsRegion() {
  if (!model_ || !model_->getComponentAnalysis()) return;
  TavriLabModel* application = model_->getModel();
  if (!application->getStorage()) return;
  std::vector<std::uint64_t> spots;
  const auto& analysisSpots = model_->getSpotList();
  for (const std::size_t row : getSelectedRows()) {
    if (row < analysisSpots.size()) spots.push_back(analysisSpots[row]);
  }
  if (spots.empty()) return;
  // The rows are distinct, but two of them could hold the same spot. Sorting brings equal spots
  // together for unique: 7, 3, 7 becomes 3, 7.
  std::sort(spots.begin(), spots.end());
  spots.erase(std::unique(spots.begin(), spots.end()), spots.end());
  // An analysis is no region and has no full name: its name says where the region came from.
  const QString source = model_->getFullName().isEmpty() ? model_->StorageObjectBasicInformation::getName()
                                                         : model_->getFullName();
  const auto region = saveSpotsAsRegion(this, *application->getStorage(), spots, tr("Save new Region from selection"), source);
  // Without a region the list of shown regions stays as it is.
  if (!region) return;
  application->getRegions().add()->setRegion(region);
}

void ScoreLoadingPlot::saveState(tavri::ms::MetaInformation& info) {
  ChartAxisRanges::of(chart()).write(info, scoreLoadingPlotGroup);
}

// Checks for the group and the four ranges before it touches the chart, so a partly filled group
// is not applied. The check leaves the group again, because the read below is given the group's
// name itself.
void ScoreLoadingPlot::restoreState(tavri::ms::MetaInformation& info) {
  bool complete = info.hasGroup(scoreLoadingPlotGroup);
  if (complete) {
    info.enterGroup(scoreLoadingPlotGroup);
    for (const char* key : {"xMin", "xMax", "yMin", "yMax"}) complete = complete && info.hasValue(key);
    info.leaveGroup();
  }
  if (complete) {
    ChartAxisRanges::read(info, scoreLoadingPlotGroup, "ScoreLoadingPlot").applyTo(chart());
    repaintChart();
  } else {
    resetZoom();
  }
}
