#include "tavri/ms/io/RegionExchangeText.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "tavri/PhysicalMemory.h"
#include "tavri/TavriException.h"
#include "tavri/utils/Encoding.h"
#include "tavri/utils/zip/ZipIFStream.h"

namespace tavri::ms::io {

namespace {

// A refusal of the file itself: it ends the read at once instead of sending it to the plain attempt.
class RegionExchangeTextRefusal : public TavriException {
public:
  using TavriException::TavriException;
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

// One pass over the text checks its nesting and counts its values, before the tree that costs
// memory per value is built. The count of values.
std::uint64_t regionExchangeTextCheckShape(const std::string& text, const std::string& fileName) {
  int depth = 0;
  // Every object, array, text and number counts; a colon takes back the member name before it.
  std::int64_t values = 0;
  bool inString = false;
  bool escaped = false;
  bool inScalar = false;
  for (const char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    const bool scalar = c != '"' && c != '{' && c != '[' && c != '}' && c != ']' && c != ':' && c != ',' &&
                        c != ' ' && c != '\t' && c != '\r' && c != '\n';
    if (scalar && !inScalar) ++values;
    inScalar = scalar;
    if (c == '"') {
      inString = true;
      ++values;
    } else if (c == '{' || c == '[') {
      ++values;
      if (++depth > RegionExchangeText::kMaxNesting) {
        throw RegionExchangeTextRefusal("The region exchange file nests deeper than " +
                                        std::to_string(RegionExchangeText::kMaxNesting) + " levels.");
      }
    } else if (c == '}' || c == ']') {
      --depth;
    } else if (c == ':') {
      --values;
    }
  }
  const std::uint64_t limit = RegionExchangeText::valueLimit(text.size());
  if (values > 0 && static_cast<std::uint64_t>(values) > limit) {
    // The name without its folder: the caller's own message usually shows the whole path.
    const std::string name = std::filesystem::path(fileName).filename().string();
    throw RegionExchangeTextRefusal("The region exchange file \"" + name + "\" holds more than " +
                                    std::to_string(limit) +
                                    " values (regions, points, attributes), more than this program reads.");
  }
  return values > 0 ? static_cast<std::uint64_t>(values) : 0;
}

CompactJsonTree regionExchangeTextParse(const std::string& text, const std::string& fileName) {
  return CompactJsonTree::parse(text, regionExchangeTextCheckShape(text, fileName));
}

std::uint64_t regionExchangeTextDefaultLimit() {
  const std::uint64_t available = getAvailablePhysicalMemory();
  // 0: the memory is unknown.
  return available == 0 ? RegionExchangeText::kMaxTextSize : std::min(available, RegionExchangeText::kMaxTextSize);
}

}  // namespace

RegionExchangeText::RegionExchangeText() : maxTextSize_(regionExchangeTextDefaultLimit()) {}

RegionExchangeText::RegionExchangeText(std::uint64_t maxTextSize) : maxTextSize_(maxTextSize) {}

std::uint64_t RegionExchangeText::valueLimit(std::uint64_t textSize) {
  return std::max(kMinValueLimit, textSize / kTextBytesPerValue);
}

CompactJsonTree RegionExchangeText::parse(const std::string& fileName) const {
  try {
    utils::zip::ZipIFStream compressed(fileName);
    std::string text;
    if (compressed && regionExchangeTextReadAll(compressed, maxTextSize_, text)) {
      return regionExchangeTextParse(text, fileName);
    }
  } catch (const RegionExchangeTextRefusal&) {
    throw;
  } catch (const std::exception&) {
    // Not a zlib stream of JSON: the plain attempt decides.
  }
  std::ifstream plain(utils::utf8ToLocal8Bit(fileName), std::ios::in | std::ios::binary);
  std::string text;
  if (!plain || !regionExchangeTextReadAll(plain, maxTextSize_, text)) throw std::runtime_error("Unable to read the file.");
  return regionExchangeTextParse(text, fileName);
}

}  // namespace tavri::ms::io
