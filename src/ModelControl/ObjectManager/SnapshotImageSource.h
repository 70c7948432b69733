#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/ImageRecord.h"
#include "tavri/ms/reporting/ImageSource.h"

/// One stored bookmark picture as a report image: writes the stored bytes unchanged.
class SnapshotImageSource : public tavri::ms::reporting::ImageSource {
public:
  /// A path that cannot be written whole is appended to `failures` (when given); the report
  /// goes on and its caller tells the user.
  SnapshotImageSource(tavri::ms::ImageRecord image, std::shared_ptr<std::vector<std::string>> failures);

  void write(const std::string& path) override;
  /// The stored type without a leading dot: the report adds its own.
  std::string getFileExtension() const override;

private:
  std::vector<char> bytes_;
  std::string type_;
  std::shared_ptr<std::vector<std::string>> failures_;
};
