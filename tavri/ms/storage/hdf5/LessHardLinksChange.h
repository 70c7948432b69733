#pragma once

#include "tavri/ms/storage/hdf5/Change.h"
#include "tavri/ms/storage/hdf5/Hdf5Path.h"

namespace tavri::ms::storage::hdf5 {

/// Schema 31 to 32: creates "/MeanSpectra", "/StorageSnapshots" and (when missing)
/// "/AttributeRegions"; "/Snapshots" becomes "/Bookmarks" and every snapshot a "Bookmark"; the
/// mean spectra of regions move into "/MeanSpectra" with "RegionId", and each region indexes
/// them in its group "MeanSpectra" by normalisation id ("noNormalization" without one); peak
/// lists, m/z ranges and component analyses record the id of their sample positions as
/// "SamplePositionsId".
class LessHardLinksChange : public Change {
public:
  ChangeResult apply(HDF5File& file) override;
};

/// The walk of the step for one group and, depth first, its child groups.
void reduceHardLinks(HDF5File& file, const Hdf5Path& path);

}  // namespace tavri::ms::storage::hdf5
