#pragma once

#include <fstream>  // the stream is a member
#include <string>
#include <vector>

namespace tavri::ms::exporter {

/// A file written under a temporary name in the target's folder that takes the target's name
/// only when everything was written, so that a failed or cancelled export never leaves a
/// partial file behind. Paths are UTF-8.
class ExportFile {
public:
  /// Keeps the target; nothing is opened yet.
  explicit ExportFile(std::string target);
  /// Removes the temporary file unless it was committed.
  ~ExportFile();
  ExportFile(const ExportFile&) = delete;
  ExportFile& operator=(const ExportFile&) = delete;

  /// Opens the temporary file; false when it cannot be created or the target is a folder or
  /// cannot be written (an existing target stays untouched until the commit).
  bool open();
  /// Appends bytes; the stream state is checked by commit.
  void write(const std::string& bytes) { stream_.write(bytes.data(), static_cast<std::streamsize>(bytes.size())); }
  /// Closes, checks that every byte reached the file and renames it onto the target; false
  /// (and the temporary file removed) when any of that failed.
  bool commit();
  /// Closes and removes the temporary file.
  void discard();

  const std::string& getTarget() const { return target_; }

private:
  std::string target_;
  std::string temporary_;
  std::vector<char> buffer_;
  std::ofstream stream_;
  bool open_ = false;
};

/// Writes the bytes as the file at the UTF-8 path through an ExportFile; throws
/// std::runtime_error "Unable to create file <path>" or "Unable to write file <path>".
void writeExportFile(const std::string& path, const std::string& bytes);

/// The path with the suffix appended unless it already ends with exactly that suffix.
std::string withSuffix(const std::string& path, const std::string& suffix);

}  // namespace tavri::ms::exporter
