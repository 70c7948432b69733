/*
 * Shows the mass ranges of the sources together with their common axis and lets the user narrow
 * that axis. initializePage asks the model for the common range, draws a bar and up to two curves
 * per source, and fills the fields. The slots then change the model's mass axis definition and
 * redraw the common curves, while checkSamplingRates lowers the number of points to what the
 * sparsest source offers in the chosen range. validatePage refuses an axis that resampling could
 * not use, and nextId picks the following page by the model's spectraKind.
 */
#include "Importer/BinningPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QEvent>
#include <QShowEvent>
#include <QLayout>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QThread>
#include <QWizard>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <exception>
#include <thread>
#include <utility>

#include "Common/prompts/Prompts.h"
#include "Plotter/BoxItem.h"
#include "Plotter/DataRect.h"
#include "Plotter/Plotter.h"
#include "Plotter/Spectrum.h"
#include "tavri/ms/algorithms/MassAxisDefinition.h"
#include "tavri/ms/importproject/ImportProjectEnumerations.h"
#include "tavri/utils/Logger.h"
#include "ui_BinningPage.h"

namespace {

namespace algorithms = tavri::ms::algorithms;
namespace importproject = tavri::ms::importproject;

// Built on first use. The initialization of a local static is thread-safe, which matters because
// the threads of initializePage log too.
const tavri::utils::Logger& binningPageLog() {
  static const tavri::utils::Logger logger("BinningPage");
  return logger;
}

// Every source's bars; the common one in its own colour.
const char* const BinningPageEvenColor = "#2484c6";
const char* const BinningPageOddColor = "#ecf9fc";
const char* const BinningPageCommonColor = "#ff8888";
const char* const BinningPageCommonCurveColor = "#ff0000";
// Rows of source bars the range plot shows at once.
constexpr int BinningPageVisibleRows = 10;

// The values of an axis definition; none where the definition cannot be expanded.
std::vector<double> binningPageGenerate(double minMz, double maxMz, std::uint64_t points, int type) {
  algorithms::MassAxisDefinition definition;
  definition.setMinMz(minMz);
  definition.setMaxMz(maxMz);
  definition.setDataPoints(points);
  definition.setType(static_cast<algorithms::MassAxisType>(type));
  // A failure becomes an empty vector: the callers then draw nothing or count no points.
  try {
    return definition.generateAxis();
  } catch (const std::exception& e) {
    binningPageLog().info() << "Cannot generate the axis: " << e.what();
    return {};
  }
}

std::vector<double> binningPageGenerate(const algorithms::MassAxisDefinition& definition) {
  return binningPageGenerate(definition.getMinMz(), definition.getMaxMz(), definition.getDataPoints(),
                             definition.getType());
}

std::unique_ptr<Spectrum> binningPageCurve(const std::vector<double>& x, const std::vector<double>& y,
                                           const QString& name, const QString& color, const QString& yText) {
  boost::numeric::ublas::vector<double> xs(x.size());
  boost::numeric::ublas::vector<double> ys(y.size());
  std::copy(x.begin(), x.end(), xs.begin());
  std::copy(y.begin(), y.end(), ys.begin());
  // No parent: an object with one could not be moved to another thread in makeAxisCurves. The
  // returned pointer owns the curve.
  auto curve = std::make_unique<Spectrum>(xs, ys, nullptr);
  curve->pen = QPen(QColor(color));
  curve->name = name;
  curve->xAxisText = "m/z";
  curve->yAxisText = yText;
  return curve;
}

}  // namespace

