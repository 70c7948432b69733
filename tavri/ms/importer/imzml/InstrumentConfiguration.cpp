#include "tavri/ms/importer/imzml/InstrumentConfiguration.h"

#include "tavri/ms/importer/imzml/ReferenceableParameterGroup.h"

namespace tavri::ms::importer::imzml {

InstrumentConfiguration::InstrumentConfiguration(const ImzmlTag& tag, const ReferenceableParamGroupList& groups)
    : ImzmlItem(kElement, tag), id_(tag.attribute("id", true)) {
  // Every term is kept as written, repeats included: none is read as a value of the record.
  applyParams(tag, groups, [this](const CvParam& param) {
    cvParams_.push_back(param);
    return false;
  });
}

}  // namespace tavri::ms::importer::imzml
