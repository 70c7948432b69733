#include "tavri/ms/io/RegionExchangeText.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <utility>

#include <boost/property_tree/json_parser/error.hpp>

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

CompactJsonTree regionExchangeTextParse(const RegionExchangeText& reader, std::string text,
                                        const std::string& fileName) {
  const std::uint64_t textSize = text.size();
  CompactJsonTree tree;
  switch (tree.read(std::move(text), {RegionExchangeText::kMaxNesting, reader.allowedMemory(textSize)})) {
    case CompactJsonTree::Outcome::kRead:
      break;
    case CompactJsonTree::Outcome::kTooDeep:
      throw RegionExchangeTextRefusal("The region exchange file nests deeper than " +
                                      std::to_string(RegionExchangeText::kMaxNesting) + " levels.");
    case CompactJsonTree::Outcome::kTooLarge:
      throw RegionExchangeTextRefusal(reader.memoryRefusal(fileName, textSize).what());
  }
  return tree;
}

// The name without its folder: the caller's own message usually shows the whole path.
std::string regionExchangeTextShownName(const std::string& fileName) {
  return std::filesystem::path(fileName).filename().string();
}

// The memory available now; when it is unknown (0), nothing is bounded by it.
std::uint64_t regionExchangeTextAvailableMemory() {
  const std::uint64_t available = getAvailablePhysicalMemory();
  return available == 0 ? std::numeric_limits<std::uint64_t>::max() : available;
}

}  // namespace

RegionExchangeText::RegionExchangeText() : maxMemory_(regionExchangeTextAvailableMemory()) {
  maxTextSize_ = std::min(maxMemory_, kMaxTextSize);
}

RegionExchangeText::RegionExchangeText(std::uint64_t maxTextSize)
    : maxTextSize_(maxTextSize), maxMemory_(std::numeric_limits<std::uint64_t>::max()) {}

std::uint64_t RegionExchangeText::memoryLimit(std::uint64_t textSize) {
  return kMemoryPerTextByte * textSize + kMinMemoryLimit;
}

std::uint64_t RegionExchangeText::allowedMemory(std::uint64_t textSize) const {
  return std::min(memoryLimit(textSize), maxMemory_);
}

TavriException RegionExchangeText::memoryRefusal(const std::string& fileName, std::uint64_t textSize) const {
  return TavriException("The region exchange file \"" + regionExchangeTextShownName(fileName) +
                        "\" needs more than " + std::to_string(allowedMemory(textSize)) +
                        " bytes of memory to be read (regions, points, attributes), more than this program allows for "
                        "a text of " +
                        std::to_string(textSize) + " bytes.");
}

CompactJsonTree RegionExchangeText::parse(const std::string& fileName) const {
  try {
    utils::zip::ZipIFStream compressed(fileName);
    std::string text;
    if (compressed && regionExchangeTextReadAll(compressed, maxTextSize_, text)) {
      return regionExchangeTextParse(*this, std::move(text), fileName);
    }
  } catch (const RegionExchangeTextRefusal&) {
    throw;
  } catch (const std::exception&) {
    // Not a zlib stream of JSON: the plain attempt decides.
  }
  const std::string path = utils::utf8ToLocal8Bit(fileName);
  std::ifstream plain(path, std::ios::in | std::ios::binary);
  std::string text;
  // Room for the whole file at once: growing by doubling would hold the text one and a half times.
  std::error_code unknown;
  const std::uint64_t fileSize = std::filesystem::file_size(path, unknown);
  if (!unknown) text.reserve(static_cast<std::size_t>(std::min(fileSize, maxTextSize_)));
  if (!plain || !regionExchangeTextReadAll(plain, maxTextSize_, text)) throw std::runtime_error("Unable to read the file.");
  try {
    return regionExchangeTextParse(*this, std::move(text), fileName);
  } catch (const boost::property_tree::json_parser::json_parser_error& error) {
    // The JSON reader knows no file name and would say "<unspecified file>(2): ..." instead.
    throw TavriException("Line " + std::to_string(error.line()) + " of the region exchange file \"" +
                         regionExchangeTextShownName(fileName) + "\" is not valid JSON: " +
                         error.message() + ".");
  }
}

}  // namespace tavri::ms::io
