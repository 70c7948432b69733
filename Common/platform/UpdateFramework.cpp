/*
 * Keeps the feed address, program details, a started flag and a count of requested checks in one
 * state for the whole process, while the automatic-check preference goes to the settings store and
 * so outlives the run. No call depends on `init` having come first.
 */
#include "Common/platform/UpdateFramework.h"

#include <QSettings>

namespace {

struct UpdateFrameworkState {
  QString appcastUrl;
  QString company;
  QString application;
  QString version;
  bool initialized = false;
  int uiChecks = 0;
};

UpdateFrameworkState& updateFrameworkState() {
  static UpdateFrameworkState state;
  return state;
}

const char* const UpdateFrameworkCheckKey = "UpdateFramework/CheckForUpdates";

}  // namespace

void UpdateFramework::setAppcastUrl(const QString& url) {
  updateFrameworkState().appcastUrl = url;
}

void UpdateFramework::setAppDetails(const QString& company, const QString& application,
                                    const QString& version) {
  auto& state = updateFrameworkState();
  state.company = company;
  state.application = application;
  state.version = version;
}

// Counts as on until the user's choice has been stored.
bool UpdateFramework::getAutomaticCheckForUpdates() {
  // A default `QSettings` takes its place from the application object's names, not from
  // `setAppDetails`.
  return QSettings().value(UpdateFrameworkCheckKey, true).toBool();
}

void UpdateFramework::setAutomaticCheckForUpdates(bool on) {
  QSettings().setValue(UpdateFrameworkCheckKey, on);
}

void UpdateFramework::init() {
  updateFrameworkState().initialized = true;
}

// Clears only the flag; address, details and count stay.
void UpdateFramework::cleanup() {
  updateFrameworkState().initialized = false;
}

bool UpdateFramework::isInitialized() {
  return updateFrameworkState().initialized;
}

QString UpdateFramework::getAppcastUrl() {
  return updateFrameworkState().appcastUrl;
}

void UpdateFramework::checkUpdateWithUi() {
  ++updateFrameworkState().uiChecks;
}

int UpdateFramework::getUiCheckCount() {
  return updateFrameworkState().uiChecks;
}
