/*
 * Lays out a small test dialog: a labelled page-range widget, one button below it and an OK/Cancel
 * row at the bottom. The dialog becomes the parent and owner of the widgets, and the fields only
 * point to them. Connections come last, once the children have their names.
 */
#include "src/Ui/DeveloperDialog.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "Common/PageRangeWidget.h"

namespace Ui {

void DeveloperDialog::setupUi(QDialog* dialog) {
  if (dialog->objectName().isEmpty()) dialog->setObjectName(QStringLiteral("DeveloperDialog"));
  dialog->resize(400, 300);
  dialog->setWindowTitle(QCoreApplication::translate("DeveloperDialog", "Test Dialog"));
  auto* layout = new QVBoxLayout(dialog);

  auto* row = new QHBoxLayout();
  label = new QLabel(QCoreApplication::translate("DeveloperDialog", "PageRangeEdit"), dialog);
  label->setObjectName(QStringLiteral("label"));
  widget = new PageRangeWidget(dialog);
  widget->setObjectName(QStringLiteral("widget"));
  // Only the horizontal policy changes, so the widget fills the row; its own vertical policy is
  // read back and kept.
  widget->setSizePolicy(QSizePolicy::Expanding, widget->sizePolicy().verticalPolicy());
  row->addWidget(label);
  row->addWidget(widget);
  layout->addLayout(row);

  spawnOxraButton = new QPushButton(QCoreApplication::translate("DeveloperDialog", "Spawn Oxra READER :("), dialog);
  spawnOxraButton->setObjectName(QStringLiteral("spawnOxraButton"));
  layout->addWidget(spawnOxraButton);
  // The expanding spacer takes up spare height, which keeps the button box at the bottom edge.
  layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

  buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  buttonBox->setObjectName(QStringLiteral("buttonBox"));
  buttonBox->setOrientation(Qt::Horizontal);
  layout->addWidget(buttonBox);

  QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  // Finds slots such as on_spawnOxraButton_clicked through the object names set above.
  QMetaObject::connectSlotsByName(dialog);
}

}  // namespace Ui
