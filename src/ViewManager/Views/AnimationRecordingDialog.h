#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <memory>

namespace Ui {
class AnimationRecordingDialog;
}

/// The options of an animation: turn, length, resolution and file type, then the target file
/// (asked for after OK; empty when the user cancels either dialog).
class AnimationRecordingDialog : public QDialog {
  Q_OBJECT

public:
  enum FileType { AVI = 0, OGG_THEORA = 1, GIF = 2 };
  enum RotationMode { HORIZONTAL = 0, VERTICAL = 1, HORIZONTAL_AND_VERTICAL = 2, SPIN = 3 };

  explicit AnimationRecordingDialog(QWidget* parent = nullptr);
  ~AnimationRecordingDialog() override;

  /// 0 stands for the width of the on-screen window.
  std::uint64_t getWidth() const { return width_; }
  /// 0 stands for the height of the on-screen window.
  std::uint64_t getHeight() const { return height_; }
  int getRotationMode() const { return rotationMode_; }
  int getFileType() const { return fileType_; }
  QString getFileName() const { return fileName_; }
  /// The whole turn in degrees.
  int getDegrees() const;
  int getSeconds() const;
  bool isCompressionPromptChecked() const;

public Q_SLOTS:
  void on_buttonBox_accepted();
  void on_buttonBox_rejected();
  void on_aviRadioButton_toggled(bool checked);

private:
  std::unique_ptr<Ui::AnimationRecordingDialog> ui_;
  std::uint64_t width_ = 640;
  std::uint64_t height_ = 480;
  int rotationMode_ = HORIZONTAL;
  int fileType_ = AVI;
  QString fileName_;
};
