#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "tavri/ms/algorithms/MassAxisType.h"

namespace tavri::ms::importproject {

/// The kind of data set a source description names.
enum class SourceType : std::int32_t { RAW = 0, DAT = 1, SQLITE = 2, IMZML = 3, MATLAB = 4, TAVRI = 5, UNKNOWN = 6 };
enum class ProjectType : std::int32_t { TOF_PROJECT = 0, FT_PROJECT = 1 };
enum class StorageBuilderType : std::int32_t { HDF5 = 0, UNKNOWN = 1 };
/// AUTO is decided per import from the sources' spectra.
enum class CompressionMode : std::int32_t { AUTO = 0, ON = 1, OFF = 2 };
/// Auto is decided per import from the sources' mass axes.
enum class RebinningType : std::int32_t { TicPreserving = 0, Interpolation = 1, Nearest = 2, None = 3, Auto = 4 };
enum class BaselineRemovalType : std::int32_t { Convolution = 0, TopHat = 1, None = 2 };

// Texts as the import project file, the wizard and the run's messages show them. A value
// outside an enumeration is written "Unknown: <number>" with a line break (SourceType,
// StorageBuilderType, CompressionMode, MassAxisType), "Unknown" (ProjectType) or as the empty
// text (RebinningType, BaselineRemovalType).
std::string toString(SourceType type);
std::string toString(ProjectType type);
std::string toString(StorageBuilderType type);
std::string toString(CompressionMode mode);
std::string toString(RebinningType type);
std::string toString(BaselineRemovalType type);
/// "CONSTANT", "LINEAR", "SQUARE".
std::string massAxisTypeText(algorithms::MassAxisType type);

// Readers take one white-space delimited word. An unknown word gives UNKNOWN (SourceType,
// StorageBuilderType) or None (RebinningType, BaselineRemovalType), and keeps the value
// (ProjectType, CompressionMode). RebinningType and BaselineRemovalType look at their first
// word only: "Tic" and "Top" stand for "Tic Preserving" and "Top Hat".
std::ostream& operator<<(std::ostream& out, SourceType type);
std::ostream& operator<<(std::ostream& out, ProjectType type);
std::ostream& operator<<(std::ostream& out, StorageBuilderType type);
std::ostream& operator<<(std::ostream& out, CompressionMode mode);
std::ostream& operator<<(std::ostream& out, RebinningType type);
std::ostream& operator<<(std::ostream& out, BaselineRemovalType type);
std::istream& operator>>(std::istream& in, SourceType& type);
std::istream& operator>>(std::istream& in, ProjectType& type);
std::istream& operator>>(std::istream& in, StorageBuilderType& type);
std::istream& operator>>(std::istream& in, CompressionMode& mode);
std::istream& operator>>(std::istream& in, RebinningType& type);
std::istream& operator>>(std::istream& in, BaselineRemovalType& type);

/// The exact word "CONSTANT", "LINEAR" or "SQUARE"; false for any other word, with the type
/// unchanged.
bool parseMassAxisType(const std::string& word, algorithms::MassAxisType& type);

}  // namespace tavri::ms::importproject
