#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "tavri/ms/ImageRecord.h"
#include "tavri/ms/importer/SpotId.h"

namespace tavri::ms {
class Registration;
}

namespace tavri::ms::importer {

/// The grey-scale PNG picture of a source's total ion counts over its raster: the value of each
/// imported spot (spotMap: source spot to stored spectrum, values: by stored spectrum) scaled
/// from the smallest (0 when all are equal) to the largest onto 0 to 255. Values that leave no
/// range at all (all 0) give a black picture.
ImageRecord renderTotalIonCountImage(const std::shared_ptr<Registration>& registration,
                                     const std::vector<double>& values,
                                     const std::map<SpotId, std::uint64_t>& spotMap);

}  // namespace tavri::ms::importer
