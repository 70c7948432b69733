#pragma once

#include <cstdint>
#include <string>

#include "tavri/TavriException.h"
#include "tavri/ms/io/CompactJsonTree.h"

namespace tavri::ms::io {

/// Parses the JSON document of a region exchange file, held as one zlib stream or as plain
/// text: the zlib reading is tried first and the plain one when it fails in any way. The text
/// is bounded in size, its tree in nesting and in memory, and so are the records read from the
/// tree, so a small forged file cannot exhaust memory or stack, while every drawing reads: a
/// point costs its tree at most five times its text (the shortest, "1,2" with its quotes and
/// comma, is 6 bytes of text and a node of 24 bytes) and its records 5.3 times (two points of 16).
class RegionExchangeText {
public:
  /// Texts longer than this are refused, whatever memory is available.
  static constexpr std::uint64_t kMaxTextSize = std::uint64_t{1} << 30;
  /// Objects and arrays nested deeper than this are refused.
  static constexpr int kMaxNesting = 1000;
  /// The tree of a text (the text included), and again the records read from it, may take this
  /// many bytes per byte of text ...
  static constexpr std::uint64_t kMemoryPerTextByte = 6;
  /// ... and this many more, so small files of short values, written by hand, still read.
  static constexpr std::uint64_t kMinMemoryLimit = std::uint64_t{16} << 20;

  /// The most memory the tree of a text of that many bytes, and again its records, may take.
  static std::uint64_t memoryLimit(std::uint64_t textSize);

  /// Texts up to the smaller of kMaxTextSize and the memory available now; trees and records up
  /// to the smaller of memoryLimit and that memory.
  RegionExchangeText();
  /// Texts up to maxTextSize, trees and records up to memoryLimit.
  explicit RegionExchangeText(std::uint64_t maxTextSize);

  /// What the tree of a text of that many bytes, and again its records, may take here.
  std::uint64_t allowedMemory(std::uint64_t textSize) const;
  /// The refusal of a file whose tree or records would take more than allowedMemory.
  TavriException memoryRefusal(const std::string& fileName, std::uint64_t textSize) const;

  /// The document. Errors: "Unable to read the file." when the file cannot be read; the
  /// refusals (TavriException) "The text of the region exchange file is larger than <n> bytes.",
  /// "The region exchange file nests deeper than 1000 levels." and "The region exchange file
  /// \"<file name>\" needs more than <allowedMemory> bytes of memory to be read (regions, points,
  /// attributes), more than this program allows for a text of <n> bytes."; or the JSON error of
  /// the plain-text attempt, "Line <n> of the region exchange file \"<file name>\" is not valid
  /// JSON: <the JSON reader's text>."
  CompactJsonTree parse(const std::string& fileName) const;

private:
  std::uint64_t maxTextSize_;
  std::uint64_t maxMemory_;
};

}  // namespace tavri::ms::io
