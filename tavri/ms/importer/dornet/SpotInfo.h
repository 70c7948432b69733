#pragma once

#include <cstdint>
#include <string>

namespace tavri::ms::importer::dornet {

/// One spot as a spectra back end of a sequence names it: grid position and area number
/// from its name, all three -1 when the name does not have the expected form.
struct SpotInfo {
  std::int32_t x = -1;
  std::int32_t y = -1;
  std::int32_t area = -1;
  std::string name;
};

}  // namespace tavri::ms::importer::dornet
