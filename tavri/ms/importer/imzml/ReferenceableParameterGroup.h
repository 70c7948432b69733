#pragma once

#include <functional>
#include <string>

#include "tavri/ms/importer/imzml/CvParam.h"
#include "tavri/ms/importer/imzml/ImzmlList.h"

namespace tavri::ms::importer::imzml {

/// A named group of terms that records pull in by reference.
class ReferenceableParamGroup : public ImzmlList<CvParam> {
public:
  static constexpr const char* kElement = "referenceableParamGroup";

  explicit ReferenceableParamGroup(const ImzmlTag& tag)
      : ImzmlList<CvParam>(kElement, tag), id_(tag.attribute("id", true)) {}

  const std::string& id() const { return id_; }

private:
  std::string id_;
};

/// The document's parameter groups.
class ReferenceableParamGroupList : public ImzmlList<ReferenceableParamGroup> {
public:
  static constexpr const char* kElement = "referenceableParamGroupList";

  explicit ReferenceableParamGroupList(const ImzmlTag& tag) : ImzmlList<ReferenceableParamGroup>(kElement, tag) {}

  /// The first group with exactly that id; InvalidImzmlException naming the id when there is none.
  const ReferenceableParamGroup& group(const std::string& ref) const;
};

/// Hands every term of the tag to the record in document order: its own "cvParam" children and,
/// at the place of each "referenceableParamGroupRef", the terms of the referenced group. The
/// record answers whether it took the term; a term taken twice with different values is
/// refused (TakenTerms).
void applyParams(const ImzmlTag& tag, const ReferenceableParamGroupList& groups,
                 const std::function<bool(const CvParam&)>& apply);

}  // namespace tavri::ms::importer::imzml
