/*
 * Builds a small modal dialog around one name field, with an optional info line above it, and lets
 * OK through only when the name has visible characters.
 */
#include "src/Plotter/SaveMzIntervalsDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

SaveMzIntervalsDialog::SaveMzIntervalsDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SaveMzIntervalsDialog"));
  setModal(true);
  setMinimumWidth(400);
  auto* layout = new QVBoxLayout(this);
  infoLabel_ = new QLabel(this);
  infoLabel_->setObjectName(QStringLiteral("infoLabel"));
  infoLabel_->setVisible(false);
  layout->addWidget(infoLabel_);
  nameEdit_ = new QLineEdit(this);
  nameEdit_->setObjectName(QStringLiteral("nameEdit"));
  layout->addWidget(nameEdit_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // OK is routed to the override below, so the name check runs before the dialog closes.
  connect(buttons, &QDialogButtonBox::accepted, this, &SaveMzIntervalsDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &SaveMzIntervalsDialog::reject);
  layout->addWidget(buttons);
}

void SaveMzIntervalsDialog::setInfoText(const QString& text) {
  infoLabel_->setText(text);
  infoLabel_->setVisible(!text.isEmpty());
}

// A placeholder is only a hint: getName does not return it, so accept still refuses the field
// until something is typed.
void SaveMzIntervalsDialog::setNamePlaceholderText(const QString& text) { nameEdit_->setPlaceholderText(text); }

void SaveMzIntervalsDialog::setName(const QString& name) { nameEdit_->setText(name); }

QString SaveMzIntervalsDialog::getName() const { return nameEdit_->text(); }

void SaveMzIntervalsDialog::saveMetaInformation(const tavri::ms::StorageObjectPtr& /*object*/) const {}

void SaveMzIntervalsDialog::accept() {
  // Trimming is for the check only. A name of three blanks is refused, while " a " passes and
  // getName returns it with its blanks.
  if (getName().trimmed().isEmpty()) {
    QMessageBox::critical(this, tr("Warning"), tr("Specify a name"), QMessageBox::Ok);
    return;
  }
  QDialog::accept();
}
