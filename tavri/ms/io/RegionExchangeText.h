#pragma once

#include <cstdint>
#include <string>

#include "tavri/ms/io/CompactJsonTree.h"

namespace tavri::ms::io {

/// Parses the JSON document of a region exchange file, held as one zlib stream or as plain
/// text: the zlib reading is tried first and the plain one when it fails in any way. The text
/// is bounded in size, its tree in nesting and in memory, so a small forged file cannot exhaust
/// memory or stack, while every drawing reads: a point costs at most five times its text (the
/// shortest, "1,2" with its quotes and comma, is 6 bytes of text and a node of 24 bytes).
class RegionExchangeText {
public:
  /// Texts longer than this are refused, whatever memory is available.
  static constexpr std::uint64_t kMaxTextSize = std::uint64_t{1} << 30;
  /// Objects and arrays nested deeper than this are refused.
  static constexpr int kMaxNesting = 1000;
  /// The tree of a text (the text included) may take this many bytes per byte of text ...
  static constexpr std::uint64_t kMemoryPerTextByte = 6;
  /// ... and this many more, so small files of short values, written by hand, still read.
  static constexpr std::uint64_t kMinMemoryLimit = std::uint64_t{16} << 20;

  /// The most memory the tree of a text of that many bytes may take.
  static std::uint64_t memoryLimit(std::uint64_t textSize);

  /// The smaller of kMaxTextSize and the memory available now.
  RegionExchangeText();
  explicit RegionExchangeText(std::uint64_t maxTextSize);

  /// The document. Errors: "Unable to read the file." when the file cannot be read; the
  /// refusals (TavriException) "The text of the region exchange file is larger than <n> bytes.",
  /// "The region exchange file nests deeper than 1000 levels." and "The region exchange file
  /// \"<file name>\" needs more than <memoryLimit> bytes of memory to be read (regions, points,
  /// attributes), more than this program allows for a text of <n> bytes."; or the JSON reader's
  /// error of the plain-text attempt.
  CompactJsonTree parse(const std::string& fileName) const;

private:
  std::uint64_t maxTextSize_;
};

}  // namespace tavri::ms::io
