#pragma once

#include <exception>

#include "tavri/ms/storage/hdf5/Hdf5Exception.h"

namespace tavri::ms::storage::hdf5 {

/// A write the disk (or the user's quota on it) had no room for. The project file then holds
/// what its last flush saved; the text is the failed operation's, for the log.
class DiskFullException : public Hdf5Exception {
public:
  explicit DiskFullException(const std::string& message) : Hdf5Exception(message) {}

  /// True for this exception and for the system error of a full disk or quota (ENOSPC, EDQUOT,
  /// of either category of errno values).
  static bool isCause(const std::exception& error);
};

}  // namespace tavri::ms::storage::hdf5
