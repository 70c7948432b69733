/*
 * Turns pasted or loaded numbers into an m/z range of the storage. Both inputs run through
 * pullValues, which refills values_ and the visible list, while source_ records where the numbers
 * came from and later becomes metadata of the range. Save stays disabled until there is a
 * non-blank name and at least one value. Saving then compares the values with massAxis_, may ask
 * to truncate them, writes the range and closes the dialog.
 */
#include "Importer/Spreadsheet/SpreadsheetImporterDialog.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <boost/numeric/interval.hpp>

#include <algorithm>
#include <exception>
#include <sstream>
#include <utility>

#include "Common/WindowFlags.h"
#include "Common/prompts/Prompts.h"
#include "Common/showErrorBox.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MzIntervals.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/Quantity.h"
#include "tavri/utils/csv/ParseAllHandler.h"
#include "tavri/utils/csv/Parser.h"
#include "ui_SpreadsheetImporterDialog.h"

namespace {

// Tried in this order; on a tie the earlier separator wins.
const char SpreadsheetImporterSeparators[] = {' ', ',', '\t', ';'};

}  // namespace

SpreadsheetImporterDialog::SpreadsheetImporterDialog(std::shared_ptr<tavri::ms::IStorage> storage,
                                                     std::vector<double> massAxis, QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::SpreadsheetImporterDialog>()),
      storage_(std::move(storage)),
      massAxis_(std::move(massAxis)),
      source_("Clipboard") {
  // The generated setupUi connects the on_..._clicked slots by name, so renaming a button or its
  // slot breaks the link without a compile error.
  ui_->setupUi(this);
  setWindowFlags(withoutContextHelpButton(windowFlags()));
  ui_->saveButton->setEnabled(false);
  installEventFilter(this);
  connect(ui_->objectName, &QLineEdit::textChanged, this, &SpreadsheetImporterDialog::checkIfAcceptable);
  const QAbstractItemModel* values = ui_->listWidget->model();
  // The list signals only trigger the check, which reads values_ and not the rows; values_ must
  // therefore be up to date before the list is changed.
  connect(values, &QAbstractItemModel::rowsInserted, this, &SpreadsheetImporterDialog::checkIfAcceptable);
  connect(values, &QAbstractItemModel::modelReset, this, &SpreadsheetImporterDialog::checkIfAcceptable);
}

// Members such as ui_ are destroyed before the QDialog base deletes the child widgets, so a late
// call of checkIfAcceptable would use a released pointer.
SpreadsheetImporterDialog::~SpreadsheetImporterDialog() {
  // The list's model resets while the children go, after the Save button is gone.
  disconnect(ui_->listWidget->model(), nullptr, this, nullptr);
}

// Sees the key presses that reach the dialog itself; a paste handled by a focused child, such as
// the name field, does not get here. The event is passed on afterwards, not swallowed.
bool SpreadsheetImporterDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == this && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
    on_pasteValuesFromClipboard_clicked();
  }
  return QDialog::eventFilter(watched, event);
}

void SpreadsheetImporterDialog::checkIfAcceptable() {
  ui_->saveButton->setEnabled(!ui_->objectName->text().trimmed().isEmpty() && !values_.empty());
}

bool SpreadsheetImporterDialog::pullValues(const std::string& text) {
  std::vector<double> best;
  // The separator is guessed by trial: the whole text is parsed once for each, and the run
  // yielding the most numbers wins, duplicates included.
  for (const char separator : SpreadsheetImporterSeparators) {
    std::istringstream input(text);
    tavri::utils::csv::ParseAllHandler<double> handler;
    tavri::utils::csv::Parser(input, handler, separator).parse();
    if (handler.getValues().size() > best.size()) best = handler.getValues();
  }
  std::sort(best.begin(), best.end());
  // unique drops only neighbours that are exactly equal, hence the sort before it: 500.2, 300.1,
  // 500.2 becomes 300.1, 500.2. Values differing beyond the sixth decimal both stay, though the
  // list shows them alike.
  best.erase(std::unique(best.begin(), best.end()), best.end());
  values_ = std::move(best);
  ui_->listWidget->clear();
  for (const double value : values_) ui_->listWidget->addItem(QString::number(value, 'f', 6));
  checkIfAcceptable();
  return !values_.empty();
}

void SpreadsheetImporterDialog::on_loadFromCsvButton_clicked() {
  const QString path =
      prompts().getOpenFileName(this, tr("Open CSV file"), QString(), tr("CSV File(*.csv);;Any File(*.*)"));
  // A cancelled choice keeps what was read before.
  if (path.isEmpty()) return;
  QFile file(path);
  QByteArray content;
  if (file.open(QIODevice::ReadOnly | QIODevice::Text)) content = file.readAll();
  // Name and source change only when numbers were found. For "run.1.csv" the proposed name is
  // "run.1", since only the last suffix is cut.
  if (pullValues(content.toStdString())) {
    ui_->objectName->setText(QFileInfo(path).completeBaseName());
    source_ = path;
  }
}

void SpreadsheetImporterDialog::on_pasteValuesFromClipboard_clicked() {
  pullValues(QApplication::clipboard()->text().toStdString());
  source_ = "Clipboard";
}

void SpreadsheetImporterDialog::on_cancelButton_clicked() { reject(); }

void SpreadsheetImporterDialog::on_saveButton_clicked() {
  tavri::ms::MzRange::Range intervals;
  for (const double value : values_) intervals.emplace_back(value, value);
  // 0 lets the intervals through unchanged, 1 offers truncation and 2 refuses; without a mass axis
  // nothing can match, so that counts as 2.
  const int fit = massAxis_.empty() ? 2 : tavri::ms::classifyIntervalsAgainstMassAxis(intervals, massAxis_);
  if (fit == 1) {
    const auto answer = prompts().warning(
        this, tr("Warning"),
        tr("The given m/z intervals are not compatible, but can be truncated to be compatible. Truncate m/z intervals?"),
        QMessageBox::Ok | QMessageBox::Cancel);
    if (answer != QMessageBox::Ok) return;
    intervals = tavri::ms::filterIntervalsInMassAxis(intervals, massAxis_);
  } else if (fit == 2) {
    prompts().critical(this, tr("Error"), tr("The given m/z intervals are not compatible with this data set."),
                          QMessageBox::Ok);
    return;
  }
  // Building the name and writing to the storage may throw; the error is shown and the dialog
  // stays open with its values.
  try {
    tavri::ms::normalizeIntervals(intervals, tavri::ms::Quantity(), true);
    auto range = storage_->addMzRange(intervals, tavri::ms::ObjectName(ui_->objectName->text().toStdString()));
    range->setMetaValue("Tool/Name", "Spreadsheet importer");
    range->setMetaValue("Tool/Parameters/Source", source_.toStdString());
  } catch (const std::exception& e) {
    showErrorBox(this, QMessageBox::Critical, tr("Error"), QString::fromStdString(e.what()));
    return;
  }
  accept();
}
