#include "tavri/ms/io/RegionExchangeText.h"

#include <boost/property_tree/json_parser.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tavri/PhysicalMemory.h"
#include "tavri/utils/Encoding.h"
#include "tavri/utils/zip/ZipIFStream.h"

namespace tavri::ms::io {

namespace {

// A refusal of the file itself: it ends the read at once instead of sending it to the plain attempt.
class RegionExchangeTextRefusal : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// False when the stream fails; the size limit is checked chunk by chunk, before memory grows past it.
bool regionExchangeTextReadAll(std::istream& in, std::uint64_t maxTextSize, std::string& text) {
  char buffer[65536];
  for (;;) {
    in.read(buffer, sizeof(buffer));
    const auto count = static_cast<std::uint64_t>(in.gcount());
    if (count > maxTextSize - text.size()) {
      throw RegionExchangeTextRefusal("The text of the region exchange file is larger than " +
                                      std::to_string(maxTextSize) + " bytes.");
    }
    text.append(buffer, count);
    if (!in) return !in.bad();
  }
}

void regionExchangeTextCheckNesting(const std::string& text) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      if (++depth > RegionExchangeText::kMaxNesting) {
        throw RegionExchangeTextRefusal("The region exchange file nests deeper than " +
                                        std::to_string(RegionExchangeText::kMaxNesting) + " levels.");
      }
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
}

boost::property_tree::ptree regionExchangeTextParse(const std::string& text) {
  regionExchangeTextCheckNesting(text);
  std::istringstream in(text);
  boost::property_tree::ptree tree;
  boost::property_tree::read_json(in, tree);
  return tree;
}

std::uint64_t regionExchangeTextDefaultLimit() {
  const std::uint64_t available = getAvailablePhysicalMemory();
  // 0: the memory is unknown.
  return available == 0 ? RegionExchangeText::kMaxTextSize : std::min(available, RegionExchangeText::kMaxTextSize);
}

}  // namespace

RegionExchangeText::RegionExchangeText() : maxTextSize_(regionExchangeTextDefaultLimit()) {}

RegionExchangeText::RegionExchangeText(std::uint64_t maxTextSize) : maxTextSize_(maxTextSize) {}

boost::property_tree::ptree RegionExchangeText::parse(const std::string& fileName) const {
  try {
    utils::zip::ZipIFStream compressed(fileName);
    std::string text;
    if (compressed && regionExchangeTextReadAll(compressed, maxTextSize_, text)) return regionExchangeTextParse(text);
  } catch (const RegionExchangeTextRefusal&) {
    throw;
  } catch (const std::exception&) {
    // Not a zlib stream of JSON: the plain attempt decides.
  }
  std::ifstream plain(utils::utf8ToLocal8Bit(fileName), std::ios::in | std::ios::binary);
  std::string text;
  if (!plain || !regionExchangeTextReadAll(plain, maxTextSize_, text)) throw std::runtime_error("Unable to read the file.");
  return regionExchangeTextParse(text);
}

}  // namespace tavri::ms::io
