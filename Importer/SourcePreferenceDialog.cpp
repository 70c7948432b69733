#include "Importer/SourcePreferenceDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "Common/WindowFlags.h"

SourcePreferenceDialog::SourcePreferenceDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("SourcePreferenceDialog");
  resize(400, 130);
  setMinimumSize(400, 130);
  setWindowTitle(tr("Select Preference"));
  setWindowFlags(withoutContextHelpButton(windowFlags()));
  auto* column = new QVBoxLayout(this);
  column->setObjectName("verticalLayout");
  column->setSpacing(6);
  auto* label = new QLabel(tr("The selected data set can be opened with different options:"), this);
  label->setObjectName("label");
  label->setWordWrap(true);
  comboBox_ = new QComboBox(this);
  comboBox_->setObjectName("comboBox");
  auto* note = new QLabel(
      tr("This data set and all of the following data sets of the same type will be imported with the same option."),
      this);
  note->setObjectName("label_2");
  note->setWordWrap(true);
  auto* buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
  buttonBox->setObjectName("buttonBox");
  column->addWidget(label);
  column->addWidget(comboBox_);
  column->addWidget(note);
  column->addWidget(buttonBox);
  connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void SourcePreferenceDialog::addOption(const QString& text) { comboBox_->addItem(text); }

QString SourcePreferenceDialog::currentOption() const { return comboBox_->currentText(); }
