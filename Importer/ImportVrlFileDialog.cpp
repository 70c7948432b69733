/*
 * Reads the mass ranges of a result list file, checks them against the mass axis it was given,
 * lists them in a table and stores them as a named m/z range. Data moves in two stages. Opening a
 * file replaces the held intervals only once they are read and found compatible or truncated.
 * Accepting then widens a copy of them and adds that to the storage. A failure in either stage is
 * reported in a box and leaves the dialog open with its intervals unchanged.
 */
#include "Importer/ImportVrlFileDialog.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <boost/numeric/interval.hpp>

#include <exception>
#include <string>
#include <utility>

#include "Common/FileDialogs.h"
#include "Common/WindowFlags.h"
#include "Common/prompts/Prompts.h"
#include "Common/showErrorBox.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MzIntervals.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/importer/dornet/ResultListFile.h"
#include "ui_ImportVrlFileDialog.h"

// The table model is a child of the dialog, so Qt deletes it and the raw pointer needs no cleanup.
ImportVrlFileDialog::ImportVrlFileDialog(std::shared_ptr<tavri::ms::IStorage> storage, std::vector<double> massAxis,
                                         const tavri::ms::Quantity& intervalWidth, QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::ImportVrlFileDialog>()),
      storage_(std::move(storage)),
      massAxis_(std::move(massAxis)),
      intervalWidth_(intervalWidth),
      table_(new QStandardItemModel(0, 3, this)) {
  // Besides building the widgets, setupUi connects on_openButton_clicked by its name, so renaming
  // the button or the slot alone silently cuts the connection.
  ui_->setupUi(this);
  table_->setHorizontalHeaderLabels({tr("Minimal Mass (m/z)"), tr("Maximal Mass (m/z)"), tr("Width (Da)")});
  ui_->tableView->setModel(table_);
  ui_->tableView->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  ui_->tableView->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  setWindowFlags(withoutContextHelpButton(windowFlags()));
}

ImportVrlFileDialog::~ImportVrlFileDialog() = default;

void ImportVrlFileDialog::fillTable() {
  // Dropping the rows keeps the header labels set in the constructor, which clear() would remove
  // too.
  table_->setRowCount(0);
  for (const auto& interval : intervals_) {
    QList<QStandardItem*> row;
    for (const double value : {interval.lower(), interval.upper(), interval.upper() - interval.lower()}) {
      // Seven significant digits, for display only: 1234.56789 is shown as 1234.568, while
      // intervals_ keeps the full value.
      auto* item = new QStandardItem(QString::number(value, 'g', 7));
      item->setEditable(false);
      row << item;
    }
    table_->appendRow(row);
  }
}

void ImportVrlFileDialog::on_openButton_clicked() {
  const QString path =
      getOpenFileNameWithLastDir(this, tr("Select result list file"), QString(), tr("Rastovue result list (*.vrl);;"));
  if (path.isEmpty()) return;
  // Collected in a local list, so that a read error or a refusal below leaves the intervals of an
  // earlier file in place.
  tavri::ms::MzRange::Range read;
  try {
    const tavri::ms::importer::dornet::ResultListFile file(path.toStdString());
    for (const auto& range : file.getMassRanges()) read.emplace_back(range.lower(), range.upper());
  } catch (const std::exception& e) {
    showErrorBox(this, QMessageBox::Warning, tr("Warning"),
                 tr("Could not load file: ") + QString::fromStdString(e.what()));
    return;
  }
  // 0 means the intervals fit as they are, 1 that they fit after truncation, 2 that they cannot be
  // used. Without a mass axis there is nothing to fit to, so every file counts as 2.
  const int fit = massAxis_.empty() ? 2 : tavri::ms::classifyIntervalsAgainstMassAxis(read, massAxis_);
  if (fit == 1) {
    const auto answer = prompts().warning(this, tr("Warning"),
                                             tr("The m/z intervals in ") + path +
                                                 tr(" are not compatible, but can be truncated to be compatible. "
                                                    "Truncate m/z intervals?"),
                                             QMessageBox::Ok | QMessageBox::Cancel);
    if (answer != QMessageBox::Ok) return;
    read = tavri::ms::filterIntervalsInMassAxis(read, massAxis_);
  } else if (fit == 2) {
    prompts().critical(this, tr("Error"),
                          tr("The m/z intervals in ") + path + tr(" are not compatible with this data set."),
                          QMessageBox::Ok);
    return;
  }
  // Path and name change only together with the intervals, so that Save never stores earlier
  // intervals under a rejected file's name and source.
  intervals_ = std::move(read);
  fillTable();
  ui_->fileNameLineEdit->setText(path);
  ui_->nameLineEdit->setText(QFileInfo(path).completeBaseName());
}

void ImportVrlFileDialog::accept() {
  const QString name = ui_->nameLineEdit->text().trimmed();
  if (name.isEmpty()) {
    prompts().warning(this, tr("Warning"), tr("Enter a name"));
    return;
  }
  try {
    // Normalizing works on a copy. If storing fails, the user can correct the name and accept
    // again, and the widening starts from the intervals as read, not from already widened ones.
    auto intervals = intervals_;
    tavri::ms::normalizeIntervals(intervals, intervalWidth_, true);
    auto range = storage_->addMzRange(intervals, tavri::ms::ObjectName(name.toStdString()));
    range->setMetaValue("Tool/Name", "Rastovue result list importer");
    range->setMetaValue("Tool/Parameters/Source", ui_->fileNameLineEdit->text().toStdString());
  } catch (const std::exception& e) {
    showErrorBox(this, QMessageBox::Critical, tr("Error"), QString::fromStdString(e.what()));
    return;
  }
  // Reached only once the range and its meta values are stored; the earlier returns keep the
  // dialog open for another try.
  QDialog::accept();
}
