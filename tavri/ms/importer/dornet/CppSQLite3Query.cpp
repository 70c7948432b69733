/*
 * Walks the rows of a prepared statement and reads their columns. runQuery has already stepped the
 * statement once, so the first row can be read at once, and advance moves on from there until
 * atEnd_ is set. Column reads pass through checkField, which rejects a null statement and an index
 * outside the column count taken at construction. Text and blob pointers belong to SQLite and
 * become invalid at the next step, on finalising or when the column is converted to another type.
 */
#include "tavri/ms/importer/dornet/CppSQLite3Query.h"

#include <sqlite3.h>

#include <utility>

#include "tavri/ms/importer/dornet/CppSQLite3Exception.h"

namespace tavri::ms::importer::dornet {

CppSQLite3Query::CppSQLite3Query(sqlite3* db, sqlite3_stmt* statement, bool atEnd, bool ownsStatement)
    : db_(db),
      statement_(statement),
      atEnd_(atEnd),
      columnCount_(statement != nullptr ? sqlite3_column_count(statement) : 0),
      ownsStatement_(ownsStatement) {}

// The default member initialisers run first, so the assignment finds no statement to finalise.
CppSQLite3Query::CppSQLite3Query(CppSQLite3Query&& other) noexcept { *this = std::move(other); }

CppSQLite3Query& CppSQLite3Query::operator=(CppSQLite3Query&& other) noexcept {
  if (this != &other) {
    // The statement held so far must go before it is overwritten. The source is then left at its
    // end and without ownership, so just one object finalises the moved statement.
    if (ownsStatement_ && statement_ != nullptr) sqlite3_finalize(statement_);
    db_ = std::exchange(other.db_, nullptr);
    statement_ = std::exchange(other.statement_, nullptr);
    atEnd_ = std::exchange(other.atEnd_, true);
    columnCount_ = std::exchange(other.columnCount_, 0);
    ownsStatement_ = std::exchange(other.ownsStatement_, false);
  }
  return *this;
}

CppSQLite3Query::~CppSQLite3Query() {
  if (ownsStatement_ && statement_ != nullptr) sqlite3_finalize(statement_);
}

void CppSQLite3Query::advance() {
  checkStatement();
  // Stepping again after SQLITE_DONE could restart the statement from its first row, so the end is
  // final.
  if (atEnd_) return;
  const int result = sqlite3_step(statement_);
  if (result == SQLITE_DONE) {
    atEnd_ = true;
    return;
  }
  if (result == SQLITE_ROW) return;
  const int code = sqlite3_finalize(statement_);
  statement_ = nullptr;
  throw CppSQLite3Exception(code, sqlite3_errmsg(db_));
}

const char* CppSQLite3Query::columnText(int i) const {
  checkField(i);
  return reinterpret_cast<const char*>(sqlite3_column_text(statement_, i));
}

int CppSQLite3Query::columnType(int i) const {
  checkField(i);
  return sqlite3_column_type(statement_, i);
}

int CppSQLite3Query::columnInt(int i, int nullValue) const {
  return columnType(i) == SQLITE_NULL ? nullValue : sqlite3_column_int(statement_, i);
}

double CppSQLite3Query::columnDouble(int i, double nullValue) const {
  return columnType(i) == SQLITE_NULL ? nullValue : sqlite3_column_double(statement_, i);
}

const unsigned char* CppSQLite3Query::columnBlob(int i, int& length) const {
  checkField(i);
  // The blob is fetched before its length because fetching may convert the value, which can change
  // the byte count.
  const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(statement_, i));
  length = sqlite3_column_bytes(statement_, i);
  return bytes;
}

void CppSQLite3Query::release() {
  if (!ownsStatement_ || statement_ == nullptr) return;
  const int code = sqlite3_finalize(statement_);
  // Cleared before the check, so the destructor does not finalise again when an error is thrown.
  statement_ = nullptr;
  if (code != SQLITE_OK) throw CppSQLite3Exception(code, sqlite3_errmsg(db_));
}

void CppSQLite3Query::checkStatement() const {
  if (statement_ == nullptr) throw CppSQLite3Exception(CppSQLite3Exception::kWrapperError, "Null Virtual Machine pointer");
}

void CppSQLite3Query::checkField(int i) const {
  checkStatement();
  if (i < 0 || i >= columnCount_) throw CppSQLite3Exception(CppSQLite3Exception::kWrapperError, "Invalid field index requested");
}

}  // namespace tavri::ms::importer::dornet
