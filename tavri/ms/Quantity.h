#pragma once

#include <cstdint>

namespace tavri::ms {

/// Unit of a `Quantity`. The numbers are stored in project files and must not change.
enum class QuantityUnit : std::int32_t { PERCENT = 0, DALTON = 1, PPM = 2, MILLI_DALTON = 3 };

/// An m/z width with its unit: absolute (dalton, millidalton) or relative to the m/z value
/// (percent, ppm). The project's interval width is one.
class Quantity {
public:
  /// 0 dalton.
  Quantity() = default;
  Quantity(double value, QuantityUnit unit) : value_(value), unit_(unit) {}

  double getValue() const { return value_; }
  QuantityUnit getUnit() const { return unit_; }
  /// Replaces the unit only; the value is not converted.
  void setUnit(QuantityUnit unit) { unit_ = unit; }

  /// Same value (a NaN equals nothing) and same unit: 1 Da is not equal to 1000 mDa.
  bool operator==(const Quantity& other) const;

  /// The width in dalton at the given m/z; 0 for a unit number outside the enumeration.
  double getAbsoluteWidth(double mz) const;

  /// The same width in dalton at the m/z, written in the unit; a relative unit at m/z 0 gives 0.
  Quantity expressedAt(double mz, QuantityUnit unit) const;

  /// Converts in place between dalton and millidalton, or between percent and ppm.
  /// Any other pair, including one unit to itself, leaves the quantity unchanged.
  void convertTo(QuantityUnit unit);

  /// Chooses the readable unit in place: below 0.1 Da as mDa, from 100 mDa on as Da,
  /// below 0.01 % as ppm, from 100 ppm on as percent.
  void normalize();

private:
  double value_ = 0.0;
  QuantityUnit unit_ = QuantityUnit::DALTON;
};

Quantity operator*(const Quantity& quantity, double factor);
Quantity operator*(double factor, const Quantity& quantity);
Quantity operator/(const Quantity& quantity, double divisor);

}  // namespace tavri::ms
