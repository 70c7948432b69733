/*
 * Declares a widget that edits a model it does not own and that can be swapped at run time.
 */
#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class TransparencyModel;
namespace Ui {
class TransparencyControl;
}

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
  std::unique_ptr<Ui::TransparencyControl> ui_;
  // Becomes null by itself when the model is destroyed, which is why the slots test it before
  // writing.
  QPointer<TransparencyModel> model_;
};
