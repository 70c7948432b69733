#pragma once

#include <optional>
#include <vector>

#include "tavri/ms/importer/imzml/ImzmlItem.h"
#include "tavri/ms/importer/imzml/ImzmlList.h"
#include "tavri/ms/importer/imzml/Spectrum.h"

namespace tavri::ms::importer::imzml {

class ReferenceableParamGroupList;

class Run : public ImzmlItem {
public:
  static constexpr const char* kElement = "run";

  /// Requires a spectrum list (the last one wins). Spectra the parser already turned into
  /// records follow those still present as elements.
  Run(const ImzmlTag& tag, const ReferenceableParamGroupList& groups, std::vector<Spectrum> parsedSpectra = {});

  const std::optional<ImzmlList<Spectrum>>& spectrumList() const { return spectrumList_; }
  std::optional<ImzmlList<Spectrum>>& spectrumList() { return spectrumList_; }

private:
  std::optional<ImzmlList<Spectrum>> spectrumList_;
};

}  // namespace tavri::ms::importer::imzml
