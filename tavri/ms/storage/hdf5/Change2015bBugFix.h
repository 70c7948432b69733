#pragma once

#include "tavri/ms/storage/hdf5/Change.h"

namespace tavri::ms::storage::hdf5 {

/// Schema 18 to 19: a classification model names its normalisation by path
/// ("Tool/Input Data/NormalizationID") and keeps the display name as the parameter
/// "Tool/Parameters/Normalization" ("none" when no normalisation of that name exists).
class Change2015bBugFix : public Change {
public:
  ChangeResult apply(HDF5File& file) override;
};

}  // namespace tavri::ms::storage::hdf5
