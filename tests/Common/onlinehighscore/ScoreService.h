#pragma once

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QSettings>

#include <functional>

#include "Common/onlinehighscore/OnlineHighscore.h"
#include "tests/support/gui/StubHttpServer.h"

namespace tavri::test {

/// The score service of the games, played by the stub server below "/scores/" and named in
/// the settings store, so no game of a test asks the real one.
struct ScoreService {
  ScoreService() {
    QCoreApplication::setOrganizationName("Tavri");
    QCoreApplication::setApplicationName("Tavri Lab 2017r");
    QSettings().setValue(OnlineHighscore::BaseUrlKey, server.url("/scores/"));
  }
  ~ScoreService() { QSettings().remove(OnlineHighscore::BaseUrlKey); }

  /// Counts the finished replies of a game's network managers from now on.
  void follow(QObject& game) {
    for (auto* manager : game.findChildren<QNetworkAccessManager*>()) {
      QObject::connect(manager, &QNetworkAccessManager::finished, [this] { ++finishedReplies; });
    }
  }
  /// Runs the event loop until the condition holds; false when it never does (the bound only
  /// turns a hang into a failure).
  static bool until(const std::function<bool()>& reached) {
    StubHttpServer::processEventsUntil(reached);
    return reached();
  }
  int requestsOf(const QString& script) const {
    int count = 0;
    for (const auto& request : server.requests()) count += request.startsWith("/scores/" + script + "?") ? 1 : 0;
    return count;
  }

  /// The first request of the script; empty when none came.
  QString firstRequestOf(const QString& script) const {
    for (const auto& request : server.requests()) {
      if (request.startsWith("/scores/" + script + "?")) return request;
    }
    return QString();
  }

  StubHttpServer server;
  int finishedReplies = 0;
};

}  // namespace tavri::test
