#pragma once

#include "tavri/ms/TransformMatrix.h"
#include "tavri/ms/importer/ImportedSpectrum.h"
#include "tavri/ms/importer/SpotId.h"
#include "tavri/ms/importer/dornet/SpectrumData.h"
#include "tavri/ms/importer/dornet/SpotInfo.h"

namespace tavri::ms::importer::dornet {

/// A spectrum of a sequence source: its values, the spot's name, the area as raster and the
/// spot's grid position mapped by the area's spot transform, each coordinate truncated to an
/// unsigned integer.
ImportedSpectrum makeImportedSpectrum(SpectrumData data, const SpotInfo& spot, RasterId area,
                                      const TransformMatrix& spotTransform);

}  // namespace tavri::ms::importer::dornet
