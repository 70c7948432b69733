#pragma once

#include "tavri/ms/storage/hdf5/Change.h"

namespace tavri::ms::storage::hdf5 {

/// Schema 23 to 24: component analyses of type "ComponentAnalysis" become "PCA" or "PLSA", and
/// they and the LDA and SVM models get their normalisation id, interval processing mode and
/// (component analyses) smoothing strength as datasets read from their meta information.
class ComponentAnalysisTypesChange : public Change {
public:
  ChangeResult apply(HDF5File& file) override;
};

}  // namespace tavri::ms::storage::hdf5
