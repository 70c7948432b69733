#pragma once

#include <functional>
#include <string>

/// What the command line asks of the start-up; `runEventLoop` runs the GUI's event loop.
struct StartupOptions {
  bool suppressNotificationCenter = false;
  bool suppressMemoryWarning = false;
  bool suppressNetworkWarning = false;
  bool autoConvertFileVersion = false;
  bool disableVtk = false;
  std::string inputFile;
  std::string restoreRegistryFile;
  /// Where the update checks ask for the newest release; `run` gives the release feed.
  std::string appcastUrl;
  std::function<int()> runEventLoop;
  /// Starts the main window's delayed calls (the first update check after it is shown); empty
  /// keeps the window's own, Qt's single-shot timer.
  std::function<void(int milliseconds, std::function<void()> slot)> singleShotTimer;
};
