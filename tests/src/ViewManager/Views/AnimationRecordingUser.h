#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QAbstractButton;

namespace tavri::test {

/// Answers the next animation recording dialog as a user would: picks the options by the
/// buttons' object names, presses OK and types the file into the save dialog, or presses
/// Cancel. Optionally presses Cancel in the progress dialog as soon as it shows.
class AnimationRecordingUser : public QObject {
public:
  struct Choice {
    const char* rotation = "horizontalRadioButton";
    const char* resolution = "six40RadioButton";
    const char* fileType = "aviRadioButton";
    int degrees = 360;
    int seconds = 10;
    /// Empty: Cancel in the save dialog.
    QString file;
    bool cancelOptions = false;
    bool cancelProgress = false;
  };

  explicit AnimationRecordingUser(Choice choice);

  bool sawOptions = false;
  bool sawSaveDialog = false;
  QString saveFilter;

private:
  void act();
  static void clickLater(QAbstractButton* button);

  Choice choice_;
  QTimer timer_;
  bool progressCancelled_ = false;
};

}  // namespace tavri::test
