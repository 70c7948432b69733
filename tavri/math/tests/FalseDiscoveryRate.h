#pragma once

#include <vector>

namespace tavri::math::tests {

/// Benjamini–Hochberg adjusted p-values, in the order of the input: with the n values ranked
/// ascending (ties keep their order), the largest keeps its value and each smaller one becomes
/// min(n · p / rank, the adjusted value of the next larger one). No value is capped at 1.
/// NaN p-values rank above every number and stay NaN.
std::vector<double> adjustPValuesBenjaminiHochberg(std::vector<double> pValues);

}  // namespace tavri::math::tests
