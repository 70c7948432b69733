/*
 * Builds small regions, outlines, optical images and an in-memory source for tests of the
 * importer's windows. Outlines go into regions, and regions into a source, so a test can put
 * together a whole data set without files.
 */
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/TransformMatrix.h"
#include "tavri/ms/importer/Region.h"
#include "tavri/ms/importer/SourceOpticalImage.h"
#include "tests/tavri/ms/importer/MemorySource.h"

namespace tavri::test::importergui {

using ms::importer::Region;
using ms::importer::SpotId;
using RegionPtr = std::shared_ptr<Region>;

/// The rectangle's corners, counter-clockwise in a y-up frame (an outer boundary).
inline ms::PolygonSet::Polygon rectangle(double x, double y, double width, double height) {
  // For example, rectangle(1, 2, 3, 4) gives (1, 2), (4, 2), (4, 6), (1, 6); the first corner is
  // not repeated at the end.
  return {{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}};
}

inline ms::PolygonSet polygons(std::initializer_list<ms::PolygonSet::Polygon> list) {
  ms::PolygonSet set;
  for (const auto& polygon : list) set.addPolygon(polygon);
  return set;
}

inline RegionPtr region(const std::string& name, const ms::PolygonSet& outline, std::set<SpotId> spots,
                        std::vector<RegionPtr> children = {}, const std::string& color = "#ff0000") {
  auto result = std::make_shared<Region>(name, outline, std::move(children));
  // The spots are set as given and are not derived from the outline, so the caller has to keep the
  // two consistent.
  result->setSpots(std::move(spots));
  result->setColor(color);
  return result;
}

/// A PNG of one colour, as a source keeps its optical images.
inline ms::importer::SourceOpticalImage pngImage(const std::string& name, int width, int height, QColor color,
                                                 const ms::TransformMatrix& pixelToWorld = ms::TransformMatrix()) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  // The record gets its own copy of the encoded bytes, since the array the buffer wrote into ends
  // with this function.
  return ms::importer::SourceOpticalImage(name, pixelToWorld, ms::ImageRecord{{bytes.begin(), bytes.end()}, "PNG"});
}

/// A source held in memory with the given regions; its raster maps grid (x, y) to world (10x, 10y).
inline std::unique_ptr<ms::importer::test::MemorySource> memorySource(const std::string& name,
                                                                      std::vector<RegionPtr> regions) {
  // The spectrum map stays empty: spots named by the regions have no spectra behind them here.
  auto source = std::make_unique<ms::importer::test::MemorySource>(
      std::map<SpotId, ms::importer::ImportedSpectrum>{}, true, name);
  source->getRegions() = std::move(regions);
  return source;
}

}  // namespace tavri::test::importergui
