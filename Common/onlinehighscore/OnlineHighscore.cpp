/*
 * Exchanges scores with the service through GET requests and turns its answer into display text.
 * Uploads and downloads have separate network managers, so the finished signal of each leads
 * straight to the right slot. A finished upload clears the posting flag and then requests the list
 * again.
 */
#include "Common/onlinehighscore/OnlineHighscore.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QStringList>
#include <QUrl>

#include <utility>
#include <vector>

const QString OnlineHighscore::BaseUrlKey = QStringLiteral("OnlineHighscore/BaseUrl");
const QString OnlineHighscore::DefaultBaseUrl = QStringLiteral("https://games.tavri.org/highscores/");

namespace {

// Every value is percent-encoded on its own, so blanks, "&" and "=" in a name stay inside it.
QUrl onlineHighscoreUrl(const QString& script, const std::vector<std::pair<const char*, QString>>& query) {
  // A name "A&B" becomes name=A%26B.
  QByteArray encoded;
  for (const auto& [key, value] : query) {
    if (!encoded.isEmpty()) encoded += '&';
    encoded += key;
    encoded += '=';
    encoded += QUrl::toPercentEncoding(value);
  }
  // Read anew for each request, so a changed address counts from the next one on.
  const QString base = QSettings().value(OnlineHighscore::BaseUrlKey, OnlineHighscore::DefaultBaseUrl).toString();
  QUrl url(base + script);
  url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
  return url;
}

}  // namespace

OnlineHighscore::OnlineHighscore(QString name, QString game, QObject* parent)
    : QObject(parent),
      name_(std::move(name)),
      game_(std::move(game)),
      uploadManager_(new QNetworkAccessManager(this)),
      downloadManager_(new QNetworkAccessManager(this)) {
  connect(uploadManager_, &QNetworkAccessManager::finished, this, &OnlineHighscore::finishedPost);
  connect(downloadManager_, &QNetworkAccessManager::finished, this, &OnlineHighscore::fileDownloaded);
  requestList();
}

OnlineHighscore::~OnlineHighscore() = default;

void OnlineHighscore::setName(const QString& name) {
  name_ = name;
}

// The score is written into the address right here, so the caller may reset it as soon as this
// returns.
void OnlineHighscore::postScore() {
  if (posting_) return;
  posting_ = true;
  uploadManager_->get(QNetworkRequest(onlineHighscoreUrl(
      QStringLiteral("savescores.php"), {{"name", name_}, {"score", QString::number(score_)}, {"game", game_}})));
}

void OnlineHighscore::requestList() {
  downloadManager_->get(QNetworkRequest(onlineHighscoreUrl(QStringLiteral("getscores.php"), {{"game", game_}})));
}

void OnlineHighscore::fileDownloaded(QNetworkReply* reply) {
  const QByteArray body = reply->readAll();
  reply->deleteLater();
  // A failed request has no body either: the old list stays.
  if (body.isEmpty()) return;
  const QStringList fields = QString::fromUtf8(body).split('|');
  QString text = QStringLiteral("Highscores:\r\n");
  // Fields alternate between name and score: "Ann|120|Bob|90" gives "1.   Ann - 120" and "2.   Bob
  // - 90". A last field without a partner is dropped.
  for (int i = 0; i + 1 < fields.size(); i += 2) {
    text += QString::number(i / 2 + 1) + ".   " + fields[i] + " - " + fields[i + 1] + "\r\n";
  }
  highscoreText_ = text;
}

// Runs after a failed upload too, so an error does not block later ones.
void OnlineHighscore::finishedPost(QNetworkReply* reply) {
  reply->deleteLater();
  posting_ = false;
  requestList();
}
