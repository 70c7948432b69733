/*
 * Fetches the release feed with one asynchronous GET and reports through a signal whether it
 * offers a newer version. The manager's finished signal hands the reply to finishedRequest, which
 * passes a non-empty body to readVersion and then emits done with the availability flag. Network
 * errors are not told apart from an empty feed: both end in done(false) when no body arrives.
 */
#include "Common/updatechecker/UpdateChecker.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringList>
#include <QTextStream>
#include <QUrl>

namespace {

const QString UpdateCheckerAttribute = QStringLiteral("sparkle:version=\"");

}  // namespace

UpdateChecker::UpdateChecker(QObject* parent) : QObject(parent), manager_(new QNetworkAccessManager(this)) {
  connect(manager_, &QNetworkAccessManager::finished, this, &UpdateChecker::finishedRequest);
}

UpdateChecker::~UpdateChecker() = default;

void UpdateChecker::checkForUpdates(const QString& url) {
  manager_->get(QNetworkRequest(QUrl(url, QUrl::TolerantMode)));
}

void UpdateChecker::finishedRequest(QNetworkReply* reply) {
  const QByteArray feed = reply->readAll();
  reply->deleteLater();
  if (feed.isEmpty()) {
    hasReply_ = false;
    Q_EMIT done(false);
    return;
  }
  readVersion(feed);
  hasReply_ = true;
  Q_EMIT done(updateAvailable_);
}

void UpdateChecker::readVersion(const QByteArray& feed) {
  QString candidate;
  QTextStream lines(feed);
  lines.setCodec("UTF-8");
  while (!lines.atEnd()) {
    const QString line = lines.readLine();
    // Each match replaces the one before, so the last line with the attribute decides; a value
    // without its closing quote counts as empty.
    const int at = line.lastIndexOf(UpdateCheckerAttribute);
    if (at < 0) continue;
    const QString rest = line.mid(at + UpdateCheckerAttribute.size());
    const int quote = rest.indexOf('"');
    candidate = quote < 0 ? QString() : rest.left(quote);
  }
  if (candidate.isEmpty()) return;
  version_ = candidate;
  updateAvailable_ = isNewerVersion(candidate, QCoreApplication::applicationVersion());
}

bool UpdateChecker::isNewerVersion(const QString& candidate, const QString& current) {
  const QStringList offered = candidate.split('.');
  const QStringList running = current.split('.');
  if (offered.size() != 3 || running.size() != 3) return false;
  for (int i = 0; i < 3; ++i) {
    // toUInt gives 0 for a field that is no number.
    const uint a = offered[i].toUInt();
    const uint b = running[i].toUInt();
    // The first differing field decides, compared as numbers: 1.10.0 beats 1.9.5 because 10 > 9.
    if (a != b) return a > b;
  }
  return false;
}
