#include "Importer/BaselineRemovalPage.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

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

QToolButton* baselineRemovalPageToolButton(QWidget* parent, const char* name, const char* icon) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setIcon(QIcon(icon));
  return button;
}

}  // namespace

BaselineRemovalPage::BaselineRemovalPage(std::shared_ptr<ImporterModel> model, QWidget* parent)
    : QWizardPage(parent), model_(std::move(model)) {
  buildForm();
  originalPlotter_->setValueIndicatorVisible(true);
  baselinePlotter_->setValueIndicatorVisible(true);
  connect(originalPlotter_->getSelection(), &PlotItem::itemChanged, this,
          &BaselineRemovalPage::onOriginalPlotterSelectionChanged);
  connect(baselinePlotter_->getSelection(), &PlotItem::itemChanged, this,
          &BaselineRemovalPage::onBaselinePlotterSelectionChanged);
  // Both plots show one rectangle; the setter ignores an equal one, which ends the exchange.
  connect(originalPlotter_, &Plotter::visualDataRectChanged, baselinePlotter_, &Plotter::setVisualDataRect);
  connect(baselinePlotter_, &Plotter::visualDataRectChanged, originalPlotter_, &Plotter::setVisualDataRect);
  QMetaObject::connectSlotsByName(this);
}

BaselineRemovalPage::~BaselineRemovalPage() = default;

void BaselineRemovalPage::buildForm() {
  setObjectName("BaselineRemovalPage");
  resize(675, 508);
  setWindowTitle("WizardPage");
  setTitle(tr("Baseline removal"));
  setSubTitle(tr("Select baseline removal parameters and preview the corresponding results."));
  auto* column = new QVBoxLayout(this);

  auto* sourceRow = new QHBoxLayout();
  auto* label = new QLabel(tr("Selected spectrum"), this);
  label->setObjectName("label");
  sourceRow->addWidget(label);
  qsxComboBox_ = new QComboBox(this);
  qsxComboBox_->setObjectName("qsxComboBox");
  qsxComboBox_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  sourceRow->addWidget(qsxComboBox_);
  spectrumSpinBox_ = new QSpinBox(this);
  spectrumSpinBox_->setObjectName("spectrumSpinBox");
  spectrumSpinBox_->setPrefix(tr("Spectrum "));
  // Positions count from 0, so the first spectrum must be reachable.
  spectrumSpinBox_->setRange(0, 100);
  sourceRow->addWidget(spectrumSpinBox_);
  sourceRow->addStretch(1);
  column->addLayout(sourceRow);

  auto* zoomRow = new QHBoxLayout();
  resetZoomButton_ = baselineRemovalPageToolButton(this, "resetZoomButton", ":/Toolbars/ZoomReset");
  zoomRow->addWidget(resetZoomButton_);
  zoomToSelection_ = baselineRemovalPageToolButton(this, "zoomToSelection", ":/Toolbars/ZoomIn");
  zoomRow->addWidget(zoomToSelection_);
  zoomRow->addStretch(1);
  column->addLayout(zoomRow);

  originalPlotter_ = new Plotter(this);
  originalPlotter_->setObjectName("originalPlotter");
  originalPlotter_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  column->addWidget(originalPlotter_, 1);

  auto* algorithmRow = new QHBoxLayout();
  auto* label2 = new QLabel(tr("Baseline removal algorithm"), this);
  label2->setObjectName("label_2");
  algorithmRow->addWidget(label2);
  baselineRemovalComboBox_ = new QComboBox(this);
  baselineRemovalComboBox_->setObjectName("baselineRemovalComboBox");
  for (const auto type : {BaselineType::Convolution, BaselineType::TopHat, BaselineType::None}) {
    baselineRemovalComboBox_->addItem(QString::fromStdString(importproject::toString(type)), static_cast<int>(type));
  }
  algorithmRow->addWidget(baselineRemovalComboBox_);
  auto* label3 = new QLabel(tr("Peak width:"), this);
  label3->setObjectName("label_3");
  algorithmRow->addWidget(label3);
  widthSpinBox_ = new QSpinBox(this);
  widthSpinBox_->setObjectName("widthSpinBox");
  widthSpinBox_->setRange(1, 1000);
  widthSpinBox_->setValue(200);
  algorithmRow->addWidget(widthSpinBox_);
  auto* label5 = new QLabel(tr("Narrow"), this);
  label5->setObjectName("label_5");
  algorithmRow->addWidget(label5);
  peakWidthSlider_ = new QSlider(Qt::Horizontal, this);
  peakWidthSlider_->setObjectName("peakWidthSlider");
  peakWidthSlider_->setRange(1, 1000);
  peakWidthSlider_->setValue(200);
  peakWidthSlider_->setTracking(true);
  peakWidthSlider_->setTickPosition(QSlider::NoTicks);
  algorithmRow->addWidget(peakWidthSlider_, 1);
  auto* label4 = new QLabel(tr("Wide"), this);
  label4->setObjectName("label_4");
  algorithmRow->addWidget(label4);
  resetButton_ = new QPushButton(this);
  resetButton_->setObjectName("resetButton");
  resetButton_->setIcon(QIcon(":/Toolbars/Clear"));
  resetButton_->setToolTip(tr("Reset to default"));
  algorithmRow->addWidget(resetButton_);
  column->addLayout(algorithmRow);

  baselinePlotter_ = new Plotter(this);
  baselinePlotter_->setObjectName("baselinePlotter");
  baselinePlotter_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  column->addWidget(baselinePlotter_, 1);
}

