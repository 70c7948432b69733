#pragma once

#include <QDialog>
#include <QString>

#include <memory>

#include "tavri/ms/Quantity.h"

class TavriLabModel;
namespace Ui {
class FileSettingsDialog;
}

/// The open project's m/z interval width (shown as ± half of it) with its unit, its interval
/// processing mode and its comment. Save writes the interval settings through the central model
/// and the comment into the project; Cancel writes nothing.
class FileSettingsDialog : public QDialog {
  Q_OBJECT

public:
  FileSettingsDialog(TavriLabModel& model, QWidget* parent = nullptr);
  ~FileSettingsDialog() override;

  void accept() override;

public Q_SLOTS:
  /// The width's upper limit follows the unit.
  void on_intervalWidthModeBox_currentIndexChanged(QString value);
  /// "Maximal Value on Interval" and the average bin size in Da; written only on Save.
  void on_resetButton_clicked();

private:
  /// The box rounds to its decimals: the exact value is kept for a Save without an edit.
  void showHalfWidth(double halfWidth);

  std::unique_ptr<Ui::FileSettingsDialog> ui_;
  TavriLabModel& model_;
  double exactHalfWidth_ = 0;
  double shownHalfWidth_ = 0;
};
