/*
 * Converts date-time values between a readable text form, a compact raw form and the library's
 * time type. Both parsing routes first check that something follows the separator, a blank for
 * text and "T" for raw data, and only then call the library. The text form loses fractions of a
 * second; the raw form keeps them.
 */
#include "tavri/ms/AttributeValueDateTime.h"

#include <boost/date_time/posix_time/posix_time.hpp>

#include <iomanip>
#include <locale>
#include <sstream>
#include <stdexcept>

#include "tavri/Assert.h"
#include "tavri/ms/AttributeValueString.h"
#include "tavri/utils/LocalClock.h"

namespace tavri::ms {

namespace {

// Text after the first separator must be there: the library itself reads past the end otherwise.
void attributeValueDateTimeRequireTime(const std::string& text, char separator) {
  // Both "2017-03-15" without a separator and "2017-03-15 " ending in one are refused; the second
  // has its blank at 10 and a size of 11.
  const auto position = text.find(separator);
  if (position == std::string::npos || position + 1 == text.size()) {
    throw std::out_of_range("Date and time \"" + text + "\" has no time of day");
  }
}

boost::posix_time::ptime attributeValueDateTimeParse(const std::string& text) {
  attributeValueDateTimeRequireTime(text, ' ');
  return boost::posix_time::time_from_string(text);
}

}  // namespace

AttributeValueDateTime::AttributeValueDateTime() : value_(boost::posix_time::ptime_from_tm(utils::LocalClock::now())) {}

AttributeValueDateTime::AttributeValueDateTime(const std::string& text) : value_(attributeValueDateTimeParse(text)) {}

AttributeValueDateTime::AttributeValueDateTime(FromRawData, const std::string& rawData) {
  attributeValueDateTimeRequireTime(rawData, 'T');
  value_ = boost::posix_time::from_iso_string(rawData);
}

AttributeValueDateTime::AttributeValueDateTime(const AttributeValuePtr& other) {
  TAVRI_ASSERT_NOT_NULL(other);
  // The kind of the object decides, not its text: a number or truth value is refused before any
  // parsing.
  const bool stringType = dynamic_cast<const AttributeValueString*>(other.get()) != nullptr;
  TAVRI_ASSERT(stringType, "Attribute value datetime can only be constructed from string.");
  value_ = attributeValueDateTimeParse(other->toString());
}

std::string AttributeValueDateTime::toString() const {
  const auto date = value_.date();
  const auto time = value_.time_of_day();
  std::ostringstream text;
  text.imbue(std::locale::classic());
  // The width holds for one output only and is repeated, while the fill stays. The casts make the
  // month print as 03 instead of a name, and the classic locale keeps digit grouping out of the
  // year. 10:22:33.5 prints as 10:22:33.
  text << std::setfill('0') << std::setw(4) << static_cast<int>(date.year()) << '-' << std::setw(2)
       << static_cast<int>(date.month()) << '-' << std::setw(2) << static_cast<int>(date.day()) << ' '
       << std::setw(2) << time.hours() << ':' << std::setw(2) << time.minutes() << ':' << std::setw(2)
       << time.seconds();
  return text.str();
}

std::string AttributeValueDateTime::toRawData() const { return boost::posix_time::to_iso_string(value_); }

}  // namespace tavri::ms
