/*
 * Shows a combo box that the caller fills through addOption before running the dialog;
 * currentOption returns the displayed text, so callers compare it with the strings they added.
 */
#include "Importer/SourcePreferenceDialog.h"

#include <QComboBox>

#include "Common/WindowFlags.h"
#include "ui_SourcePreferenceDialog.h"

SourcePreferenceDialog::SourcePreferenceDialog(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::SourcePreferenceDialog>()) {
  ui_->setupUi(this);
  setWindowFlags(withoutContextHelpButton(windowFlags()));
}

SourcePreferenceDialog::~SourcePreferenceDialog() = default;

void SourcePreferenceDialog::addOption(const QString& text) { ui_->comboBox->addItem(text); }

QString SourcePreferenceDialog::currentOption() const { return ui_->comboBox->currentText(); }
