#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavri::ms {
class IStorage;
}

namespace tavri::ms::exporter {

/// The acquisition's spot names of a project imported from Rastovue: the global value
/// "Dornet importer/SpotNames" cut at every comma, piece k naming spot k. An empty or missing
/// value gives one empty name; a trailing comma gives a trailing empty name.
std::vector<std::string> readSpotNames(IStorage& storage);

/// The name of a spot; empty for a spot at or beyond the number of names.
const std::string& spotNameOf(const std::vector<std::string>& names, std::uint64_t spot);

}  // namespace tavri::ms::exporter
