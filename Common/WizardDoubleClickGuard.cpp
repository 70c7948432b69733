#include "Common/WizardDoubleClickGuard.h"

#include <QAbstractButton>
#include <QEvent>
#include <QWizard>

WizardDoubleClickGuard::WizardDoubleClickGuard(QWizard* wizard) : QObject(wizard) {
  for (const auto which : {QWizard::BackButton, QWizard::NextButton, QWizard::CommitButton, QWizard::FinishButton}) {
    wizard->button(which)->installEventFilter(this);
  }
}

bool WizardDoubleClickGuard::eventFilter(QObject* watched, QEvent* event) {
  // The first click of the pair has pressed the button already; the release that follows this
  // event finds the button up and clicks nothing.
  if (event->type() == QEvent::MouseButtonDblClick) return true;
  return QObject::eventFilter(watched, event);
}
