/*
 * Writes small SQLite peak list files with PeakListFixture, damages some of them, and checks how
 * PeakListDatabase opens, verifies and serves them. open() has three outcomes here: true; false
 * for a file that does not exist, has too low a version, lacks a table or has a changed row; and
 * an exception when SQLite itself reports an error. After a successful open, the rows with peaks
 * are addressed by an index from 0. The last tests cover the point count of the square mass axis
 * and the SQLite wrapper on its own.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tavri/InvalidParameterException.h"
#include "tavri/ms/importer/dornet/CppSQLite3DB.h"
#include "tavri/ms/importer/dornet/CppSQLite3Exception.h"
#include "tavri/ms/importer/dornet/PeakListDatabase.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/importer/dornet/PeakListFixture.h"

namespace tavri::ms::importer::dornet {
namespace {

using test::PeakListFixture;
using test::PeakRow;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StrEq;
using testing::ThrowsMessage;

class PeakListDatabaseTest : public testing::Test {
protected:
  // Gives the same path on each call, so the file a fixture writes is the one the test opens.
  std::string path() const { return dir_.file("run.d/peaks.sqlite"); }
  tavri::test::TempDir dir_;
  // Declared after dir_ and therefore destroyed before the folder object.
  PeakListDatabase database_;
};

TEST_F(PeakListDatabaseTest, KeepsRowsWithPeaksInIdOrderAndServesThem) {
  PeakRow second{"0_R01X003Y004", 1, 3, 4, {100.5, 200.25}, {7.0f, 8.0f}};
  // This row and its two copies do carry a peak, yet a NumPeaks of 0, -2 or NULL drops them: the
  // column decides, not the blobs.
  PeakRow none{"none", 0, 0, 0, {100.0}, {1.0f}};
  none.numPeaks = 0;
  PeakRow negative = none;
  negative.numPeaks = -2;
  PeakRow null = none;
  null.nullPeaks = true;
  // Of the five rows the first and the third are kept. Indices count kept rows only, so the third
  // row is served at index 1.
  PeakListFixture()
      .row({"0_R00X001Y002", 0, 1, 2, {150.0}, {3.0f}})
      .row(none)
      .row(second)
      .row(negative)
      .row(null)
      .write(path());
  ASSERT_TRUE(database_.open(path()));
  ASSERT_EQ(database_.getNumberOfSpectra(), 2u);
  const auto spectrum = database_.getSpectrum(1);
  EXPECT_EQ(spectrum.samplePositions, (std::vector<double>{100.5, 200.25}));
  EXPECT_EQ(spectrum.intensities, (std::vector<float>{7.0f, 8.0f}));
  EXPECT_EQ(spectrum.index, 1u);
  const auto spot = database_.getSpotInfo(1);
  EXPECT_EQ(spot.name, "0_R01X003Y004");
  EXPECT_EQ(spot.area, 1);
  EXPECT_EQ(spot.x, 3);
  EXPECT_EQ(spot.y, 4);
  // Index 2 is past the two kept rows and gives area -1 and an empty spectrum instead of an
  // exception.
  EXPECT_EQ(database_.getSpotInfo(2).area, -1);
  EXPECT_THAT(database_.getSpectrum(2).intensities, IsEmpty());
  EXPECT_EQ(database_.getPath(), path());
}

struct PropertiesCase {
  const char* name;
  // Added to what the fixture writes by itself; with none, the file has version 1.2.
  std::vector<std::pair<std::string, std::string>> properties;
  bool opens;
};

// Lets GoogleTest print the case's name rather than the bytes of the struct.
void PrintTo(const PropertiesCase& c, std::ostream* out) { *out << c.name; }

class PeakListSchema : public testing::TestWithParam<PropertiesCase> {};

// The version is major + minor / 10: 1.2 and 1.10 (= 2.0) pass, 1.1 and none fail.
TEST_P(PeakListSchema, RefusesVersionsBelow1Point2) {
  tavri::test::TempDir dir;
  PeakListFixture fixture;
  for (const auto& [key, value] : GetParam().properties) fixture.property(key, value);
  const auto path = fixture.rows(3).write(dir.file("peaks.sqlite"));
  PeakListDatabase database;
  EXPECT_EQ(database.open(path), GetParam().opens);
}

// Minor 10 is divided by 10 and not read as a second decimal: 1 + 10 / 10 = 2.0. A lower-case key
// still counts, so its 1 makes the version 1.1. Text that is no number is refused as well.
INSTANTIATE_TEST_SUITE_P(
    PeakList, PeakListSchema,
    testing::Values(PropertiesCase{"Version1Point2", {}, true},
                    PropertiesCase{"Version1Point1", {{"SchemaVersionMinor", "1"}}, false},
                    PropertiesCase{"Version1Point10", {{"SchemaVersionMinor", "10"}}, true},
                    PropertiesCase{"LowerCaseKeysCount", {{"schemaversionminor", "1"}}, false},
                    PropertiesCase{"NoNumber", {{"SchemaVersionMajor", "one"}}, false},
                    PropertiesCase{"NoVersion", {{"SchemaVersionMajor", "-1"}, {"SchemaVersionMinor", "-1"}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PeakListDatabaseTest, ReadsThePropertiesWhateverTheKeysCase) {
  PeakListFixture()
      .property("instrumentsourcetype", "7")
      .property("InstrumentFamily", "513")
      .property("PeakWidthEstimateType", "7")
      .property("OperatorName", "first")
      .property("OPERATORNAME", "second")
      .property("RunId", "")
      .rows(1)
      .write(path());
  ASSERT_TRUE(database_.open(path()));
  const auto& properties = database_.getProperties();
  EXPECT_EQ(properties.instrumentSourceType, "MALDI");
  EXPECT_EQ(properties.instrumentFamily, "Corvanta");
  EXPECT_EQ(properties.peakWidthEstimateType, 7);
  EXPECT_EQ(properties.peakWidthEstimateTypeName, "RELATIVE WIDTH");
  // Both spellings of the key name one property, and the later row wins.
  EXPECT_EQ(properties.operatorName, "second");
  // An empty value in the file stays empty and is not replaced by "unspecified".
  EXPECT_EQ(properties.runId, "");
  EXPECT_EQ(properties.targetId, "unspecified");
  EXPECT_EQ(properties.peakWidthEstimateValue, 0.001);
  // A number without a name gives this word too, so callers need not handle unknown numbers.
  EXPECT_EQ(instrumentSourceTypeName(12), "unspecified");
}

struct VerifyCase {
  const char* name;
  int rows;
  std::string column;  // of row 7 with one byte changed; none when empty
  bool opens;
  std::uint64_t verified;  // rows checked when it opens
};

void PrintTo(const VerifyCase& c, std::ostream* out) { *out << c.name; }

class PeakListVerification : public testing::TestWithParam<VerifyCase> {};

TEST_P(PeakListVerification, ChecksEveryRowUpTo100) {
  tavri::test::TempDir dir;
  const auto path = PeakListFixture().rows(GetParam().rows).write(dir.file("peaks.sqlite"));
  // Row 7 is changed in files of 30 rows, below the limit of 100, so it is sure to be checked.
  // Among 500 rows a random choice of 100 could pass it by.
  if (!GetParam().column.empty()) test::changeOneByte(path, GetParam().column, 7);
  PeakListDatabase database;
  EXPECT_EQ(database.open(path), GetParam().opens);
  // A refused file stops at the changed row, wherever the random order put it.
  if (GetParam().opens) {
    EXPECT_EQ(database.getVerifiedCount(), GetParam().verified);
  }
}

// The expected number is the smaller of the row count and 100: 500 gives 100, 30 gives 30, and 0
// gives 0 and still opens. For the refused files the 0 is not compared.
INSTANTIATE_TEST_SUITE_P(PeakList, PeakListVerification,
                         testing::Values(VerifyCase{"Rows500", 500, "", true, 100}, VerifyCase{"Rows30", 30, "", true, 30},
                                         VerifyCase{"NoRows", 0, "", true, 0},
                                         VerifyCase{"IntensityChanged", 30, "PeakIntensityValues", false, 0},
                                         VerifyCase{"SpotNameChanged", 30, "SpotName", false, 0},
                                         VerifyCase{"CheckChanged", 30, "BH", false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PeakListDatabaseTest, ChangedAcquisitionTimeFailsEveryRow) {
  PeakListFixture().rows(2).write(path());
  test::executeSql(path(), "UPDATE Properties SET Value = '2027' WHERE Key = 'AcquisitionDateTime'");
  EXPECT_FALSE(database_.open(path()));
  // The rows themselves are unchanged, so the acquisition time is part of what a row is checked
  // against. The count is 1 and not 2 because checking stops at the first failure, and the failing
  // row is counted.
  EXPECT_EQ(database_.getVerifiedCount(), 1u);
}

struct StructureCase {
  const char* name;
  // Gets a fixture that already holds two rows and has not been written yet.
  std::function<void(PeakListFixture&)> arrange;
};

void PrintTo(const StructureCase& c, std::ostream* out) { *out << c.name; }

class PeakListStructure : public testing::TestWithParam<StructureCase> {};

TEST_P(PeakListStructure, MissingTablesAreRefused) {
  tavri::test::TempDir dir;
  PeakListFixture fixture;
  GetParam().arrange(fixture.rows(2));
  const auto path = fixture.write(dir.file("peaks.sqlite"));
  PeakListDatabase database;
  // A table that is not there gives false, whereas a column that is not there gives an exception,
  // as a later test shows.
  EXPECT_FALSE(database.open(path));
}

INSTANTIATE_TEST_SUITE_P(PeakList, PeakListStructure,
                         testing::Values(StructureCase{"NoProperties", [](auto& f) { f.withoutTable("Properties"); }},
                                         StructureCase{"NoSpectra", [](auto& f) { f.withoutTable("Spectra"); }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PeakListDatabaseTest, FilesThatAreNoDatabasesAreRefusedOrReportedAsSqliteErrors) {
  EXPECT_FALSE(database_.open(dir_.file("missing.sqlite")));

  // SQLite's code 26 (not a database) is beyond the named ones.
  const auto garbage = dir_.file("garbage.sqlite");
  // The temporary stream closes at the end of the statement, so the 4096 bytes are written out
  // before open() reads the file.
  std::ofstream(garbage) << std::string(4096, 'x');
  PeakListDatabase garbageDatabase;
  EXPECT_THAT([&] { garbageDatabase.open(garbage); },
              ThrowsMessage<CppSQLite3Exception>(StrEq("UNKNOWN_ERROR[26]: file is not a database")));
}

TEST_F(PeakListDatabaseTest, ATableWithoutAColumnIsAnOrdinaryError) {
  // Both tables exist, so open() does not answer false; SQLite rejects the query that names the
  // column, and its code and text reach the caller.
  PeakListFixture().rows(1).withoutColumn("BC").write(path());
  EXPECT_THAT([&] { database_.open(path()); },
              ThrowsMessage<std::runtime_error>(StrEq("SQLITE_ERROR[1]: no such column: BC")));
}

TEST_F(PeakListDatabaseTest, BlobsOfTheWrongLengthGiveEmptyValuesAndOneLine) {
  PeakRow row{"a", 0, 0, 0, {}, {1.0f}};
  // 12 bytes are one and a half doubles of 8 bytes, so the blob cannot be split into values.
  // NumPeaks is set to 1 so that the row counts as having peaks.
  row.mzBlob = std::string(12, '\0');
  row.numPeaks = 1;
  PeakRow unpaired{"b", 0, 1, 0, {100.0, 200.0}, {1.0f}};
  PeakListFixture().row(row).row(unpaired).write(path());
  // open() accepts both rows; the lengths are reported when a spectrum is read.
  ASSERT_TRUE(database_.open(path()));
  testing::internal::CaptureStdout();
  const auto spectrum = database_.getSpectrum(0);
  // The whole output is compared, so the first row prints no second line about differing counts,
  // although it has no m/z value for its one intensity.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Blob length not a multiple of expected-type size.\n");
  EXPECT_THAT(spectrum.samplePositions, IsEmpty());
  testing::internal::CaptureStdout();
  const auto other = database_.getSpectrum(1);
  // Two m/z values stand against one intensity. The longer list is not cut to fit; both come back
  // empty.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Peak m/z and intensity counts differ.\n");
  EXPECT_THAT(other.samplePositions, IsEmpty());
  EXPECT_THAT(other.intensities, IsEmpty());
}

struct SquareCase {
  const char* name;
  double width;
  double lowest;
  double highest;
  std::uint64_t points;
};

void PrintTo(const SquareCase& c, std::ostream* out) { *out << c.name; }

class PeakListSquareAxis : public testing::TestWithParam<SquareCase> {};

TEST_P(PeakListSquareAxis, CountsStepsOfWidthTimesMzSquared) {
  tavri::test::TempDir dir;
  // std::to_string() writes six decimals: 0.001 arrives as 0.001000, but a width such as 0.0000001
  // would arrive as 0.
  const auto path =
      PeakListFixture().property("PeakWidthEstimateValue", std::to_string(GetParam().width)).rows(1).write(dir.file("p.sqlite"));
  PeakListDatabase database;
  ASSERT_TRUE(database.open(path));
  // The point after m is m + width x m x m: 100 + 0.001 x 10000 = 110, then 110 + 12.1 = 122.1.
  // The first point that reaches or passes the upper end is counted too, here 155.8 for 150, which
  // makes 5.
  EXPECT_EQ(database.countSquareAxisPoints(GetParam().lowest, GetParam().highest), GetParam().points);
}

// A start at or above the end gives 1, the start itself. In the last case the axis from 1 to 2
// would need about 1e9 x (1/1 - 1/2) = 5e8 points, so the limit is returned instead.
INSTANTIATE_TEST_SUITE_P(
    PeakList, PeakListSquareAxis,
    testing::Values(SquareCase{"Width0Point001", 0.001, 100.0, 150.0, 5},  // 100, 110, 122.1, 137.0, 155.8
                    SquareCase{"EmptyRange", 0.001, 1.7976931348623157e308, 0.0, 1},
                    SquareCase{"SinglePoint", 0.001, 100.0, 100.0, 1},
                    // A width of 0 counts as 1e-9: from 1e6, 1e-9 x 1e12 = 1000 per step.
                    SquareCase{"WidthAtLeastOneBillionth", 0.0, 1e6, 1e6 + 1500.0, 3},
                    SquareCase{"Capped", 0.0, 1.0, 2.0, PeakListDatabase::kMaxSquareAxisPoints}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PeakListDatabaseTest, ASquareAxisNeedsPositiveMz) {
  // No file is open here: the start value is refused before one is needed. From 0 the step would
  // be width x 0 = 0, and the axis would never reach its end.
  EXPECT_THAT([&] { database_.countSquareAxisPoints(0.0, 150.0); },
              ThrowsMessage<InvalidParameterException>(StrEq("A square mass axis needs m/z values above 0.")));
  EXPECT_THAT([&] { database_.countSquareAxisPoints(-5.0, 150.0); },
              ThrowsMessage<InvalidParameterException>(StrEq("A square mass axis needs m/z values above 0.")));
}

TEST(CppSQLite3, WrapperErrorsNameTheirCode) {
  CppSQLite3DB db;
  EXPECT_THAT([&] { db.runQuery("SELECT 1"); },
              ThrowsMessage<std::runtime_error>(StrEq("CPPSQLITE_ERROR[1000]: Database not open")));
  // 25 is the last named code before a gap: 26 directly after it has no name here, while 101 has
  // one. 1000 is the wrapper's own code, used for its misuse errors.
  EXPECT_STREQ(resultCodeName(26), "UNKNOWN_ERROR");
  EXPECT_STREQ(resultCodeName(25), "SQLITE_RANGE");
  EXPECT_STREQ(resultCodeName(101), "SQLITE_DONE");
  EXPECT_STREQ(resultCodeName(1000), "CPPSQLITE_ERROR");
}

TEST_F(PeakListDatabaseTest, QueriesStopAtTheirEndAndRefuseForeignFields) {
  PeakListFixture().rows(2).write(path());
  // The wrapper opens the file directly, so neither the version check nor the row verification
  // takes part.
  CppSQLite3DB db;
  db.openDatabase(path());
  EXPECT_TRUE(db.hasTable("Spectra"));
  EXPECT_FALSE(db.hasTable("Nothing"));
  auto query = db.runQuery("SELECT id, NumPeaks FROM Spectra ORDER BY id");
  std::vector<int> ids;
  // A fresh query already stands on its first row, so the loop reads before it advances; advancing
  // first would lose id 1.
  for (; !query.atEnd(); query.advance()) ids.push_back(query.columnInt(0));
  EXPECT_THAT(ids, ElementsAre(1, 2));
  // The query has columns 0 and 1, so 2 is the first index past them. This is the error given
  // although the query is also at its end.
  EXPECT_THAT([&] { query.columnInt(2); },
              ThrowsMessage<CppSQLite3Exception>(StrEq("CPPSQLITE_ERROR[1000]: Invalid field index requested")));
  // After this even a valid index throws, since there is no statement left to read from.
  query.release();
  EXPECT_THAT([&] { query.columnInt(0); },
              ThrowsMessage<CppSQLite3Exception>(StrEq("CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer")));
  // A scalar query that finds no row throws, so an absent row cannot be mistaken for the value 0.
  EXPECT_THAT([&] { db.queryInteger("SELECT id FROM Spectra WHERE id = 9"); },
              ThrowsMessage<CppSQLite3Exception>(StrEq("CPPSQLITE_ERROR[1000]: Invalid scalar query")));
}

}  // namespace
}  // namespace tavri::ms::importer::dornet
