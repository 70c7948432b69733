#pragma once

#include <cstdint>
#include <string>

namespace tavri::utils {

/// "1.50 KB": two decimals and the largest unit of B, KB, MB, GB, TB, PB (steps of 1024)
/// that keeps the number below 1024; PB for everything larger.
std::string formatByteSize(std::uint64_t bytes);

}  // namespace tavri::utils
