#pragma once

#include <string>
#include <vector>

namespace tavri::ms::importer::dornet::test {

/// Points the reader library's loader at the tests' stand-in library for the object's life and
/// collects the calls the stand-in logs; sets its failure switches.
class OxraDoubleEnvironment {
public:
  /// The call log is written into the folder.
  explicit OxraDoubleEnvironment(const std::string& folder);
  ~OxraDoubleEnvironment();
  OxraDoubleEnvironment(const OxraDoubleEnvironment&) = delete;
  OxraDoubleEnvironment& operator=(const OxraDoubleEnvironment&) = delete;

  /// The call that answers false: create, initialise, open, read or spots.
  void fail(const std::string& call);
  void version(int number);
  /// Loads this file instead of the stand-in.
  void library(const std::string& path);

  /// The logged calls in order, one line each ("load", "create 0", "open <folder>|<name>", ...).
  std::vector<std::string> calls() const;
  /// How many logged calls are the word or start with it and a blank.
  int count(const std::string& call) const;

private:
  std::string log_;
};

}  // namespace tavri::ms::importer::dornet::test
