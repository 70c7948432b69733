#pragma once

#include <QColor>
#include <QDialog>

#include <memory>

class GeneralSettings;
class GlobalAttributeListModel;
namespace Ui {
class GeneralSettingsDialog;
}

/// Edits the general settings and the user's global attribute definitions. Save writes them
/// all; Cancel writes nothing (but a confirmed reset has already written the defaults).
class GeneralSettingsDialog : public QDialog {
  Q_OBJECT

public:
  explicit GeneralSettingsDialog(QWidget* parent = nullptr);
  ~GeneralSettingsDialog() override;

  /// Shows the stored values; values outside a box's range are shown clamped.
  void loadValues();
  void saveValues();

  void accept() override;
  void reject() override;
  /// A click on an attribute's colour swatch chooses its colour.
  bool eventFilter(QObject* watched, QEvent* event) override;

public Q_SLOTS:
  void on_resetButton_clicked();
  void on_highlightColorButton_clicked();
  // The quantiles stay at least 0.1 apart.
  void on_lowQuantileDoubleSpinBox_valueChanged(double value);
  void on_topQuantileDoubleSpinBox_valueChanged(double value);

private:
  std::unique_ptr<Ui::GeneralSettingsDialog> ui_;
  GeneralSettings* settings_;
  QColor highlightColor_;
  GlobalAttributeListModel* attributeModel_ = nullptr;
};
