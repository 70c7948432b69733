/*
 * Resolves group references by a linear search on the id, and feeds a record its own and its
 * referenced terms through one callback.
 */
#include "tavri/ms/importer/imzml/ReferenceableParameterGroup.h"

#include "tavri/ms/importer/imzml/InvalidImzmlException.h"
#include "tavri/ms/importer/imzml/ReferenceableParamGroupRef.h"
#include "tavri/ms/importer/imzml/TakenTerms.h"

namespace tavri::ms::importer::imzml {

const ReferenceableParamGroup& ReferenceableParamGroupList::group(const std::string& ref) const {
  for (const auto& item : items()) {
    if (item.id() == ref) {
      return item;
    }
  }
  throw InvalidImzmlException("ReferenceableParamGroupList: Requested invalid ReferenceableParamGroup \"" + ref + "\"");
}

void applyParams(const ImzmlTag& tag, const ReferenceableParamGroupList& groups,
                 const std::function<bool(const CvParam&)>& apply) {
  // One tracker serves the whole tag, so a term repeated between the tag itself and a referenced
  // group is noticed as well.
  TakenTerms taken(tag.name());
  const auto take = [&](const CvParam& param) {
    // Terms the record declines are not tracked, so they may repeat with differing values.
    if (apply(param)) taken.take(param);
  };
  for (const auto& child : tag.children()) {
    if (child.name() == CvParam::kElement) {
      take(CvParam(child));
    } else if (child.name() == ReferenceableParamGroupRef::kElement) {
      for (const auto& param : groups.group(ReferenceableParamGroupRef(child).ref()).items()) {
        take(param);
      }
    }
  }
}

}  // namespace tavri::ms::importer::imzml
