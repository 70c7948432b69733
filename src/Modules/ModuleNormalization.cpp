#include "src/Modules/ModuleNormalization.h"

#include <QComboBox>

#include <cstdint>
#include <string>
#include <utility>

#include "Common/CentroidAndWidthWidget.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/Modules/ModuleInputs.h"
#include "src/Modules/ModuleTask.h"
#include "tavri/Callback.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/tools/ToolNormalization.h"
#include "ui_ModuleNormalization.h"

namespace {

// Runs the normalisation tool over one peak interval.
class NormalizationTask : public ModuleTask {
public:
  explicit NormalizationTask(std::shared_ptr<tavri::ms::IStorage> storage) : ModuleTask(std::move(storage)) {}

  std::int32_t method = tavri::ms::tools::ToolNormalization::kMaximum;
  tavri::ms::MzRange::Interval interval{0.0, 0.0};

  void run() override {
    tavri::ms::tools::ToolNormalization tool(getStorage(), method, getSnapshot()->getSpectraGroups(), getResultName(),
                                             interval);
    tool.setMetaInformation(getMetaInformation());
    tool.run(callback);
    setResults(tool.getCreatedObjects());
  }
};

// What the dialog held at OK.
class NormalizationInputs : public ModuleInputs {
public:
  std::int32_t method = tavri::ms::tools::ToolNormalization::kMaximum;
  std::string methodText;
  tavri::ms::MzRange::Interval interval{0.0, 0.0};

  ModuleTask* createTask(const std::shared_ptr<tavri::ms::IStorage>& storage) const override {
    tavri::ms::MetaInformation record;
    record.enterGroup("Tool");
    record.enterGroup("Parameters");
    record.setValue("Method", methodText);
    // Six significant digits, as the record has always held them; the C locale's point.
    record.setValue("Peak mz", QStringLiteral("[%1,%2]")
                                   .arg(interval.lower(), 0, 'g', 6)
                                   .arg(interval.upper(), 0, 'g', 6)
                                   .toStdString());
    record.leaveGroup();
    record.leaveGroup();
    auto task = std::make_unique<NormalizationTask>(storage);
    task->setMetaInformation(record);
    task->method = method;
    task->interval = interval;
    return task.release();
  }
};

}  // namespace

ModuleNormalization::ModuleNormalization(TavriLabModel* model, QWidget* parent)
    : ModuleBase(Name, model, parent), ui_(std::make_unique<Ui::ModuleNormalization>()) {
  setDataVisible(false);
  setNormalizationVisible(false);
  setIntervalWidthVisible(false);
  setResultNameVisible(false);
  QWidget rows;
  ui_->setupUi(&rows);
  addRowsFrom(nullptr, ui_->parameterRows);
  // The bits of the tool's methods, one per entry.
  const std::int32_t methods[] = {tavri::ms::tools::ToolNormalization::kTotalIonCount,
                                  tavri::ms::tools::ToolNormalization::kRootMeanSquare,
                                  tavri::ms::tools::ToolNormalization::kMedian,
                                  tavri::ms::tools::ToolNormalization::kMaximum};
  for (int row = 0; row < ui_->methodBox->count(); ++row) ui_->methodBox->setItemData(row, methods[row]);
  ui_->methodBox->setCurrentIndex(ui_->methodBox->findData(tavri::ms::tools::ToolNormalization::kMaximum));
}

ModuleNormalization::~ModuleNormalization() = default;

void ModuleNormalization::refreshInputs() {
  const tavri::ms::Quantity half = model_->getIntervalWidth() * 0.5;
  const auto& axis = model_->getSpectraGroupModel().getMassAxis();
  // The tool takes the peak as typed: any width whose interval holds a bin will do, though the
  // project's width (two bins, as a new project has it) may ask for more.
  ui_->peakWidget->setMinimalIntervalWidth(CentroidAndWidthWidget::narrowedToHoldABin(half, axis));
  ui_->peakWidget->setWidth(half);
  ui_->peakWidget->setMzPrecision(model_->getDisplayPrecision());
  // The peak is one of the data's m/z values: one outside its mass axis is refused as typed.
  ui_->peakWidget->setMassAxis(axis);
}

bool ModuleNormalization::validate(tavri::Callback& reporter) {
  if (!ui_->peakWidget->hasValue()) {
    markInvalid(ui_->peakWidget, true, tr("Enter the m/z value of the peak under \"%1\"").arg(rowLabelOf(ui_->peakWidget)));
    reporter.finished();
    return false;
  }
  markInvalid(ui_->peakWidget, false);
  setResultName((ui_->methodBox->currentText() + " " + ui_->peakWidget->getText()).toStdString());
  return true;
}

std::unique_ptr<ModuleInputs> ModuleNormalization::collectInputs() {
  auto inputs = std::make_unique<NormalizationInputs>();
  inputs->method = ui_->methodBox->currentData().toInt();
  inputs->methodText = ui_->methodBox->currentText().toStdString();
  inputs->interval = ui_->peakWidget->getInterval();
  return inputs;
}
