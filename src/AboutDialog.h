#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class AboutDialog;
}

/// The program's about box: name, version, build time, the toolkit's version with its own
/// about box, the update framework's check and the end-user agreement.
class AboutDialog : public QDialog {
  Q_OBJECT

public:
  explicit AboutDialog(QWidget* parent = nullptr);
  ~AboutDialog() override;

public Q_SLOTS:
  void on_updateButton_clicked();
  void on_qtLicenseButton_clicked();

private:
  std::unique_ptr<Ui::AboutDialog> ui_;
};
