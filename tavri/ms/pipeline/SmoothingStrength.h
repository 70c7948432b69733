#pragma once

namespace tavri::ms::pipeline {

/// How strongly spectra are smoothed over their spatial neighbours; stored with analyses by value.
enum class SmoothingStrength { NONE = 0, WEAK = 1, MEDIUM = 2, STRONG = 3, VERY_STRONG = 4 };

}  // namespace tavri::ms::pipeline
