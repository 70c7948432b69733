#pragma once

#include <QPointer>
#include <QWidget>

class QToolButton;
class SlidableSpinBox;
class TransparencyModel;

/// Sets the transparency of one image layer in per cent and switches linear transparency.
class TransparencyControl : public QWidget {
  Q_OBJECT

public:
  explicit TransparencyControl(TransparencyModel* model, QWidget* parent = nullptr);
  ~TransparencyControl() override;

  void setModel(TransparencyModel* model);
  void setLinearTransparencyEnabled(bool enabled);

public Q_SLOTS:
  void onModelTransparencyChanged(float value);
  void onModelLinearTransparencyChanged(bool on);
  void onSliderValueChanged(double value);
  void on_linearTransparencyButton_toggled(bool checked);

private:
  SlidableSpinBox* slider_ = nullptr;
  QToolButton* linearTransparencyButton_ = nullptr;
  QPointer<TransparencyModel> model_;
};
