// Projects and exchange files of the region import tests, built in code: a grid of 10 × 10
// spots 10 µm apart, spot i + 10 j at world (10 i, 10 j), the root outline [-5, 95]².
#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tavri/ms/IStorage.h"
#include "tavri/ms/ImageRecord.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpotList.h"
#include "tavri/ms/TransformMatrix.h"

namespace tavri::test {

/// The grid project, written by the project builder.
std::shared_ptr<ms::IStorage> regionImportGridProject(const std::string& fileName);

/// The spots of columns c0..c1 and rows r0..r1 of the grid.
ms::SpotList regionImportGridSpots(int c0, int c1, int r0, int r1);

/// The world rectangle that holds exactly the spots of columns c0..c1 and rows r0..r1.
ms::PolygonSet regionImportCells(int c0, int c1, int r0, int r1);

/// A rectangle in world coordinates.
ms::PolygonSet regionImportRectangle(double x0, double y0, double x1, double y1);

/// The image as PNG bytes, type ".png".
ms::ImageRecord regionImportPng(const QImage& image);

/// A picture with blocks that tell its orientation.
QImage regionImportPicture(int width, int height);

/// World to pixel: pixel = (x + dx, dy − y), y pointing down.
ms::TransformMatrix regionImportWorldToPixel(double dx, double dy);

/// A translation.
ms::TransformMatrix regionImportShift(double dx, double dy);

/// A region of a hand-written exchange file (for what the writer never writes: regions without
/// a name); outlines in file coordinates.
struct RegionImportFileRegion {
  std::optional<std::string> name;
  ms::PolygonSet outline;
  std::vector<RegionImportFileRegion> subRegions;
};

/// Writes a plain exchange file of version 1 with the image, its world-to-pixel transform and
/// the regions.
void writeRegionImportFile(const std::string& fileName, const ms::ImageRecord& image,
                           const ms::TransformMatrix& world2Px, const std::vector<RegionImportFileRegion>& regions);

/// Writes the sub-regions of the project's root with the optical image through the exchange writer.
void exportRegionImportFile(const std::string& fileName, const std::shared_ptr<ms::IStorage>& storage,
                            const std::shared_ptr<ms::OpticalImage>& image);

/// The region of the project at the path of names below the root ("A/A1"), null when absent.
std::shared_ptr<ms::Region> regionImportFind(const std::shared_ptr<ms::IStorage>& storage, const std::string& path);

}  // namespace tavri::test
