/*
 * Builds a dialog without widgets of its own that merely keeps the given storage and mass axis and
 * drops the context help button.
 */
#include "Importer/SpreadsheetImporterDialog.h"

#include <utility>

#include "Common/WindowFlags.h"

SpreadsheetImporterDialog::SpreadsheetImporterDialog(std::shared_ptr<tavri::ms::IStorage> storage,
                                                     std::vector<double> massAxis, QWidget* parent)
    : QDialog(parent), storage_(std::move(storage)), massAxis_(std::move(massAxis)) {
  setWindowFlags(withoutContextHelpButton(windowFlags()));
}

SpreadsheetImporterDialog::~SpreadsheetImporterDialog() = default;
