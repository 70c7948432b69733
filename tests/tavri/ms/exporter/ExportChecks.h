#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/tavri/ms/storage/hdf5/Hdf5TestTools.h"

namespace tavri::ms::exporter::test {

/// What a checking command printed, with its exit status added when it failed.
inline std::string exportCheck(const std::string& command) {
  int status = 0;
  std::string printed = tavri::test::commandOutput(command + " 2>&1", status);
  if (status != 0) printed += "(exit status " + std::to_string(status) + ")";
  return printed;
}

/// "" when xmllint finds the file well-formed; its complaints otherwise.
inline std::string xmlProblems(const std::string& file) { return exportCheck("xmllint --noout '" + file + "'"); }

/// The names in a folder, sorted.
inline std::vector<std::string> folderNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

/// While it lives, no file of this process may grow beyond the given bytes: a write beyond
/// fails as on a full disk (the signal that would end the process is ignored meanwhile).
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes) : previousHandler_(std::signal(SIGXFSZ, SIG_IGN)) {
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
  rlimit previous_{};
  void (*previousHandler_)(int);
};

}  // namespace tavri::ms::exporter::test
