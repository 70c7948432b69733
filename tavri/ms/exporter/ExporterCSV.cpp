/*
 * Turns project objects into comma-separated text: comment lines starting with "#", then a table.
 * The constructor opens the file and writes the first comments; a writer then claims the exporter
 * through beginWriter, adds the object's header and its table, and ends with finish, which puts
 * the file in place. An exception on the way skips finish, so the target keeps its earlier state.
 * Rows are assembled in the shared buffer line_, which some helpers clear and others extend, so
 * the order of calls on it matters.
 */
#include "tavri/ms/exporter/ExporterCSV.h"

#include <boost/numeric/interval.hpp>
#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include <algorithm>
#include <array>
#include <filesystem>
#include <stdexcept>

#include "tavri/Callback.h"
#include "tavri/math/HomogeneousPoint.h"
#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/ComponentAnalysis.h"
#include "tavri/ms/CorrelationMzRange.h"
#include "tavri/ms/HypothesisTestMzRange.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Labels.h"
#include "tavri/ms/LdaModel.h"
#include "tavri/ms/MeanSpectrum.h"
#include "tavri/ms/MzIntervals.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/Quantity.h"
#include "tavri/ms/Registration.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpatialStorageObject.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/ThresholdMzRange.h"
#include "tavri/ms/exporter/NumberText.h"
#include "tavri/ms/exporter/SpotNames.h"
#include "tavri/utils/Encoding.h"
#include "tavri/utils/TimeStamp.h"

