#pragma once

#include <QDialog>

/// Stand-in for the program's about box: an empty dialog titled "About".
class AboutDialog : public QDialog {
  Q_OBJECT

public:
  explicit AboutDialog(QWidget* parent = nullptr);
  ~AboutDialog() override;
};
