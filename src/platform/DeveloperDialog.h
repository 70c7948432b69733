#pragma once

#include <QDialog>

/// Stand-in for the developers' test dialog: an empty dialog.
class DeveloperDialog : public QDialog {
  Q_OBJECT

public:
  explicit DeveloperDialog(QWidget* parent = nullptr);
  ~DeveloperDialog() override;
};
