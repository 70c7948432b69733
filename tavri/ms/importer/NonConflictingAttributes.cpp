/*
 * Merges attribute definitions by grouping them under their names in a hash map and then keeping
 * one from each group without a type conflict. All the work happens in the constructor; the
 * accessors only report the result.
 */
#include "tavri/ms/importer/NonConflictingAttributes.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "tavri/Assert.h"
#include "tavri/ms/io/AttributeRegionImport.h"

namespace tavri::ms::importer {

NonConflictingAttributes::NonConflictingAttributes(const std::vector<std::shared_ptr<Attributes>>& sets) {
  std::unordered_map<std::string, std::vector<std::shared_ptr<io::AttributeRegionImport>>> groups;
  for (const auto& set : sets) {
    TAVRI_ASSERT_NOT_NULL(set);
    for (const auto& definition : set->getAttributes()) {
      TAVRI_ASSERT_NOT_NULL(definition);
      groups[definition->getName()].push_back(definition);
    }
  }
  for (const auto& group : groups) {
    const auto& definitions = group.second;
    // Comparing neighbours is enough because equality carries along the list: types A, A, A give
    // no unequal pair, while A, B, A is caught at the first.
    const bool conflicting = std::adjacent_find(definitions.begin(), definitions.end(),
                                                [](const auto& left, const auto& right) {
                                                  return left->getValueType() != right->getValueType() ||
                                                         left->getName() != right->getName();
                                                }) != definitions.end();
    // A group is created together with its first entry, so back() has an element to return.
    if (!conflicting) attributes_.push_back(definitions.back());
  }
}

bool NonConflictingAttributes::isEmpty() const { return attributes_.empty(); }

std::uint64_t NonConflictingAttributes::size() const { return attributes_.size(); }

std::vector<std::shared_ptr<io::AttributeRegionImport>> NonConflictingAttributes::getAttributes() const {
  return attributes_;
}

}  // namespace tavri::ms::importer
