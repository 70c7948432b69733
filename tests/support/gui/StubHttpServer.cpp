/*
 * Serves canned HTTP answers from within the test's own event loop. Bytes gather per socket in
 * pending_ until a request's header is complete; then the target is recorded, its path looked up
 * in answers_, and the connection closed after the response. No thread is involved, so requests
 * are served only while events are processed.
 */
#include "tests/support/gui/StubHttpServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QUrl>

namespace tavri::test {

StubHttpServer::StubHttpServer() {
  // Without a port given the system picks a free one, which url() reads back.
  server_.listen(QHostAddress::LocalHost);
  connect(&server_, &QTcpServer::newConnection, this, [this] {
    // One signal may stand for several waiting connections.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
      connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        pending_.erase(socket);
        socket->deleteLater();
      });
    }
  });
}

QString StubHttpServer::url(const QString& path) const {
  return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
}

void StubHttpServer::answer(const QString& path, const QByteArray& body, int status) {
  answers_[path] = Answer{body, status};
}

// A header may arrive in pieces; nothing is answered before its closing blank line.
void StubHttpServer::onReadyRead(QTcpSocket* socket) {
  QByteArray& received = pending_[socket];
  received += socket->readAll();
  if (!received.contains("\r\n\r\n")) return;
  // "GET /path?query HTTP/1.1"
  const QList<QByteArray> requestLine = received.left(received.indexOf("\r\n")).split(' ');
  const QString target = requestLine.size() > 1 ? QString::fromLatin1(requestLine[1]) : QString();
  requests_.push_back(target);
  received.clear();
  // The query is cut off for the lookup: "/a?x=1" finds the answer for "/a".
  const auto found = answers_.find(target.section('?', 0, 0));
  const Answer answer = found != answers_.end() ? found->second : Answer{QByteArray(), 404};
  QByteArray response = "HTTP/1.1 " + QByteArray::number(answer.status) + " Stub\r\nContent-Type: text/plain\r\n" +
                        "Content-Length: " + QByteArray::number(answer.body.size()) +
                        "\r\nConnection: close\r\n\r\n" + answer.body;
  socket->write(response);
  // Closes only after the written response has been sent.
  socket->disconnectFromHost();
}

bool StubHttpServer::waitForRequests(std::size_t count) {
  processEventsUntil([this, count] { return requests_.size() >= count; });
  return requests_.size() >= count;
}

void StubHttpServer::processEventsUntil(const std::function<bool()>& reached) {
  QDeadlineTimer giveUp(60000);
  while (!reached() && !giveUp.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 100);
  }
}

QString StubHttpServer::queryValue(const QString& target, const QString& key) {
  for (const QString& pair : target.section('?', 1).split('&')) {
    // As a PHP script reads it: the value runs to the next "&", and "+" is a blank.
    if (pair.section('=', 0, 0) != key) continue;
    // Further "=" signs stay in the value: "k=a=b" gives "a=b".
    QString value = pair.section('=', 1, -1);
    // Before the percent decoding, so an encoded plus survives: "a+b%2Bc" becomes "a b+c".
    value.replace('+', ' ');
    return QUrl::fromPercentEncoding(value.toLatin1());
  }
  return QString();
}

QString StubHttpServer::refusingUrl(const QString& path) {
  QTcpServer closed;
  closed.listen(QHostAddress::LocalHost);
  // Read before closing, as a closed server reports port 0.
  const quint16 port = closed.serverPort();
  closed.close();
  return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path);
}

}  // namespace tavri::test
