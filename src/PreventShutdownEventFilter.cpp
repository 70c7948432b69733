/*
 * Watches the application's native messages and, while active, answers a query to end the session
 * with a refusal, letting other messages pass.
 */
#include "src/PreventShutdownEventFilter.h"

#include "Common/platform/SessionEndRequest.h"
#include "tavri/utils/Logger.h"

namespace {
const tavri::utils::Logger preventShutdownLog("PreventShutdownEventFilter");
}  // namespace

PreventShutdownEventFilter::PreventShutdownEventFilter() = default;

PreventShutdownEventFilter::~PreventShutdownEventFilter() = default;

void PreventShutdownEventFilter::setActive(bool active) {
  active_ = active;
}

bool PreventShutdownEventFilter::nativeEventFilter(const QByteArray& eventType, void* message,
                                                   long* result) {
  // Other native messages (X events) share this filter: only a session-end request is ours.
  if (!active_ || !message || !result || eventType != SessionEndRequest::EventType) return false;
  // The cast is valid only because the event type was compared first.
  if (static_cast<const SessionEndRequest::Message*>(message)->type != SessionEndRequest::QueryEndSession) {
    return false;
  }
  // Returning true stops further handling, so the zero in result stands as the reply, and zero
  // means no.
  preventShutdownLog.info() << "Preventing Windows from shutting down";
  *result = 0;
  return true;
}
