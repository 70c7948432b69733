/*
 * Builds one spectrum record from its element tree: the terms are applied first, then the array
 * list and the scan list are read from the children, and last the required parts are checked. The
 * two functions at the end word the spectrum's place for error texts, so SpectrumWorker and the
 * list code name it alike.
 */
#include "tavri/ms/importer/imzml/Spectrum.h"

#include "tavri/ms/importer/imzml/ImzmlValues.h"
#include "tavri/ms/importer/imzml/ReferenceableParameterGroup.h"

namespace tavri::ms::importer::imzml {

Spectrum::Spectrum(const ImzmlTag& tag, const ReferenceableParamGroupList& groups)
    : ImzmlItem(kElement, tag), id_(tag.attribute("id", true)) {
  const auto applyParam = [this](const CvParam& param) {
    const auto& accession = param.accession();
    if (accession == "MS:1000127") {
      representationType_ = RepresentationType::centroid;
    } else if (accession == "MS:1000128") {
      representationType_ = RepresentationType::profile;
    } else if (accession == "MS:1000129") {
      polarity_ = ScanPolarity::negative;
    } else if (accession == "MS:1000130") {
      polarity_ = ScanPolarity::positive;
    } else if (accession == "MS:1000528") {
      lowestObservedMz_ = readDouble(param.value(), param.name());
    } else if (accession == "MS:1000527") {
      highestObservedMz_ = readDouble(param.value(), param.name());
    } else if (accession == "MS:1000285") {
      totalIonCurrent_ = readDouble(param.value(), param.name());
    } else {
      return false;
    }
    return true;
  };
  applyParams(tag, groups, applyParam);
  for (const auto& child : tag.children()) {
    if (child.name() == "binaryDataArrayList") {
      const ImzmlList<BinaryDataArray> arrays("binaryDataArrayList", child, groups);
      // The count alone does not prove one array of each kind: two m/z arrays pass here, and the
      // missing intensity array is refused below.
      require(arrays.items().size() == 2, "Expected 2 BinaryDataArrays");
      for (std::size_t index = 0; index < arrays.items().size(); ++index) {
        const auto& array = arrays.items()[index];
        if (array.arrayType() == ArrayType::mzArray) {
          mzArray_ = array;
          // Records document order, which is lost once the arrays sit in separate fields.
          mzArrayFirst_ = index == 0;
        } else if (array.arrayType() == ArrayType::intensityArray) {
          intensityArray_ = array;
        }
      }
    } else if (child.name() == "scanList") {
      scanList_.emplace("scanList", child, groups);
    }
  }
  require(scanList_.has_value(), "Missing \"scanList\" section");
  require(mzArray_.has_value(), "Missing \"BinaryDataArray\" section for mz array");
  require(intensityArray_.has_value(), "Missing \"BinaryDataArray\" section fpr intensity array");
  // scan() returns the front of this list without a check, so it relies on this line.
  require(scanList_->items().size() == 1, "Expected 1 Scan");
}

std::string describeSpectrum(std::uint64_t index, const std::string& id) {
  return "Spectrum " + std::to_string(index) + " (id \"" + id + "\")";
}

// The unnamed pointer only selects this overload by item type. The id comes from the tag because
// no record exists yet when its construction is refused.
std::string describeImzmlListItem(const Spectrum*, std::size_t index, const ImzmlTag& tag) {
  return describeSpectrum(index, tag.attribute("id"));
}

}  // namespace tavri::ms::importer::imzml
