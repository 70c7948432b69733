#pragma once

#include <string>

#include "tavri/ms/storage/hdf5/Hdf5Exception.h"

namespace tavri::ms::storage::hdf5 {

/// The project cannot be opened as it is, and the journal beside it that might have restored it
/// was set aside because it did not belong to it: the text says why and where the journal is.
class JournalSetAsideException : public Hdf5Exception {
public:
  /// The names exactly as the opening used them.
  JournalSetAsideException(const std::string& fileName, const std::string& reason, const std::string& keptAs)
      : Hdf5Exception("The project " + fileName +
                      " was not restored to its last saved state after the program writing it stopped: " + reason +
                      ". Its journal was kept as " + keptAs + ". The project cannot be opened as it is.") {}
};

}  // namespace tavri::ms::storage::hdf5
