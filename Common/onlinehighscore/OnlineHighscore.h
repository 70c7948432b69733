#pragma once

#include <QObject>
#include <QString>

#include <cstdint>

class QNetworkAccessManager;
class QNetworkReply;

/// The shared score list of the hidden games: fetched from the score service when the game
/// starts and after each upload, and the player's score sent there when a game ends.
class OnlineHighscore : public QObject {
  Q_OBJECT

public:
  /// The settings-store key of the service's base address (scheme, host and folder, ending in "/").
  static const QString BaseUrlKey;
  /// The base address while the store names none.
  static const QString DefaultBaseUrl;

  /// Requests the list at once.
  OnlineHighscore(QString name, QString game, QObject* parent = nullptr);
  ~OnlineHighscore() override;

  void setName(const QString& name);
  QString getHighscoreText() const { return highscoreText_; }
  std::uint64_t getScore() const { return score_; }
  /// Whether an upload is under way; another one asked for meanwhile is dropped.
  bool isPosting() const { return posting_; }
  /// Sends the player's current score unless an upload is under way.
  void postScore();

public Q_SLOTS:
  void fileDownloaded(QNetworkReply* reply);
  void finishedPost(QNetworkReply* reply);

protected:
  std::uint64_t score_ = 0;

private:
  void requestList();

  QString highscoreText_;
  QString name_;
  QString game_;
  QNetworkAccessManager* uploadManager_;
  QNetworkAccessManager* downloadManager_;
  bool posting_ = false;
};
