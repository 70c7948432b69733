#include "tests/src/ViewManager/Views/AnimationRecordingUser.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <utility>

#include "ProgressReporting/ProgressReportDialog.h"
#include "src/ViewManager/Views/AnimationRecordingDialog.h"

namespace tavri::test {

AnimationRecordingUser::AnimationRecordingUser(Choice choice) : choice_(std::move(choice)) {
  answerDialog<AnimationRecordingDialog>([this](AnimationRecordingDialog& options) {
    sawOptions = true;
    // On the button's round mark, at its left: the middle of a wide button may be past its text.
    for (const char* name : {choice_.rotation, choice_.resolution, choice_.fileType}) {
      auto* radio = options.findChild<QRadioButton*>(name);
      QTest::mouseClick(radio, Qt::LeftButton, Qt::NoModifier, QPoint(6, radio->height() / 2));
      if (!radio->isChecked()) ADD_FAILURE() << name << " could not be chosen";
    }
    options.findChild<QSpinBox*>("degreeSpinBox")->setValue(choice_.degrees);
    options.findChild<QSpinBox*>("timeSpinBox")->setValue(choice_.seconds);
    auto* buttons = options.findChild<QDialogButtonBox*>("buttonBox");
    QTest::mouseClick(buttons->button(choice_.cancelOptions ? QDialogButtonBox::Cancel : QDialogButtonBox::Ok),
                      Qt::LeftButton);
  });
  if (choice_.cancelOptions) return;
  answerDialog<QFileDialog>([this](QFileDialog& save) {
    sawSaveDialog = true;
    saveFilter = save.selectedNameFilter();
    answerFileDialog(save, choice_.file);
  });
  for (const QMessageBox::StandardButton button : choice_.boxes) answer(button);
  // The progress dialog is shown, not run: its Cancel is pressed once it is up.
  if (choice_.cancelProgress) qApp->installEventFilter(this);
}

AnimationRecordingUser::~AnimationRecordingUser() { qApp->removeEventFilter(this); }

bool AnimationRecordingUser::eventFilter(QObject* watched, QEvent* event) {
  auto* progress = event->type() == QEvent::Show ? qobject_cast<ProgressReportDialog*>(watched) : nullptr;
  if (!progress || progressCancelled_) return false;
  progressCancelled_ = true;
  // After the show: pressed where the recording lets the events through.
  QMetaObject::invokeMethod(progress->findChild<QPushButton*>(), &QAbstractButton::click, Qt::QueuedConnection);
  return false;
}

}  // namespace tavri::test
