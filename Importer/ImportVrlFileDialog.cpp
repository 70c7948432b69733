#include "Importer/ImportVrlFileDialog.h"

#include <utility>

#include "Common/WindowFlags.h"

ImportVrlFileDialog::ImportVrlFileDialog(std::shared_ptr<tavri::ms::IStorage> storage, std::vector<double> massAxis,
                                         const tavri::ms::Quantity& intervalWidth, QWidget* parent)
    : QDialog(parent), storage_(std::move(storage)), massAxis_(std::move(massAxis)), intervalWidth_(intervalWidth) {
  setWindowFlags(withoutContextHelpButton(windowFlags()));
}

ImportVrlFileDialog::~ImportVrlFileDialog() = default;
