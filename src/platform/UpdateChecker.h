#pragma once

#include <QObject>
#include <QString>

/// Stand-in for the release-feed check: it asks no server. `checkForUpdates` only keeps the
/// address, so `done` comes only from `answer`, which plays the feed's reply.
class UpdateChecker : public QObject {
  Q_OBJECT

public:
  explicit UpdateChecker(QObject* parent = nullptr);
  ~UpdateChecker() override;

  void checkForUpdates(const QString& url);
  /// The feed's version; empty until a reply held one.
  QString getVersion() const { return version_; }
  bool hasReply() const { return hasReply_; }
  /// The address of the last check; empty before one.
  QString getRequestedUrl() const { return requestedUrl_; }
  /// What a reply of the feed tells: its version and whether that is newer than this program.
  void answer(const QString& version, bool updateAvailable);

Q_SIGNALS:
  void done(bool updateIsAvailable);

private:
  QString requestedUrl_;
  QString version_;
  bool hasReply_ = false;
};
