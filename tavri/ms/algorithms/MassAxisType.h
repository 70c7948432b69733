#pragma once

#include <cstdint>

namespace tavri::ms::algorithms {

/// The spacing law of a mass axis. Stored as int; the values are bits and must not change.
enum MassAxisType : std::int32_t {
  /// Equal steps.
  CONSTANT = 1,
  /// Steps that grow by the same amount from bin to bin.
  LINEAR = 2,
  /// Equal steps of 1 / (m/z).
  SQUARE = 4
};

}  // namespace tavri::ms::algorithms
