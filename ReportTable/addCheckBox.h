#pragma once

#include <QString>

class QCheckBox;
class QLayout;
class QWidget;

/// A named check box of a column dialog, appended to the layout.
QCheckBox* addCheckBox(QWidget* parent, QLayout* layout, const char* objectName, const QString& text, bool checked);
