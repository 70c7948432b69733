#include "tavri/platform/FiniteValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace tavri::platform {
namespace {

template <typename T>
T finiteValuesFromBits(std::uint64_t bits) {
  if constexpr (sizeof(T) == 4) {
    const auto narrow = static_cast<std::uint32_t>(bits);
    T value;
    std::memcpy(&value, &narrow, sizeof value);
    return value;
  } else {
    T value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
}

// Every value that is not finite (both infinities, quiet, signalling and negative NaNs) is found
// at every place of arrays of 1 to 11 values, among the finite values nearest to them; arrays of
// finite values alone, the largest and subnormal ones too, pass.
template <typename T>
void finiteValuesCheck(const std::vector<std::uint64_t>& notFinite) {
  const std::vector<T> finite{std::numeric_limits<T>::max(), -std::numeric_limits<T>::max(),
                              std::numeric_limits<T>::denorm_min(), -0.0, 0.0, 1.5, -3.0};
  for (std::size_t n = 1; n <= 11; ++n) {
    std::vector<T> values(n);
    for (std::size_t i = 0; i < n; ++i) values[i] = finite[i % finite.size()];
    EXPECT_TRUE(allFinite(values.data(), n)) << n;
    for (std::size_t at = 0; at < n; ++at) {
      for (const std::uint64_t bits : notFinite) {
        const T kept = values[at];
        values[at] = finiteValuesFromBits<T>(bits);
        EXPECT_FALSE(allFinite(values.data(), n)) << n << " values, " << std::hex << bits << " at " << at;
        values[at] = kept;
      }
    }
  }
  EXPECT_TRUE(allFinite(static_cast<const T*>(nullptr), 0));
}

TEST(FiniteValues, FindsEveryValueThatIsNotFiniteWherever) {
  finiteValuesCheck<float>({0x7f800000, 0xff800000, 0x7fc00000, 0x7f800001, 0xffffffff, 0x7fffffff});
  finiteValuesCheck<double>({0x7ff0000000000000, 0xfff0000000000000, 0x7ff8000000000000, 0x7ff0000000000001,
                             0xffffffffffffffff});
}

}  // namespace
}  // namespace tavri::platform
