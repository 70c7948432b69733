/*
 * Gives the dialog its object name and adds no child widgets.
 */
#include "src/platform/DeveloperDialog.h"

DeveloperDialog::DeveloperDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DeveloperDialog"));
}

DeveloperDialog::~DeveloperDialog() = default;
