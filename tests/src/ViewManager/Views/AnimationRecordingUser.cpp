#include "tests/src/ViewManager/Views/AnimationRecordingUser.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <utility>

#include "ProgressReporting/ProgressReportDialog.h"
#include "src/ViewManager/Views/AnimationRecordingDialog.h"

namespace tavri::test {

AnimationRecordingUser::AnimationRecordingUser(Choice choice) : choice_(std::move(choice)) {
  // Looks whenever the event loop is idle: each dialog is answered however long it took to appear.
  connect(&timer_, &QTimer::timeout, this, &AnimationRecordingUser::act);
  timer_.start(0);
}

// After this slot returns: a dialog that the click opens runs its own loop, in which this
// timer must fire again.
void AnimationRecordingUser::clickLater(QAbstractButton* button) {
  QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
}

void AnimationRecordingUser::act() {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal || !modal->isVisible()) return;
  if (auto* options = qobject_cast<AnimationRecordingDialog*>(modal); options && !sawOptions) {
    sawOptions = true;
    for (const char* name : {choice_.rotation, choice_.resolution, choice_.fileType})
      options->findChild<QRadioButton*>(name)->setChecked(true);
    options->findChild<QSpinBox*>("degreeSpinBox")->setValue(choice_.degrees);
    options->findChild<QSpinBox*>("timeSpinBox")->setValue(choice_.seconds);
    auto* buttons = options->findChild<QDialogButtonBox*>("buttonBox");
    clickLater(buttons->button(choice_.cancelOptions ? QDialogButtonBox::Cancel : QDialogButtonBox::Ok));
  } else if (auto* save = qobject_cast<QFileDialog*>(modal); save && !sawSaveDialog) {
    sawSaveDialog = true;
    saveFilter = save->selectedNameFilter();
    if (choice_.file.isEmpty()) {
      save->reject();
    } else {
      // Replacing a file asks first: whoever answers message boxes says yes or no.
      save->selectFile(choice_.file);
      QMetaObject::invokeMethod(static_cast<QDialog*>(save), &QDialog::accept, Qt::QueuedConnection);
    }
  } else if (auto* progress = qobject_cast<ProgressReportDialog*>(modal);
             progress && choice_.cancelProgress && !progressCancelled_) {
    // The question that follows is answered by whoever answers message boxes.
    progressCancelled_ = true;
    clickLater(progress->findChild<QPushButton*>());
  }
}

}  // namespace tavri::test
