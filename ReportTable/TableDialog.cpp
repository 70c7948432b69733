#include "ReportTable/TableDialog.h"

#include <utility>

#include "Common/WindowFlags.h"
#include "ReportTable/ReportTableContext.h"

TableDialog::TableDialog(QWidget* parent) : QDialog(parent) {
  setWindowFlags(withoutContextHelpButton(windowFlags()));
  setWindowTitle(tr("Report tables"));
}

TableDialog::~TableDialog() = default;

void TableDialog::setContext(std::shared_ptr<ReportTableContext> context) {
  context_ = std::move(context);
}
