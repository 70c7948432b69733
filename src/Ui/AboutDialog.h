#pragma once

class QDialog;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class QTextEdit;

namespace Ui {

/// The about box's form, with placeholder texts the dialog replaces.
class AboutDialog {
public:
  QLabel* IconLabel;
  QLabel* applicationNameLabel;
  QLabel* versionLabel;
  QLabel* buildDateLabel;
  QLabel* qtVersionLabel;
  QPushButton* qtLicenseButton;
  QLabel* noticeLabel;
  QPushButton* updateButton;
  QTextEdit* textEdit;
  QLabel* bottomNoticeLabel;
  QDialogButtonBox* buttonBox;

  /// Builds the form on the dialog and connects the dialog's on_<object>_<signal> slots.
  void setupUi(QDialog* dialog);
};

}  // namespace Ui
