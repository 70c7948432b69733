#include "tavri/ms/importer/imzml/Software.h"

#include "tavri/ms/importer/imzml/CvParam.h"
#include "tavri/utils/StringUtils.h"

namespace tavri::ms::importer::imzml {

Software::Software(const ImzmlTag& tag)
    : ImzmlItem(kElement, tag), id_(tag.attribute("id", true)), version_(tag.attribute("version", true)) {
  for (const auto& child : tag.children()) {
    if (child.name() != CvParam::kElement) continue;
    const CvParam param(child);
    name_ = param.name();
    // A tool without its own term carries its name in the value.
    if (utils::toLowerCase(param.name()) == "custom unreleased software tool" && !param.value().empty()) {
      name_ = param.name() + ": " + param.value();
    }
  }
}

}  // namespace tavri::ms::importer::imzml
