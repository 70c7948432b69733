/*
 * Gives fixed answers; the path passed to `open` is not even looked at.
 */
#include "Common/platform/OxraReader.h"

OxraReader::OxraReader() = default;

OxraReader::~OxraReader() = default;

bool OxraReader::open(const std::string&) {
  return false;
}

std::string OxraReader::getAvailability() {
  return "not available";
}