void BaselineRemovalPage::initializePage() {
  // The common axis may have changed on the binning page.
  previewValid_ = false;
  fillSourceComboBox();
  on_resetZoomButton_clicked();
  {
    const QSignalBlocker block(baselineRemovalComboBox_);
    switch (model_->getMassAxisDefinition().getType()) {
      case algorithms::CONSTANT:
      case algorithms::SQUARE:
        baselineRemovalComboBox_->setCurrentIndex(baselineRemovalComboBox_->findData(static_cast<int>(BaselineType::None)));
        break;
      case algorithms::LINEAR:
        baselineRemovalComboBox_->setCurrentIndex(
            baselineRemovalComboBox_->findData(static_cast<int>(BaselineType::Convolution)));
        break;
    }
  }
  on_baselineRemovalComboBox_currentTextChanged(baselineRemovalComboBox_->currentText());
}

bool BaselineRemovalPage::validatePage() {
  baselineRemovalPageLog().info() << "Setting BaselineRemoval";
  return true;
}

void BaselineRemovalPage::fillSourceComboBox() {
  qsxComboBox_->clear();
  for (const auto id : model_->getSourceIds()) {
    qsxComboBox_->addItem(model_->getSourceName(id), QVariant::fromValue(reinterpret_cast<qulonglong>(id)));
  }
  if (qsxComboBox_->count() > 0) qsxComboBox_->setCurrentIndex(0);
}

void BaselineRemovalPage::writeParameters(int width) {
  importproject::ParameterMap parameters;
  parameters.set("sigma", static_cast<double>(width));
  parameters.set("iterations", BaselineRemovalPageIterations);
  parameters.set("filtersize", static_cast<std::int32_t>(width));
  *model_->getBaselineRemoval().getParameters() = parameters;
}

void BaselineRemovalPage::applyAlgorithmDefaults(BaselineType type) {
  const std::uint64_t points = model_->getMassAxisDefinition().getDataPoints();
  int minimum = 0;
  int maximum = 0;
  int value = 0;
  if (type == BaselineType::Convolution) {
    minimum = 1;
    maximum = static_cast<int>(std::min<std::uint64_t>(points / 50, 200));
    value = 20;
  } else if (type == BaselineType::TopHat) {
    minimum = 5;
    maximum = static_cast<int>(std::min<std::uint64_t>(points / 3, 2000));
    value = 200;
  } else {
    return;
  }
  peakWidthSlider_->setRange(minimum, maximum);
  widthSpinBox_->setRange(peakWidthSlider_->minimum(), peakWidthSlider_->maximum());
  peakWidthSlider_->setValue(value);
}

void BaselineRemovalPage::on_baselineRemovalComboBox_currentTextChanged(QString) {
  const auto type = static_cast<BaselineType>(baselineRemovalComboBox_->currentData().toInt());
  model_->getBaselineRemoval().setType(type);
  applyAlgorithmDefaults(type);
  const bool active = type != BaselineType::None;
  peakWidthSlider_->setEnabled(active);
  widthSpinBox_->setEnabled(active);
  resetButton_->setEnabled(active);
  baselinePlotter_->setEnabled(active);
  writeParameters(peakWidthSlider_->value());
  performBaselineRemoval();
}

void BaselineRemovalPage::on_peakWidthSlider_valueChanged(int value) {
  widthSpinBox_->setValue(value);
  writeParameters(value);
  performBaselineRemoval();
}

