/*
 * Lists the given spots as checkable rows and returns the ticked ones. Each row carries its spot
 * number as item data, and getSelectedSpots reads it from there, so the row text is for display
 * only. If no valid spot is passed in, the list stays empty and accept can never succeed, which
 * leaves cancelling as the way out.
 */
#include "ReportTable/MzReportTable/SelectSingleSpectrumDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QMessageBox>
#include <limits>

#include "Common/WindowFlags.h"
#include "Common/prompts/Prompts.h"
#include "ui_SelectSingleSpectrumDialog.h"

SelectSingleSpectrumDialog::SelectSingleSpectrumDialog(const std::vector<std::uint64_t>& spots, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::SelectSingleSpectrumDialog>()) {
  ui_->setupUi(this);
  setWindowFlags(withoutContextHelpButton(windowFlags()));
  for (std::size_t i = 0; i < spots.size(); ++i) {
    if (spots[i] == std::numeric_limits<std::uint64_t>::max()) continue;
    auto* item = new QListWidgetItem(QString("Spectrum: %0").replace("%0", QString::number(spots[i])));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // Setting a check state is what makes the box appear; the flag alone does not show one.
    item->setCheckState(Qt::Unchecked);
    item->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(spots[i]));
    // After a skipped spot, i is past the end of the list and QListWidget appends instead. With
    // the spots 5, invalid, 9, the 9 is inserted at 2 but lands in row 1, so a row number is no
    // index into spots.
    ui_->spectrumListWidget->insertItem(static_cast<int>(i), item);
  }
}

SelectSingleSpectrumDialog::~SelectSingleSpectrumDialog() = default;

std::vector<std::uint64_t> SelectSingleSpectrumDialog::getSelectedSpots() const {
  std::vector<std::uint64_t> spots;
  for (int row = 0; row < ui_->spectrumListWidget->count(); ++row) {
    const auto* item = ui_->spectrumListWidget->item(row);
    if (item->checkState() == Qt::Checked) spots.push_back(item->data(Qt::UserRole).toULongLong());
  }
  return spots;
}

QCheckBox* SelectSingleSpectrumDialog::getIntensityCheckBox() const { return ui_->intensityCheckBox; }
QCheckBox* SelectSingleSpectrumDialog::getMzCheckBox() const { return ui_->mzcheckBox; }
QCheckBox* SelectSingleSpectrumDialog::getAucCheckBox() const { return ui_->aucCheckBox; }
QListWidget* SelectSingleSpectrumDialog::getSpectrumList() const { return ui_->spectrumListWidget; }

void SelectSingleSpectrumDialog::accept() {
  if (!ui_->intensityCheckBox->isChecked() && !ui_->mzcheckBox->isChecked() && !ui_->aucCheckBox->isChecked()) {
    prompts().information(this, tr("Information"), tr("Select at least one column"), QMessageBox::Ok);
    return;
  }
  if (getSelectedSpots().empty()) {
    prompts().information(this, tr("Information"), tr("Select at least one spectrum"), QMessageBox::Ok);
    return;
  }
  QDialog::accept();
}
