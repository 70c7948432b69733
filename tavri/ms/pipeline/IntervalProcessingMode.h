#pragma once

namespace tavri::ms::pipeline {

/// How one value is taken from the bins of an m/z interval; an empty interval gives 0 in both.
enum class IntervalProcessingMode {
  MAXIMUM = 0,  ///< the element of largest magnitude (the maximum for intensities)
  MEAN = 1
};

}  // namespace tavri::ms::pipeline
