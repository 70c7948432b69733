/*
 * Lets the user pick a component analysis and says which of its loadings to use. A change in the
 * object box updates the component count and the Ok button; the selection is worked out from the
 * radio buttons and the range only when asked for. The caller reads the object and the components
 * after the dialog was accepted.
 */
#include "ReportTable/MzReportTable/ComponentAnalysisColumnsDialog.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <algorithm>
#include <boost/numeric/ublas/matrix.hpp>

#include "Common/PageRangeWidget.h"
#include "Common/WindowFlags.h"
#include "Storage/StorageObjectComboBox.h"
#include "tavri/ms/ComponentAnalysis.h"
#include "tavri/ms/StorageMatrix.h"
#include "ui_ComponentAnalysisColumnsDialog.h"

ComponentAnalysisColumnsDialog::ComponentAnalysisColumnsDialog(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::ComponentAnalysisColumnsDialog>()) {
  ui_->setupUi(this);
  setWindowFlags(withoutContextHelpButton(windowFlags()));
  connect(ui_->storageObjectWidget, &StorageObjectComboBox::currentObjectChanged, this,
          &ComponentAnalysisColumnsDialog::onCurrentObjectChanged);
  // Called by hand to put the dialog into its state without an analysis, in which Ok is disabled.
  onCurrentObjectChanged(nullptr);
  ui_->rangeWidget->setEnabled(false);
  ui_->rangeWidget->setItemName(tr("loadings"));
}

ComponentAnalysisColumnsDialog::~ComponentAnalysisColumnsDialog() = default;

void ComponentAnalysisColumnsDialog::setObjects(
    const std::vector<std::shared_ptr<tavri::ms::ComponentAnalysis>>& analyses) {
  ui_->storageObjectWidget->setObjects(tavri::ms::StorageObjectPtrList(analyses.begin(), analyses.end()), nullptr);
}

std::shared_ptr<tavri::ms::ComponentAnalysis> ComponentAnalysisColumnsDialog::getCurrentObject() const {
  // Null when the box holds no object or one of another type, so callers must check.
  return std::dynamic_pointer_cast<tavri::ms::ComponentAnalysis>(ui_->storageObjectWidget->getCurrentObject());
}

StorageObjectComboBox* ComponentAnalysisColumnsDialog::getObjectBox() const { return ui_->storageObjectWidget; }

std::vector<std::uint64_t> ComponentAnalysisColumnsDialog::getSelectedComponents() const {
  std::vector<std::uint64_t> components;
  if (ui_->allRadioButton->isChecked()) {
    for (std::uint64_t k = 0; k < componentCount_; ++k) components.push_back(k);
    return components;
  }
  for (const auto page : ui_->rangeWidget->getPages(componentCount_)) {
    // Drops repeats but keeps the first place of each number: 2, 0, 2 becomes 2, 0.
    if (std::find(components.begin(), components.end(), page) == components.end()) components.push_back(page);
  }
  return components;
}

void ComponentAnalysisColumnsDialog::onCurrentObjectChanged(tavri::ms::StorageObjectPtr obj) {
  const auto analysis = std::dynamic_pointer_cast<tavri::ms::ComponentAnalysis>(obj);
  if (analysis) {
    // Each column of the base vectors is one component, so the column count is the number of
    // loadings. Without an analysis the former count stays, but Ok is then disabled.
    componentCount_ = static_cast<unsigned>(analysis->getBaseVectors().size2());
    ui_->allRadioButton->setText(tr("All %0 Loadings").replace("%0", QString::number(componentCount_)));
  }
  ui_->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(analysis != nullptr);
}

void ComponentAnalysisColumnsDialog::on_buttonBox_accepted() { accept(); }

void ComponentAnalysisColumnsDialog::on_buttonBox_rejected() { reject(); }

// The range can be edited only while its radio button is ticked.
void ComponentAnalysisColumnsDialog::on_radioButton_toggled(bool checked) { ui_->rangeWidget->setEnabled(checked); }
