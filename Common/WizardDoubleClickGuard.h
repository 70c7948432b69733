#pragma once

#include <QObject>

class QEvent;
class QWizard;

/// Keeps a double-click on a wizard's Back, Next, Commit or Finish button to one press. The
/// buttons stay where they are while the page changes under them, so the second click of a
/// double-click (delivered as a double-click event) would otherwise press the same place on the
/// next page again: Next twice, or Next and then the Finish that took its place.
///
///   new WizardDoubleClickGuard(this);   // in the wizard's constructor
class WizardDoubleClickGuard : public QObject {
  Q_OBJECT

public:
  /// Watches the wizard's navigation buttons; owned by the wizard.
  explicit WizardDoubleClickGuard(QWizard* wizard);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
