#include "ReportTable/MzReportTable/SelectSingleSpectrumDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QListWidget>
#include <QMessageBox>
#include <QVBoxLayout>
#include <limits>

#include "Common/WindowFlags.h"
#include "Common/prompts/Prompts.h"
#include "ReportTable/addCheckBox.h"

SelectSingleSpectrumDialog::SelectSingleSpectrumDialog(const std::vector<std::uint64_t>& spots, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui>()) {
  setupUi();
  for (std::size_t i = 0; i < spots.size(); ++i) {
    if (spots[i] == std::numeric_limits<std::uint64_t>::max()) continue;
    auto* item = new QListWidgetItem(QString("Spectrum: %0").replace("%0", QString::number(spots[i])));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    item->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(spots[i]));
    ui_->spectrumListWidget->insertItem(static_cast<int>(i), item);
  }
}

SelectSingleSpectrumDialog::~SelectSingleSpectrumDialog() = default;

void SelectSingleSpectrumDialog::setupUi() {
  setObjectName("SelectSingleSpectrumDialog");
  resize(400, 408);
  setWindowTitle(tr("Select Spectra"));
  auto* verticalLayout = new QVBoxLayout(this);
  verticalLayout->setObjectName("verticalLayout");
  ui_->spectrumListWidget = new QListWidget(this);
  ui_->spectrumListWidget->setObjectName("spectrumListWidget");
  verticalLayout->addWidget(ui_->spectrumListWidget);
  ui_->groupBox = new QGroupBox(tr("Select Columns"), this);
  ui_->groupBox->setObjectName("groupBox");
  auto* boxLayout = new QVBoxLayout(ui_->groupBox);
  boxLayout->setObjectName("verticalLayout_2");
  ui_->intensityCheckBox =
      addCheckBox(ui_->groupBox, boxLayout, "intensityCheckBox", tr("Maximum intensity in interval"), true);
  ui_->mzcheckBox = addCheckBox(ui_->groupBox, boxLayout, "mzcheckBox", tr("m/z at maximum"), true);
  ui_->aucCheckBox = addCheckBox(ui_->groupBox, boxLayout, "aucCheckBox", tr("Area under curve"), false);
  verticalLayout->addWidget(ui_->groupBox);
  ui_->buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
  ui_->buttonBox->setObjectName("buttonBox");
  verticalLayout->addWidget(ui_->buttonBox);
  connect(ui_->buttonBox, &QDialogButtonBox::accepted, this, &SelectSingleSpectrumDialog::accept);
  connect(ui_->buttonBox, &QDialogButtonBox::rejected, this, &SelectSingleSpectrumDialog::reject);
  QMetaObject::connectSlotsByName(this);
  setWindowFlags(withoutContextHelpButton(windowFlags()));
}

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
