#include "tavri/ms/io/RegionExchangeText.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <utility>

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

CompactJsonTree regionExchangeTextParse(std::string text, const std::string& fileName) {
  const std::uint64_t textSize = text.size();
  const std::uint64_t memoryLimit = RegionExchangeText::memoryLimit(textSize);
  CompactJsonTree tree;
  switch (tree.read(std::move(text), {RegionExchangeText::kMaxNesting, memoryLimit})) {
    case CompactJsonTree::Outcome::kRead:
      break;
    case CompactJsonTree::Outcome::kTooDeep:
      throw RegionExchangeTextRefusal("The region exchange file nests deeper than " +
                                      std::to_string(RegionExchangeText::kMaxNesting) + " levels.");
    case CompactJsonTree::Outcome::kTooLarge:
      // The name without its folder: the caller's own message usually shows the whole path.
      throw RegionExchangeTextRefusal(
          "The region exchange file \"" + std::filesystem::path(fileName).filename().string() + "\" needs more than " +
          std::to_string(memoryLimit) +
          " bytes of memory to be read (regions, points, attributes), more than this program allows for a text of " +
          std::to_string(textSize) + " bytes.");
  }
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

std::uint64_t RegionExchangeText::memoryLimit(std::uint64_t textSize) {
  return kMemoryPerTextByte * textSize + kMinMemoryLimit;
}

CompactJsonTree RegionExchangeText::parse(const std::string& fileName) const {
  try {
    utils::zip::ZipIFStream compressed(fileName);
    std::string text;
    if (compressed && regionExchangeTextReadAll(compressed, maxTextSize_, text)) {
      return regionExchangeTextParse(std::move(text), fileName);
    }
  } catch (const RegionExchangeTextRefusal&) {
    throw;
  } catch (const std::exception&) {
    // Not a zlib stream of JSON: the plain attempt decides.
  }
  std::ifstream plain(utils::utf8ToLocal8Bit(fileName), std::ios::in | std::ios::binary);
  std::string text;
  if (!plain || !regionExchangeTextReadAll(plain, maxTextSize_, text)) throw std::runtime_error("Unable to read the file.");
  return regionExchangeTextParse(std::move(text), fileName);
}

}  // namespace tavri::ms::io
