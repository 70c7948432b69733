#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

/// The GUI benchmarks run on the offscreen platform with fresh runtime and settings folders
/// below `home`; called before the application object exists.
inline void setUpGuiBenchEnvironment(const QTemporaryDir& home) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
    qputenv(name, (home.path() + "/" + name).toUtf8());
  }
}
