/*
 * Builds small SQLite files for the tests. The setters only collect properties, rows and
 * omissions, and write() then turns them into tables inside one transaction. "Properties" is
 * written before "Spectra" because the acquisition time found there goes into the checksum of each
 * spectrum row. Explicit rows come first and generated ones follow, with ids running on from 1.
 * The two free functions reopen a finished file to alter it, without renewing any checksum.
 */
#include "tests/tavri/ms/importer/dornet/PeakListFixture.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "tavri/ms/importer/dornet/peakListChecksum.h"
#include "tavri/utils/StringUtils.h"

namespace tavri::ms::importer::dornet::test {

namespace {

// Sets the column order of both the CREATE TABLE and the INSERT. The columns are declared without
// a type, so SQLite keeps each value in the storage class it was bound with. write() binds by
// name, and a name it has no branch for gets the integer 1.
const char* const kPeakListFixtureColumns[] = {
    "Chip",          "SpotName",      "RegionNumber", "XIndexPos",  "YIndexPos",    "AcquisitionKey",
    "ParentMass",    "DateTime",      "CalibrationDateTime", "MotorPositionX", "MotorPositionY", "NumSummations",
    "LaserPower",    "LaserRepRate",  "NumPeaks",     "BC"};

// Owns one connection and turns SQLite failures into std::runtime_error. sqlite3_close refuses to
// close while a prepared statement is alive, so a statement has to be finalized before this object
// goes.
class PeakListFixtureDb {
public:
  explicit PeakListFixtureDb(const std::string& path) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("cannot open " + path);
  }
  ~PeakListFixtureDb() { sqlite3_close(db_); }
  void execute(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      // The message buffer belongs to SQLite, so its text is copied before it is freed.
      const std::string text = error != nullptr ? error : "";
      sqlite3_free(error);
      throw std::runtime_error(text + " in " + sql);
    }
  }
  // The caller owns the returned statement and has to finalize it.
  sqlite3_stmt* prepare(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
      throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in " + sql);
    }
    return statement;
  }
  // Accepts only a statement that runs to its end without yielding a row. The reset makes it ready
  // for the next bindings; it does not clear the old ones.
  static void step(sqlite3_stmt* statement) {
    if (sqlite3_step(statement) != SQLITE_DONE) throw std::runtime_error("cannot write a fixture row");
    sqlite3_reset(statement);
  }

private:
  sqlite3* db_ = nullptr;
};

