#pragma once

#include <QDialog>
#include <QFileInfoList>

#include <memory>

namespace Ui {
class ShowLogfileDialog;
}

/// Shows this process's log files, oldest first, and opens their folder.
/// F5 closes it; Escape does not.
class ShowLogfileDialog : public QDialog {
  Q_OBJECT

public:
  explicit ShowLogfileDialog(QWidget* parent = nullptr);
  ~ShowLogfileDialog() override;

  /// This process's log files in the application's data folder, oldest first. Exactly this
  /// process id: "TAVRI_Lab_12_*" is not a match for process 1234.
  static QFileInfoList getLogFiles();

public Q_SLOTS:
  void on_pushButton_clicked();

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  std::unique_ptr<Ui::ShowLogfileDialog> ui_;
};
