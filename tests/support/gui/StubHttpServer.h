#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <cstddef>
#include <functional>
#include <map>
#include <vector>

class QTcpSocket;

namespace tavri::test {

/// A web server on the loopback interface for the program's HTTP requests: it answers each
/// path with what the test gave it (404 and no body for any other) and keeps every request.
class StubHttpServer : public QObject {
public:
  StubHttpServer();

  /// "http://127.0.0.1:<port>" followed by the path.
  QString url(const QString& path) const;
  /// Every later GET of this path (whatever its query) gets this status and body.
  void answer(const QString& path, const QByteArray& body, int status = 200);
  /// Request targets as sent (path and encoded query), in arrival order.
  const std::vector<QString>& requests() const { return requests_; }
  /// Runs the event loop until this many requests have come; false when they do not come
  /// (the bound only turns a hang into a failure).
  bool waitForRequests(std::size_t count);
  /// Runs the event loop until the condition holds or a bound of a minute has passed (it only
  /// turns a hang into a failure).
  static void processEventsUntil(const std::function<bool()>& reached);

  /// The value of the key in a request target's query, decoded as the service does; empty when it has none.
  static QString queryValue(const QString& target, const QString& key);
  /// The address of a port where nothing listens: a request there fails at once.
  static QString refusingUrl(const QString& path);

private:
  struct Answer {
    QByteArray body;
    int status;
  };

  void onReadyRead(QTcpSocket* socket);

  std::map<QString, Answer> answers_;
  std::map<QTcpSocket*, QByteArray> pending_;
  std::vector<QString> requests_;
  // Last: it goes first, with its connections, while the maps above still exist.
  QTcpServer server_;
};

}  // namespace tavri::test
