/*
 * Puts the session's commit request to the native event filters as a message and cancels the
 * session's end on a refusal.
 */
#include "Common/platform/SessionEndRequest.h"

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QSessionManager>

SessionEndRequest::SessionEndRequest(QObject* parent) : QObject(parent) {
  if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    // Direct, because the session manager has to be answered before the signal returns.
    connect(application, &QGuiApplication::commitDataRequest, this,
            &SessionEndRequest::onCommitDataRequest, Qt::DirectConnection);
  }
}

bool SessionEndRequest::isRefused() {
  auto* dispatcher = QAbstractEventDispatcher::instance();
  if (!dispatcher) return false;
  Message message{QueryEndSession};
  // A filter that consumes the message but leaves this at 1 does not refuse.
  long result = 1;
  return dispatcher->filterNativeEvent(EventType, &message, &result) && result == 0;
}

void SessionEndRequest::onCommitDataRequest(QSessionManager& manager) {
  if (isRefused()) manager.cancel();
}
