#pragma once

#include <string>

namespace tavri::ms::reporting {

/// Makes the file of one report image; the report knows nothing of how.
class ImageSource {
public:
  /// Writes the image file at the UTF-8 path.
  virtual void write(const std::string& path) = 0;
  /// The extension of the files it writes, without the dot ("png").
  virtual std::string getFileExtension() const = 0;
  virtual ~ImageSource() = default;
};

}  // namespace tavri::ms::reporting
