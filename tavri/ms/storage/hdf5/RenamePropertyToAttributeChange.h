#pragma once

#include "tavri/ms/storage/hdf5/Change.h"

namespace tavri::ms::storage::hdf5 {

/// Schema 30 to 31: "/PropertyRegions" becomes "/AttributeRegions", its property regions become
/// "AttributeRegion" and their value regions "AttributeValueRegion".
class RenamePropertyToAttributeChange : public Change {
public:
  ChangeResult apply(HDF5File& file) override;
};

}  // namespace tavri::ms::storage::hdf5
