#pragma once

#include <cstdint>

namespace tavri::utils::tagging {
class Dictionary;
class Filter;
}  // namespace tavri::utils::tagging

/// The dictionary's own tag or rule filter with that id, to change it; null when it holds none.
tavri::utils::tagging::Filter* findFilter(tavri::utils::tagging::Dictionary& dictionary, std::int32_t id);
