#pragma once

#include <QColor>
#include <QDialog>

class GeneralSettings;
class GlobalAttributeListModel;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QPushButton;
class QSpinBox;
class QTableView;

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
  void buildForm();

  GeneralSettings* settings_;
  QColor highlightColor_;
  GlobalAttributeListModel* attributeModel_ = nullptr;

  QCheckBox* svLinearInterpolationCheckBox_;
  QDoubleSpinBox* lowQuantileDoubleSpinBox_;
  QDoubleSpinBox* topQuantileDoubleSpinBox_;
  QSpinBox* turnRateSpinBox_;
  QDoubleSpinBox* regionLineWidthSpinBox_;
  QSpinBox* plotterLineWidthBox_;
  QSpinBox* plotterFontSizeBox_;
  QPushButton* highlightColorButton_;
  QComboBox* backgroundComboBox_;
  QTableView* attributeView_;
  QCheckBox* bookmarkCheckbox_;
  QPushButton* resetButton_;
  QDialogButtonBox* buttonBox_;
};
