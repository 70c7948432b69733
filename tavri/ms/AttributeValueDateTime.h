#pragma once

#include <boost/date_time/posix_time/ptime.hpp>  // for the value

#include <string>

#include "tavri/ms/AttributeValue.h"

namespace tavri::ms {

/// A date and time of day without time zone, to the microsecond. Text form
/// "2017-03-15 10:22:33" (no fraction); raw form "20170315T102233", with ".500000" when the
/// second has a fraction.
class AttributeValueDateTime : public AttributeValue {
public:
  /// The current local time in whole seconds.
  AttributeValueDateTime();
  /// Date, a blank, then the time of day; errors are the date-time library's, and
  /// std::out_of_range when no time of day follows the date.
  explicit AttributeValueDateTime(const std::string& text);
  AttributeValueDateTime(FromRawData, const std::string& rawData);
  /// Only from a text value; any other kind is the library's assertion.
  explicit AttributeValueDateTime(const AttributeValuePtr& other);

  const boost::posix_time::ptime& getValue() const { return value_; }
  std::string toString() const override;
  std::string toRawData() const override;
  AttributeRegionValueType getType() const override { return AttributeRegionValueType::DATETIME; }

private:
  boost::posix_time::ptime value_;
};

}  // namespace tavri::ms
