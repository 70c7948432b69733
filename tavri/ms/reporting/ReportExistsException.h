#pragma once

#include <exception>
#include <string>
#include <utility>

namespace tavri::ms::reporting {

/// Thrown when something already exists where a report directory is to be made.
class ReportExistsException : public std::exception {
public:
  explicit ReportExistsException(std::string path)
      : path_(std::move(path)), message_("Cannot create report " + path_ + ". Directory already exists.") {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& getPath() const { return path_; }

private:
  std::string path_;
  std::string message_;
};

}  // namespace tavri::ms::reporting
