#pragma once

#include <string>

/// Installs the crash reporter for the lifetime of the object: a crash leaves a note in the
/// dump folder naming the process's log files.
class CrashHandler {
public:
  CrashHandler(const std::string& dumpFolder, const std::string& logFilePattern,
               const std::string& applicationName, const std::string& applicationVersion);
  ~CrashHandler();
  CrashHandler(const CrashHandler&) = delete;
  CrashHandler& operator=(const CrashHandler&) = delete;

  /// 0 when the reporter is installed.
  int getInstallResult() const { return installResult_; }

private:
  std::string dumpFolder_;
  std::string logFilePattern_;
  std::string applicationName_;
  std::string applicationVersion_;
  int installResult_ = -1;
};
