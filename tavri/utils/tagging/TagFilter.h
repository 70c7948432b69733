#pragma once

#include "tavri/utils/tagging/Filter.h"

namespace tavri::utils::tagging {

/// A tag: an object passes when its tag set holds the tag's id.
class TagFilter : public Filter {
public:
  TagFilter(std::int32_t id, const std::string& name) : Filter(id, name) {}
  TagFilter() = default;  // for reading from an archive

  bool matches(const std::set<std::int32_t>& tags) const override { return tags.count(getId()) != 0; }
};

}  // namespace tavri::utils::tagging
