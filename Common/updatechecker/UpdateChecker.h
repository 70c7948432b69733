#pragma once

#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

/// Asks the release feed whether a newer release than the running one exists. It only reads
/// the feed's version: nothing is downloaded or installed. Meant for one request.
class UpdateChecker : public QObject {
  Q_OBJECT

public:
  explicit UpdateChecker(QObject* parent = nullptr);
  ~UpdateChecker() override;

  /// Sends a GET to the feed; `done` follows once the answer (or its failure) is in.
  void checkForUpdates(const QString& url);
  /// The version of the last reply that held one; empty before.
  QString getVersion() const { return version_; }
  /// Whether the last reply had a body at all (an error page counts).
  bool hasReply() const { return hasReply_; }

  /// True when both have three fields and the candidate's are greater at the first difference;
  /// a field that is no number reads as 0.
  static bool isNewerVersion(const QString& candidate, const QString& current);

Q_SIGNALS:
  void done(bool updateIsAvailable);

public Q_SLOTS:
  void finishedRequest(QNetworkReply* reply);

private:
  void readVersion(const QByteArray& feed);

  QNetworkAccessManager* manager_;
  bool updateAvailable_ = false;
  bool hasReply_ = false;
  QString version_;
};
