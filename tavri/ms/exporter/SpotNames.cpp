/*
 * Reads the project's spot names from one comma-separated text and looks them up by spot index.
 */
#include "tavri/ms/exporter/SpotNames.h"

#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"

namespace tavri::ms::exporter {

std::vector<std::string> readSpotNames(IStorage& storage) {
  MetaInformation global = storage.getGlobalMetaInformation();
  global.setPath("");
  const std::string text = global.getValue("Dornet importer/SpotNames");
  std::vector<std::string> names;
  std::size_t start = 0;
  for (std::size_t comma = text.find(','); comma != std::string::npos; comma = text.find(',', start)) {
    names.push_back(text.substr(start, comma - start));
    // Continues behind the comma, so "A,,B" yields "A", an empty name and "B" and later names keep
    // their index.
    start = comma + 1;
  }
  names.push_back(text.substr(start));
  return names;
}

const std::string& spotNameOf(const std::vector<std::string>& names, std::uint64_t spot) {
  // Static, because the function returns a reference that must outlive the call.
  static const std::string none;
  return spot < names.size() ? names[spot] : none;
}

}  // namespace tavri::ms::exporter
