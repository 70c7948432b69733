#pragma once

#include "tavri/ms/storage/hdf5/Change.h"

namespace tavri::ms::storage::hdf5 {

/// Schema 24 to 25: threshold and correlation m/z ranges computed from given m/z intervals get
/// "joinConsecutiveBins" = 0; all other ranges keep joining consecutive bins.
class JoinConsecutiveChange : public Change {
public:
  ChangeResult apply(HDF5File& file) override;
};

}  // namespace tavri::ms::storage::hdf5
