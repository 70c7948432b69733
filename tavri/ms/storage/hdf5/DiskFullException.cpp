#include "tavri/ms/storage/hdf5/DiskFullException.h"

#include <cerrno>
#include <system_error>

namespace tavri::ms::storage::hdf5 {

bool DiskFullException::isCause(const std::exception& error) {
  if (dynamic_cast<const DiskFullException*>(&error) != nullptr) return true;
  const auto* system = dynamic_cast<const std::system_error*>(&error);
  if (system == nullptr) return false;
  const std::error_code& code = system->code();
  if (code == std::errc::no_space_on_device) return true;
  // A quota has no portable condition: its errno, as either category of errno values carries it.
  const bool ofErrno = code.category() == std::generic_category() || code.category() == std::system_category();
  return ofErrno && code.value() == EDQUOT;
}

}  // namespace tavri::ms::storage::hdf5
