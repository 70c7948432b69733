#pragma once

#include <string>

/// Writes a crash note when the process dies of SIGSEGV, SIGBUS, SIGFPE, SIGILL or SIGABRT:
/// a text file in the dump folder with the program, the signal, the log files to look at and
/// a backtrace. Nothing is uploaded. The handler uses async-signal-safe calls only, and
/// after the note the signal takes its default course (the process still dies of it).
class CrashReporter {
public:
  struct Settings {
    std::string dumpFolder;
    std::string logFilePattern;
    std::string applicationName;
    std::string applicationVersion;
  };

  /// Installs the handlers; 0 when installed, otherwise see getLastErrorMessage.
  static int install(const Settings& settings);
  static void uninstall();
  static std::string getLastErrorMessage();
  /// Path of the note a crash of the given process writes.
  static std::string notePath(const std::string& dumpFolder, long processId);
};
