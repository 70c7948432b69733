/*
 * Converts a width between absolute and relative units and picks a readable unit for it. The
 * relative units need an m/z to become dalton, so conversion across the two families goes through
 * the absolute width, while conversion within a family is a fixed factor and needs no m/z. Scaling
 * by a number leaves the unit alone.
 */
#include "tavri/ms/Quantity.h"

namespace tavri::ms {

// The comparison is exact, so values that differ only by rounding after a conversion are unequal.
bool Quantity::operator==(const Quantity& other) const { return value_ == other.value_ && unit_ == other.unit_; }

double Quantity::getAbsoluteWidth(double mz) const {
  switch (unit_) {
    case QuantityUnit::PERCENT:
      return (value_ * 0.01) * mz;
    case QuantityUnit::DALTON:
      return value_;
    case QuantityUnit::PPM:
      // For example, 5 ppm at m/z 1000 is 0.005 Da.
      return (value_ * 0.000001) * mz;
    case QuantityUnit::MILLI_DALTON:
      return value_ / 1000.0;
  }
  // A unit number read from an old or damaged project.
  return 0.0;
}

Quantity Quantity::expressedAt(double mz, QuantityUnit unit) const {
  const double absolute = getAbsoluteWidth(mz);
  switch (unit) {
    case QuantityUnit::DALTON:
      return Quantity(absolute, unit);
    case QuantityUnit::MILLI_DALTON:
      return Quantity(absolute * 1000.0, unit);
    case QuantityUnit::PERCENT:
      // The m/z is the divisor here, so 0 is caught first. Otherwise 0.005 Da at m/z 1000 gives
      // 0.0005 %.
      return Quantity(mz == 0.0 ? 0.0 : absolute / mz * 100.0, unit);
    case QuantityUnit::PPM:
      return Quantity(mz == 0.0 ? 0.0 : absolute / mz * 1000000.0, unit);
  }
  // A target outside the enumeration stays as the result's unit, with value 0.
  return Quantity(0.0, unit);
}

void Quantity::convertTo(QuantityUnit unit) {
  // Each step's result fails the later tests, so at most one conversion happens.
  if (unit_ == QuantityUnit::DALTON && unit == QuantityUnit::MILLI_DALTON) {
    value_ *= 1000.0;
    unit_ = QuantityUnit::MILLI_DALTON;
  }
  if (unit_ == QuantityUnit::MILLI_DALTON && unit == QuantityUnit::DALTON) {
    value_ /= 1000.0;
    unit_ = QuantityUnit::DALTON;
  }
  if (unit_ == QuantityUnit::PERCENT && unit == QuantityUnit::PPM) {
    // One percent is 10000 ppm.
    value_ *= 10000.0;
    unit_ = QuantityUnit::PPM;
  }
  if (unit_ == QuantityUnit::PPM && unit == QuantityUnit::PERCENT) {
    value_ /= 10000.0;
    unit_ = QuantityUnit::PERCENT;
  }
}

void Quantity::normalize() {
  // NaN fails every comparison and stays as it is.
  if (unit_ == QuantityUnit::DALTON && value_ < 0.1) convertTo(QuantityUnit::MILLI_DALTON);
  // The limits meet without overlap, so a value does not flip back: 0.05 Da became 50 mDa above
  // and stays, while 100 mDa becomes 0.1 Da, which is not below 0.1.
  if (unit_ == QuantityUnit::MILLI_DALTON && value_ >= 100.0) convertTo(QuantityUnit::DALTON);
  if (unit_ == QuantityUnit::PERCENT && value_ < 0.01) convertTo(QuantityUnit::PPM);
  if (unit_ == QuantityUnit::PPM && value_ >= 100.0) convertTo(QuantityUnit::PERCENT);
}

// The result is not normalised: 50 mDa times 4 stays 200 mDa until normalize makes it 0.2 Da.
Quantity operator*(const Quantity& quantity, double factor) {
  return Quantity(quantity.getValue() * factor, quantity.getUnit());
}

Quantity operator*(double factor, const Quantity& quantity) { return quantity * factor; }

Quantity operator/(const Quantity& quantity, double divisor) {
  return Quantity(quantity.getValue() / divisor, quantity.getUnit());
}

}  // namespace tavri::ms
