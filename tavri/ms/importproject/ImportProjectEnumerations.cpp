/*
 * Converts the import enumerations to text and back. toString and massAxisTypeText supply the
 * words, the output operators print them, and several readers compare against those same words, so
 * that a changed text stays readable. The other readers compare with literals, partly because some
 * texts contain a space and a reader takes only one word. An unknown word does not put the stream
 * into a failed state; it shows only in the resulting value.
 */
#include "tavri/ms/importproject/ImportProjectEnumerations.h"

#include <istream>
#include <ostream>

namespace tavri::ms::importproject {
namespace {

// The value 9 gives "Unknown: 9" followed by a line break, which also ends up in whatever the text
// is inserted into.
std::string enumerationsUnknown(std::int32_t value) { return "Unknown: " + std::to_string(value) + "\n"; }

// One word read from the stream; empty when there is none.
std::string enumerationsWord(std::istream& in) {
  std::string word;
  in >> word;
  // At the end of the input the extraction fails and the word stays empty. It then matches no
  // candidate, so the readers treat it like an unknown word, while the stream itself is left
  // failed.
  return word;
}

}  // namespace

// The switch has no default; the return after it is reached only by a number cast to the
// enumeration without a matching enumerator. The other conversions are built the same way.
std::string toString(SourceType type) {
  switch (type) {
    case SourceType::RAW: return "RAW";
    case SourceType::DAT: return "DAT";
    case SourceType::SQLITE: return "SQLITE";
    case SourceType::IMZML: return "IMZML";
    case SourceType::MATLAB: return "MATLAB";
    case SourceType::TAVRI: return "TAVRI";
    case SourceType::UNKNOWN: return "UNKNOWN";
  }
  return enumerationsUnknown(static_cast<std::int32_t>(type));
}

std::string toString(ProjectType type) {
  switch (type) {
    case ProjectType::TOF_PROJECT: return "TOF_PROJECT";
    case ProjectType::FT_PROJECT: return "FT_PROJECT";
  }
  return "Unknown";
}

std::string toString(StorageBuilderType type) {
  switch (type) {
    case StorageBuilderType::HDF5: return "HDF5";
    case StorageBuilderType::UNKNOWN: return "UNKNOWN";
  }
  return enumerationsUnknown(static_cast<std::int32_t>(type));
}

std::string toString(CompressionMode mode) {
  switch (mode) {
    case CompressionMode::AUTO: return "AUTO";
    case CompressionMode::ON: return "ON";
    case CompressionMode::OFF: return "OFF";
  }
  return enumerationsUnknown(static_cast<std::int32_t>(mode));
}

// "Tic Preserving" contains a space, so changing its first word here means changing the literal in
// the reader below as well.
std::string toString(RebinningType type) {
  switch (type) {
    case RebinningType::TicPreserving: return "Tic Preserving";
    case RebinningType::Interpolation: return "Interpolation";
    case RebinningType::Nearest: return "Nearest";
    case RebinningType::None: return "None";
    case RebinningType::Auto: return "Auto";
  }
  return "";
}

std::string toString(BaselineRemovalType type) {
  switch (type) {
    case BaselineRemovalType::Convolution: return "Convolution";
    case BaselineRemovalType::TopHat: return "Top Hat";
    case BaselineRemovalType::None: return "None";
  }
  return "";
}

std::string massAxisTypeText(algorithms::MassAxisType type) {
  switch (type) {
    case algorithms::CONSTANT: return "CONSTANT";
    case algorithms::LINEAR: return "LINEAR";
    case algorithms::SQUARE: return "SQUARE";
  }
  return enumerationsUnknown(static_cast<std::int32_t>(type));
}

// Scoped enumerations do not convert to a number implicitly, so streaming them needs these
// overloads.
std::ostream& operator<<(std::ostream& out, SourceType type) { return out << toString(type); }
std::ostream& operator<<(std::ostream& out, ProjectType type) { return out << toString(type); }
std::ostream& operator<<(std::ostream& out, StorageBuilderType type) { return out << toString(type); }
std::ostream& operator<<(std::ostream& out, CompressionMode mode) { return out << toString(mode); }
std::ostream& operator<<(std::ostream& out, RebinningType type) { return out << toString(type); }
std::ostream& operator<<(std::ostream& out, BaselineRemovalType type) { return out << toString(type); }

std::istream& operator>>(std::istream& in, SourceType& type) {
  const auto word = enumerationsWord(in);
  // Set before the search, so an old value does not survive an unknown word. UNKNOWN is not among
  // the candidates because it is already the fallback.
  type = SourceType::UNKNOWN;
  for (const auto candidate : {SourceType::RAW, SourceType::DAT, SourceType::SQLITE, SourceType::IMZML,
                               SourceType::MATLAB, SourceType::TAVRI}) {
    if (word == toString(candidate)) type = candidate;
  }
  return in;
}

// There is no fallback here: the caller must initialise the type, since an unknown word leaves it
// as it was.
std::istream& operator>>(std::istream& in, ProjectType& type) {
  const auto word = enumerationsWord(in);
  if (word == "TOF_PROJECT") type = ProjectType::TOF_PROJECT;
  if (word == "FT_PROJECT") type = ProjectType::FT_PROJECT;
  return in;
}

std::istream& operator>>(std::istream& in, StorageBuilderType& type) {
  type = enumerationsWord(in) == "HDF5" ? StorageBuilderType::HDF5 : StorageBuilderType::UNKNOWN;
  return in;
}

// As with ProjectType, an unknown word keeps the caller's value, so the mode must be initialised
// before reading.
std::istream& operator>>(std::istream& in, CompressionMode& mode) {
  const auto word = enumerationsWord(in);
  for (const auto candidate : {CompressionMode::AUTO, CompressionMode::ON, CompressionMode::OFF}) {
    if (word == toString(candidate)) mode = candidate;
  }
  return in;
}

// Only "Tic" of "Tic Preserving" is consumed. "Preserving" stays in the stream and would be the
// next word read from it.
std::istream& operator>>(std::istream& in, RebinningType& type) {
  const auto word = enumerationsWord(in);
  type = RebinningType::None;
  if (word == "Tic") type = RebinningType::TicPreserving;
  if (word == "Interpolation") type = RebinningType::Interpolation;
  if (word == "Nearest") type = RebinningType::Nearest;
  if (word == "Auto") type = RebinningType::Auto;
  return in;
}

// Likewise, "Top Hat" is recognised by "Top", and "Hat" is left in the stream.
std::istream& operator>>(std::istream& in, BaselineRemovalType& type) {
  const auto word = enumerationsWord(in);
  type = BaselineRemovalType::None;
  if (word == "Convolution") type = BaselineRemovalType::Convolution;
  if (word == "Top") type = BaselineRemovalType::TopHat;
  return in;
}

// The comparison is case-sensitive, so "linear" returns false. Unlike the stream readers, this one
// tells the caller about an unknown word.
bool parseMassAxisType(const std::string& word, algorithms::MassAxisType& type) {
  for (const auto candidate : {algorithms::CONSTANT, algorithms::LINEAR, algorithms::SQUARE}) {
    if (word == massAxisTypeText(candidate)) {
      type = candidate;
      return true;
    }
  }
  return false;
}

}  // namespace tavri::ms::importproject
