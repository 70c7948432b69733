/*
 * Gives the dialog a fixed object name and a translatable title.
 */
#include "src/platform/AboutDialog.h"

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AboutDialog"));
  setWindowTitle(tr("About"));
}

AboutDialog::~AboutDialog() = default;
