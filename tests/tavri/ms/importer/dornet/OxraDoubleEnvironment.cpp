#include "tests/tavri/ms/importer/dornet/OxraDoubleEnvironment.h"

#include <cstdlib>
#include <fstream>

#include "tavri/ms/importer/dornet/CSpectraAccess.h"

namespace tavri::ms::importer::dornet::test {

OxraDoubleEnvironment::OxraDoubleEnvironment(const std::string& folder) : log_(folder + "/calls.log") {
  ::setenv(XOVA::MALDIImg::CSpectraAccess::kLibraryOverride, TAVRI_OXRA_DOUBLE, 1);
  ::setenv("OXRA_DOUBLE_LOG", log_.c_str(), 1);
  ::unsetenv("OXRA_DOUBLE_FAIL");
  ::unsetenv("OXRA_DOUBLE_VERSION");
}

OxraDoubleEnvironment::~OxraDoubleEnvironment() {
  ::unsetenv(XOVA::MALDIImg::CSpectraAccess::kLibraryOverride);
  ::unsetenv("OXRA_DOUBLE_LOG");
  ::unsetenv("OXRA_DOUBLE_FAIL");
  ::unsetenv("OXRA_DOUBLE_VERSION");
}

void OxraDoubleEnvironment::fail(const std::string& call) { ::setenv("OXRA_DOUBLE_FAIL", call.c_str(), 1); }

void OxraDoubleEnvironment::version(int number) {
  ::setenv("OXRA_DOUBLE_VERSION", std::to_string(number).c_str(), 1);
}

void OxraDoubleEnvironment::library(const std::string& path) {
  ::setenv(XOVA::MALDIImg::CSpectraAccess::kLibraryOverride, path.c_str(), 1);
}

std::vector<std::string> OxraDoubleEnvironment::calls() const {
  std::vector<std::string> lines;
  // A log that does not exist yet gives no lines, so count() is then 0.
  std::ifstream in(log_);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

int OxraDoubleEnvironment::count(const std::string& call) const {
  int found = 0;
  for (const auto& line : calls()) {
    // The blank ends the word: "read" counts "read R1X5Y6 1 0" but would not count "reader".
    if (line == call || line.rfind(call + " ", 0) == 0) ++found;
  }
  return found;
}

}  // namespace tavri::ms::importer::dornet::test
