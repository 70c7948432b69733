#include "tavri/ms/storage/hdf5/NormalizationTargetValuesChange.h"

#include <algorithm>
#include <boost/numeric/ublas/matrix.hpp>
#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

#include "tavri/ms/storage/hdf5/Hdf5Names.h"
#include "tavri/ms/storage/hdf5/LegacyNames.h"
#include "tavri/ms/storage/hdf5/SchemaStepTools.h"
#include "tavri/ms/storage/hdf5/listNormalizations.h"
#include "tavri/ms/storage/hdf5/MigrationLogger.h"
#include "tavri/utils/Logger.h"

namespace tavri::ms::storage::hdf5 {

namespace {

std::uint64_t targetValuesBound(std::int64_t index) {
  return index < 0 ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(index);
}

double targetValuesMedian(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// The target value of one normalisation from the first spectrum divided by its first factor.
double targetValueOf(const std::string& name, const std::vector<double>& spectrum, double factor) {
  std::vector<double> scaled(spectrum.size());
  for (std::size_t bin = 0; bin < spectrum.size(); ++bin) scaled[bin] = spectrum[bin] / factor;
  if (name == kTotalIonCount) {
    double sum = 0.0;
    for (const double value : scaled) sum += std::abs(value);
    return sum;
  }
  if (name == kMedian) return targetValuesMedian(scaled);
  if (name == kRootMeanSquare) {
    double sum = 0.0;
    for (const double value : scaled) sum += value * value;
    return std::sqrt(sum) / std::sqrt(static_cast<double>(scaled.size()));
  }
  return 1.0;
}

}  // namespace

void readMatrixBlock(HDF5File& file, const Hdf5DataSet& dataSet, HDF5File::DoubleMatrix& matrix,
                     std::int64_t firstRow, std::int64_t lastRow, std::int64_t firstColumn, std::int64_t lastColumn) {
  std::lock_guard<std::recursive_mutex> guard(file.getMutex());
  file.readBlock(dataSet, matrix, static_cast<std::uint64_t>(firstRow), targetValuesBound(lastRow),
                 static_cast<std::uint64_t>(firstColumn), targetValuesBound(lastColumn));
}

ChangeResult NormalizationTargetValuesChange::apply(HDF5File& file) {
  const Hdf5Path spectraPath = Hdf5Path().append(kSpectraGroups).append(kInitialMeasurement).append(kSpectra);
  HDF5File::DoubleMatrix firstRow;
  {
    const Hdf5DataSet spectra = file.openDataSet(spectraPath);
    readMatrixBlock(file, spectra, firstRow, 0, 0, 0, -1);
  }
  const std::vector<double> spectrum(firstRow.data().begin(), firstRow.data().end());

  for (const auto& normalization : listNormalizations(file)) {
    const Hdf5Path path(normalization.path);
    std::vector<double> factors;
    file.readVector(path.append(kValues), factors);
    double target = 1.0;
    if (factors.empty() || spectrum.empty()) {
      getMigrationLogger().warning() << "Normalization " << normalization.path << " (\"" << normalization.name
                                     << "\") has no factor or the data set no first spectrum; target value 1";
    } else {
      target = targetValueOf(normalization.name, spectrum, factors.front());
    }
    file.writeValue(path.append(kTargetValue), target);
  }

  const Hdf5Path oldModels = Hdf5Path().append(kLegacyClasificationModels);
  const Hdf5Path models = Hdf5Path().append(kClassificationModels);
  if (file.hasElement(oldModels)) file.move(oldModels, models);
  for (const auto& child : file.getChildElements(models)) {
    const Hdf5Path model = models.append(child);
    const std::string type = getTypeTag(file, model);
    if (type != kLdaModel && type != kSvmModel) continue;
    const std::string normalizationPath = file.getTag(model, kInputNormalizationId);
    double target = 1.0;
    if (!normalizationPath.empty() && file.hasElement(Hdf5Path(normalizationPath))) {
      file.readValue(Hdf5Path(normalizationPath).append(kTargetValue), target);
    }
    file.writeValue(model.append(kTargetNormValue), target);
  }
  return {};
}

}  // namespace tavri::ms::storage::hdf5
