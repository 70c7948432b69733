#pragma once

#include <string>

#include "tavri/ms/importer/dornet/CppSQLite3Query.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tavri::ms::importer::dornet {

/// One read-only SQLite connection. Every failure throws CppSQLite3Exception with SQLite's
/// code and message, or code 1000 for the wrapper's own errors. Only fixed statement texts
/// with integer values are run through it.
class CppSQLite3DB {
public:
  /// How long a read waits for a database that another process holds locked.
  static constexpr int kBusyTimeoutMs = 60000;

  CppSQLite3DB() = default;
  CppSQLite3DB(const CppSQLite3DB&) = delete;
  CppSQLite3DB& operator=(const CppSQLite3DB&) = delete;
  /// Closes the connection, ignoring errors.
  virtual ~CppSQLite3DB();

  /// Opens an existing file (UTF-8 path) for reading.
  void openDatabase(const std::string& path);
  /// "Unable to close database" when the close fails; harmless when closed.
  void closeDatabase();
  bool isOpen() const { return db_ != nullptr; }
  /// "Database not open" without a connection.
  sqlite3_stmt* prepareStatement(const std::string& sql);
  /// Prepared and stepped once: on the first row, or at its end.
  CppSQLite3Query runQuery(const std::string& sql);
  /// Column 0 of the first row; nullValue for NULL; "Invalid scalar query" without a row or
  /// column.
  int queryInteger(const std::string& sql, int nullValue = 0);
  /// Whether the table exists; name is one of the fixed table names of the caller.
  bool hasTable(const char* name);

private:
  void checkDB() const;

  sqlite3* db_ = nullptr;
  int busyTimeoutMs_ = kBusyTimeoutMs;
};

}  // namespace tavri::ms::importer::dornet
