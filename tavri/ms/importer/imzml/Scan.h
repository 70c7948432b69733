/*
 * Holds one scan's position as values set in the constructor and only read afterwards; since x and
 * y are required there, only z needs a check before use.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tavri/ms/importer/imzml/ImzmlItem.h"

namespace tavri::ms::importer::imzml {

// A declaration is enough here, as the constructor takes the list by reference; Scan.cpp includes
// the full type.
class ReferenceableParamGroupList;

/// Where a spectrum was measured: 1-based grid positions as written ("-1" reads 2^64 - 1).
class Scan : public ImzmlItem {
public:
  static constexpr const char* kElement = "scan";

  /// Requires x and y.
  Scan(const ImzmlTag& tag, const ReferenceableParamGroupList& groups);

  const std::string& id() const { return id_; }
  const std::string& instrumentConfigurationRef() const { return instrumentConfigurationRef_; }
  const std::optional<std::uint64_t>& positionX() const { return positionX_; }
  const std::optional<std::uint64_t>& positionY() const { return positionY_; }
  const std::optional<std::uint64_t>& positionZ() const { return positionZ_; }

private:
  std::string id_;
  std::string instrumentConfigurationRef_;
  std::optional<std::uint64_t> positionX_;
  std::optional<std::uint64_t> positionY_;
  // Stays empty when the scan gives no z term.
  std::optional<std::uint64_t> positionZ_;
};

}  // namespace tavri::ms::importer::imzml
