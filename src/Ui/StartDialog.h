#pragma once

class QCommandLinkButton;
class QDialog;
class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace Ui {

/// The start dialog's form: top bar, header, the actions on the left and the recent files on
/// the right, with the object names the dialog's slots connect to by name.
class StartDialog {
public:
  QWidget* topBar;
  QPushButton* exitLinkButton;
  QPushButton* closeLinkButton;
  QFrame* upperHLine;
  QWidget* header;
  QPushButton* tavriLinkButton;
  QLabel* welcomeLabel;
  QFrame* lowerHLine;
  QVBoxLayout* leftVerticalLayout;
  QLabel* label_2;
  QCommandLinkButton* openLinkButton;
  QCommandLinkButton* importLinkButton;
  QCommandLinkButton* batchImportLinkButton;
  QCommandLinkButton* resourceLinkButton;
  QCommandLinkButton* helpLinkButton;
  QCommandLinkButton* updateLinkButton;
  QFrame* vLine;
  QVBoxLayout* rightVerticalLayout;
  QLabel* label;

  /// Builds the form on the dialog and connects the dialog's on_<object>_<signal> slots.
  void setupUi(QDialog* dialog);
};

}  // namespace Ui
