#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class DeveloperDialog;
}

/// The developers' test bench: a page-range widget to try, and a button that loads and
/// releases the raw-spectra reader once.
class DeveloperDialog : public QDialog {
  Q_OBJECT

public:
  explicit DeveloperDialog(QWidget* parent = nullptr);
  ~DeveloperDialog() override;

public Q_SLOTS:
  void on_buttonBox_accepted();
  void on_buttonBox_rejected();
  void on_spawnOxraButton_clicked();

private:
  std::unique_ptr<Ui::DeveloperDialog> ui_;
};
