/*
 * Gives the display texts of three enumerations through overloads of one function, each a switch
 * that answers "N/A" for a value it has no case for.
 */
#include "tavri/ms/importer/imzml/ImzmlEnumerations.h"

namespace tavri::ms::importer::imzml {

std::string toString(RepresentationType type) {
  switch (type) {
    case RepresentationType::profile: return "profile spectrum";
    case RepresentationType::centroid: return "centroid spectrum";
    // RepresentationType::notSpecified has no case of its own and ends here.
    default: return "N/A";
  }
}

std::string toString(IbdBinaryType type) {
  switch (type) {
    case IbdBinaryType::continuous: return "continuous";
    case IbdBinaryType::processed: return "processed";
    default: return "N/A";
  }
}

std::string toString(ScanPolarity polarity) {
  switch (polarity) {
    case ScanPolarity::positive: return "positive scan";
    case ScanPolarity::negative: return "negative scan";
    default: return "N/A";
  }
}

}  // namespace tavri::ms::importer::imzml
