/*
 * Builds the run's spectrum list from its element and joins the spectra parsed earlier to it,
 * moving them rather than copying.
 */
#include "tavri/ms/importer/imzml/Run.h"

#include <iterator>

#include "tavri/ms/importer/imzml/ReferenceableParameterGroup.h"

namespace tavri::ms::importer::imzml {

Run::Run(const ImzmlTag& tag, const ReferenceableParamGroupList& groups, std::vector<Spectrum> parsedSpectra)
    : ImzmlItem(kElement, tag) {
  for (const auto& child : tag.children()) {
    if (child.name() == "spectrumList") {
      spectrumList_.emplace("spectrumList", child, groups);
    }
  }
  // Has to precede the items() call below, which dereferences the optional.
  require(spectrumList_.has_value(), "Missing \"spectrumList\" section");
  auto& spectra = spectrumList_->items();
  if (spectra.empty()) {
    spectra = std::move(parsedSpectra);  // no second copy of a large run
  } else {
    // Move iterators let insert move each record out of parsedSpectra.
    spectra.insert(spectra.end(), std::make_move_iterator(parsedSpectra.begin()),
                   std::make_move_iterator(parsedSpectra.end()));
  }
}

}  // namespace tavri::ms::importer::imzml
