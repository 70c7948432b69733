#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class SourcePreferenceDialog;
}

/// Asks how an acquisition sequence is to be opened; the caller offers the options and reads
/// the chosen text when the dialog was accepted.
class SourcePreferenceDialog : public QDialog {
  Q_OBJECT

public:
  explicit SourcePreferenceDialog(QWidget* parent);
  ~SourcePreferenceDialog() override;

  /// The first option added is the current one.
  void addOption(const QString& text);
  QString currentOption() const;

private:
  std::unique_ptr<Ui::SourcePreferenceDialog> ui_;
};
