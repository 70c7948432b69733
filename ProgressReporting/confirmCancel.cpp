/*
 * Holds the work, asks the user with No as the default button, and releases the work after the
 * answer, whichever it is.
 */
#include "ProgressReporting/confirmCancel.h"

#include <QMessageBox>
#include <QObject>

#include "Common/QtCallback.h"
#include "Common/prompts/Prompts.h"

bool confirmCancel(QWidget* parent, QtCallback& callback) {
  callback.hold();
  const bool cancel = prompts().question(parent, QObject::tr("Question"), QObject::tr("Do you really want to cancel?"),
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
  if (cancel) callback.setCancelled(true);
  callback.release();
  return cancel;
}
