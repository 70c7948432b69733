/*
 * Lets the user choose a baseline removal and its width and shows the effect on one spectrum at
 * once. Choosing a source picks a spectrum, choosing a spectrum loads it, and this path, like a
 * change of algorithm or width, leads to performBaselineRemoval. That method works from the
 * settings stored in the model, so the slots write type and parameters there before calling it.
 * The resampled spectrum is kept between calls under previewValid_, which has to be cleared
 * whenever the spectrum or the common axis changes. Slider and spin box mirror each other, and so
 * do the two plots.
 */
#include "Importer/BaselineRemovalPage.h"

#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>
#include <cstdint>
#include <exception>

#include "Common/prompts/Prompts.h"
#include "Plotter/DataRect.h"
#include "Plotter/Plotter.h"
#include "Plotter/SelectionItem.h"
#include "Plotter/Spectrum.h"
#include "tavri/ms/algorithms/BaselineRemovalConvolution.h"
#include "tavri/ms/algorithms/IBaselineRemoval.h"
#include "tavri/ms/algorithms/MassAxisDefinition.h"
#include "tavri/ms/algorithms/Rebinning.h"
#include "tavri/ms/importproject/ParameterMap.h"
#include "tavri/ms/importproject/createStorageBuilder.h"
#include "tavri/utils/Logger.h"
#include "ui_BaselineRemovalPage.h"

namespace {

namespace algorithms = tavri::ms::algorithms;
namespace importproject = tavri::ms::importproject;
using BaselineType = importproject::BaselineRemovalType;

const tavri::utils::Logger& baselineRemovalPageLog() {
  static const tavri::utils::Logger logger("BaselineRemovalPage");
  return logger;
}

// The import's convolution runs this many iterations whatever the width.
constexpr std::int32_t BaselineRemovalPageIterations = 20;

std::unique_ptr<Spectrum> baselineRemovalPageCurve(const std::vector<double>& x,
                                                   const boost::numeric::ublas::vector<double>& y,
                                                   const QColor& color, const QString& name) {
  boost::numeric::ublas::vector<double> xs(x.size());
  std::copy(x.begin(), x.end(), xs.begin());
  auto curve = std::make_unique<Spectrum>(xs, y, nullptr);
  curve->pen = QPen(color);
  curve->name = name;
  return curve;
}

}  // namespace

BaselineRemovalPage::BaselineRemovalPage(std::shared_ptr<ImporterModel> model, QWidget* parent)
    : QWizardPage(parent), ui_(std::make_unique<Ui::BaselineRemovalPage>()), model_(std::move(model)) {
  // The form lets the spectrum box start at 0: positions count from 0.
  ui_->setupUi(this);
  {
    // The form connects the slots by name: filling the list must not run them.
    const QSignalBlocker block(ui_->baselineRemovalComboBox);
    for (const auto type : {BaselineType::Convolution, BaselineType::TopHat, BaselineType::None}) {
      ui_->baselineRemovalComboBox->addItem(QString::fromStdString(importproject::toString(type)),
                                            static_cast<int>(type));
    }
  }
  ui_->originalPlotter->setValueIndicatorVisible(true);
  ui_->baselinePlotter->setValueIndicatorVisible(true);
  connect(ui_->originalPlotter->getSelection(), &PlotItem::itemChanged, this,
          &BaselineRemovalPage::onOriginalPlotterSelectionChanged);
  connect(ui_->baselinePlotter->getSelection(), &PlotItem::itemChanged, this,
          &BaselineRemovalPage::onBaselinePlotterSelectionChanged);
  // Both plots show one rectangle; the setter ignores an equal one, which ends the exchange.
  connect(ui_->originalPlotter, &Plotter::visualDataRectChanged, ui_->baselinePlotter, &Plotter::setVisualDataRect);
  connect(ui_->baselinePlotter, &Plotter::visualDataRectChanged, ui_->originalPlotter, &Plotter::setVisualDataRect);
}

BaselineRemovalPage::~BaselineRemovalPage() = default;

