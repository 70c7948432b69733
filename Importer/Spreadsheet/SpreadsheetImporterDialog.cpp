#include "Importer/Spreadsheet/SpreadsheetImporterDialog.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QSplitter>
#include <QVBoxLayout>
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

namespace {

// Tried in this order; on a tie the earlier separator wins.
const char SpreadsheetImporterSeparators[] = {' ', ',', '\t', ';'};

}  // namespace

SpreadsheetImporterDialog::SpreadsheetImporterDialog(std::shared_ptr<tavri::ms::IStorage> storage,
                                                     std::vector<double> massAxis, QWidget* parent)
    : QDialog(parent), storage_(std::move(storage)), massAxis_(std::move(massAxis)), source_("Clipboard") {
  buildForm();
  setWindowFlags(withoutContextHelpButton(windowFlags()));
  saveButton_->setEnabled(false);
  installEventFilter(this);
  connect(objectName_, &QLineEdit::textChanged, this, &SpreadsheetImporterDialog::checkIfAcceptable);
  connect(listWidget_->model(), &QAbstractItemModel::rowsInserted, this, &SpreadsheetImporterDialog::checkIfAcceptable);
  connect(listWidget_->model(), &QAbstractItemModel::modelReset, this, &SpreadsheetImporterDialog::checkIfAcceptable);
  QMetaObject::connectSlotsByName(this);
}

SpreadsheetImporterDialog::~SpreadsheetImporterDialog() {
  // The list's model resets while the children go, after the Save button is gone.
  disconnect(listWidget_->model(), nullptr, this, nullptr);
}

void SpreadsheetImporterDialog::buildForm() {
  setObjectName("SpreadsheetImporterDialog");
  setWindowTitle(tr("Import from Spreadsheet"));
  auto* gridLayout = new QGridLayout(this);
  gridLayout->setObjectName("gridLayout");
  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->setObjectName("splitter");
  gridLayout->addWidget(splitter, 0, 0);

  auto* upper = new QWidget(splitter);
  upper->setObjectName("verticalLayoutWidget");
  auto* upperLayout = new QVBoxLayout(upper);
  upperLayout->setObjectName("verticalLayout_2");
  upperLayout->setContentsMargins(0, 0, 0, 0);
  auto* help = new QLabel(
      tr("You can add new m/z intervals to the data set via importing data from spreadsheets. Copy (Ctrl+C) the "
         "required values from the spreadsheet and paste (Ctrl+V) them to this window, or load the values from the "
         "CSV file. Then enter a name for the m/z intervals and select a project to store it. All non-numeric "
         "values will be ignored."),
      upper);
  help->setObjectName("label_2");
  help->setWordWrap(true);
  upperLayout->addWidget(help);
  auto* buttonRow = new QHBoxLayout;
  buttonRow->setObjectName("horizontalLayout_2");
  buttonRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  auto* load = new QPushButton(tr("Load values from CSV file"), upper);
  load->setObjectName("loadFromCsvButton");
  buttonRow->addWidget(load);
  auto* paste = new QPushButton(tr("Paste values from clipboard"), upper);
  paste->setObjectName("pasteValuesFromClipboard");
  buttonRow->addWidget(paste);
  upperLayout->addLayout(buttonRow);
  listWidget_ = new QListWidget(upper);
  listWidget_->setObjectName("listWidget");
  upperLayout->addWidget(listWidget_);

  auto* lower = new QWidget(splitter);
  lower->setObjectName("verticalLayoutWidget_2");
  auto* lowerLayout = new QVBoxLayout(lower);
  lowerLayout->setObjectName("verticalLayout_3");
  lowerLayout->setContentsMargins(0, 0, 0, 0);
  auto* nameRow = new QHBoxLayout;
  nameRow->setObjectName("horizontalLayout");
  auto* nameLabel = new QLabel(tr("m/z Intervals name"), lower);
  nameLabel->setObjectName("label_3");
  nameRow->addWidget(nameLabel);
  objectName_ = new QLineEdit(lower);
  objectName_->setObjectName("objectName");
  objectName_->setPlaceholderText(tr("Enter name here"));
  nameRow->addWidget(objectName_);
  nameRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  lowerLayout->addLayout(nameRow);
  auto* saveRow = new QHBoxLayout;
  saveRow->setObjectName("horizontalLayout_4");
  saveRow->setContentsMargins(-1, 0, -1, -1);
  saveRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  saveButton_ = new QPushButton(tr("Save"), lower);
  saveButton_->setObjectName("saveButton");
  saveRow->addWidget(saveButton_);
  auto* cancel = new QPushButton(tr("Cancel"), lower);
  cancel->setObjectName("cancelButton");
  saveRow->addWidget(cancel);
  lowerLayout->addLayout(saveRow);
}

bool SpreadsheetImporterDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == this && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
    on_pasteValuesFromClipboard_clicked();
  }
  return QDialog::eventFilter(watched, event);
}

void SpreadsheetImporterDialog::checkIfAcceptable() {
  saveButton_->setEnabled(!objectName_->text().trimmed().isEmpty() && !values_.empty());
}

bool SpreadsheetImporterDialog::pullValues(const std::string& text) {
  std::vector<double> best;
  for (const char separator : SpreadsheetImporterSeparators) {
    std::istringstream input(text);
    tavri::utils::csv::ParseAllHandler<double> handler;
    tavri::utils::csv::Parser(input, handler, separator).parse();
    if (handler.getValues().size() > best.size()) best = handler.getValues();
  }
  std::sort(best.begin(), best.end());
  best.erase(std::unique(best.begin(), best.end()), best.end());
  values_ = std::move(best);
  listWidget_->clear();
  for (const double value : values_) listWidget_->addItem(QString::number(value, 'f', 6));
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
  if (pullValues(content.toStdString())) {
    objectName_->setText(QFileInfo(path).completeBaseName());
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
  try {
    tavri::ms::normalizeIntervals(intervals, tavri::ms::Quantity(), true);
    auto range = storage_->addMzRange(intervals, tavri::ms::ObjectName(objectName_->text().toStdString()));
    range->setMetaValue("Tool/Name", "Spreadsheet importer");
    range->setMetaValue("Tool/Parameters/Source", source_.toStdString());
  } catch (const std::exception& e) {
    showErrorBox(this, QMessageBox::Critical, tr("Error"), QString::fromStdString(e.what()));
    return;
  }
  accept();
}
