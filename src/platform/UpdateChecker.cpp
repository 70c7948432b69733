/*
 * Keeps the request and the reply apart: a new check leaves the last version and reply flag
 * unchanged, and answer stores both before it emits done, so that slots read the new values.
 */
#include "src/platform/UpdateChecker.h"

UpdateChecker::UpdateChecker(QObject* parent) : QObject(parent) {}

UpdateChecker::~UpdateChecker() = default;

void UpdateChecker::checkForUpdates(const QString& url) {
  requestedUrl_ = url;
}

void UpdateChecker::answer(const QString& version, bool updateAvailable) {
  version_ = version;
  hasReply_ = true;
  Q_EMIT done(updateAvailable);
}