void BaselineRemovalPage::initializePage() {
  // The common axis may have changed on the binning page.
  previewValid_ = false;
  // Filling the list loads a spectrum through the slots, so the zoom reset after it has a curve to
  // fit.
  fillSourceComboBox();
  on_resetZoomButton_clicked();
  {
    // The preselection is silent; the explicit call at the end runs the handler once, even when
    // the index did not change and no signal would have come.
    const QSignalBlocker block(ui_->baselineRemovalComboBox);
    switch (model_->getMassAxisDefinition().getType()) {
      case algorithms::CONSTANT:
      case algorithms::SQUARE:
        ui_->baselineRemovalComboBox->setCurrentIndex(
            ui_->baselineRemovalComboBox->findData(static_cast<int>(BaselineType::None)));
        break;
      case algorithms::LINEAR:
        ui_->baselineRemovalComboBox->setCurrentIndex(
            ui_->baselineRemovalComboBox->findData(static_cast<int>(BaselineType::Convolution)));
        break;
    }
  }
  on_baselineRemovalComboBox_currentTextChanged(ui_->baselineRemovalComboBox->currentText());
}

bool BaselineRemovalPage::validatePage() {
  baselineRemovalPageLog().info() << "Setting BaselineRemoval";
  return true;
}

void BaselineRemovalPage::fillSourceComboBox() {
  // Clearing a filled list reports index -1, which the slot ignores. The first addItem then makes
  // that item current and so already loads the source; setCurrentIndex(0) finds nothing left to
  // change.
  ui_->qsxComboBox->clear();
  for (const auto id : model_->getSourceIds()) {
    // The source id is a pointer, carried in the item data as an integer and cast back in
    // on_qsxComboBox_currentIndexChanged.
    ui_->qsxComboBox->addItem(model_->getSourceName(id), QVariant::fromValue(reinterpret_cast<qulonglong>(id)));
  }
  if (ui_->qsxComboBox->count() > 0) ui_->qsxComboBox->setCurrentIndex(0);
}

void BaselineRemovalPage::writeParameters(int width) {
  // A fresh map replaces the whole content, so no key of earlier settings survives. A width of 30
  // gives sigma 30.0, iterations 20 and filtersize 30; sigma is stored as a double, the other two
  // as 32-bit integers.
  importproject::ParameterMap parameters;
  parameters.set("sigma", static_cast<double>(width));
  parameters.set("iterations", BaselineRemovalPageIterations);
  parameters.set("filtersize", static_cast<std::int32_t>(width));
  *model_->getBaselineRemoval().getParameters() = parameters;
}

// Derives the allowed widths from the number of points on the common axis and sets a starting
// width; None leaves range and value as they are. The slider's own signal carries a changed value
// on to the spin box, the model and the preview.
void BaselineRemovalPage::applyAlgorithmDefaults(BaselineType type) {
  const std::uint64_t points = model_->getMassAxisDefinition().getDataPoints();
  int minimum = 0;
  int maximum = 0;
  int value = 0;
  if (type == BaselineType::Convolution) {
    minimum = 1;
    // With 4000 points the limit is 4000 / 50 = 80, and from 10000 points on it stays at 200.
    // Below 100 points the quotient is 1 or 0, which leaves the single width 1.
    maximum = static_cast<int>(std::min<std::uint64_t>(points / 50, 200));
    value = 20;
  } else if (type == BaselineType::TopHat) {
    minimum = 5;
    maximum = static_cast<int>(std::min<std::uint64_t>(points / 3, 2000));
    value = 200;
  } else {
    return;
  }
  ui_->peakWidthSlider->setRange(minimum, maximum);
  // Read back from the slider, which raises a maximum below the minimum to the minimum, so both
  // widgets get the same range.
  ui_->widthSpinBox->setRange(ui_->peakWidthSlider->minimum(), ui_->peakWidthSlider->maximum());
  // A default above the maximum is cut to it: with 500 points Convolution allows 1 to 10, so 20
  // becomes 10.
  ui_->peakWidthSlider->setValue(value);
}

