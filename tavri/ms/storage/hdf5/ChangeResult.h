#pragma once

#include <string>

namespace tavri::ms::storage::hdf5 {

/// Outcome of one schema step or of a whole conversion; the message is empty on success.
struct ChangeResult {
  bool success = true;
  std::string message;
};

}  // namespace tavri::ms::storage::hdf5
