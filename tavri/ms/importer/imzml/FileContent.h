#pragma once

#include <optional>
#include <string>

#include "tavri/ms/importer/imzml/ImzmlEnumerations.h"
#include "tavri/ms/importer/imzml/ImzmlItem.h"
#include "tavri/ms/importer/imzml/ImzmlValues.h"

namespace tavri::ms::importer::imzml {

/// What the binary file holds: its UUID, continuous or processed layout, its digest and the
/// representation of the spectra.
class FileContent : public ImzmlItem {
public:
  static constexpr const char* kElement = "fileContent";

  /// Requires the binary type and the UUID.
  explicit FileContent(const ImzmlTag& tag);

  const std::optional<Uuid>& uuid() const { return uuid_; }
  const std::optional<IbdBinaryType>& ibdBinaryType() const { return ibdBinaryType_; }
  const std::optional<std::string>& md5() const { return md5_; }
  const std::optional<std::string>& sha1() const { return sha1_; }
  const std::optional<RepresentationType>& representationType() const { return representationType_; }

  /// True when a non-empty SHA-1 or MD5 value is declared.
  bool hasChecksum() const;

private:
  std::optional<Uuid> uuid_;
  std::optional<IbdBinaryType> ibdBinaryType_;
  std::optional<std::string> md5_;
  std::optional<std::string> sha1_;
  std::optional<RepresentationType> representationType_;
};

}  // namespace tavri::ms::importer::imzml
