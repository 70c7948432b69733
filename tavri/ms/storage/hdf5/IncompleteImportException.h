#pragma once

#include "tavri/ms/storage/hdf5/Hdf5Exception.h"

namespace tavri::ms::storage::hdf5 {

/// The project was made by an import that did not finish (it was killed or failed halfway).
class IncompleteImportException : public Hdf5Exception {
public:
  IncompleteImportException()
      : Hdf5Exception("The import that made this project did not finish: the project is incomplete. Import the "
                      "data again.") {}
};

}  // namespace tavri::ms::storage::hdf5
