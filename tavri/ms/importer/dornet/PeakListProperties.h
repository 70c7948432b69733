#pragma once

#include <cstdint>
#include <string>

namespace tavri::ms::importer::dornet {

class CppSQLite3Query;

/// The acquisition properties of a peak-list database (table "Properties": key, value).
class PeakListProperties {
public:
  /// Walks every row: keys without regard to letter case, unknown keys ignored, a repeated key's
  /// later row wins, NULL as empty text, a number that is no number as 0.
  void read(CppSQLite3Query& query);

  std::string schemaType = "unspecified";
  std::int32_t schemaVersionMajor = -1;
  std::int32_t schemaVersionMinor = -1;
  std::string acquisitionSoftware = "unspecified";
  std::string acquisitionSoftwareVendor = "unspecified";
  std::string acquisitionSoftwareVersion = "unspecified";
  std::string instrumentVendor = "unspecified";
  /// The instrument family's name from its code.
  std::string instrumentFamily = "unspecified";
  /// The ion source's name from its code.
  std::string instrumentSourceType = "unspecified";
  std::string instrumentSerialNumber = "unspecified";
  std::string acquisitionDateTime = "unspecified";
  std::string experimentName = "unspecified";
  std::string operatorName = "unspecified";
  std::string description = "unspecified";
  std::string runId = "unspecified";
  std::string targetId = "unspecified";
  double peakWidthEstimateValue = 0.0;
  std::int32_t peakWidthEstimateType = -1;
  std::string peakWidthEstimateTypeName = "unspecified";
};

/// The instrument family of a code: 513 "Corvanta" and the names of the maker's other families.
std::string instrumentFamilyName(std::int32_t code);
/// The ion source of a code, "unspecified" for an unknown one.
std::string instrumentSourceTypeName(std::int32_t code);

}  // namespace tavri::ms::importer::dornet
