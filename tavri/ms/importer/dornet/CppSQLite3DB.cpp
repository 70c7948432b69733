/*
 * Holds a single SQLite connection and turns failing result codes into exceptions. A database has
 * to be opened first; runQuery then prepares a statement, steps it once and hands it to a
 * CppSQLite3Query, which finalises it. The scalar query and the table check are built on that same
 * path, so their failures surface as the same exception type.
 */
#include "tavri/ms/importer/dornet/CppSQLite3DB.h"

#include <sqlite3.h>

#include <cstdio>

#include "tavri/ms/importer/dornet/CppSQLite3Exception.h"

namespace tavri::ms::importer::dornet {

CppSQLite3DB::~CppSQLite3DB() {
  if (db_ != nullptr) sqlite3_close(db_);
}

void CppSQLite3DB::openDatabase(const std::string& path) {
  // Lets one object be reused for another file. If this close throws, the new file is not opened.
  closeDatabase();
  sqlite3* db = nullptr;
  const int code = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  if (code != SQLITE_OK) {
    // SQLite usually returns a handle even when opening fails, so the message is copied from it
    // before it is closed; closing a null handle does nothing.
    const std::string message = db != nullptr ? sqlite3_errmsg(db) : "";
    sqlite3_close(db);
    throw CppSQLite3Exception(code, message);
  }
  db_ = db;
  sqlite3_busy_timeout(db_, busyTimeoutMs_);
}

void CppSQLite3DB::closeDatabase() {
  if (db_ == nullptr) return;
  const int code = sqlite3_close(db_);
  db_ = nullptr;
  if (code != SQLITE_OK) throw CppSQLite3Exception(CppSQLite3Exception::kWrapperError, "Unable to close database");
}

sqlite3_stmt* CppSQLite3DB::prepareStatement(const std::string& sql) {
  checkDB();
  sqlite3_stmt* statement = nullptr;
  const int code = sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr);
  if (code != SQLITE_OK) throw CppSQLite3Exception(code, sqlite3_errmsg(db_));
  return statement;
}

CppSQLite3Query CppSQLite3DB::runQuery(const std::string& sql) {
  checkDB();
  sqlite3_stmt* statement = prepareStatement(sql);
  const int result = sqlite3_step(statement);
  if (result == SQLITE_DONE) return CppSQLite3Query(db_, statement, true);
  if (result == SQLITE_ROW) return CppSQLite3Query(db_, statement, false);
  // Finalising frees the statement and returns the error of the failed step, so the code thrown is
  // that of the step.
  const int code = sqlite3_finalize(statement);
  throw CppSQLite3Exception(code, sqlite3_errmsg(db_));
}

int CppSQLite3DB::queryInteger(const std::string& sql, int nullValue) {
  const auto query = runQuery(sql);
  if (query.atEnd() || query.numFields() < 1) {
    throw CppSQLite3Exception(CppSQLite3Exception::kWrapperError, "Invalid scalar query");
  }
  return query.columnInt(0, nullValue);
}

bool CppSQLite3DB::hasTable(const char* name) {
  char sql[256];
  std::snprintf(sql, sizeof sql, "select count(*) from sqlite_master where type='table' and name='%s'", name);
  // count(*) yields one row even without a match, so a missing table gives 0 here and not the
  // scalar query error.
  return queryInteger(sql, 0) > 0;
}

void CppSQLite3DB::checkDB() const {
  if (db_ == nullptr) throw CppSQLite3Exception(CppSQLite3Exception::kWrapperError, "Database not open");
}

}  // namespace tavri::ms::importer::dornet
