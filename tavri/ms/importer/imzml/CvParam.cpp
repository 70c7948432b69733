#include "tavri/ms/importer/imzml/CvParam.h"

#include "tavri/utils/StringUtils.h"

namespace tavri::ms::importer::imzml {

CvParam::CvParam(const ImzmlTag& tag)
    : ImzmlItem(kElement, tag),
      accession_(tag.attribute("accession", true)),
      name_(tag.attribute("name", true)),
      value_(tag.attribute("value")) {
  const auto& cvRefText = tag.attribute("cvRef", true);
  cvRef_ = cvRefText == "MS" ? CvRef::MS : CvRef::IMS;
  // The texts are built only for a refusal: a document holds millions of terms.
  if (cvRefText != "MS" && cvRefText != "IMS") refuse("Unknown cvRef: " + tag.toString());
  if (!utils::startsWith(accession_, cvRefText)) refuse("cvRef does not match accession: " + tag.toString());
}

}  // namespace tavri::ms::importer::imzml
