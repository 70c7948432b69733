#include "src/CrashHandler.h"

#include "Common/platform/CrashReporter.h"
#include "tavri/utils/Logger.h"

namespace {
const tavri::utils::Logger crashHandlerLog("CrashHandler");
}  // namespace

CrashHandler::CrashHandler(const std::string& dumpFolder, const std::string& logFilePattern,
                           const std::string& applicationName, const std::string& applicationVersion)
    : dumpFolder_(dumpFolder),
      logFilePattern_(logFilePattern),
      applicationName_(applicationName),
      applicationVersion_(applicationVersion) {
  crashHandlerLog.info() << "Initializing CrshRpt";
  // No crash callback: closing HDF5 inside a crashing process can deadlock on its locks, and
  // the files' own write order keeps what was flushed.
  installResult_ = CrashReporter::install(
      {dumpFolder_, logFilePattern_, applicationName_, applicationVersion_});
  if (installResult_ != 0) {
    crashHandlerLog.error() << "Cannot initialize CrashRpt with the following error message: "
                            << CrashReporter::getLastErrorMessage();
  }
}

CrashHandler::~CrashHandler() {
  if (installResult_ == 0) CrashReporter::uninstall();
}
