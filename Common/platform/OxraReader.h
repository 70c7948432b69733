#pragma once

#include <string>

/// Stand-in for the raw-spectra reader over the Rastovue reader library, which this platform
/// does not have: nothing is loaded and every open fails.
class OxraReader {
public:
  OxraReader();
  ~OxraReader();
  OxraReader(const OxraReader&) = delete;
  OxraReader& operator=(const OxraReader&) = delete;

  /// False: the reader library is not available.
  bool open(const std::string& path);
  /// "not available".
  static std::string getAvailability();
};
