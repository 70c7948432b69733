#include "ReportTable/TableDialog.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "Common/WindowFlags.h"
#include "ReportTable/MzReportTable/MzReportTable.h"
#include "ReportTable/RegionReportTable/RegionReportTable.h"
#include "ReportTable/ReportTableContext.h"

namespace {

const char* const kTableDialogTabStyle =
    "QTabWidget::pane { border: 1px solid grey; position: absolute; top: -1px; background: #F0F0F0; }\n"
    "QTabBar::tab { background: #FFFFFF; border: 1px solid grey; min-width: 8ex; padding: 3px 9px 3px 9px; }\n"
    "QTabBar::tab:selected, QTabBar::tab:hover { background: #F0F0F0; }\n"
    "QTabBar::tab:selected { border-color: grey; border-bottom-color: #F0F0F0; }\n"
    "QTabBar::tab:!selected { margin-top: 2px; }\n";

}  // namespace

TableDialog::TableDialog(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui>()) {
  setupUi();
  setWindowFlags(withoutContextHelpButton(windowFlags()));
  if (parent) {
    const QWidget* window = parent->window();
    const QRect frame = window->frameGeometry();
    const QRect client = window->rect();
    const QRect own = rect();
    move(frame.x() + (client.left() + client.right()) / 2 - (own.left() + own.right()) / 2,
         frame.y() + (client.top() + client.bottom()) / 2 - (own.top() + own.bottom()) / 2);
  }
}

TableDialog::~TableDialog() = default;

void TableDialog::setupUi() {
  setObjectName("TableDialog");
  resize(996, 588);
  setWindowTitle(tr("Report tables"));
  auto* layout = new QVBoxLayout(this);
  layout->setObjectName("verticalLayout");
  ui_->tabWidget = new QTabWidget(this);
  ui_->tabWidget->setObjectName("Tabwidget");
  ui_->tabWidget->setAutoFillBackground(false);
  ui_->tabWidget->setStyleSheet(kTableDialogTabStyle);
  ui_->mzReportTable = new MzReportTable();
  ui_->mzReportTable->setObjectName("mzReportTable");
  ui_->mzReportTable->setStyleSheet(QString());
  ui_->tabWidget->addTab(ui_->mzReportTable, tr("m/z report table"));
  ui_->regionReportTable = new RegionReportTable();
  ui_->regionReportTable->setObjectName("regionReportTable");
  ui_->regionReportTable->setStyleSheet(QString());
  ui_->tabWidget->addTab(ui_->regionReportTable, tr("Region report table"));
  ui_->tabWidget->setCurrentIndex(0);
  layout->addWidget(ui_->tabWidget);
}

void TableDialog::setContext(const ReportTableContext& context) {
  ui_->mzReportTable->setContext(context);
  ui_->regionReportTable->setContext(context);
}

void TableDialog::showOnlyTab(int tab) {
  if (tab != 0 && tab != 1) return;
  ui_->tabWidget->setCurrentIndex(tab);
  // The removed page stays a child of the tab widget's stack, hidden; it goes with the dialog.
  ui_->tabWidget->removeTab(1 - tab);
}

QTabWidget* TableDialog::getTabWidget() const { return ui_->tabWidget; }
MzReportTable* TableDialog::getMzReportTable() const { return ui_->mzReportTable; }
RegionReportTable* TableDialog::getRegionReportTable() const { return ui_->regionReportTable; }
