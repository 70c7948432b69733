#pragma once

struct sqlite3;
struct sqlite3_stmt;

namespace tavri::ms::importer::dornet {

/// The rows of one prepared statement, positioned on the current row. Owns the statement
/// (released on destruction, errors ignored); movable, not copyable. Every failure throws
/// CppSQLite3Exception.
class CppSQLite3Query {
public:
  CppSQLite3Query() = default;
  /// Positioned on the first row, or at the end when atEnd.
  CppSQLite3Query(sqlite3* db, sqlite3_stmt* statement, bool atEnd, bool ownsStatement = true);
  CppSQLite3Query(CppSQLite3Query&& other) noexcept;
  CppSQLite3Query& operator=(CppSQLite3Query&& other) noexcept;
  CppSQLite3Query(const CppSQLite3Query&) = delete;
  CppSQLite3Query& operator=(const CppSQLite3Query&) = delete;
  virtual ~CppSQLite3Query();

  bool atEnd() const { return atEnd_; }
  /// The next row, or the end.
  void advance();
  int numFields() const { return columnCount_; }
  /// None for NULL.
  const char* columnText(int i) const;
  /// SQLite's type code (SQLITE_INTEGER, ..., SQLITE_NULL).
  int columnType(int i) const;
  int columnInt(int i, int nullValue = 0) const;
  double columnDouble(int i, double nullValue = 0.0) const;
  /// The bytes (none for NULL or an empty value) and their number.
  const unsigned char* columnBlob(int i, int& length) const;
  /// Finalises an owned statement.
  void release();

private:
  void checkStatement() const;
  void checkField(int i) const;

  sqlite3* db_ = nullptr;
  sqlite3_stmt* statement_ = nullptr;
  bool atEnd_ = true;
  int columnCount_ = 0;
  bool ownsStatement_ = false;
};

}  // namespace tavri::ms::importer::dornet
