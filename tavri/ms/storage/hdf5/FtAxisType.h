#pragma once

#include "tavri/ms/storage/hdf5/Change.h"

namespace tavri::ms::storage::hdf5 {

/// Schema 25 to 26: the project records the type of its global mass axis ("Constant",
/// "Linear" or "Square") in the root attribute "AxisType".
class FtAxisType : public Change {
public:
  ChangeResult apply(HDF5File& file) override;
};

}  // namespace tavri::ms::storage::hdf5
