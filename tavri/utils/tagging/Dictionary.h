#pragma once

#include <list>
#include <string>

#include "tavri/utils/tagging/RuleFilter.h"
#include "tavri/utils/tagging/TagFilter.h"

namespace tavri::utils::tagging {

/// The tags and rule filters of one project. Ids come from one counter that only grows.
/// Lists keep their elements in place while others are added or removed.
class Dictionary {
public:
  Dictionary() = default;
  Dictionary(const Dictionary&) = delete;
  Dictionary& operator=(const Dictionary&) = delete;
  virtual ~Dictionary() = default;

  TagFilter& addTag(const std::string& name);
  RuleFilter& addRuleFilter(const std::string& name);
  /// The tag or rule filter with that id, else the default filter (id -1, name "").
  const Filter& getFilter(std::int32_t id) const;
  /// Removes the tag and the rule filter whose id equals the filter's; rules that refer to
  /// it stay and resolve to the default filter.
  void removeFilter(const Filter& filter);

  const std::list<TagFilter>& getTags() const { return tags_; }
  std::list<TagFilter>& getTags() { return tags_; }
  const std::list<RuleFilter>& getRuleFilters() const { return ruleFilters_; }
  std::list<RuleFilter>& getRuleFilters() { return ruleFilters_; }
  std::int32_t getNextId() const { return nextId_; }

  /// The saved form: a Boost text archive of library version 14.
  std::string toArchiveText() const;
  /// Replaces the lists and the next id with those of a saved form; throws the archive
  /// library's error for a text that is not one.
  void fromArchiveText(const std::string& text);

private:
  friend class FilterArchive;
  std::list<TagFilter> tags_;
  std::list<RuleFilter> ruleFilters_;
  std::int32_t nextId_ = 0;
  TagFilter defaultFilter_{-1, ""};
};

}  // namespace tavri::utils::tagging