BinningPage::BinningPage(std::shared_ptr<ImporterModel> model, QWidget* parent)
    : QWizardPage(parent), ui_(std::make_unique<Ui::BinningPage>()), model_(std::move(model)) {
  ui_->setupUi(this);
  ui_->plotter->setXAxisTitle("m/z");
  ui_->plotter->setYAxisTitle("Data set");
  ui_->plotter->setYAxisScaleVisible(false);
  ui_->plotter->setZeroLineVisible(false);
  ui_->plotter->setSelectionVisible(false);
  ui_->plotter->setValueIndicatorVisible(false);
  ui_->plotter->setInteractionDisabled(true);
  ui_->plotter->setCursor(Qt::ArrowCursor);
  ui_->axesPlotter->setXAxisTitle("m/z");
  ui_->axesPlotter->setYAxisTitle("Index");
  ui_->axesPlotter->setSelectionVisible(false);
  ui_->axesPlotter->setValueIndicatorVisible(true);
  ui_->binWidthPlotter->setXAxisTitle("m/z");
  ui_->binWidthPlotter->setYAxisTitle("Bin width [m/z]");
  ui_->binWidthPlotter->setSelectionVisible(false);
  ui_->binWidthPlotter->setValueIndicatorVisible(true);
  // The form lists DAT, TOF and FT.
  ui_->axisTypeComboBox->setItemData(0, static_cast<int>(algorithms::CONSTANT));
  ui_->axisTypeComboBox->setItemData(1, static_cast<int>(algorithms::LINEAR));
  ui_->axisTypeComboBox->setItemData(2, static_cast<int>(algorithms::SQUARE));
}

BinningPage::~BinningPage() = default;

// The definition is copied, changed in one field and handed back, so the other fields keep their
// values; the two setters below work alike.
void BinningPage::setMinMz(double value) {
  auto axis = model_->getMassAxisDefinition();
  axis.setMinMz(value);
  model_->setMassAxisDefinition(axis);
}

void BinningPage::setMaxMz(double value) {
  auto axis = model_->getMassAxisDefinition();
  axis.setMaxMz(value);
  model_->setMassAxisDefinition(axis);
}

void BinningPage::setDataPoints(std::uint64_t points) {
  auto axis = model_->getMassAxisDefinition();
  axis.setDataPoints(points);
  model_->setMassAxisDefinition(axis);
}

void BinningPage::setCommonBoxText(qint64 points) {
  // Setting the check box in initializePage can run the slots before the box exists, hence the
  // test.
  if (commonAxisBox_) commonAxisBox_->setText("Resulting Common Mass Axis (Data points " + QString::number(points) + ")");
}

// Returns false when the model finds no common axis. commonAxisValid_ then stays false and blocks
// validatePage until the next initializePage.
bool BinningPage::updateCommonMassAxis() {
  try {
    model_->updateCommonMassAxis();
    return true;
  } catch (const std::exception& e) {
    binningPageLog().info() << "No common mass axis: " << e.what();
    commonAxisValid_ = false;
    ui_->autoAxisCheckBox->setEnabled(false);
    ui_->disjointAxesWarningWidget->show();
    return false;
  }
}

