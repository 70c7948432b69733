#pragma once

#include <cstdint>

#include "tavri/ms/storage/hdf5/Change.h"
#include "tavri/ms/storage/hdf5/HDF5File.h"

namespace tavri::ms::storage::hdf5 {

/// Schema 20 to 21: every normalisation gets its "TargetValue", derived from the first spectrum
/// of the data set divided by that spectrum's stored factor ("Total Ion Count": sum of absolute
/// values, "Median": median, "Root Mean Square": root mean square, any other name: 1);
/// "ClasificationModels" becomes "ClassificationModels"; LDA and SVM models get the target
/// value of their normalisation as "TargetNormValue" (1 without one).
/// A normalisation without factors, or an empty first spectrum, gets the target value 1 and a
/// warning in the log.
class NormalizationTargetValuesChange : public Change {
public:
  ChangeResult apply(HDF5File& file) override;
};

/// Reads the rectangle [firstRow, lastRow] x [firstColumn, lastColumn] of a two-dimensional
/// dataset into the matrix; -1 stands for the dataset's last row or column.
void readMatrixBlock(HDF5File& file, const Hdf5DataSet& dataSet, HDF5File::DoubleMatrix& matrix,
                     std::int64_t firstRow, std::int64_t lastRow, std::int64_t firstColumn, std::int64_t lastColumn);

}  // namespace tavri::ms::storage::hdf5
