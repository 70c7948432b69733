#pragma once

class PageRangeWidget;
class QDialog;
class QDialogButtonBox;
class QLabel;
class QPushButton;

namespace Ui {

/// The developers' test dialog's form: a page-range widget to try and the reader button.
class DeveloperDialog {
public:
  QLabel* label;
  PageRangeWidget* widget;
  QPushButton* spawnOxraButton;
  QDialogButtonBox* buttonBox;

  /// Builds the form on the dialog and connects the dialog's on_<object>_<signal> slots.
  void setupUi(QDialog* dialog);
};

}  // namespace Ui