void BinningPage::initializePage() {
  binningPageLog().info() << "Initializing Binningpage";
  sourceItems_.clear();
  // Has to come before updateCommonMassAxis, which clears it on failure.
  commonAxisValid_ = true;
  ui_->autoAxisCheckBox->setEnabled(true);
  ui_->disjointAxesWarningWidget->hide();

  updateCommonMassAxis();
  // The common bounds and axesIdentical_ are stored before the check box is set, because its slot
  // already reads them.
  commonMinMz_ = model_->getMassAxisDefinition().getMinMz();
  commonMaxMz_ = model_->getMassAxisDefinition().getMaxMz();
  axesIdentical_ = model_->areMassAxesIdentical();
  ui_->autoAxisCheckBox->setChecked(true);

  const auto ids = model_->getSourceIds();
  std::vector<std::pair<QString, std::vector<double>>> curveData;
  int row = 0;
  for (const auto id : ids) {
    const QString name = model_->getSourceName(id);
    const auto own = model_->getMassAxisInfo(id);
    binningPageLog().info() << "Checking " << name.toStdString();
    const auto spectrum = model_->getFirstSpectrum(id);
    const DataRect rect(own.minMz, row, own.maxMz - own.minMz, 0.9F);
    binningPageLog().info() << "Datarect " << rect;
    auto bar = std::make_unique<BoxItem>(
        rect, name + " (Data points " + QString::number(own.dataPoints) + ")", nullptr);
    bar->setColor(QColor(row % 2 == 0 ? BinningPageEvenColor : BinningPageOddColor));
    ui_->plotter->addItem(bar.get());
    sourceItems_.push_back(std::move(bar));
    if (!spectrum.intensities.empty()) {
      curveData.emplace_back(name, sourceMassAxisValues(id, spectrum));
    } else {
      binningPageLog().info() << "Source file " << name.toStdString() << " has only empty spectra.";
      prompts().information(this, tr("Error"), tr("Source file %0 has only empty spectra").arg(name), QMessageBox::Ok);
    }
    ++row;
  }
  // Long axes make long curves: their drawing trees are built side by side.
  std::vector<AxisCurves> curves(curveData.size());
  // Each thread draws its next index from this counter, so no two write the same element of curves
  // and no lock is needed.
  std::atomic<std::size_t> next{0};
  const auto build = [&] {
    for (std::size_t i = next++; i < curveData.size(); i = next++) {
      // An exception that left a thread's function would end the program, so it is caught within
      // the loop.
      try {
        curves[i] = makeAxisCurves(curveData[i].second, curveData[i].first, BinningPageEvenColor);
      } catch (const std::exception& e) {
        // A curve that cannot be drawn is left out; the bar still shows the source.
        binningPageLog().info() << "No curves for " << curveData[i].first.toStdString() << ": " << e.what();
      }
    }
  };
  // hardware_concurrency may be 0, hence the lower limit of 1. With 8 cores and 3 curves there are
  // 3 workers: two new threads and the calling one. With no curves build returns at once.
  const std::size_t workers =
      std::min<std::size_t>(std::max(1U, std::thread::hardware_concurrency()), curveData.size());
  std::vector<std::thread> threads;
  for (std::size_t w = 1; w < workers; ++w) threads.emplace_back(build);
  build();
  for (auto& thread : threads) thread.join();
  // The plots are touched only after the join, on the calling thread.
  for (auto& made : curves) addAxisCurves(std::move(made), sourceItems_);

  const int sources = static_cast<int>(ids.size());
  // The common bar takes the row after the last source: row 3 when the sources fill rows 0 to 2.
  commonAxisBox_ = std::make_unique<BoxItem>(DataRect(commonMinMz_, sources, commonMaxMz_ - commonMinMz_, 1.0F),
                                             "Resulting Common Mass Axis (Data points 0)", nullptr);
  commonAxisBox_->setColor(QColor(BinningPageCommonColor));
  if (commonMaxMz_ - commonMinMz_ < 0) commonAxisBox_->setVisible(false);
  int rows = sources;
  if (commonAxisValid_) {
    ui_->plotter->addItem(commonAxisBox_.get());
    ++rows;
  }

  DataRect visible = ui_->plotter->getVisualDataRect();
  // Places the last rows at the end of the window: 3 sources and the common bar make 4 rows, so it
  // runs from 4 - 10 - 0.5 = -6.5 to 4.5.
  visible = DataRect(visible.left(), rows - BinningPageVisibleRows - 0.5F, visible.width(), BinningPageVisibleRows + 1.0F);
  ui_->plotter->setVisualDataRect(visible);
  ui_->plotter->fitXToItems();
  // fitXToItems has changed the rectangle, so it is read again before 5 percent is added on each
  // side: a width of 1000 becomes 1100.
  visible = ui_->plotter->getVisualDataRect();
  const float margin = visible.width() * 0.05F;
  ui_->plotter->setVisualDataRect(
      DataRect(visible.left() - margin, visible.top(), visible.width() + 2 * margin, visible.height()));

  // 12 sources and the common bar make 13 rows, 3 more than the window shows, so the bar runs from
  // 0 to 12 - 9 = 3.
  ui_->verticalScrollBar->setRange(0, std::max(sources - (BinningPageVisibleRows - 1), 0));
  ui_->verticalScrollBar->setValue(0);

  {
    // The fields round to their decimals; with their signals blocked, the rounded values do not
    // replace the exact bounds in the model.
    const QSignalBlocker blockMin(ui_->minMzSelector);
    const QSignalBlocker blockMax(ui_->maxMzSelector);
    ui_->minMzSelector->setRange(commonMinMz_, commonMaxMz_);
    ui_->maxMzSelector->setRange(commonMinMz_, commonMaxMz_);
    ui_->minMzSelector->setValue(commonMinMz_);
    ui_->maxMzSelector->setValue(commonMaxMz_);
  }
  // The fields widen with the range's bounds; the minimums of the form would squeeze them.
  for (QDoubleSpinBox* field : {ui_->minMzSelector, ui_->maxMzSelector}) {
    field->setMinimumWidth(std::max(100, field->sizeHint().width()));
  }
  // The layout caches its sizes and could report the old minimum width without this.
  ui_->customAxisWidget->layout()->invalidate();
  ui_->customAxisWidget->setMinimumWidth(std::max(100, ui_->customAxisWidget->layout()->minimumSize().width()));
  // Forced, so that the number of points comes from the current sources whatever the model held;
  // the box below is filled from it.
  checkSamplingRates(true);

  // A spin box holds an int, so a larger count is cut to INT_MAX.
  const auto points = static_cast<int>(std::min<std::uint64_t>(model_->getMassAxisDefinition().getDataPoints(), INT_MAX));
  binningPageLog().info() << "Datapoint in common rect: " << points;
  {
    const QSignalBlocker block(ui_->numberOfDatapointsBox);
    ui_->numberOfDatapointsBox->setMaximum(points);
    // The user can go down to 100 points, or not change the number at all when there are fewer: 60
    // points give the range 60 to 60.
    ui_->numberOfDatapointsBox->setMinimum(points <= 100 ? points : 100);
    ui_->numberOfDatapointsBox->setValue(points);
  }
  {
    const QSignalBlocker block(ui_->axisTypeComboBox);
    const int index = ui_->axisTypeComboBox->findData(static_cast<int>(model_->getMassAxisDefinition().getType()));
    if (index >= 0) ui_->axisTypeComboBox->setCurrentIndex(index);
  }
  setCommonBoxText(ui_->numberOfDatapointsBox->value());
  updateCommonAxisCurves();

  ui_->axesPlotter->fitToItems();
  ui_->binWidthPlotter->fitToItems();
  DataRect widths = ui_->binWidthPlotter->getVisualDataRect();
  if (widths.height() < 0.01F) {
    // One constant bin width: show a narrow window around it rather than a line on the edge.
    widths = DataRect(widths.left(), widths.top() - 0.005F, widths.width(), widths.height() + 0.01F);
    ui_->binWidthPlotter->setVisualDataRect(widths);
  }
}

