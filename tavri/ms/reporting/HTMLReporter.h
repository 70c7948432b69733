#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "tavri/ms/reporting/Reporter.h"

namespace tavri::ms::reporting {

class Element;
class HtmlTagWriter;

/// Writes a report tree as a directory that a browser opens: "index.html", the stylesheet
/// "css/default.css" and the pictures in "images", each named by a new UUID.
class HTMLReporter : public Reporter {
public:
  /// The report's title and its directory (UTF-8), which must not exist yet; nothing is
  /// written before write.
  HTMLReporter(const Block& root, std::string title, const std::string& directory);
  ~HTMLReporter() override;

  /// Creates the directory and writes the report. Throws ReportExistsException when anything
  /// exists at the path, std::filesystem::filesystem_error when a directory cannot be made, and
  /// std::runtime_error naming the file when the page or the stylesheet cannot be written; on
  /// any failure after the directory was made, the directory is removed again.
  void write() override;

private:
  void writeReport();
  void writeElement(const Element& element, HtmlTagWriter& writer);
  void writeStyleSheet() const;

  std::ofstream page_;
  std::string title_;
  std::string directoryText_;
  std::filesystem::path directory_;
  std::filesystem::path images_;
  std::filesystem::path css_;
  int depth_ = 0;
};

}  // namespace tavri::ms::reporting