void BaselineRemovalPage::on_widthSpinBox_valueChanged(int value) {
  if (value != peakWidthSlider_->value()) peakWidthSlider_->setValue(value);
}

void BaselineRemovalPage::on_resetButton_clicked() { applyAlgorithmDefaults(model_->getBaselineRemoval().getType()); }

void BaselineRemovalPage::on_qsxComboBox_currentIndexChanged(int index) {
  if (index < 0) return;
  currentSourceId_ = reinterpret_cast<ImporterModel::SourceId>(qsxComboBox_->itemData(index).toULongLong());
  const auto spots = model_->getSpectrumIndices(currentSourceId_);
  spectrumIndices_.assign(spots.begin(), spots.end());
  const int count = static_cast<int>(spectrumIndices_.size());
  spectrumSpinBox_->setEnabled(count > 0);
  spectrumSpinBox_->setMaximum(std::max(count - 1, 0));
  const int middle = count / 2;
  if (spectrumSpinBox_->value() == middle) {
    on_spectrumSpinBox_valueChanged(middle);
  } else {
    spectrumSpinBox_->setValue(middle);
  }
  applyAlgorithmDefaults(model_->getBaselineRemoval().getType());
}

void BaselineRemovalPage::on_spectrumSpinBox_valueChanged(int spectrumIndex) {
  if (qsxComboBox_->currentIndex() < 0) {
    spectrumSpinBox_->setSuffix("");
    return;
  }
  if (spectrumIndex < 0 || spectrumIndex >= static_cast<int>(spectrumIndices_.size())) return;
  currentSpectrum_ = model_->readSpectrum(currentSourceId_, spectrumIndices_[static_cast<std::size_t>(spectrumIndex)]);
  previewValid_ = false;
  spectrumSpinBox_->setSuffix(QString(" (%0)").arg(QString::fromStdString(currentSpectrum_.spotName)));
  if (currentSpectrum_.intensities.empty()) {
    prompts().information(this, tr("Error"), tr("This Spectrum is empty"), QMessageBox::Ok);
    return;
  }
  performBaselineRemoval();
  originalPlotter_->fitYToItems();
  setOriginalLowerBoundToZero();
}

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
    if (auto rebinning = importproject::createRebinning(rebinningType)) {
      intensities = rebinning->rebin(currentSpectrum_.mzValues, currentSpectrum_.intensities, axis);
    }
    if (axis.empty() || intensities.size() != axis.size()) return;
    previewAxis_ = std::move(axis);
    previewOriginal_.resize(intensities.size());
    std::copy(intensities.begin(), intensities.end(), previewOriginal_.begin());
    originalItem_ = baselineRemovalPageCurve(previewAxis_, previewOriginal_, QColor(0, 0, 255), "Original spectrum");
    originalPlotter_->addItem(originalItem_.get());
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
    baselinePlotter_->addItem(processedItem_.get());
    const boost::numeric::ublas::vector<double> baseline = previewOriginal_ - processed;
    baselineItem_ = baselineRemovalPageCurve(previewAxis_, baseline, QColor(255, 0, 0), "Baseline");
    originalPlotter_->addItem(baselineItem_.get());
  } else {
    processedItem_.reset();
    baselineItem_.reset();
  }
}

void BaselineRemovalPage::setOriginalLowerBoundToZero() {
  DataRect visible = originalPlotter_->getVisualDataRect();
  visible.setTop(0);
  originalPlotter_->setVisualDataRect(visible);
}

void BaselineRemovalPage::on_resetZoomButton_clicked() {
  originalPlotter_->fitToItems();
  setOriginalLowerBoundToZero();
}

void BaselineRemovalPage::on_zoomToSelection_clicked() {
  const SelectionItem* selection = originalPlotter_->getSelection();
  if (selection->isEmpty()) return;
  const auto range = selection->getRange();
  const DataRect visible = originalPlotter_->getVisualDataRect();
  originalPlotter_->setVisualDataRect(DataRect(static_cast<float>(range.lower()), 0,
                                               static_cast<float>(range.upper() - range.lower()), visible.bottom()));
}

void BaselineRemovalPage::onOriginalPlotterSelectionChanged() {
  baselinePlotter_->getSelection()->setIntervals(originalPlotter_->getSelection()->getIntervals());
}

void BaselineRemovalPage::onBaselinePlotterSelectionChanged() {
  originalPlotter_->getSelection()->setIntervals(baselinePlotter_->getSelection()->getIntervals());
}
