/*
 * Builds the exception text from a result code and a detail message, finding the code's name in an
 * array for the dense low codes and in a switch for the scattered higher ones.
 */
#include "tavri/ms/importer/dornet/CppSQLite3Exception.h"

namespace tavri::ms::importer::dornet {

CppSQLite3Exception::CppSQLite3Exception(int code, const std::string& detail)
    : std::runtime_error(std::string(resultCodeName(code)) + "[" + std::to_string(code) + "]: " + detail), code_(code) {}

const char* resultCodeName(int code) {
  // The position in the array is the code, so entries must stay in order and without gaps; code 5
  // gives "SQLITE_BUSY".
  static const char* const kNames[] = {
      "SQLITE_OK",     "SQLITE_ERROR",  "SQLITE_INTERNAL", "SQLITE_PERM",   "SQLITE_ABORT",    "SQLITE_BUSY",
      "SQLITE_LOCKED", "SQLITE_NOMEM",  "SQLITE_READONLY", "SQLITE_INTERRUPT", "SQLITE_IOERR", "SQLITE_CORRUPT",
      "SQLITE_NOTFOUND", "SQLITE_FULL", "SQLITE_CANTOPEN", "SQLITE_PROTOCOL", "SQLITE_EMPTY",  "SQLITE_SCHEMA",
      "SQLITE_TOOBIG", "SQLITE_CONSTRAINT", "SQLITE_MISMATCH", "SQLITE_MISUSE", "SQLITE_NOLFS", "SQLITE_AUTH",
      "SQLITE_FORMAT", "SQLITE_RANGE"};
  if (code >= 0 && code < static_cast<int>(sizeof kNames / sizeof kNames[0])) return kNames[code];
  switch (code) {
    case 100:
      return "SQLITE_ROW";
    case 101:
      return "SQLITE_DONE";
    case CppSQLite3Exception::kWrapperError:
      return "CPPSQLITE_ERROR";
    default:
      return "UNKNOWN_ERROR";
  }
}

}  // namespace tavri::ms::importer::dornet
