/*
 * Trims and checks a name once, at construction, so the other functions can use the held text as
 * it is.
 */
#include "tavri/ms/ObjectName.h"

#include <ostream>

#include "tavri/Assert.h"
#include "tavri/utils/StringUtils.h"

namespace tavri::ms {

ObjectName::ObjectName(const std::string& name) : name_(utils::trimmed(name)) {
  TAVRI_ASSERT(!name_.empty(), "Invalid name");
}

// A null pointer becomes an empty string and so fails the same assertion as a blank name.
ObjectName::ObjectName(const char* name) : ObjectName(std::string(name == nullptr ? "" : name)) {}

// Trims as the constructor does, so callers can test a text without risking the assertion.
bool ObjectName::isValid(const std::string& name) { return !utils::trimmed(name).empty(); }

// Joining gives a plain string, which is neither trimmed nor checked again.
std::string operator+(const ObjectName& name, const std::string& text) { return name.toString() + text; }
std::string operator+(const std::string& text, const ObjectName& name) { return text + name.toString(); }
std::string operator+(const ObjectName& name, const char* text) { return name.toString() + text; }
std::string operator+(const char* text, const ObjectName& name) { return text + name.toString(); }

std::ostream& operator<<(std::ostream& out, const ObjectName& name) { return out << name.toString(); }

}  // namespace tavri::ms
