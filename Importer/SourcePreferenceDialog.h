#pragma once

#include <QDialog>
#include <QString>

class QComboBox;

/// Asks how an acquisition sequence is to be opened; the caller offers the options and reads
/// the chosen text when the dialog was accepted.
class SourcePreferenceDialog : public QDialog {
  Q_OBJECT

public:
  explicit SourcePreferenceDialog(QWidget* parent);

  /// The first option added is the current one.
  void addOption(const QString& text);
  QString currentOption() const;

private:
  QComboBox* comboBox_;
};
