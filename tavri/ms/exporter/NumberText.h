#pragma once

#include <cstdint>
#include <string>

namespace tavri::ms::exporter {

// Numbers of the exported texts, independent of any locale: "." is always the decimal point.

/// Appends the value as printf's "%.15g" writes it in the "C" locale.
void appendNumber(std::string& out, double value);
/// Appends the value in fixed point with the given number of decimals.
void appendFixed(std::string& out, double value, int decimals);
/// The value in fixed point with the given number of decimals.
std::string fixedText(double value, int decimals);

}  // namespace tavri::ms::exporter
