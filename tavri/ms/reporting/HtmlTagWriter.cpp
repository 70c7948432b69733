/*
 * Streams indented markup and tracks the open tags on a stack, so closeTag needs no name. The
 * stack's size gives the indentation, and textWritten_ tells closeTag whether to stay on the line.
 */
#include "tavri/ms/reporting/HtmlTagWriter.h"

#include <stdexcept>

#include "tavri/utils/XmlEscape.h"

namespace tavri::ms::reporting {

void HtmlTagWriter::doctype(const std::string& name) { stream_ << "<!DOCTYPE " << name << ">"; }

void HtmlTagWriter::writeLineStart(std::size_t openTags) {
  stream_ << '\n';
  // Counting from 1 keeps the outermost tag and its direct children at the margin: 0 or 1 open
  // tags give no tab, 3 give two.
  for (std::size_t k = 1; k < openTags; ++k) stream_ << '\t';
}

void HtmlTagWriter::writeStart(const std::string& name, const Attributes& attributes) {
  writeLineStart(openTags_.size());
  stream_ << '<' << name;
  for (const auto& [key, value] : attributes) {
    stream_ << ' ' << key << "=\"" << utils::escapeXml(value) << '"';
  }
}

void HtmlTagWriter::openTag(const std::string& name, const Attributes& attributes) {
  writeStart(name, attributes);
  stream_ << '>';
  openTags_.push_back(name);
}

void HtmlTagWriter::emptyTag(const std::string& name, const Attributes& attributes) {
  writeStart(name, attributes);
  stream_ << "/>";
}

void HtmlTagWriter::text(const std::string& value) {
  stream_ << utils::escapeXml(value);
  textWritten_ = true;
}

void HtmlTagWriter::closeTag() {
  if (openTags_.empty()) throw std::logic_error("HtmlTagWriter: no tag is open");
  const std::string name = openTags_.back();
  // Popping first gives the end tag the same count, and so the same indentation, as its start tag.
  openTags_.pop_back();
  if (textWritten_) {
    textWritten_ = false;
  } else {
    writeLineStart(openTags_.size());
  }
  stream_ << "</" << name << '>';
}

}  // namespace tavri::ms::reporting
