/*
 * Turns the key and value rows of the properties table into typed fields. read compares each
 * lower-cased key with the known names and stores the value as text, as a number or as a name
 * looked up from a numeric code. Fields whose key has no row stay as they were, so a caller that
 * wants defaults must start from a fresh object, as PeakListDatabase::open does.
 */
#include "tavri/ms/importer/dornet/PeakListProperties.h"

#include <cstdlib>
#include <locale>
#include <sstream>

#include "tavri/ms/importer/dornet/CppSQLite3Query.h"
#include "tavri/utils/StringUtils.h"

namespace tavri::ms::importer::dornet {

namespace {

// Takes the leading digits, so "12abc" gives 12, and text without a leading number gives 0.
std::int32_t peakListPropertiesInt(const std::string& text) { return static_cast<std::int32_t>(std::atoi(text.c_str())); }

// Decimal text in the classic form, whatever the process locale.
double peakListPropertiesDouble(const std::string& text) {
  std::istringstream stream(text);
  stream.imbue(std::locale::classic());
  double value = 0.0;
  // Extraction stops at the first character that does not fit, so "0.5 Da" gives 0.5. Empty text
  // fails and gives 0.0.
  return stream >> value ? value : 0.0;
}

}  // namespace

// Any code not listed gets the default family, including the 0 that comes from text without a
// number.
std::string instrumentFamilyName(std::int32_t code) {
  switch (code) {
    case 513:
      return "Corvanta";
    case 2:
      return "Halcyon";
    case 6:
      return "Meridane";
    case 7:
      return "Tessaro";
    case 8:
      return "Quellis";
    case 512:
      return "Vantor";
    default:
      return "Aurex";
  }
}

// The codes have a gap: 12 to 15 are not listed and give "unspecified", as does 0.
std::string instrumentSourceTypeName(std::int32_t code) {
  switch (code) {
    case 1:
      return "ESI";
    case 2:
      return "APCI";
    case 3:
      return "NANO_ESI_OFFLINE";
    case 4:
      return "NANO_ESI_ONLINE";
    case 5:
      return "APPI";
    case 6:
      return "AP_MALDI";
    case 7:
      return "MALDI";
    case 8:
      return "MULTI_MODE";
    case 9:
      return "NANO_FLOW_ESI";
    case 10:
      return "DUALSPRAY";
    case 11:
      return "NANOFLEX";
    case 16:
      return "EI";
    case 17:
      return "GC_APCI";
    default:
      return "unspecified";
  }
}

void PeakListProperties::read(CppSQLite3Query& query) {
  for (; !query.atEnd(); query.advance()) {
    const char* keyText = query.columnText(0);
    const char* valueText = query.columnText(1);
    // A null pointer must not reach std::string, so NULL becomes empty text here and for the
    // value. The key is lower-cased, so the literals below must be all lower case or they never
    // match.
    const auto key = utils::toLowerCase(keyText != nullptr ? keyText : "");
    const std::string value = valueText != nullptr ? valueText : "";
    if (key == "schematype") {
      schemaType = value;
    } else if (key == "schemaversionmajor") {
      schemaVersionMajor = peakListPropertiesInt(value);
    } else if (key == "schemaversionminor") {
      schemaVersionMinor = peakListPropertiesInt(value);
    } else if (key == "acquisitionsoftware") {
      acquisitionSoftware = value;
    } else if (key == "acquisitionsoftwarevendor") {
      acquisitionSoftwareVendor = value;
    } else if (key == "acquisitionsoftwareversion") {
      acquisitionSoftwareVersion = value;
    } else if (key == "instrumentvendor") {
      instrumentVendor = value;
    } else if (key == "instrumentfamily") {
      // Only the name is kept, not the code.
      instrumentFamily = instrumentFamilyName(peakListPropertiesInt(value));
    } else if (key == "instrumentsourcetype") {
      instrumentSourceType = instrumentSourceTypeName(peakListPropertiesInt(value));
    } else if (key == "instrumentserialnumber") {
      instrumentSerialNumber = value;
    } else if (key == "acquisitiondatetime") {
      acquisitionDateTime = value;
    } else if (key == "experimentname") {
      experimentName = value;
    } else if (key == "operatorname") {
      operatorName = value;
    } else if (key == "description") {
      description = value;
    } else if (key == "runid") {
      runId = value;
    } else if (key == "targetid") {
      targetId = value;
    } else if (key == "peakwidthestimatevalue") {
      peakWidthEstimateValue = peakListPropertiesDouble(value);
    } else if (key == "peakwidthestimatetype") {
      peakWidthEstimateType = peakListPropertiesInt(value);
      // A type other than 2 or 3 counts as relative, including the 0 from unreadable text. The
      // name stays "unspecified" only when the key has no row.
      peakWidthEstimateTypeName = peakWidthEstimateType == 2   ? "ABSOLUTE WIDTH"
                                  : peakWidthEstimateType == 3 ? "FT-ICR MEASURE"
                                                               : "RELATIVE WIDTH";
    }
  }
}

}  // namespace tavri::ms::importer::dornet
