#pragma once

#include "tavri/ms/storage/hdf5/Change.h"
#include "tavri/ms/storage/hdf5/HDF5File.h"

namespace tavri::ms::storage::hdf5 {

/// Schema 21 to 22: every region of the tree below "/Regions" gets its outline in world
/// coordinates ("PolygonOffsets", "PolygonPoints"): each spot is one pixel of its measurement
/// raster, the pixels are merged per raster, mapped to the world and united. A region without
/// spots gets no outline; its sub-regions still get theirs.
class AddRegionPolygonsChange : public Change {
public:
  ChangeResult apply(HDF5File& file) override;
};

/// Computes and writes the outline of one region, then of its sub-regions. The coordinates hold
/// the world x (row 0) and y (row 1) of each spot, one column per spot.
void addRegionPolygons(HDF5File& file, const Hdf5Path& region, const HDF5File::DoubleMatrix& coordinates);

}  // namespace tavri::ms::storage::hdf5
