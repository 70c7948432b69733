#pragma once

#include <cstdint>
#include <set>

#include "tavri/ms/algorithms/MassAxisDefinition.h"

namespace tavri::ms::importer {
class Importer;
}

namespace tavri::ms::importproject {

/// The axis all sources share: from the largest lowest m/z to the smallest highest, of the
/// combined type, with the smallest number of the sources' axis values inside that range.
/// The default definition without sources. std::runtime_error "Disjoint mass axes detected"
/// when the ranges do not meet, the combination's and the validation's texts otherwise.
algorithms::MassAxisDefinition mergeMassAxes(const importer::Importer& importer);

/// One type for several (MassAxisType values): CONSTANT wins over LINEAR; SQUARE mixes with no
/// other type: std::runtime_error "Mixing of mass axis of type 'square' isn't supported.".
algorithms::MassAxisType combineMassAxisTypes(const std::set<std::int32_t>& types);

/// The smallest number, over the sources, of the values of a source's generated axis that lie
/// in [minMz, maxMz].
std::uint64_t countCommonAxisPoints(const importer::Importer& importer, double minMz, double maxMz);

}  // namespace tavri::ms::importproject
