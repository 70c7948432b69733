/*
 * Builds a small project on disk that exchange tests write from and compare with, and gives them
 * helpers to run Python checks and to move whole files as raw bytes. The constructor makes the
 * storage first and takes the root and the image from it; sub-regions are then added below a
 * parent of that storage, and attribute values are set on a region that was added before. The file
 * helpers throw std::runtime_error when a file cannot be opened, so a test stops there instead of
 * comparing with nothing.
 */
#include "tests/tavri/ms/io/RegionExchangeProject.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeRegionFlag.h"
#include "tavri/ms/AttributeValueFactory.h"
#include "tavri/ms/ObjectName.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"
#include "tests/tavri/ms/storage/hdf5/Hdf5TestTools.h"

namespace tavri::test {

RegionExchangeProject::RegionExchangeProject(const std::string& fileName)
    : storage(buildProject(fileName, {100.0, 200.0}, std::vector<std::vector<float>>(6, {1.0f, 2.0f}))),
      root(storage->getRootRegion()) {
  ms::ImageRecord record;
  // k * 7 leaves the range 0 to 127 at k = 19 (133), so bytes with the high bit set and a zero
  // byte (k = 0) take part in the encoding as well.
  for (int k = 0; k < 100; ++k) record.bytes.push_back(static_cast<char>(k * 7));
  record.type = ".png";
  image = storage->addOpticalImage(ms::ObjectName("Section"), record, ms::TransformMatrix(), ms::TransformMatrix(),
                                   {0, 1, 2, 3, 4, 5});
}

std::shared_ptr<ms::Region> RegionExchangeProject::addRegion(
    const ms::Region& parent, const std::string& name, const std::vector<std::uint64_t>& spots,
    const std::vector<std::vector<ms::PolygonSet::Point>>& outline) {
  ms::PolygonSet polygons;
  for (const auto& polygon : outline) polygons.addPolygon(polygon);
  return storage->addRegion(parent, ms::ObjectName(name), spots, polygons);
}

void RegionExchangeProject::addValuesOfAllTypes(const std::shared_ptr<ms::Region>& region) {
  using ms::AttributeRegionValueType;
  const auto organ = storage->addAttributeRegion(ms::ObjectName("Organ"), 0);
  // Clears every bit first, so the flags a new attribute starts with cannot mix with the two set
  // next.
  organ->clearFlag(~0);
  organ->setFlag(ms::INHERITABLE | ms::REGION_VISIBLE);
  organ->setColor("#ff0000");
  const auto ph = storage->addAttributeRegion(ms::ObjectName("pH 7.5"), 1);
  ph->clearFlag(~0);
  const auto fixed = storage->addAttributeRegion(ms::ObjectName("Fixed"), 2);
  const auto sampled = storage->addAttributeRegion(ms::ObjectName("Sampled"), 3);
  organ->setValueOfRegion(region, ms::createAttributeValue(AttributeRegionValueType::STRING, "Kidney"));
  ph->setValueOfRegion(region, ms::createAttributeValue(AttributeRegionValueType::NUMBER, "7.5"));
  fixed->setValueOfRegion(region, ms::createAttributeValue(AttributeRegionValueType::BOOL, "true"));
  // A value region is named by the value's text form, which has no fraction of a second.
  sampled->setValueOfRegion(region, ms::createAttributeValue(AttributeRegionValueType::DATETIME, "2017-03-15 10:22:33"));
}

std::string runPython(const std::string& folder, const std::string& program, const std::string& file) {
  return runH5py(folder, "import base64\nimport json\nimport struct\nimport zlib\n" + program, file);
}

std::string readWholeFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + fileName);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeWholeFile(const std::string& fileName, const std::string& content) {
  std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
  out << content;
  // A failed open leaves the stream in its failed state, so one check after the write reports that
  // case too.
  if (!out) throw std::runtime_error("cannot write " + fileName);
}

}  // namespace tavri::test