void BaselineRemovalPage::on_baselineRemovalComboBox_currentTextChanged(QString) {
  const auto type = static_cast<BaselineType>(ui_->baselineRemovalComboBox->currentData().toInt());
  // The type goes to the model first, because a slider move in applyAlgorithmDefaults already
  // recomputes the preview with the model's type.
  model_->getBaselineRemoval().setType(type);
  applyAlgorithmDefaults(type);
  const bool active = type != BaselineType::None;
  ui_->peakWidthSlider->setEnabled(active);
  ui_->widthSpinBox->setEnabled(active);
  ui_->resetButton->setEnabled(active);
  ui_->baselinePlotter->setEnabled(active);
  // The slider sends no signal when its value stays the same, so parameters and preview are
  // brought up to date here in any case.
  writeParameters(ui_->peakWidthSlider->value());
  performBaselineRemoval();
}

void BaselineRemovalPage::on_peakWidthSlider_valueChanged(int value) {
  // The spin box's slot compares its value with the slider's and finds them equal, which ends the
  // exchange.
  ui_->widthSpinBox->setValue(value);
  writeParameters(value);
  performBaselineRemoval();
}

void BaselineRemovalPage::on_widthSpinBox_valueChanged(int value) {
  if (value != ui_->peakWidthSlider->value()) ui_->peakWidthSlider->setValue(value);
}

void BaselineRemovalPage::on_resetButton_clicked() { applyAlgorithmDefaults(model_->getBaselineRemoval().getType()); }

void BaselineRemovalPage::on_qsxComboBox_currentIndexChanged(int index) {
  if (index < 0) return;
  currentSourceId_ = reinterpret_cast<ImporterModel::SourceId>(ui_->qsxComboBox->itemData(index).toULongLong());
  const auto spots = model_->getSpectrumIndices(currentSourceId_);
  spectrumIndices_.assign(spots.begin(), spots.end());
  const int count = static_cast<int>(spectrumIndices_.size());
  ui_->spectrumSpinBox->setEnabled(count > 0);
  // Positions run from 0 to count - 1. Lowering the maximum can already move the box's value and
  // load a spectrum.
  ui_->spectrumSpinBox->setMaximum(std::max(count - 1, 0));
  // The preview starts in the middle: position 2 of 5 spectra, or 0 for a source without spectra,
  // which the slot then rejects.
  const int middle = count / 2;
  // setValue is silent when the value does not change, yet the source did, so the slot is called
  // directly.
  if (ui_->spectrumSpinBox->value() == middle) {
    on_spectrumSpinBox_valueChanged(middle);
  } else {
    ui_->spectrumSpinBox->setValue(middle);
  }
  applyAlgorithmDefaults(model_->getBaselineRemoval().getType());
}

void BaselineRemovalPage::on_spectrumSpinBox_valueChanged(int spectrumIndex) {
  if (ui_->qsxComboBox->currentIndex() < 0) {
    ui_->spectrumSpinBox->setSuffix("");
    return;
  }
  if (spectrumIndex < 0 || spectrumIndex >= static_cast<int>(spectrumIndices_.size())) return;
  currentSpectrum_ = model_->readSpectrum(currentSourceId_, spectrumIndices_[static_cast<std::size_t>(spectrumIndex)]);
  // Cleared before the preview runs, or the curves of the previous spectrum would be reused.
  previewValid_ = false;
  ui_->spectrumSpinBox->setSuffix(QString(" (%0)").arg(QString::fromStdString(currentSpectrum_.spotName)));
  if (currentSpectrum_.intensities.empty()) {
    prompts().information(this, tr("Error"), tr("This Spectrum is empty"), QMessageBox::Ok);
    return;
  }
  performBaselineRemoval();
  ui_->originalPlotter->fitYToItems();
  setOriginalLowerBoundToZero();
}