namespace tavri::ms::exporter {

namespace {

// The local encoding serves only the extension test; the returned path stays UTF-8, as ExportFile
// expects. The test is case-sensitive and appends rather than replaces: "scan.txt" becomes
// "scan.txt.csv" and "scan.CSV" becomes "scan.CSV.csv".
std::string exporterCsvPath(const std::string& path) {
  const std::string narrow = utils::utf8ToLocal8Bit(path);
  if (std::filesystem::path(narrow).extension() == ".csv") return path;
  return path + ".csv";
}

// A comment holds one line whatever the project's texts hold.
std::string exporterCsvOneLine(std::string text) {
  // Each character is replaced on its own, so a "\r\n" pair becomes two spaces.
  std::replace(text.begin(), text.end(), '\n', ' ');
  std::replace(text.begin(), text.end(), '\r', ' ');
  return text;
}

// A field with a separator, a quote or a line break in double quotes, quotes doubled; any
// other field as it is, so that the usual names stay unquoted.
void exporterCsvAppendField(std::string& out, const std::string& field) {
  if (field.find_first_of(",\"\r\n") == std::string::npos) {
    out += field;
    return;
  }
  out += '"';
  for (const char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

std::vector<double> exporterCsvPositions(const std::shared_ptr<SamplePositions>& samplePositions) {
  std::vector<double> positions;
  if (!samplePositions) throw std::runtime_error("ExporterCSV: the object has no sample positions");
  samplePositions->getPositions(positions);
  return positions;
}

// The columns side by side; every column must hold one value per row.
StorageMatrix exporterCsvColumns(const std::vector<const std::vector<double>*>& columns) {
  // The first column sets the row count that the others are held to; no columns at all give an
  // empty matrix.
  const std::size_t rows = columns.empty() ? 0 : columns.front()->size();
  for (const auto* column : columns) {
    if (column->size() != rows) throw std::runtime_error("ExporterCSV: the columns differ in length");
  }
  StorageMatrix matrix(rows, columns.size());
  for (std::size_t c = 0; c < columns.size(); ++c) {
    for (std::size_t r = 0; r < rows; ++r) matrix(r, c) = (*columns[c])[r];
  }
  return matrix;
}

std::string exporterCsvClassName(const StorageObject& object, std::size_t component, const std::string& fallback) {
  // The key counts from 0 but the fallback from 1: component 0 looks up "NameOfClass0" and without
  // it becomes "Component 1" for the fallback "Component ".
  const std::string key = "NameOfClass" + std::to_string(component);
  return object.hasMetaValue(key) ? object.getMetaValue(key) : fallback + std::to_string(component + 1);
}

// Appends a number row: the first value as "%.15g", every further one after ", "; then the line end.
template <typename ValueAt>
void exporterCsvAppendRow(std::string& line, std::size_t count, ValueAt valueAt) {
  // Extends line without clearing it, so a caller can put a row label in front. A count of 0 still
  // ends the line.
  for (std::size_t k = 0; k < count; ++k) {
    if (k > 0) line += ", ";
    appendNumber(line, valueAt(k));
  }
  line += '\n';
}

// Progress every step lines: the integer part of min(n / 100, 100), plus 1.
std::size_t exporterCsvProgressStep(std::size_t lines) { return std::min<std::size_t>(lines / 100, 100) + 1; }

}  // namespace

ExporterCSV::ExporterCSV(const std::string& path, const std::string& exportedWith) : file_(exporterCsvPath(path)) {
  // A throw from here on still destroys file_, which removes its temporary file.
  if (!file_.open()) throw std::runtime_error("ExporterCSV: Unable to open file for export");
  if (!exportedWith.empty()) writeComment("Exported with " + exportedWith);
  writeComment("Export time: " + utils::getTimeStamp());
}

ExporterCSV::~ExporterCSV() = default;

void ExporterCSV::beginWriter() {
  // An exporter serves one writer: each ends by committing or discarding the file, after which
  // further rows would have nowhere to go.
  if (written_) throw std::logic_error("ExporterCSV: the file has already been written");
  written_ = true;
}

void ExporterCSV::finish() {
  if (!file_.commit()) throw std::runtime_error("ExporterCSV: Unable to write file " + file_.getTarget());
}

// Without the flattening, a line break in a name would start a line that lacks the "#" and reads
// as data.
void ExporterCSV::writeComment(const std::string& text) { writeLine("# " + exporterCsvOneLine(text)); }

void ExporterCSV::writeLine(const std::string& text) {
  line_.assign(text);
  line_ += '\n';
  file_.write(line_);
}

void ExporterCSV::writeObjectHeader(const StorageObject& object) {
  const auto storage = object.getStorage();
  // An object without storage gets an empty file name instead of failing.
  writeComment("Generated from file: " + (storage ? storage->getFileName() : std::string()));
  const auto* region = dynamic_cast<const AbstractRegion*>(&object);
  writeComment("Object Full Name: " + (region ? region->getFullName() : object.getName().toString()));
  writeComment("Object ID: " + object.getId());
  writeComment("Object type: " + object.getType());
  writeComment("Object creation time: " + object.getMetaValue("Date"));
}

void ExporterCSV::writeHeaderLine(const std::vector<std::string>& headers) {
  // Lets writeMatrix produce a table without a heading, as writeLdaModel needs for the group
  // means.
  if (headers.empty()) return;
  line_.clear();
  for (std::size_t k = 0; k < headers.size(); ++k) {
    if (k > 0) line_ += ", ";
    exporterCsvAppendField(line_, headers[k]);
  }
  line_ += '\n';
  file_.write(line_);
}

void ExporterCSV::writeMatrixRow(const StorageMatrix& matrix, std::size_t row) {
  // Cleared here because exporterCsvAppendRow only appends; the buffer's capacity is reused from
  // row to row.
  line_.clear();
  exporterCsvAppendRow(line_, matrix.size2(), [&](std::size_t c) { return matrix(row, c); });
  file_.write(line_);
}

void ExporterCSV::writeMatrix(const StorageMatrix& matrix, const std::vector<std::string>& headers) {
  writeHeaderLine(headers);
  for (std::size_t r = 0; r < matrix.size1(); ++r) writeMatrixRow(matrix, r);
}

void ExporterCSV::writeVector(const std::vector<double>& values) {
  line_.clear();
  exporterCsvAppendRow(line_, values.size(), [&](std::size_t k) { return values[k]; });
  file_.write(line_);
}

void ExporterCSV::writeSelected(const std::vector<double>& values, const std::vector<std::uint64_t>& indices) {
  // Deliberately continues whatever line_ holds: writeSpectraGroup puts "m/z, " there first. An
  // index beyond the values throws through at().
  exporterCsvAppendRow(line_, indices.size(), [&](std::size_t k) { return values.at(indices[k]); });
  file_.write(line_);
}

void ExporterCSV::writeComponentAnalysis(const std::shared_ptr<ComponentAnalysis>& analysis, int mode) {
  // Tested before beginWriter, so a wrong mode does not use up the exporter.
  if (mode != 0 && mode != 1) throw std::invalid_argument("ExporterCSV: unknown component analysis mode");
  beginWriter();
  writeObjectHeader(*analysis);
  writeLine("");
  std::vector<std::string> headers;
  StorageMatrix matrix;
  // Mode 1 writes one row per m/z value with the base vectors as columns; mode 0 writes one row
  // per spot with the coefficients as columns.
  if (mode == 1) {
    const std::vector<double> positions = exporterCsvPositions(analysis->getSamplePositions());
    const StorageMatrix loadings = analysis->getBaseVectors();
    if (loadings.size1() != positions.size()) {
      throw std::runtime_error("ExporterCSV: the base vectors do not match the m/z values");
    }
    headers.push_back("m/z");
    for (std::size_t j = 0; j < loadings.size2(); ++j) {
      headers.push_back(exporterCsvClassName(*analysis, j, "Component "));
    }
    // The false drops the old contents, which is fine because each cell is assigned below. The
    // extra column 0 holds the m/z value, so base vector j lands in column j + 1.
    matrix.resize(loadings.size1(), loadings.size2() + 1, false);
    for (std::size_t r = 0; r < loadings.size1(); ++r) {
      matrix(r, 0) = positions[r];
      for (std::size_t j = 0; j < loadings.size2(); ++j) matrix(r, j + 1) = loadings(r, j);
    }
  } else {
    const SpotList spots = analysis->getSpots();
    const StorageMatrix scores = analysis->getCoefficients();
    // Coefficients are stored with components as rows and spots as columns, the reverse of the
    // table. Hence size2 is compared with the spots and the loop below reads scores(j, i).
    if (scores.size2() != spots.size()) throw std::runtime_error("ExporterCSV: the scores do not match the spots");
    headers.push_back("Spot index");
    for (std::size_t j = 0; j < scores.size1(); ++j) {
      headers.push_back(exporterCsvClassName(*analysis, j, "Coefficient "));
    }
    matrix.resize(spots.size(), scores.size1() + 1, false);
    for (std::size_t i = 0; i < spots.size(); ++i) {
      matrix(i, 0) = static_cast<double>(spots[i]);
      for (std::size_t j = 0; j < scores.size1(); ++j) matrix(i, j + 1) = scores(j, i);
    }
  }
  writeMatrix(matrix, headers);
  finish();
}

void ExporterCSV::writeLdaModel(const std::shared_ptr<LdaModel>& model, bool splitOverlaps,
                                const Quantity& intervalWidth) {
  beginWriter();
  writeObjectHeader(*model);
  writeLine("");
  writeLine("Coefficients");
  writeVector(model->getCoefficients());
  writeLine("");
  writeLine("Group Means");
  writeMatrix(model->getGroupMeans(), {});
  writeLine("");
  MzRange::Range intervals = model->getRanges();
  // Runs before the rows are written, so the file lists the intervals as they are after the width
  // and the overlap choice were applied, one lower and upper bound per line.
  normalizeIntervals(intervals, intervalWidth, splitOverlaps);
  writeLine("Mz Intervals: ");
  for (const auto& interval : intervals) writeVector({interval.lower(), interval.upper()});
  finish();
}

void ExporterCSV::writeThresholdMzRange(const std::shared_ptr<ThresholdMzRange>& range) {
  beginWriter();
  writeObjectHeader(*range);
  writeLine("");
  const std::vector<double> positions = exporterCsvPositions(range->getSamplePositions());
  // The qualified call bypasses virtual dispatch. A HypothesisTestMzRange has its own getValues,
  // which supplies the third column below; a plain call could return those values here as well.
  const std::vector<double> values = range->ThresholdMzRange::getValues();
  std::vector<std::string> headers = {"m/z", range->getMetaValue("DataDescription")};
  std::vector<const std::vector<double>*> columns = {&positions, &values};
  // Declared outside the branches because columns keeps a pointer to it until the matrix is built.
  std::vector<double> third;
  // The type name picks the branch and the cast confirms it; if they disagree, the table simply
  // keeps its two columns.
  if (range->getType() == "CorrelationMzRange") {
    if (const auto correlation = std::dynamic_pointer_cast<CorrelationMzRange>(range)) {
      third = correlation->getPValues();
      headers.push_back("P-Values");
      columns.push_back(&third);
    }
  } else if (range->getType() == "HypothesisTestMzRange") {
    if (const auto test = std::dynamic_pointer_cast<HypothesisTestMzRange>(range)) {
      third = test->HypothesisTestMzRange::getValues();
      headers.push_back("Corrected P-Values");
      columns.push_back(&third);
    }
  }
  // Headers and columns are extended in pairs above, so each heading stays over its own values.
  writeMatrix(exporterCsvColumns(columns), headers);
  finish();
}

void ExporterCSV::writeObject(const std::shared_ptr<StorageObject>& object) {
  beginWriter();
  writeObjectHeader(*object);
  writeLine("");
  const std::string& type = object->getType();
  // Type names are tried first, and regions are recognised by class last. An object that fits none
  // of the branches yields a file with just the comments, which is still committed.
  if (type == "Labels" || type == "InteractiveLabels") {
    writeLabels(object);
  } else if (type == "MeanSpectrum") {
    writeMeanSpectrum(object);
  } else if (std::dynamic_pointer_cast<AbstractRegion>(object)) {
    writeRegion(object);
  }
  finish();
}

void ExporterCSV::writeLabels(const std::shared_ptr<StorageObject>& object) {
  const auto labels = std::dynamic_pointer_cast<Labels>(object);
  if (!labels) return;
  // Loading comes before the spots and labels are read.
  labels->load();
  const SpotList spots = labels->getSpots();
  // Read once for the whole table instead of once per spot.
  const std::vector<std::string> names = readSpotNames(*labels->getStorage());
  writeLine("SpotIndex, DornetSpotName, Label");
  for (const std::uint64_t spot : spots) {
    // Rows mix text and numbers, so they are built by hand here. The assignment drops the previous
    // row, and only the spot name can need quoting.
    line_ = std::to_string(spot);
    line_ += ", ";
    exporterCsvAppendField(line_, spotNameOf(names, spot));
    line_ += ", ";
    line_ += std::to_string(labels->getLabel(spot));
    line_ += '\n';
    file_.write(line_);
  }
}

void ExporterCSV::writeMeanSpectrum(const std::shared_ptr<StorageObject>& object) {
  const auto mean = std::dynamic_pointer_cast<MeanSpectrum>(object);
  if (!mean) return;
  const std::string normalizationId = mean->getNormalizationId();
  // An empty id stands for no normalisation and must not be looked up in the storage.
  writeComment("Normalization: " +
               (normalizationId.empty() ? std::string("None")
                                        : mean->getStorage()->getObject(normalizationId)->getName().toString()));
  writeLine("");
  const std::vector<double> positions = exporterCsvPositions(mean->getMassAxis());
  const std::vector<double> intensities = mean->getIntensities();
  const std::vector<double> variances = mean->getVariances();
  const std::vector<double> skyline = mean->getSkyline();
  std::vector<std::string> headers = {"m/z", "intensities"};
  std::vector<const std::vector<double>*> columns = {&positions, &intensities};
  // Variances and skyline are optional. An empty one is left out, since a column of length 0 would
  // fail the equal-length check in exporterCsvColumns.
  if (!variances.empty()) {
    headers.push_back("variances");
    columns.push_back(&variances);
  }
  if (!skyline.empty()) {
    headers.push_back("skyline");
    columns.push_back(&skyline);
  }
  writeMatrix(exporterCsvColumns(columns), headers);
}

void ExporterCSV::writeRegion(const std::shared_ptr<StorageObject>& object) {
  const auto region = std::dynamic_pointer_cast<SpatialStorageObject>(object);
  const SpotList spots = region->getSpots();
  const auto registration = region->getStorage()->getRegistration();
  // Without a registration there are no coordinates to write; the throw comes before finish, so no
  // file appears.
  if (!registration) throw std::runtime_error("ExporterCSV: the project has no registration");
  StorageMatrix matrix(spots.size(), 3);
  for (std::size_t i = 0; i < spots.size(); ++i) {
    const math::HomogeneousPoint point = registration->getCoordinate(spots[i]);
    // This table gives the spot index as stored, while writeSpectraGroup labels the same spot with
    // index + 1.
    matrix(i, 0) = static_cast<double>(spots[i]);
    matrix(i, 1) = point[0];
    matrix(i, 2) = point[1];
  }
  writeMatrix(matrix, {"Spot index", "x", "y"});
}

void ExporterCSV::writeSpectraGroup(const std::shared_ptr<SpectraGroup>& spectraGroup,
                                    const std::shared_ptr<SpatialStorageObject>& spatialObject,
                                    const MzRange::Range& intervals, const std::string& rangeName,
                                    const std::shared_ptr<Normalization>& normalization, bool spectraInColumns,
                                    Callback& callback) {
  beginWriter();
  callback.status(0, 2, "Creating file");
  writeObjectHeader(*spatialObject);
  writeComment("MzRange Name: " + rangeName);
  writeComment("Normalization: " + (normalization ? normalization->getName().toString() : std::string("None")));
  writeLine("");

  callback.status(1, 2, "Collecting information");
  const std::vector<double> positions = exporterCsvPositions(spectraGroup->getGlobalMassAxis());
  const std::vector<std::uint64_t> bins = findMassIndicesInIntervals(positions, intervals);
  // Nothing to export: the file begun by the constructor is dropped, and the callback gets an
  // error in place of the finished call.
  if (bins.empty()) {
    file_.discard();
    callback.error("The SpectraGroup does not contain data for the given MzRange");
    return;
  }
  const SpotList spots = spatialObject->getSpots();
  callback.status(2, 2, "Exporting");
  const std::vector<double> factors = normalization ? normalization->getValues() : std::vector<double>();
  // Yields the divisor for one spot, 1 without a normalisation. The range check turns a factor
  // list that is too short into an exception instead of a read past its end.
  const auto factorOf = [&factors, &normalization](std::uint64_t spot) {
    if (!normalization) return 1.0;
    if (spot >= factors.size()) throw std::runtime_error("ExporterCSV: the normalization has no factor for every spot");
    return factors[spot];
  };

  // Counts the table's rows in the chosen layout, as progress is measured in rows: bins when
  // spectra are columns, otherwise spots.
  const std::size_t lines = spectraInColumns ? bins.size() : spots.size();
  const std::size_t step = exporterCsvProgressStep(lines);
  bool cancelled = false;
  if (spectraInColumns) {
    line_ = "m/z";
    for (const std::uint64_t spot : spots) line_ += ", Spot " + std::to_string(spot + 1);
    line_ += '\n';
    file_.write(line_);
    for (std::size_t i = 0; i < bins.size() && !cancelled; ++i) {
      // One image holds a bin's intensity for the spots, so this layout reads a single image per
      // row and never keeps the whole table in memory.
      const std::vector<float> intensities = spectraGroup->getImage(bins[i]);
      line_.clear();
      appendNumber(line_, positions[bins[i]]);
      // Added by hand because exporterCsvAppendRow puts no separator before its first value.
      line_ += ", ";
      exporterCsvAppendRow(line_, spots.size(), [&](std::size_t k) {
        return static_cast<double>(intensities.at(spots[k])) / factorOf(spots[k]);
      });
      file_.write(line_);
      // Also true for i = 0, so a cancel request can take effect after the first row. With 250
      // rows the step is 3, and row 3 reports 1.2.
      if (i % step == 0) cancelled = callback.progress(static_cast<double>(i) * 100 / static_cast<double>(lines));
    }
  } else {
    line_ = "m/z, ";
    // Completes the heading begun in line_ with the masses of the chosen bins, in the same order
    // in which the rows below read them.
    writeSelected(positions, bins);
    for (std::size_t i = 0; i < spots.size() && !cancelled; ++i) {
      const std::uint64_t spot = spots[i];
      const std::vector<float> intensities = spectraGroup->getSpectrum(spot);
      // Looked up once per spectrum, since all values of this row belong to one spot.
      const double factor = factorOf(spot);
      line_ = "Spot " + std::to_string(spot + 1) + ", ";
      exporterCsvAppendRow(line_, bins.size(),
                           [&](std::size_t k) { return static_cast<double>(intensities.at(bins[k])) / factor; });
      file_.write(line_);
      if (i % step == 0) cancelled = callback.progress(static_cast<double>(i) * 100 / static_cast<double>(lines));
    }
  }
  if (cancelled) {
    // A cancelled export leaves an existing target as it was; the callback is still told that the
    // work has finished.
    file_.discard();
  } else {
    finish();
  }
  callback.finished();
}

bool canExportToCsv(const std::shared_ptr<StorageObject>& object) {
  if (!object) return false;
  // These names are compared exactly, whereas component analyses and regions are accepted below by
  // class, whatever their type name is. Passing this test does not mean that writeObject produces
  // the table: threshold ranges, LDA models and component analyses have writers of their own.
  static const std::array<const char*, 7> kinds = {"ThresholdMzRange", "CorrelationMzRange", "HypothesisTestMzRange",
                                                   "Labels", "InteractiveLabels", "MeanSpectrum", "LdaModel"};
  for (const char* kind : kinds) {
    if (object->getType() == kind) return true;
  }
  return std::dynamic_pointer_cast<ComponentAnalysis>(object) || std::dynamic_pointer_cast<AbstractRegion>(object);
}

}  // namespace tavri::ms::exporter
