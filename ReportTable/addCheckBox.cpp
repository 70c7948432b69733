/*
 * Builds a check box as a child of the parent widget and sets its state before the caller can
 * connect to it.
 */
#include "ReportTable/addCheckBox.h"

#include <QCheckBox>
#include <QLayout>

QCheckBox* addCheckBox(QWidget* parent, QLayout* layout, const char* objectName, const QString& text, bool checked) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(objectName);
  box->setChecked(checked);
  layout->addWidget(box);
  return box;
}
