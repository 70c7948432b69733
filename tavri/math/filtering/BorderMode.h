#pragma once

namespace tavri::math::filtering {

/// How a mask filter fills the border it pads around its input. Stored as int by the
/// mask bases; vector padding treats unknown values as ZEROS.
enum BorderMode { ZEROS = 0, REPLICATE = 1, MIRROR = 2 };

}  // namespace tavri::math::filtering
