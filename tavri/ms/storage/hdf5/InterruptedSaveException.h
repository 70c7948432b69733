#pragma once

#include <string>

#include "tavri/ms/storage/hdf5/Hdf5Exception.h"

namespace tavri::ms::storage::hdf5 {

/// The project's own mark says that a save of it was under way when the program writing it
/// stopped, and the journal that restores it is not beside it: read as it is, the file may be
/// half written. The text names the journal and says what the user can do.
class InterruptedSaveException : public Hdf5Exception {
public:
  /// The names exactly as the opening used them; where a journal beside the file did not belong
  /// to it, why and where it went (both empty otherwise).
  InterruptedSaveException(const std::string& fileName, const std::string& journalName, const std::string& reason = {},
                           const std::string& keptAs = {})
      : Hdf5Exception("The project " + fileName +
                      " cannot be opened: a save of it was interrupted when the program writing it stopped, and its "
                      "journal " +
                      journalName +
                      ", which restores it to its last saved state, is missing. Put the journal back beside the "
                      "project file, or open an earlier copy of the project." +
                      (keptAs.empty() ? std::string()
                                      : " The journal that lay beside it does not belong to it (" + reason +
                                            ") and was kept as " + keptAs + ".")) {}
};

}  // namespace tavri::ms::storage::hdf5
