#pragma once

#include "tavri/ms/storage/hdf5/ChangeResult.h"

namespace tavri::ms::storage::hdf5 {

class HDF5File;

/// One schema step: converts an open project file of one schema version into the next.
/// Steps hold no state; the runner records the new version after a step succeeded.
class Change {
public:
  Change() = default;
  Change(const Change&) = delete;
  Change& operator=(const Change&) = delete;

  virtual ChangeResult apply(HDF5File& file) = 0;
  virtual ~Change() = default;
};

}  // namespace tavri::ms::storage::hdf5
