#pragma once

#include <QObject>

class QSessionManager;

/// The desktop session's request to end (log-off, shutdown), handed to the application's
/// native event filters as a message of type QueryEndSession. A filter that consumes it
/// with result 0 refuses the end, and the session manager is told so.
class SessionEndRequest : public QObject {
  Q_OBJECT

public:
  /// The message a native event filter receives.
  struct Message {
    unsigned int type;
  };
  static constexpr unsigned int QueryEndSession = 17;
  static constexpr const char* EventType = "tavri_session_end";

  /// Listens to the application's session manager for as long as it exists.
  explicit SessionEndRequest(QObject* parent = nullptr);

  /// Asks the filters; true when one of them refused the end.
  static bool isRefused();

private:
  void onCommitDataRequest(QSessionManager& manager);
};
