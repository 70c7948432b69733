#pragma once

#include "tavri/ms/storage/hdf5/Change.h"

namespace tavri::ms::storage::hdf5 {

/// Schema 16 to 17: the LDA models move from "/LDAModels" into the new collection
/// "/ClasificationModels" of all classification models (created also when there are none).
class Change2015b : public Change {
public:
  ChangeResult apply(HDF5File& file) override;
};

}  // namespace tavri::ms::storage::hdf5
