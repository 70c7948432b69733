/*
 * Builds the document model from the root element in two passes, first the parameter groups and
 * then the sections, some of which resolve references against those groups. Presence checks follow
 * once all children have been seen, so sections may come in any order. A separate walk over the
 * finished model's spectra can raise their external offsets in place.
 */
#include "tavri/ms/importer/imzml/MzML.h"

#include <utility>

namespace tavri::ms::importer::imzml {

namespace {

const ImzmlTag& emptyMzMLTag() {
  static const ImzmlTag tag("mzML");
  return tag;
}

}  // namespace

MzML::MzML(std::string filePath) : ImzmlItem("mzML", emptyMzMLTag()), filePath_(std::move(filePath)) {}

MzML::MzML(std::string filePath, const ImzmlTag& root, std::vector<Spectrum> parsedSpectra)
    : ImzmlItem("mzML", root), filePath_(std::move(filePath)) {
  // The groups need a pass of their own because the instrument configurations and the run look
  // terms up in them while being constructed. A repeated list replaces the earlier one.
  for (const auto& child : root.children()) {
    if (child.name() == ReferenceableParamGroupList::kElement) {
      referenceableParamGroupList_.emplace(child);
    }
  }
  require(referenceableParamGroupList_.has_value(), "Missing \"referenceableParamGroupList\" section");
  const auto& groups = *referenceableParamGroupList_;
  for (const auto& child : root.children()) {
    const auto& name = child.name();
    if (name == FileDescription::kElement) {
      fileDescription_.emplace(child);
    } else if (name == "sampleList") {
      sampleList_.emplace(name, child);
    } else if (name == "softwareList") {
      softwareList_.emplace(name, child);
    } else if (name == "scanSettingsList") {
      scanSettingsList_.emplace(name, child);
    } else if (name == "instrumentConfigurationList") {
      instrumentConfigurationList_.emplace(name, child, groups);
    } else if (name == Run::kElement) {
      // Spectra turned into records while parsing belong to the run of the document.
      run_.emplace(child, groups, std::move(parsedSpectra));
      // Leaves the moved-from vector in a known empty state should another run element follow.
      parsedSpectra.clear();
    }
  }
  require(run_.has_value(), "Missing \"run\" section");
  require(fileDescription_.has_value(), "Missing \"fileDescription\" section");
  require(scanSettingsList_.has_value(), "Missing \"scanSettingsList\" section");
  require(scanSettingsList_->items().size() == 1, "Expected scansettingslist to have size 1");
}

const std::vector<Spectrum>& MzML::spectra() const {
  static const std::vector<Spectrum> none;
  return run_ && run_->spectrumList() ? run_->spectrumList()->items() : none;
}

std::vector<Spectrum>& MzML::spectra() { return run_.value().spectrumList().value().items(); }

void unwrapExternalOffsets(MzML& model) {
  constexpr std::uint64_t kUuidEnd = 16;
  std::uint64_t lastOffset = 0;
  std::uint64_t wraps = 0;
  const auto unwrap = [&](BinaryDataArray& array) {
    const auto offset = *array.externalOffset();
    if (offset == kUuidEnd) return;
    // The comparison uses offsets as written, before raising: 4294967000 followed by 704 sets
    // wraps to 1, and 704 becomes 704 + 4294967296 = 4294968000.
    if (offset < lastOffset) ++wraps;
    lastOffset = offset;
    array.setExternalOffset(offset + (wraps << 32));
  };
  for (auto& spectrum : model.spectra()) {
    // The arrays must be visited in the order they were written, or the swap itself would look
    // like a decrease and count as a wrap.
    auto& first = spectrum.isMzArrayFirst() ? spectrum.mzArray() : spectrum.intensityArray();
    auto& second = spectrum.isMzArrayFirst() ? spectrum.intensityArray() : spectrum.mzArray();
    unwrap(*first);
    unwrap(*second);
  }
}

}  // namespace tavri::ms::importer::imzml
