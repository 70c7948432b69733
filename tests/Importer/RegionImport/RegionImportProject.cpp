/*
 * Builds the input of the import tests in code: a project of 100 spots, regions as spot lists and
 * outlines, a picture with its transforms, and exchange files. The spot and outline helpers read
 * the same inclusive column and row bounds, so one set of bounds describes a region in both forms.
 * Exchange files come either from the exchange writer or from a JSON tree put together here, and a
 * lookup by names finds the regions afterwards.
 */
#include "tests/Importer/RegionImport/RegionImportProject.h"

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QPainter>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <fstream>
#include <locale>
#include <sstream>

#include "tavri/ms/OpticalImage.h"
#include "tavri/ms/RegionGeometry.h"
#include "tavri/ms/io/RegionExport.h"
#include "tavri/utils/Base64.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace tavri::test {

std::shared_ptr<ms::IStorage> regionImportGridProject(const std::string& fileName) {
  std::vector<std::vector<float>> spectra;
  std::vector<SpotPlace> places;
  for (std::uint64_t j = 0; j < 10; ++j) {
    // Columns run fastest, so a spot's index is i + 10 j, which regionImportGridSpots relies on:
    // column 3, row 2 is spot 23.
    for (std::uint64_t i = 0; i < 10; ++i) {
      spectra.push_back({1, 2});
      places.push_back({0, i, j});
    }
  }
  ms::TransformMatrix pixelToWorld;
  pixelToWorld(0, 0) = 10;
  pixelToWorld(1, 1) = 10;
  auto storage = buildProjectAt(fileName, {100, 200}, spectra, places, {pixelToWorld});
  // The outline an import gives the root: the builder leaves it out.
  const auto root = storage->getRootRegion();
  root->setPolygons(ms::polygonsFromSpots(storage->getRegistration(), root->getSpots()));
  return storage;
}

// The bounds 2, 3, 0, 1 give spots 2, 3, 12 and 13.
ms::SpotList regionImportGridSpots(int c0, int c1, int r0, int r1) {
  std::vector<std::uint64_t> spots;
  for (int j = r0; j <= r1; ++j) {
    for (int i = c0; i <= c1; ++i) spots.push_back(static_cast<std::uint64_t>(i + 10 * j));
  }
  return ms::SpotList(spots);
}

ms::PolygonSet regionImportRectangle(double x0, double y0, double x1, double y1) {
  ms::PolygonSet set;
  set.addPolygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
  return set;
}

// The edges lie half a spot distance beyond the outer spots, so no spot sits on the outline: 2, 4,
// 0, 3 gives x from 15 to 45, between the columns at 10 and 50.
ms::PolygonSet regionImportCells(int c0, int c1, int r0, int r1) {
  return regionImportRectangle(10.0 * c0 - 5, 10.0 * r0 - 5, 10.0 * c1 + 5, 10.0 * r1 + 5);
}

ms::ImageRecord regionImportPng(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return {std::vector<char>(bytes.begin(), bytes.end()), ".png"};
}

QImage regionImportPicture(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  // The blocks differ in place, size and colour, so a flip or a turn shows: at 100 × 100, red
  // covers 33 × 25 pixels from the corner, blue 33 × 33 from (50, 50).
  painter.fillRect(0, 0, width / 3, height / 4, Qt::red);
  painter.fillRect(width / 2, height / 2, width / 3, height / 3, Qt::blue);
  return image;
}

ms::TransformMatrix regionImportWorldToPixel(double dx, double dy) {
  // Relies on a new matrix being the identity. With dx 5 and dy 95, world (0, 0) goes to pixel (5,
  // 95) and (90, 90) to (95, 5).
  ms::TransformMatrix matrix;
  matrix(0, 3) = dx;
  matrix(1, 1) = -1;
  matrix(1, 3) = dy;
  return matrix;
}

ms::TransformMatrix regionImportShift(double dx, double dy) {
  ms::TransformMatrix matrix;
  matrix(0, 3) = dx;
  matrix(1, 3) = dy;
  return matrix;
}

namespace {

using boost::property_tree::ptree;

ptree regionImportFileTree(const RegionImportFileRegion& region) {
  ptree tree;
  ptree meta;
  if (region.name) meta.put_child("name", ptree(*region.name));
  tree.add_child("metaInformation", meta);
  ptree polygons;
  for (std::size_t index = 0; index < region.outline.size(); ++index) {
    ptree points;
    for (const auto& point : region.outline.getPolygon(index)) {
      std::ostringstream text;
      // The comma separates the coordinates, so a locale with decimal commas would make 90.5
      // ambiguous.
      text.imbue(std::locale::classic());
      text << point.x << "," << point.y;
      points.push_back({std::string(), ptree(text.str())});
    }
    polygons.add_child("polygon_" + std::to_string(index), points);
  }
  tree.add_child("polygons", polygons);
  // The JSON writer turns an empty tree into an empty string, so a region without children gets no
  // entry.
  if (!region.subRegions.empty()) {
    ptree children;
    for (const auto& child : region.subRegions) children.push_back({std::string(), regionImportFileTree(child)});
    tree.add_child("subRegions", children);
  }
  return tree;
}

}  // namespace

void writeRegionImportFile(const std::string& fileName, const ms::ImageRecord& image,
                           const ms::TransformMatrix& world2Px, const std::vector<RegionImportFileRegion>& regions) {
  ptree data;
  ptree imageTree;
  imageTree.put_child("world2Px", ptree(ms::transformToString(world2Px, 17)));
  imageTree.put_child("data", ptree(utils::encodeBase64(std::string(image.bytes.begin(), image.bytes.end()))));
  imageTree.put_child("type", ptree(image.type));
  data.add_child("image", imageTree);
  ptree regionList;
  for (const auto& region : regions) regionList.push_back({std::string(), regionImportFileTree(region)});
  data.add_child("regions", regionList);
  ptree root;
  root.put_child("version", ptree("1"));
  root.add_child("data", data);
  // The stream closes when the function returns, so the caller can read the complete file at once.
  std::ofstream file(fileName, std::ios::binary);
  boost::property_tree::write_json(file, root);
}

void exportRegionImportFile(const std::string& fileName, const std::shared_ptr<ms::IStorage>& storage,
                            const std::shared_ptr<ms::OpticalImage>& image) {
  const auto root = storage->getRootRegion();
  ms::io::RegionExport writer(root, image);
  writer.setExcludedRegions({root});
  writer.write(fileName);
}

std::shared_ptr<ms::Region> regionImportFind(const std::shared_ptr<ms::IStorage>& storage, const std::string& path) {
  std::shared_ptr<ms::Region> region = storage->getRootRegion();
  std::istringstream names(path);
  std::string name;
  // An empty path yields the root, as no name is read; a missing name makes region null and ends
  // the loop. Among children of the same name the last one wins.
  while (region && std::getline(names, name, '/')) {
    std::shared_ptr<ms::Region> found;
    for (const auto& child : region->getSubRegions()) {
      if (child->getName().toString() == name) found = child;
    }
    region = found;
  }
  return region;
}

}  // namespace tavri::test