// Resampling happens only while previewValid_ is false; a change of type or width reuses
// previewAxis_ and previewOriginal_ and recomputes just the removal and its curves.
void BaselineRemovalPage::performBaselineRemoval() {
  if (currentSpectrum_.intensities.empty()) return;
  if (!previewValid_) {
    const auto rebinningType = model_->getEffectiveRebinningType();
    std::vector<double> axis = currentSpectrum_.mzValues;
    if (rebinningType != importproject::RebinningType::None) {
      try {
        axis = algorithms::MassAxisDefinition(model_->getMassAxisDefinition()).generateAxis();
      } catch (const std::exception& e) {
        baselineRemovalPageLog().info() << "No common axis for the preview: " << e.what();
        axis.clear();
      }
    }
    std::vector<float> intensities = currentSpectrum_.intensities;
    if (auto rebinning = importproject::createRebinning(rebinningType); rebinning && !axis.empty()) {
      try {
        intensities = rebinning->rebin(currentSpectrum_.mzValues, currentSpectrum_.intensities, axis);
      } catch (const std::exception& e) {
        // An axis the rebinning refuses (a single m/z value) gives no preview; the run says why.
        baselineRemovalPageLog().info() << "No rebinned spectrum for the preview: " << e.what();
        axis.clear();
      }
    }
    // Without an axis, or with one that does not match the intensities, there is nothing to draw.
    // previewValid_ stays false, so the next call tries again.
    if (axis.empty() || intensities.size() != axis.size()) return;
    previewAxis_ = std::move(axis);
    previewOriginal_.resize(intensities.size());
    std::copy(intensities.begin(), intensities.end(), previewOriginal_.begin());
    originalItem_ = baselineRemovalPageCurve(previewAxis_, previewOriginal_, QColor(0, 0, 255), "Original spectrum");
    ui_->originalPlotter->addItem(originalItem_.get());
    previewValid_ = true;
  }

  std::unique_ptr<algorithms::IBaselineRemoval> removal;
  try {
    const auto& settings = model_->getBaselineRemoval();
    removal = importproject::createBaselineRemoval(*settings.getParameters(), settings.getType());
    // One spectrum per slider step: the second thread's wake-ups would cost more than they save.
    if (auto* convolution = dynamic_cast<algorithms::BaselineRemovalConvolution*>(removal.get())) {
      convolution->setParallel(false);
    }
  } catch (const std::exception& e) {
    baselineRemovalPageLog().info() << "No baseline removal for the preview: " << e.what();
  }
  if (removal) {
    const boost::numeric::ublas::vector<double> processed = removal->removeBaseline(previewOriginal_);
    processedItem_ = baselineRemovalPageCurve(previewAxis_, processed, QColor(0, 0, 255), "Processed spectrum");
    ui_->baselinePlotter->addItem(processedItem_.get());
    // What the removal took away, point by point: 10 before and 7 after draw a baseline of 3.
    const boost::numeric::ublas::vector<double> baseline = previewOriginal_ - processed;
    baselineItem_ = baselineRemovalPageCurve(previewAxis_, baseline, QColor(255, 0, 0), "Baseline");
    ui_->originalPlotter->addItem(baselineItem_.get());
  } else {
    // Without a removal the original curve stands alone; leftovers of the previous algorithm would
    // be misleading.
    processedItem_.reset();
    baselineItem_.reset();
  }
}

void BaselineRemovalPage::setOriginalLowerBoundToZero() {
  DataRect visible = ui_->originalPlotter->getVisualDataRect();
  visible.setTop(0);
  ui_->originalPlotter->setVisualDataRect(visible);
}

void BaselineRemovalPage::on_resetZoomButton_clicked() {
  ui_->originalPlotter->fitToItems();
  setOriginalLowerBoundToZero();
}

void BaselineRemovalPage::on_zoomToSelection_clicked() {
  const SelectionItem* selection = ui_->originalPlotter->getSelection();
  if (selection->isEmpty()) return;
  const auto range = selection->getRange();
  const DataRect visible = ui_->originalPlotter->getVisualDataRect();
  // The rectangle starts at 0, so the old bottom serves as its height and the upper bound stays. A
  // selection from 500 to 700 gives left 500 and width 200.
  ui_->originalPlotter->setVisualDataRect(DataRect(static_cast<float>(range.lower()), 0,
                                               static_cast<float>(range.upper() - range.lower()), visible.bottom()));
}

void BaselineRemovalPage::onOriginalPlotterSelectionChanged() {
  ui_->baselinePlotter->getSelection()->setIntervals(ui_->originalPlotter->getSelection()->getIntervals());
}

void BaselineRemovalPage::onBaselinePlotterSelectionChanged() {
  ui_->originalPlotter->getSelection()->setIntervals(ui_->baselinePlotter->getSelection()->getIntervals());
}
