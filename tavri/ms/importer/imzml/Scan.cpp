/*
 * Takes a scan's position from its terms, which applyParams feeds to the lambda, and refuses a
 * scan left without x or y; z may stay empty.
 */
#include "tavri/ms/importer/imzml/Scan.h"

#include "tavri/ms/importer/imzml/ImzmlValues.h"
#include "tavri/ms/importer/imzml/ReferenceableParameterGroup.h"

namespace tavri::ms::importer::imzml {

Scan::Scan(const ImzmlTag& tag, const ReferenceableParamGroupList& groups)
    : ImzmlItem(kElement, tag),
      id_(tag.attribute("id")),
      instrumentConfigurationRef_(tag.attribute("instrumentConfigurationRef")) {
  applyParams(tag, groups, [this](const CvParam& param) {
    const auto& accession = param.accession();
    if (accession == "IMS:1000050") {
      positionX_ = readUnsigned(param.value(), param.name());
    } else if (accession == "IMS:1000051") {
      positionY_ = readUnsigned(param.value(), param.name());
    } else if (accession == "IMS:1000052") {
      positionZ_ = readUnsigned(param.value(), param.name());
    } else {
      // Tells applyParams that this record has no use for the term.
      return false;
    }
    return true;
  });
  // Checked only after the terms are applied, as x and y may come in either order.
  require(positionX_.has_value(), "No x position specified");
  require(positionY_.has_value(), "No y position specified");
}

}  // namespace tavri::ms::importer::imzml
