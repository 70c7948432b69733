/*
 * Evaluates a tag set against rules that name other filters by id, looked up in the dictionary at
 * each evaluation. The public matches starts an empty path, and matchesOnPath recurses into nested
 * rule filters, each keeping its id on the path while it is evaluated.
 */
#include "tavri/utils/tagging/RuleFilter.h"

#include <algorithm>
#include <optional>

#include "tavri/utils/tagging/Dictionary.h"

namespace tavri::utils::tagging {

RuleFilter::RuleFilter(Dictionary& dictionary, std::int32_t id, const std::string& name)
    : Filter(id, name), dictionary_(&dictionary) {}

std::size_t RuleFilter::addRule(std::int32_t type, const Filter& filter) {
  rules_.push_back(Rule{type, filter.getId()});
  return rules_.size() - 1;
}

void RuleFilter::removeRule(std::size_t index) {
  // An index past the end is ignored here, while getRuleFilter throws for it.
  if (index < rules_.size()) rules_.erase(rules_.begin() + static_cast<std::ptrdiff_t>(index));
}

const Filter& RuleFilter::getRuleFilter(std::size_t index) const {
  return dictionary_->getFilter(rules_.at(index).filterId);
}

bool RuleFilter::matches(const std::set<std::int32_t>& tags) const {
  std::vector<std::int32_t> path;
  return matchesOnPath(tags, path);
}

bool RuleFilter::matchesOnPath(const std::set<std::int32_t>& tags, std::vector<std::int32_t>& path) const {
  path.push_back(getId());
  bool all = true;
  std::optional<bool> decided;
  for (const Rule& rule : rules_) {
    const Filter& filter = dictionary_->getFilter(rule.filterId);
    bool matched = false;
    if (const auto* ruleFilter = dynamic_cast<const RuleFilter*>(&filter)) {
      // Dictionaries come from project files: a cycle of rules must not recurse without end.
      const bool onPath = std::find(path.begin(), path.end(), ruleFilter->getId()) != path.end();
      matched = !onPath && ruleFilter->matchesOnPath(tags, path);
    } else {
      matched = filter.matches(tags);
    }
    // A cycle or a removed filter counts as not matched, so a DOES_NOT_MATCH rule on it holds.
    const bool holds = rule.type == DOES_NOT_MATCH ? !matched : matched;
    if (mode_ == ANY_RULE && holds) {
      decided = true;
      break;
    }
    if (mode_ == NO_RULE && holds) {
      decided = false;
      break;
    }
    if (mode_ == ALL_RULES) all = all && holds;
  }
  // The loop is left by break, not return, so the id always comes off and a sibling rule can
  // evaluate this filter again.
  path.pop_back();
  if (decided) return *decided;
  // Without rules, ALL_RULES and NO_RULE match every object and ANY_RULE matches none.
  if (mode_ == ALL_RULES) return all;
  return mode_ == NO_RULE;
}

}  // namespace tavri::utils::tagging