bool peakListFixtureHas(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// property() appends and does not replace, so a test that sets one of these keys again leaves both
// rows in the table, the default first.
PeakListFixture::PeakListFixture() {
  property("SchemaType", "PeakList");
  property("SchemaVersionMajor", "1");
  property("SchemaVersionMinor", "2");
  property("AcquisitionDateTime", "2026-12-18T07:00:00");
  property("PeakWidthEstimateValue", "0.001");
}

PeakListFixture& PeakListFixture::property(const std::string& key, const std::string& value) {
  properties_.emplace_back(key, value);
  return *this;
}

PeakListFixture& PeakListFixture::row(PeakRow row) {
  rows_.push_back(std::move(row));
  return *this;
}

// Only stores the numbers, so a second call replaces the first. The width is a divisor in write()
// and must not be 0 when rows are generated: with width 3, row 4 lies at (1, 1).
PeakListFixture& PeakListFixture::rows(int count, int peaks, int width) {
  generatedRows_ = count;
  generatedPeaks_ = peaks;
  generatedWidth_ = width;
  return *this;
}

PeakListFixture& PeakListFixture::withoutTable(const std::string& name) {
  missingTables_.push_back(name);
  return *this;
}

PeakListFixture& PeakListFixture::withoutColumn(const std::string& name) {
  missingColumns_.push_back(name);
  return *this;
}

std::string PeakListFixture::write(const std::string& path) const {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // A file left from an earlier call would make CREATE TABLE fail.
  std::filesystem::remove(path);
  PeakListFixtureDb db(path);
  // One transaction spares SQLite a commit for each inserted row.
  db.execute("BEGIN");
  // Goes into the checksums when no acquisition time is written, also when the whole table is left
  // out.
  std::string acquisitionTime = "unspecified";
  if (!peakListFixtureHas(missingTables_, "Properties")) {
    db.execute("CREATE TABLE Properties (Key TEXT, Value TEXT)");
    auto* insert = db.prepare("INSERT INTO Properties VALUES (?, ?)");
    for (const auto& [key, value] : properties_) {
      sqlite3_bind_text(insert, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 2, value.c_str(), -1, SQLITE_TRANSIENT);
      PeakListFixtureDb::step(insert);
      // The key is matched without regard to case, and a later match overwrites an earlier one, so
      // the checksum uses the row that wins.
      if (utils::toLowerCase(key) == "acquisitiondatetime") acquisitionTime = value;
    }
    sqlite3_finalize(insert);
  }
  if (!peakListFixtureHas(missingTables_, "Spectra")) {
    std::vector<std::string> columns;
    for (const char* column : kPeakListFixtureColumns) {
      if (!peakListFixtureHas(missingColumns_, column)) columns.emplace_back(column);
    }
    db.execute("CREATE TABLE Spectra (id INTEGER PRIMARY KEY, " + utils::joinStrings(columns, ',') +
               ", PeakMzValues BLOB, PeakIntensityValues BLOB, BH BLOB)");
    std::string placeholders;
    // The 4 stands for id and the three blobs: with all 16 named columns there are 20
    // placeholders.
    for (std::size_t i = 0; i < columns.size() + 4; ++i) placeholders += i == 0 ? "?" : ",?";
    auto* insert = db.prepare("INSERT INTO Spectra (id, " + utils::joinStrings(columns, ',') +
                              ", PeakMzValues, PeakIntensityValues, BH) VALUES (" + placeholders + ")");
    const auto total = static_cast<int>(rows_.size()) + generatedRows_;
    // Reused for each generated row. Its optional fields keep their defaults, so "NumPeaks" is the
    // size of mz.
    PeakRow generated;
    for (int id = 1; id <= total; ++id) {
      const auto explicitRows = static_cast<int>(rows_.size());
      if (id > explicitRows) {
        // Counts from 0 within the generated rows: after 2 explicit rows, id 3 gives i = 0.
        const int i = id - 1 - explicitRows;
        generated.spotName = "0_R00X" + std::to_string(i % generatedWidth_) + "Y" + std::to_string(i / generatedWidth_);
        generated.x = i % generatedWidth_;
        generated.y = i / generatedWidth_;
        generated.mz.resize(static_cast<std::size_t>(generatedPeaks_));
        generated.intensities.resize(static_cast<std::size_t>(generatedPeaks_));
        for (int k = 0; k < generatedPeaks_; ++k) {
          generated.mz[static_cast<std::size_t>(k)] = 100.0 + i + k;
          generated.intensities[static_cast<std::size_t>(k)] = static_cast<float>(1 + i + k);
        }
      }
      const auto& row = id > explicitRows ? generated : rows_[static_cast<std::size_t>(id - 1)];
      int column = 1;
      // Parameters are numbered from 1 and must follow the INSERT's order: id, the named columns,
      // then the three blobs.
      sqlite3_bind_int(insert, column++, id);
      for (const auto& name : columns) {
        const int at = column++;
        if (name == "SpotName") {
          sqlite3_bind_text(insert, at, row.spotName.c_str(), -1, SQLITE_TRANSIENT);
        } else if (name == "RegionNumber") {
          sqlite3_bind_int(insert, at, row.region);
        } else if (name == "XIndexPos") {
          sqlite3_bind_int(insert, at, row.x);
        } else if (name == "YIndexPos") {
          sqlite3_bind_int(insert, at, row.y);
        } else if (name == "NumPeaks") {
          // nullPeaks goes before numPeaks. A numPeaks that is set may differ from the real count.
          if (row.nullPeaks) {
            sqlite3_bind_null(insert, at);
          } else {
            sqlite3_bind_int(insert, at, row.numPeaks.value_or(static_cast<int>(row.mz.size())));
          }
        } else if (name == "DateTime" || name == "CalibrationDateTime" || name == "BC") {
          sqlite3_bind_text(insert, at, "x", -1, SQLITE_TRANSIENT);
        } else {
          sqlite3_bind_int(insert, at, 1);
        }
      }
      const std::string mz = row.mzBlob.value_or(
          std::string(reinterpret_cast<const char*>(row.mz.data()), row.mz.size() * sizeof(double)));
      const std::string intensities(reinterpret_cast<const char*>(row.intensities.data()),
                                    row.intensities.size() * sizeof(float));
      // The digest covers spot name, intensity bytes, acquisition time and id, but no m/z bytes,
      // so an mzBlob leaves it unchanged.
      const auto check = peakListChecksum(row.spotName, reinterpret_cast<const unsigned char*>(intensities.data()),
                                          static_cast<std::uint32_t>(intensities.size()), acquisitionTime, id);
      sqlite3_bind_blob(insert, column++, mz.data(), static_cast<int>(mz.size()), SQLITE_TRANSIENT);
      sqlite3_bind_blob(insert, column++, intensities.data(), static_cast<int>(intensities.size()), SQLITE_TRANSIENT);
      sqlite3_bind_blob(insert, column++, check.data(), static_cast<int>(check.size()), SQLITE_TRANSIENT);
      PeakListFixtureDb::step(insert);
      sqlite3_clear_bindings(insert);
    }
    sqlite3_finalize(insert);
  }
  db.execute("COMMIT");
  return path;
}

void executeSql(const std::string& path, const std::string& sql) { PeakListFixtureDb(path).execute(sql); }

// The column name is spliced into the SQL because SQLite cannot bind identifiers. The value must
// have at least one byte.
void changeOneByte(const std::string& path, const std::string& column, int id) {
  PeakListFixtureDb db(path);
  auto* select = db.prepare("SELECT " + column + ", typeof(" + column + ") FROM Spectra WHERE id = " + std::to_string(id));
  if (sqlite3_step(select) != SQLITE_ROW) throw std::runtime_error("no such row");
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(select, 0));
  // Copied because SQLite's pointer is valid only until the statement is finalized.
  std::string value(bytes, static_cast<std::size_t>(sqlite3_column_bytes(select, 0)));
  const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
  sqlite3_finalize(select);
  // XOR with 1 flips the lowest bit of the middle byte, so the value differs for certain while its
  // length stays: in 8 bytes, the one at index 4 changes.
  value[value.size() / 2] = static_cast<char>(value[value.size() / 2] ^ 0x01);
  auto* update = db.prepare("UPDATE Spectra SET " + column + " = ? WHERE id = " + std::to_string(id));
  // Written back in its former storage class, so that a text does not turn into a blob.
  if (type == "text") {
    sqlite3_bind_text(update, 1, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  } else {
    sqlite3_bind_blob(update, 1, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  }
  PeakListFixtureDb::step(update);
  sqlite3_finalize(update);
}

}  // namespace tavri::ms::importer::dornet::test
