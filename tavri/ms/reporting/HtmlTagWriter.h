#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace tavri::ms::reporting {

/// Writes HTML tags indented by tabs, one tag per line, and keeps elements with text content
/// on one line. Text and attribute values are escaped, so any text shows as itself.
class HtmlTagWriter {
public:
  /// Attributes are written in ascending order of their names.
  using Attributes = std::map<std::string, std::string>;

  explicit HtmlTagWriter(std::ostream& stream) : stream_(stream) {}

  /// "<!DOCTYPE name>".
  void doctype(const std::string& name);
  /// A line end, one tab per open tag beyond the first, then the start tag; the tag stays open.
  void openTag(const std::string& name, const Attributes& attributes = {});
  /// As openTag, closed by "/>"; nothing stays open.
  void emptyTag(const std::string& name, const Attributes& attributes = {});
  /// The text right after the last tag; the next end tag follows it on the same line.
  void text(const std::string& value);
  /// Ends the innermost open tag, on a line of its own unless text was just written.
  void closeTag();
  /// Tags still open.
  std::size_t getDepth() const { return openTags_.size(); }

private:
  void writeStart(const std::string& name, const Attributes& attributes);
  void writeLineStart(std::size_t openTags);

  std::ostream& stream_;
  std::vector<std::string> openTags_;
  bool textWritten_ = false;
};

}  // namespace tavri::ms::reporting
