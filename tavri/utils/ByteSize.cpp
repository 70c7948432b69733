/*
 * Turns a byte count into short text by scaling it down in steps of 1024.
 */
#include "tavri/utils/ByteSize.h"

#include <iomanip>
#include <locale>
#include <sstream>

namespace tavri::utils {

std::string formatByteSize(std::uint64_t bytes) {
  static const char* const units[] = {"B", "KB", "MB", "GB", "TB", "PB"};
  double value = static_cast<double>(bytes);
  std::size_t unit = 0;
  while (value >= 1024.0 && unit + 1 < std::size(units)) {
    ++unit;
    // Exactly 1/1024, a power of two, so scaling loses nothing: 1536 becomes 1.50 KB.
    value *= 0.0009765625;
  }
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << std::fixed << std::setprecision(2) << value << ' ' << units[unit];
  return out.str();
}

}  // namespace tavri::utils