// Builds the curves of one axis: the index over m/z, and the distance between neighbours over
// their midpoint. It may run on a worker thread and so touches no widget.
BinningPage::AxisCurves BinningPage::makeAxisCurves(const std::vector<double>& axis, const QString& name,
                                                     const QString& color) {
  AxisCurves curves;
  if (axis.empty()) return curves;
  QThread* guiThread = QCoreApplication::instance()->thread();
  std::vector<double> index(axis.size());
  for (std::size_t i = 0; i < axis.size(); ++i) index[i] = static_cast<double>(i);
  curves.axis = binningPageCurve(axis, index, name, color, "Index");
  // An object can only be moved away by the thread it lives in, so this happens here, where the
  // curve was made, and not after the join.
  curves.axis->moveToThread(guiThread);
  // A single value has no neighbour and hence no bin width.
  if (axis.size() < 2) return curves;
  std::vector<double> centres(axis.size() - 1);
  std::vector<double> widths(axis.size() - 1);
  for (std::size_t i = 0; i + 1 < axis.size(); ++i) {
    // The values 100, 100.2 and 100.6 give the centres 100.1 and 100.4 with the widths 0.2 and
    // 0.4.
    centres[i] = (axis[i] + axis[i + 1]) / 2;
    widths[i] = axis[i + 1] - axis[i];
  }
  curves.binWidths = binningPageCurve(centres, widths, name, color, "Win width");
  curves.binWidths->moveToThread(guiThread);
  return curves;
}

