#pragma once

#include <memory>
#include <QDialog>

namespace Ui {
class SaveImageDialog;
}

/// "Select Image Resolution": the pixel size of a screenshot, optionally with its aspect
/// ratio locked.
class SaveImageDialog : public QDialog {
  Q_OBJECT
public:
  explicit SaveImageDialog(QWidget* parent = nullptr);
  ~SaveImageDialog() override;

  /// Also the aspect ratio the lock keeps.
  void setResolution(int width, int height);
  void setMaximumResolution(int width, int height);
  int getWidth() const;
  int getHeight() const;

public Q_SLOTS:
  void on_checkBox_toggled(bool checked);
  void on_widthBox_editingFinished();
  void on_heightBox_editingFinished();

private:
  std::unique_ptr<Ui::SaveImageDialog> ui_;
  double aspectRatio_ = 1.0;
  int maximumWidth_ = 10000;
  int maximumHeight_ = 10000;
};
