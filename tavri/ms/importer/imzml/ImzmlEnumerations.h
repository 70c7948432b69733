#pragma once

#include <string>

namespace tavri::ms::importer::imzml {

enum class RepresentationType { profile = 0, centroid = 1, notSpecified = 2 };
enum class IbdBinaryType { continuous = 0, processed = 1 };
enum class ScanPolarity { positive = 0, negative = 1 };
enum class ArrayType { mzArray = 0, intensityArray = 1 };
enum class CvRef { MS = 0, IMS = 1 };
enum class NumberType { Int32, Int64, Float32, Float64 };

/// "profile spectrum", "centroid spectrum", otherwise "N/A".
std::string toString(RepresentationType type);
/// "continuous", "processed", otherwise "N/A".
std::string toString(IbdBinaryType type);
/// "positive scan", "negative scan", otherwise "N/A".
std::string toString(ScanPolarity polarity);

}  // namespace tavri::ms::importer::imzml