// The plots get bare pointers while `owner` keeps the objects, so that vector decides how long the
// curves live. A curve that was not made is skipped.
void BinningPage::addAxisCurves(AxisCurves curves, std::vector<std::unique_ptr<PlotItem>>& owner) {
  if (curves.axis) {
    ui_->axesPlotter->addItem(curves.axis.get());
    owner.push_back(std::move(curves.axis));
  }
  if (curves.binWidths) {
    ui_->binWidthPlotter->addItem(curves.binWidths.get());
    owner.push_back(std::move(curves.binWidths));
  }
}

std::vector<double> BinningPage::sourceMassAxisValues(ImporterModel::SourceId id,
                                                      const tavri::ms::importer::ImportedSpectrum& first) const {
  // A source with a uniform axis is drawn with the values of its first spectrum; for others the
  // axis is computed from range, number of points and type.
  if (model_->hasUniformMassAxis(id)) return first.mzValues;
  const auto own = model_->getMassAxisInfo(id);
  return binningPageGenerate(own.minMz, own.maxMz, own.dataPoints, own.type);
}

// Counts for each source the axis values within the chosen range and stores the smallest count in
// the model. Without `force` it is stored only when it is below the current number, so the user's
// smaller choice survives.
void BinningPage::checkSamplingRates(bool force) {
  ui_->resolutionWarningWidget->hide();
  const auto ids = model_->getSourceIds();
  if (ids.empty()) return;
  const double lo = model_->getMassAxisDefinition().getMinMz();
  const double hi = model_->getMassAxisDefinition().getMaxMz();
  std::uint64_t fewest = INT_MAX;
  bool first = true;
  for (const auto id : ids) {
    const auto own = model_->getMassAxisInfo(id);
    const auto axis = binningPageGenerate(own.minMz, own.maxMz, own.dataPoints, own.type);
    // Both bounds belong to the range: an axis of the whole numbers 100 to 1000 has 301 values
    // from 200 to 500.
    const auto count = static_cast<std::uint64_t>(
        std::count_if(axis.begin(), axis.end(), [lo, hi](double v) { return lo <= v && v <= hi; }));
    // The comparison is with the smallest count so far: after 1000, a count of 850 lies below 900
    // and shows the warning, while 950 does not.
    if (!first && (count < 0.9 * static_cast<double>(fewest) || count > 1.1 * static_cast<double>(fewest))) {
      ui_->resolutionWarningWidget->show();
    }
    fewest = std::min(fewest, count);
    first = false;
  }
  if (fewest < model_->getMassAxisDefinition().getDataPoints() || force) setDataPoints(fewest);
}

void BinningPage::updateCommonAxisCurves() {
  const auto ids = model_->getSourceIds();
  if (ids.empty()) return;
  std::vector<double> axis;
  // With identical axes and the automatic setting the curve shows the values as measured; a custom
  // axis has to be generated from the definition.
  if (axesIdentical_ && ui_->autoAxisCheckBox->isChecked()) {
    binningPageLog().info() << "Using original mass axis";
    axis = model_->getFirstSpectrum(*ids.begin()).mzValues;
  } else {
    const auto& definition = model_->getMassAxisDefinition();
    binningPageLog().info() << "Updating axis:";
    binningPageLog().info() << definition.getMinMz();
    binningPageLog().info() << definition.getMaxMz();
    binningPageLog().info() << definition.getDataPoints();
    binningPageLog().info() << importproject::massAxisTypeText(definition.getType());
    axis = binningPageGenerate(definition);
  }
  if (axis.empty()) return;
  std::vector<std::unique_ptr<PlotItem>> curves;
  addAxisCurves(makeAxisCurves(axis, "Resulting Common Mass Axis", BinningPageCommonCurveColor), curves);
  // The new curves are already in the plots when this assignment destroys the old ones.
  commonAxisCurves_ = std::move(curves);
}

