/*
 * Lays out a dialog with the two report tables, passes one context to both, and can be cut down to
 * a single tab. The tables come from the generated form, so they exist from construction on, and
 * the getters hand out pointers that the dialog keeps owning.
 */
#include "ReportTable/TableDialog.h"

#include <QTabWidget>

#include "Common/WindowFlags.h"
#include "ReportTable/MzReportTable/MzReportTable.h"
#include "ReportTable/RegionReportTable/RegionReportTable.h"
#include "ReportTable/ReportTableContext.h"
#include "ui_TableDialog.h"

TableDialog::TableDialog(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TableDialog>()) {
  ui_->setupUi(this);
  setWindowFlags(withoutContextHelpButton(windowFlags()));
  if (parent) {
    const QWidget* window = parent->window();
    const QRect frame = window->frameGeometry();
    const QRect client = window->rect();
    const QRect own = rect();
    // The frame gives the screen position and the client rectangle the middle: for a client 800
    // pixels wide and an own width of 400, x is frame.x() + 399 - 199, so 200 pixels in.
    move(frame.x() + (client.left() + client.right()) / 2 - (own.left() + own.right()) / 2,
         frame.y() + (client.top() + client.bottom()) / 2 - (own.top() + own.bottom()) / 2);
  }
}

// Defined here, where Ui::TableDialog is complete, because unique_ptr needs the full type to
// delete it.
TableDialog::~TableDialog() = default;

void TableDialog::setContext(const ReportTableContext& context) {
  ui_->mzReportTable->setContext(context);
  ui_->regionReportTable->setContext(context);
}

void TableDialog::showOnlyTab(int tab) {
  if (tab != 0 && tab != 1) return;
  ui_->Tabwidget->setCurrentIndex(tab);
  // The removed page stays a child of the tab widget's stack, hidden; it goes with the dialog.
  ui_->Tabwidget->removeTab(1 - tab);
}

QTabWidget* TableDialog::getTabWidget() const { return ui_->Tabwidget; }
MzReportTable* TableDialog::getMzReportTable() const { return ui_->mzReportTable; }
RegionReportTable* TableDialog::getRegionReportTable() const { return ui_->regionReportTable; }
