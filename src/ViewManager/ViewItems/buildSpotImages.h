#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <vtkSmartPointer.h>

#include "tavri/ms/Spot.h"

class vtkExtendedImageData;

namespace tavri::ms {
class Registration;
class SpotList;
}

/// One image per measurement raster of the spots, in the order the rasters first occur in the
/// spot list: two pixels of fill value around the spots, each spot's value (values[i] for
/// spots[i]) at its pixel, the later spot where two share a pixel, and the matrix from the
/// image's pixels to the world. A fill value of the lowest double becomes one colour step
/// (a 255th of the value range, 0.1 for a flat one) below the smallest value. Spots beyond the
/// end of the values take the fill value. The raster geometry comes from the view-data cache.
std::vector<vtkSmartPointer<vtkExtendedImageData>> buildSpotImages(
    const std::vector<double>& values, const std::vector<tavri::ms::Spot>& spots,
    const std::shared_ptr<tavri::ms::Registration>& registration, double fillValue);
/// The same with count values from values on, where the caller's values are not a vector.
/// An image of `reuse` (the previous images of the same spots) with the extent of the new one
/// is written again in place, keeping its memory, instead of a new image.
std::vector<vtkSmartPointer<vtkExtendedImageData>> buildSpotImages(
    const double* values, std::size_t count, const std::vector<tavri::ms::Spot>& spots,
    const std::shared_ptr<tavri::ms::Registration>& registration, double fillValue,
    const std::vector<vtkSmartPointer<vtkExtendedImageData>>& reuse = {});

/// The same for spots shared by their owner and never changed: the cache keeps the list itself.
std::vector<vtkSmartPointer<vtkExtendedImageData>> buildSharedSpotImages(
    const std::vector<double>& values, const std::shared_ptr<const tavri::ms::SpotList>& spots,
    const std::shared_ptr<tavri::ms::Registration>& registration, double fillValue);
/// Lays out the images of shared spots into the view-data cache without drawing them, so that
/// their first images find the layout there; safe on a thread of its own.
void prepareSharedSpotImages(const std::shared_ptr<const tavri::ms::SpotList>& spots,
                             const std::shared_ptr<tavri::ms::Registration>& registration);
/// One colour step below lowest: a 255th of [lowest, highest], 0.1 for a flat range. The fill a
/// fill value of the lowest double becomes.
double spotImagesFillBelow(double lowest, double highest);

/// width × height × depth single-precision voxels at the fill value, identity matrix.
vtkSmartPointer<vtkExtendedImageData> createFilledImage(int width, int height, int depth, float fillValue);
