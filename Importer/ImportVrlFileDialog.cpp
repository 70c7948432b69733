#include "Importer/ImportVrlFileDialog.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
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

ImportVrlFileDialog::ImportVrlFileDialog(std::shared_ptr<tavri::ms::IStorage> storage, std::vector<double> massAxis,
                                         const tavri::ms::Quantity& intervalWidth, QWidget* parent)
    : QDialog(parent), storage_(std::move(storage)), massAxis_(std::move(massAxis)), intervalWidth_(intervalWidth) {
  buildForm();
  setWindowFlags(withoutContextHelpButton(windowFlags()));
  QMetaObject::connectSlotsByName(this);
}

ImportVrlFileDialog::~ImportVrlFileDialog() = default;

void ImportVrlFileDialog::buildForm() {
  setObjectName("ImportVrlFileDialog");
  setWindowTitle(tr("Rastovue result list importer"));
  auto* verticalLayout = new QVBoxLayout(this);
  verticalLayout->setObjectName("verticalLayout");

  auto* fileRow = new QHBoxLayout;
  fileRow->setObjectName("horizontalLayout");
  auto* fileLabel = new QLabel(tr("Rastovue result list file:"), this);
  fileLabel->setObjectName("label");
  fileRow->addWidget(fileLabel);
  fileNameLineEdit_ = new QLineEdit(this);
  fileNameLineEdit_->setObjectName("fileNameLineEdit");
  fileNameLineEdit_->setReadOnly(true);
  fileNameLineEdit_->setClearButtonEnabled(false);
  fileRow->addWidget(fileNameLineEdit_);
  auto* openButton = new QPushButton(QIcon(":/Menus/Open"), tr("Open"), this);
  openButton->setObjectName("openButton");
  fileRow->addWidget(openButton);
  verticalLayout->addLayout(fileRow);

  auto* tableRow = new QHBoxLayout;
  tableRow->setObjectName("horizontalLayout_4");
  tableRow->setSpacing(6);
  tableRow->setContentsMargins(0, -1, -1, -1);
  auto* tableView = new QTableView(this);
  tableView->setObjectName("tableView");
  table_ = new QStandardItemModel(0, 3, this);
  table_->setHorizontalHeaderLabels({tr("Minimal Mass (m/z)"), tr("Maximal Mass (m/z)"), tr("Width (Da)")});
  tableView->setModel(table_);
  tableView->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  tableView->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  tableRow->addWidget(tableView);
  verticalLayout->addLayout(tableRow);

  auto* nameRow = new QHBoxLayout;
  nameRow->setObjectName("horizontalLayout_3");
  auto* nameLabel = new QLabel(tr("m/z Intervals name:"), this);
  nameLabel->setObjectName("label_2");
  nameRow->addWidget(nameLabel);
  nameLineEdit_ = new QLineEdit(this);
  nameLineEdit_->setObjectName("nameLineEdit");
  nameLineEdit_->setPlaceholderText(tr("Enter Name here"));
  nameRow->addWidget(nameLineEdit_);
  verticalLayout->addLayout(nameRow);

  auto* buttonBox = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
  buttonBox->setObjectName("buttonBox");
  connect(buttonBox, &QDialogButtonBox::accepted, this, &ImportVrlFileDialog::accept);
  connect(buttonBox, &QDialogButtonBox::rejected, this, &ImportVrlFileDialog::reject);
  verticalLayout->addWidget(buttonBox);
}

void ImportVrlFileDialog::fillTable() {
  table_->setRowCount(0);
  for (const auto& interval : intervals_) {
    QList<QStandardItem*> row;
    for (const double value : {interval.lower(), interval.upper(), interval.upper() - interval.lower()}) {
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
  tavri::ms::MzRange::Range read;
  try {
    const tavri::ms::importer::dornet::ResultListFile file(path.toStdString());
    for (const auto& range : file.getMassRanges()) read.emplace_back(range.lower(), range.upper());
  } catch (const std::exception& e) {
    showErrorBox(this, QMessageBox::Warning, tr("Warning"),
                 tr("Could not load file: ") + QString::fromStdString(e.what()));
    return;
  }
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
  fileNameLineEdit_->setText(path);
  nameLineEdit_->setText(QFileInfo(path).completeBaseName());
}

void ImportVrlFileDialog::accept() {
  const QString name = nameLineEdit_->text().trimmed();
  if (name.isEmpty()) {
    prompts().warning(this, tr("Warning"), tr("Enter a name"));
    return;
  }
  try {
    auto intervals = intervals_;
    tavri::ms::normalizeIntervals(intervals, intervalWidth_, true);
    auto range = storage_->addMzRange(intervals, tavri::ms::ObjectName(name.toStdString()));
    range->setMetaValue("Tool/Name", "Rastovue result list importer");
    range->setMetaValue("Tool/Parameters/Source", fileNameLineEdit_->text().toStdString());
  } catch (const std::exception& e) {
    showErrorBox(this, QMessageBox::Critical, tr("Error"), QString::fromStdString(e.what()));
    return;
  }
  QDialog::accept();
}
