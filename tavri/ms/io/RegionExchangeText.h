#pragma once

#include <boost/property_tree/ptree.hpp>  // for the returned tree

#include <cstdint>
#include <string>

namespace tavri::ms::io {

/// Parses the JSON document of a region exchange file, held as one zlib stream or as plain
/// text: the zlib reading is tried first and the plain one when it fails in any way. The text
/// is bounded in size and in nesting, so a small forged file cannot exhaust memory or stack.
class RegionExchangeText {
public:
  /// Texts longer than this are refused, whatever memory is available.
  static constexpr std::uint64_t kMaxTextSize = std::uint64_t{1} << 30;
  /// Objects and arrays nested deeper than this are refused.
  static constexpr int kMaxNesting = 1000;

  /// The smaller of kMaxTextSize and the memory available now.
  RegionExchangeText();
  explicit RegionExchangeText(std::uint64_t maxTextSize);

  /// The document. Errors: "Unable to read the file." when the file cannot be read, "The
  /// text of the region exchange file is larger than <n> bytes.", "The region exchange file
  /// nests deeper than 1000 levels.", or the JSON reader's error of the plain-text attempt.
  boost::property_tree::ptree parse(const std::string& fileName) const;

private:
  std::uint64_t maxTextSize_;
};

}  // namespace tavri::ms::io
