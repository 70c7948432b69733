#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavri::ms::importer::dornet::test {

/// One row of the fixture's table "Spectra".
struct PeakRow {
  PeakRow() = default;
  PeakRow(std::string spotName, int region, int x, int y, std::vector<double> mz, std::vector<float> intensities)
      : spotName(std::move(spotName)), region(region), x(x), y(y), mz(std::move(mz)), intensities(std::move(intensities)) {}

  std::string spotName;
  int region = 0;
  int x = 0;
  int y = 0;
  std::vector<double> mz;
  std::vector<float> intensities;
  /// "NumPeaks": the number of peaks unless set; NULL when nullPeaks.
  std::optional<int> numPeaks;
  bool nullPeaks = false;
  /// Bytes of "PeakMzValues" in place of the m/z values.
  std::optional<std::string> mzBlob;
};

/// Writes a peak-list database ("peaks.sqlite") through SQLite itself: a "Properties" table
/// (by default schema 1.2, an acquisition time and a peak width estimate of 0.001) and a
/// "Spectra" table whose rows carry the check digest the reader verifies.
class PeakListFixture {
public:
  PeakListFixture();

  /// Appends a property row; a later row of the same key wins.
  PeakListFixture& property(const std::string& key, const std::string& value);
  PeakListFixture& row(PeakRow row);
  /// Rows after the others, made while the file is written: row i (from 0) is named after
  /// its index and lies in region 0 at (i mod width, i / width); its peaks are at 100 + i + k
  /// with intensity 1 + i + k for k from 0.
  PeakListFixture& rows(int count, int peaks = 1, int width = 1000000);
  /// Leaves the table ("Properties" or "Spectra") out.
  PeakListFixture& withoutTable(const std::string& name);
  /// Leaves the column out of "Spectra".
  PeakListFixture& withoutColumn(const std::string& name);

  /// Writes the file, creating its folder; returns the path.
  std::string write(const std::string& path) const;

private:
  std::vector<std::pair<std::string, std::string>> properties_;
  std::vector<PeakRow> rows_;
  int generatedRows_ = 0;
  int generatedPeaks_ = 1;
  int generatedWidth_ = 1;
  std::vector<std::string> missingTables_;
  std::vector<std::string> missingColumns_;
};

/// Runs fixed SQL on the file.
void executeSql(const std::string& path, const std::string& sql);
/// Flips one byte of the value of the column in the row of the id (a text or a blob).
void changeOneByte(const std::string& path, const std::string& column, int id);

}  // namespace tavri::ms::importer::dornet::test
