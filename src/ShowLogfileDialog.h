#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

/// Shows this process's log files, oldest first, and opens their folder.
/// F5 closes it; Escape does not.
class ShowLogfileDialog : public QDialog {
  Q_OBJECT

public:
  explicit ShowLogfileDialog(QWidget* parent = nullptr);
  ~ShowLogfileDialog() override;

public Q_SLOTS:
  void on_pushButton_clicked();

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  QPlainTextEdit* logEdit_;
  QPushButton* pushButton_;
};
