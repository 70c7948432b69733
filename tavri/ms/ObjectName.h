#pragma once

#include <iosfwd>
#include <string>

namespace tavri::ms {

/// The name of a stored object: the text without surrounding white space, never empty.
/// Names reach and leave the storage only in this form, so a blank name never reaches a file.
class ObjectName {
public:
  /// Trims the text (white space as the global locale classifies it); a text that is blank
  /// throws the library assertion "Invalid name".
  explicit ObjectName(const std::string& name);
  explicit ObjectName(const char* name);

  const std::string& toString() const { return name_; }

  /// True when the text, trimmed, is not empty.
  static bool isValid(const std::string& name);

  friend bool operator==(const ObjectName& a, const ObjectName& b) { return a.name_ == b.name_; }
  friend bool operator!=(const ObjectName& a, const ObjectName& b) { return a.name_ != b.name_; }

private:
  std::string name_;
};

std::string operator+(const ObjectName& name, const std::string& text);
std::string operator+(const std::string& text, const ObjectName& name);
std::string operator+(const ObjectName& name, const char* text);
std::string operator+(const char* text, const ObjectName& name);
std::ostream& operator<<(std::ostream& out, const ObjectName& name);

}  // namespace tavri::ms