void BinningPage::on_minMzSelector_valueChanged(double value) {
  binningPageLog().info() << "Set minimal mz to " << value;
  // The model needs the new bound first, because checkSamplingRates counts within it.
  setMinMz(value);
  checkSamplingRates(false);
  const auto points = static_cast<int>(std::min<std::uint64_t>(model_->getMassAxisDefinition().getDataPoints(), INT_MAX));
  // A lower maximum can cut the box's value, and its slot then writes the smaller number to the
  // model.
  ui_->numberOfDatapointsBox->setMaximum(points);
  // Each field limits the other, so the minimal mass cannot pass the maximal one.
  ui_->maxMzSelector->setMinimum(value);
  if (commonAxisBox_) commonAxisBox_->setLeft(value);
  setCommonBoxText(static_cast<qint64>(model_->getMassAxisDefinition().getDataPoints()));
  updateCommonAxisCurves();
}

void BinningPage::on_maxMzSelector_valueChanged(double value) {
  binningPageLog().info() << "Set maximal mz to " << value;
  setMaxMz(value);
  checkSamplingRates(false);
  const auto points = static_cast<int>(std::min<std::uint64_t>(model_->getMassAxisDefinition().getDataPoints(), INT_MAX));
  ui_->numberOfDatapointsBox->setMaximum(points);
  ui_->minMzSelector->setMaximum(value);
  if (commonAxisBox_) commonAxisBox_->setRight(value);
  setCommonBoxText(ui_->numberOfDatapointsBox->value());
  updateCommonAxisCurves();
}

void BinningPage::on_setMinButton_clicked() {
  ui_->minMzSelector->setValue(commonMinMz_);
  // The field rounds to its decimals and its slot stores the rounded value, so the exact bound is
  // written afterwards and the points are counted again.
  setMinMz(commonMinMz_);
  checkSamplingRates(false);
}

void BinningPage::on_setMaxButton_clicked() {
  ui_->maxMzSelector->setValue(commonMaxMz_);
  setMaxMz(commonMaxMz_);
  checkSamplingRates(false);
}

void BinningPage::on_numberOfDatapointsBox_valueChanged(int value) {
  setDataPoints(static_cast<std::uint64_t>(std::max(value, 0)));
  setCommonBoxText(value);
  updateCommonAxisCurves();
}

void BinningPage::on_resetNumberOfDatapointsButton_clicked() {
  checkSamplingRates(true);
  // The maximum goes first, or setValue would be cut to the old one.
  ui_->numberOfDatapointsBox->setMaximum(
      static_cast<int>(std::min<std::uint64_t>(model_->getMassAxisDefinition().getDataPoints(), INT_MAX)));
  ui_->numberOfDatapointsBox->setValue(ui_->numberOfDatapointsBox->maximum());
}

void BinningPage::on_axisTypeComboBox_currentIndexChanged(QString) {
  auto axis = model_->getMassAxisDefinition();
  axis.setType(static_cast<algorithms::MassAxisType>(ui_->axisTypeComboBox->currentData().toInt()));
  model_->setMassAxisDefinition(axis);
  updateCommonAxisCurves();
}

void BinningPage::on_verticalScrollBar_sliderMoved(int position) {
  // The bar runs against the row numbers: with a maximum of 3, position 0 shows the rows from 2.5
  // on and position 3 those from -0.5. The signal comes from dragging, so setValue in
  // initializePage does not move the view.
  const int top = ui_->verticalScrollBar->maximum() - position;
  const DataRect visible = ui_->plotter->getVisualDataRect();
  ui_->plotter->setVisualDataRect(DataRect(visible.left(), top - 0.5F, visible.width(), BinningPageVisibleRows + 1.0F));
}

