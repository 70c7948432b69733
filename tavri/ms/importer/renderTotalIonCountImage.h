#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "tavri/ms/ImageRecord.h"
#include "tavri/ms/TransformMatrix.h"
#include "tavri/ms/importer/SpotId.h"

namespace tavri::ms {
class Registration;
}

namespace tavri::ms::importer {

/// The grey-scale PNG picture of a source's total ion counts over its raster: the value of each
/// imported spot (spotMap: source spot to stored spectrum, values: by stored spectrum) scaled
/// from the smallest (0 when all are equal) to the largest onto 0 to 255. Values that leave no
/// range at all (all 0) give a black picture.
///
/// The picture shows the raster as the views do: one pixel per raster pixel, columns to the
/// right, rows down from the raster's highest row (a raster's y grows with world y).
/// pixelToWorld receives where the centre of picture pixel (column, row) lies in the
/// registration's world.
ImageRecord renderTotalIonCountImage(const std::shared_ptr<Registration>& registration,
                                     const std::vector<double>& values,
                                     const std::map<SpotId, std::uint64_t>& spotMap, TransformMatrix& pixelToWorld);

}  // namespace tavri::ms::importer
