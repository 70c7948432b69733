#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/MzRange.h"
#include "tavri/ms/StorageMatrix.h"
#include "tavri/ms/exporter/ExportFile.h"

namespace tavri {
class Callback;
}

namespace tavri::ms {
class ComponentAnalysis;
class LdaModel;
class Normalization;
class Quantity;
class SpatialStorageObject;
class SpectraGroup;
class StorageObject;
class ThresholdMzRange;
}  // namespace tavri::ms

namespace tavri::ms::exporter {

/// One comma-separated text file of a stored object: construct it with the path, call one
/// writer, destroy it. The file is written under a temporary name and takes its own name when
/// the writer has written it whole; a writer that throws, a failed or cancelled spectra export,
/// or an exporter destroyed without a writer leave no file. Numbers are written as "%.15g" with
/// "." as the decimal point whatever the locale; the process locale is never changed.
class ExporterCSV {
public:
  /// ".csv" is appended to the UTF-8 path unless its extension is exactly ".csv". Writes the
  /// comment lines "# Exported with <exportedWith>" (left out for an empty text) and
  /// "# Export time: <%y-%m-%d %H:%M:%S>". Throws std::runtime_error
  /// "ExporterCSV: Unable to open file for export" when the file cannot be created.
  ExporterCSV(const std::string& path, const std::string& exportedWith);
  ~ExporterCSV();
  ExporterCSV(const ExporterCSV&) = delete;
  ExporterCSV& operator=(const ExporterCSV&) = delete;

  // The writers throw std::runtime_error "ExporterCSV: Unable to write file <path>" when the
  // file could not be written whole, and std::logic_error when a writer already ran.

  /// Mode 1 the loadings (one row per m/z), mode 0 the scores (one row per spot); columns
  /// named by the meta values "NameOfClass<j>" where the analysis has them.
  void writeComponentAnalysis(const std::shared_ptr<ComponentAnalysis>& analysis, int mode);
  /// The constants, the group means and the model's m/z intervals normalised with the width
  /// and the split flag.
  void writeLdaModel(const std::shared_ptr<LdaModel>& model, bool splitOverlaps, const Quantity& intervalWidth);
  /// m/z and the stored values; correlation ranges add their p-values, hypothesis-test ranges
  /// the Benjamini–Hochberg adjusted p-values beside the raw ones.
  void writeThresholdMzRange(const std::shared_ptr<ThresholdMzRange>& range);
  /// Labels, mean spectra and regions; any other object gives its header only.
  void writeObject(const std::shared_ptr<StorageObject>& object);
  /// The spectra of the object's spots at the mass-axis bins inside the intervals, divided by
  /// the normalisation's factors when one is given; one line per m/z (spectra in columns) or
  /// one line per spectrum. Reports progress; without any bin in the intervals it reports the
  /// error "The SpectraGroup does not contain data for the given MzRange" and writes no file;
  /// cancelled, it writes no file and reports finished.
  void writeSpectraGroup(const std::shared_ptr<SpectraGroup>& spectraGroup,
                         const std::shared_ptr<SpatialStorageObject>& spatialObject, const MzRange::Range& intervals,
                         const std::string& rangeName, const std::shared_ptr<Normalization>& normalization,
                         bool spectraInColumns, Callback& callback);

private:
  void writeObjectHeader(const StorageObject& object);
  void writeComment(const std::string& text);
  void writeLine(const std::string& text);
  void writeMatrix(const StorageMatrix& matrix, const std::vector<std::string>& headers);
  void writeHeaderLine(const std::vector<std::string>& headers);
  void writeMatrixRow(const StorageMatrix& matrix, std::size_t row);
  void writeVector(const std::vector<double>& values);
  /// Appends the values at the indices to the line begun in line_ and writes it.
  void writeSelected(const std::vector<double>& values, const std::vector<std::uint64_t>& indices);
  void writeLabels(const std::shared_ptr<StorageObject>& object);
  void writeMeanSpectrum(const std::shared_ptr<StorageObject>& object);
  void writeRegion(const std::shared_ptr<StorageObject>& object);
  /// Refuses a second writer.
  void beginWriter();
  /// Gives the file its name or throws.
  void finish();

  ExportFile file_;
  std::string line_;
  bool written_ = false;
};

/// True for threshold, correlation and hypothesis-test ranges, labels, interactive labels, mean
/// spectra, LDA models, component analyses and regions of every kind.
bool canExportToCsv(const std::shared_ptr<StorageObject>& object);

}  // namespace tavri::ms::exporter
