#include "tavri/ms/importer/imzml/ReferenceableParameterGroup.h"

#include "tavri/Assert.h"
#include "tavri/ms/importer/imzml/ReferenceableParamGroupRef.h"

namespace tavri::ms::importer::imzml {

const ReferenceableParamGroup& ReferenceableParamGroupList::group(const std::string& ref) const {
  for (const auto& item : items()) {
    if (item.id() == ref) {
      return item;
    }
  }
  TAVRI_FAIL("ReferenceableParamGroupList: Requested invalid ReferenceableParamGroup");
}

void applyParams(const ImzmlTag& tag, const ReferenceableParamGroupList& groups,
                 const std::function<void(const CvParam&)>& apply) {
  for (const auto& child : tag.children()) {
    if (child.name() == CvParam::kElement) {
      apply(CvParam(child));
    } else if (child.name() == ReferenceableParamGroupRef::kElement) {
      for (const auto& param : groups.group(ReferenceableParamGroupRef(child).ref()).items()) {
        apply(param);
      }
    }
  }
}

}  // namespace tavri::ms::importer::imzml
