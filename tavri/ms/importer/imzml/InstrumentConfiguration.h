#pragma once

#include <string>
#include <vector>

#include "tavri/ms/importer/imzml/CvParam.h"
#include "tavri/ms/importer/imzml/ImzmlItem.h"

namespace tavri::ms::importer::imzml {

class ReferenceableParamGroupList;

/// An instrument configuration with all its terms, own and referenced, in application order.
class InstrumentConfiguration : public ImzmlItem {
public:
  static constexpr const char* kElement = "instrumentConfiguration";

  InstrumentConfiguration(const ImzmlTag& tag, const ReferenceableParamGroupList& groups);

  const std::string& id() const { return id_; }
  const std::vector<CvParam>& cvParams() const { return cvParams_; }

private:
  std::string id_;
  std::vector<CvParam> cvParams_;
};

}  // namespace tavri::ms::importer::imzml
