/*
 * Turns a region tree, the attribute definitions of its storage and one image into a JSON document
 * and puts it on disk. The whole text is built in memory first, so an error while building it
 * touches no file. Subtrees are filled bottom-up and swapped into their parents, which leaves each
 * local tree empty once appended. The text then goes, plain or compressed, to a temporary file
 * whose destructor removes it unless the final rename succeeded.
 */
#include "tavri/ms/io/RegionExport.h"

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <fstream>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "tavri/Assert.h"
#include "tavri/ms/AttributeNameTables.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/io/JsonMembers.h"
#include "tavri/ms/io/RegionIO.h"
#include "tavri/utils/Base64.h"
#include "tavri/utils/Encoding.h"
#include "tavri/utils/Uuid.h"
#include "tavri/utils/zip/ZipOFStream.h"

namespace tavri::ms::io {

namespace {

using boost::property_tree::ptree;

const char kRegionExportOpenError[] = "RegionExport: Unable to open file for export";
const char kRegionExportWriteError[] = "RegionExport: Unable to write file for export";

ptree regionExportImage(const OpticalImage& image) {
  ptree tree;
  setJsonMember(tree, "world2Px", transformToString(image.getWorld2Px(), 53));
  const ImageRecord record = image.getImageData();
  setJsonMember(tree, "data", utils::encodeBase64(std::string(record.bytes.begin(), record.bytes.end())));
  setJsonMember(tree, "type", record.type);
  return tree;
}

ptree regionExportAttributes(IStorage& storage) {
  const AttributeNameTables names;
  ptree tree;
  for (const auto& attribute : storage.getAttributeRegions()) {
    ptree definition;
    setJsonMember(definition, "type", names.getTypeName(attribute->getValueType()));
    setJsonMember(definition, "color", attribute->getColor());
    ptree flags;
    for (int bit = 0; bit < 32; ++bit) {
      // Shifted as unsigned because bit 31 does not fit a positive int32: bit 0 gives 1, bit 31
      // the most negative value.
      const auto flag = static_cast<std::int32_t>(std::uint32_t{1} << bit);
      if (attribute->hasFlag(flag)) setJsonMember(flags, names.getFlagName(flag), "true");
    }
    // Appended even when no flag is set; write_json then writes the empty tree as "" and not as
    // {}.
    appendJsonMember(definition, "flags", flags);
    appendJsonMember(tree, attribute->getName().toString(), definition);
  }
  return tree;
}

// The file is written beside the target and renamed onto it, so a failure never leaves a
// truncated or empty export behind and never destroys an earlier one.
class RegionExportTemporaryFile {
public:
  // The target's own folder keeps the rename within one file system, and the UUID keeps parallel
  // exports apart.
  explicit RegionExportTemporaryFile(const std::filesystem::path& target)
      : path_(target.parent_path() / (".tavri-export-" + utils::generateUuid() + ".part")) {}
  ~RegionExportTemporaryFile() {
    // An empty path means the rename succeeded and there is nothing left to remove.
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  RegionExportTemporaryFile(const RegionExportTemporaryFile&) = delete;
  RegionExportTemporaryFile& operator=(const RegionExportTemporaryFile&) = delete;

  const std::filesystem::path& path() const { return path_; }
  void renameTo(const std::filesystem::path& target) {
    std::error_code error;
    std::filesystem::rename(path_, target, error);
    // path_ is still set here, so the destructor removes the temporary file.
    if (error) throw std::runtime_error(kRegionExportWriteError);
    path_.clear();
  }

private:
  std::filesystem::path path_;
};

void regionExportWritePlain(const std::filesystem::path& path, const std::string& text) {
  std::ofstream file(path, std::ios::out | std::ios::binary | std::ios::trunc);
  if (!file) throw std::runtime_error(kRegionExportOpenError);
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Closing flushes the buffer, so a full disk may show only now; the state is therefore tested
  // after it.
  file.close();
  if (!file) throw std::runtime_error(kRegionExportWriteError);
}

void regionExportWriteCompressed(const std::filesystem::path& path, const std::string& text) {
  utils::zip::ZipOFStream file(utils::local8BitToUtf8(path.string()));
  // Remembered before writing, because the stream's later state could not tell a failed open from
  // a failed write.
  const bool opened = static_cast<bool>(file);
  if (opened) file.write(text.data(), static_cast<std::streamsize>(text.size()));
  try {
    file.close();
  } catch (const std::exception&) {
    throw std::runtime_error(opened ? kRegionExportWriteError : kRegionExportOpenError);
  }
}

}  // namespace

// The image is copied into its member, not moved, so that the assertion still sees the caller's
// pointer. The region is checked only when the document is built.
RegionExport::RegionExport(std::shared_ptr<AbstractRegion> region, std::shared_ptr<OpticalImage> image)
    : region_(std::move(region)), image_(image) {
  TAVRI_ASSERT_NOT_NULL(image);
}

void RegionExport::setExcludedRegions(const std::vector<std::shared_ptr<AbstractRegion>>& regions) {
  excludedRegions_ = regions;
}

void RegionExport::setCompress(bool compress) { compress_ = compress; }

bool RegionExport::isExcluded(const std::shared_ptr<AbstractRegion>& region) const {
  return std::find(excludedRegions_.begin(), excludedRegions_.end(), region) != excludedRegions_.end();
}

std::string RegionExport::toJson() const {
  const auto& region = region_;
  TAVRI_ASSERT_NOT_NULL(region);
  const auto storage = region->getStorage();
  TAVRI_ASSERT_NOT_NULL(storage);

  // Exported descendants: an excluded region is replaced in place by its own exported descendants.
  std::function<void(const AbstractRegion&, ptree&)> appendDescendants;
  // The two lambdas call each other: this one captures appendDescendants by reference and must not
  // run before it is assigned below.
  const auto regionObject = [&](const std::shared_ptr<AbstractRegion>& exported) {
    ptree tree = RegionIO(exported).toPropertyTree();
    ptree subRegions;
    appendDescendants(*exported, subRegions);
    // Left out for a leaf and also when no descendant is exported.
    if (!subRegions.empty()) appendJsonMember(tree, "subRegions", subRegions);
    return tree;
  };
  appendDescendants = [&](const AbstractRegion& parent, ptree& array) {
    for (const auto& child : parent.getChildren()) {
      if (!child) continue;
      if (isExcluded(child)) {
        // Passing the same array on lifts the descendants one level: children B (excluded, with C
        // and D) and E give C, D, E.
        appendDescendants(*child, array);
      } else {
        ptree object = regionObject(child);
        // write_json writes a tree whose keys are all empty as an array.
        appendJsonMember(array, std::string(), object);
      }
    }
  };

  ptree data;
  ptree image = regionExportImage(*image_);
  appendJsonMember(data, "image", image);
  ptree regions;
  // With the root excluded, the array may hold several regions or none.
  if (isExcluded(region)) {
    appendDescendants(*region, regions);
  } else {
    ptree object = regionObject(region);
    appendJsonMember(regions, std::string(), object);
  }
  appendJsonMember(data, "regions", regions);
  ptree attributes = regionExportAttributes(*storage);
  appendJsonMember(data, "attributes", attributes);

  ptree root;
  // write_json quotes every value, so this appears as the text "1".
  setJsonMember(root, "version", "1");
  appendJsonMember(root, "data", data);
  std::ostringstream text;
  text.imbue(std::locale::classic());
  boost::property_tree::write_json(text, root, true);
  return text.str();
}

void RegionExport::write(const std::string& fileName) const {
  const std::string text = toJson();
  const std::filesystem::path target(utils::utf8ToLocal8Bit(fileName));
  // A name ending in a separator, such as "out/", has no file part and is refused before a
  // temporary file exists.
  if (target.filename().empty()) throw std::runtime_error(kRegionExportOpenError);
  RegionExportTemporaryFile temporary(target);
  if (compress_) {
    regionExportWriteCompressed(temporary.path(), text);
  } else {
    regionExportWritePlain(temporary.path(), text);
  }
  // Both writers have closed the file by now, which Windows needs for the rename.
  temporary.renameTo(target);
}

}  // namespace tavri::ms::io
