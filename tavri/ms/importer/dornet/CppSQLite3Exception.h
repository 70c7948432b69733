#pragma once

#include <stdexcept>
#include <string>

namespace tavri::ms::importer::dornet {

/// An error of the SQLite wrapper: what() is "<code name>[<code>]: <detail>". A standard
/// exception, so that callers that report back-end errors report it like any other.
class CppSQLite3Exception : public std::runtime_error {
public:
  /// The wrapper's own errors use this code.
  static constexpr int kWrapperError = 1000;

  CppSQLite3Exception(int code, const std::string& detail);

  int getErrorCode() const { return code_; }
  const char* getErrorMessage() const { return what(); }

private:
  int code_;
};

/// SQLite's names of its primary result codes 0 to 25, 100 and 101, "CPPSQLITE_ERROR" for
/// 1000 and "UNKNOWN_ERROR" for every other code.
const char* resultCodeName(int code);

}  // namespace tavri::ms::importer::dornet
