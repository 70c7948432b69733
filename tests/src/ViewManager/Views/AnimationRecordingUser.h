#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>

#include <vector>

#include "tests/support/gui/ScriptedPrompts.h"

class QEvent;

namespace tavri::test {

/// The program's prompts while it exists, answering an animation recording as a user would:
/// picks the options by the buttons' object names, presses OK and types the file into the save
/// dialog, or presses Cancel; then answers the boxes that follow in turn. Optionally presses
/// Cancel in the progress dialog as soon as it shows.
class AnimationRecordingUser : public QObject, public ScriptedPrompts {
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
    /// The buttons for the boxes after the save dialog, in turn (replacing the file, the
    /// question whether to cancel, an error).
    std::vector<QMessageBox::StandardButton> boxes = {};
  };

  explicit AnimationRecordingUser(Choice choice);
  ~AnimationRecordingUser() override;

  bool sawOptions = false;
  bool sawSaveDialog = false;
  QString saveFilter;

  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  Choice choice_;
  bool progressCancelled_ = false;
};

}  // namespace tavri::test
