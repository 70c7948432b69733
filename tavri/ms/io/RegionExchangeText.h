#pragma once

#include <cstdint>
#include <string>

#include "tavri/ms/io/CompactJsonTree.h"

namespace tavri::ms::io {

/// Parses the JSON document of a region exchange file, held as one zlib stream or as plain
/// text: the zlib reading is tried first and the plain one when it fails in any way. The text
/// is bounded in size, in nesting and in the number of its values, so a small forged file cannot
/// exhaust memory or stack: each value costs memory, however short its text.
class RegionExchangeText {
public:
  /// Texts longer than this are refused, whatever memory is available.
  static constexpr std::uint64_t kMaxTextSize = std::uint64_t{1} << 30;
  /// Objects and arrays nested deeper than this are refused.
  static constexpr int kMaxNesting = 1000;
  /// A text holds at most one value (object, array, text, number) per this many bytes: a point
  /// as the exporter writes it takes at least 20 bytes even without blanks.
  static constexpr std::uint64_t kTextBytesPerValue = 20;
  /// ... or this many values, whatever its size, so small files written by hand still read.
  static constexpr std::uint64_t kMinValueLimit = 100000;

  /// The most values a text of that many bytes may hold.
  static std::uint64_t valueLimit(std::uint64_t textSize);

  /// The smaller of kMaxTextSize and the memory available now.
  RegionExchangeText();
  explicit RegionExchangeText(std::uint64_t maxTextSize);

  /// The document. Errors: "Unable to read the file." when the file cannot be read; the
  /// refusals (TavriException) "The text of the region exchange file is larger than <n> bytes.",
  /// "The region exchange file nests deeper than 1000 levels." and "The region exchange file
  /// \"<file name>\" holds more than <n> values (regions, points, attributes), more than this
  /// program reads."; or the JSON reader's error of the plain-text attempt.
  CompactJsonTree parse(const std::string& fileName) const;

private:
  std::uint64_t maxTextSize_;
};

}  // namespace tavri::ms::io