void BinningPage::on_autoAxisCheckBox_toggled(bool checked) {
  ui_->customAxisWidget->setEnabled(!checked);
  if (checked) {
    model_->setAutoRebinning(true);
    if (updateCommonMassAxis()) {
      // Each setValue can run a slot that stores a rounded bound; the exact common bounds are
      // written after both.
      ui_->minMzSelector->setValue(model_->getMassAxisDefinition().getMinMz());
      ui_->maxMzSelector->setValue(model_->getMassAxisDefinition().getMaxMz());
      setMinMz(commonMinMz_);
      setMaxMz(commonMaxMz_);
      // Forced, because a narrower custom range may have lowered the number of points.
      checkSamplingRates(true);
      const auto points =
          static_cast<int>(std::min<std::uint64_t>(model_->getMassAxisDefinition().getDataPoints(), INT_MAX));
      ui_->numberOfDatapointsBox->setMaximum(points);
      ui_->numberOfDatapointsBox->setValue(points);
      const int index = ui_->axisTypeComboBox->findData(static_cast<int>(model_->getMassAxisDefinition().getType()));
      if (index >= 0) ui_->axisTypeComboBox->setCurrentIndex(index);
    }
  } else {
    // The axis itself is left alone and becomes the starting point for the custom values.
    model_->setAutoRebinning(false);
  }
  updateCommonAxisCurves();
}

void BinningPage::showEvent(QShowEvent* event) {
  QWizardPage::showEvent(event);
  // The wizard widens when the axis row no longer fits it (its fields grow with the bounds).
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  // With a hint of 900 and a width of 800, 100 are missing: a wizard at x = 300 moves to 200 and
  // keeps its right edge. At x = 40 on a screen starting at 0 it stops at 0 and grows 60 to the
  // right.
  const int missing = minimumSizeHint().width() - width();
  if (QWizard* owner = wizard(); owner != nullptr && missing > 0) {
    // To the left where the screen has room: its buttons, at its right edge, stay under the pointer.
    const QRect frame = owner->geometry();
    int left = frame.x() - missing;
    if (const QScreen* screen = owner->screen()) left = std::max(left, screen->availableGeometry().left());
    owner->setGeometry(left, frame.y(), frame.width() + missing, frame.height());
  }
}

bool BinningPage::validatePage() {
  // No message here: updateCommonMassAxis has already shown the warning on the page.
  if (!commonAxisValid_) return false;
  if (commonAxisBox_ && commonAxisBox_->getBoundingRect().width() < 0) {
    prompts().warning(this, tr("Error"), tr("Empty common mass axis"), QMessageBox::Ok);
    return false;
  }
  // Resampling needs bins: an axis of one m/z value has none (the TIC preserving rebinning
  // refuses it), and a project of one m/z value holds no spectra to speak of.
  if (model_->getEffectiveRebinningType() != importproject::RebinningType::None) {
    const auto& axis = model_->getMassAxisDefinition();
    QString refusal;
    // Tested first: with a single shared value the fields cannot be moved apart, so the advice of
    // the next message would not help.
    if (commonMinMz_ >= commonMaxMz_) {
      refusal = tr("The mass ranges of the data sets share a single m/z value: there is no common mass range to "
                   "resample onto.");
    } else if (axis.getMinMz() >= axis.getMaxMz()) {
      refusal = tr("The minimal and the maximal mass are equal: choose a maximal mass above the minimal mass.");
    } else if (axis.getDataPoints() < 2) {
      refusal = tr("The common mass axis needs at least 2 data points: press \"Set to Maximum\" beside "
                   "\"Resulting data points\".");
    }
    if (!refusal.isEmpty()) {
      prompts().warning(this, tr("Error"), refusal, QMessageBox::Ok);
      return false;
    }
  }
  return true;
}

// QWizard may ask for the next page more than once, so the change made to the model here has to be
// one that can be repeated.
int BinningPage::nextId() const {
  if (model_->spectraKind != 0) return 3;
  model_->getBaselineRemoval().setType(importproject::BaselineRemovalType::None);
  return 4;
}
