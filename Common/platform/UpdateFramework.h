#pragma once

#include <QString>

/// The update framework: where the feed is, who asks, and the user's automatic-check
/// preference (kept in the settings store). It never downloads or installs anything.
class UpdateFramework {
public:
  static void setAppcastUrl(const QString& url);
  static void setAppDetails(const QString& company, const QString& application, const QString& version);
  static bool getAutomaticCheckForUpdates();
  static void setAutomaticCheckForUpdates(bool on);
  static void init();
  static void cleanup();
  static bool isInitialized();
  static QString getAppcastUrl();
  /// Asks for a check with the framework's own dialogs; there are none here, so it only counts.
  static void checkUpdateWithUi();
  static int getUiCheckCount();
};
