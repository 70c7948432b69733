#pragma once

#include "tavri/ms/storage/hdf5/Change.h"
#include "tavri/ms/storage/hdf5/Hdf5Path.h"

namespace tavri::ms::storage::hdf5 {

/// Schema 29 to 30: references between objects hold the referenced object's id (the last
/// component of its path) instead of its path; value regions key their members by the hashed
/// region id; mean spectra and spectra groups drop their link to the shared mass axis; sample
/// positions linked as "SamplePositions" and component analyses linked as
/// "ComponentAnalysisToProjectTo" get random ids.
class SeparateIdFromPathChange : public Change {
public:
  ChangeResult apply(HDF5File& file) override;
};

/// Converts one group, then its child groups, depth first.
void separateIdsFromPaths(HDF5File& file, const Hdf5Path& path);

}  // namespace tavri::ms::storage::hdf5
