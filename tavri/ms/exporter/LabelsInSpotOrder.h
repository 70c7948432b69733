#pragma once

#include <cstdint>
#include <vector>

namespace tavri::ms {
class Labels;
class SpotList;
}  // namespace tavri::ms

namespace tavri::ms::exporter {

/// The label of every spot of the labels' spot list, in list order; the largest 64-bit value
/// for a spot without one. Interactive labels are loaded first: theirs come from the cut through
/// their tree.
std::vector<std::uint64_t> readLabelsInSpotOrder(Labels& labels, const SpotList& spots);

}  // namespace tavri::ms::exporter
