#include "tavri/utils/tagging/RuleFilter.h"

#include "tavri/utils/tagging/Dictionary.h"

namespace tavri::utils::tagging {

RuleFilter::RuleFilter(Dictionary& dictionary, std::int32_t id, const std::string& name)
    : Filter(id, name), dictionary_(&dictionary) {}

std::size_t RuleFilter::addRule(std::int32_t type, const Filter& filter) {
  rules_.push_back(Rule{type, filter.getId()});
  return rules_.size() - 1;
}

void RuleFilter::removeRule(std::size_t index) {
  if (index < rules_.size()) rules_.erase(rules_.begin() + static_cast<std::ptrdiff_t>(index));
}

const Filter& RuleFilter::getRuleFilter(std::size_t index) const {
  return dictionary_->getFilter(rules_.at(index).filterId);
}

bool RuleFilter::matches(const std::set<std::int32_t>& tags) const {
  bool all = true;
  for (const Rule& rule : rules_) {
    const bool matched = dictionary_->getFilter(rule.filterId).matches(tags);
    const bool holds = rule.type == DOES_NOT_MATCH ? !matched : matched;
    if (mode_ == ANY_RULE && holds) return true;
    if (mode_ == NO_RULE && holds) return false;
    if (mode_ == ALL_RULES) all = all && holds;
  }
  if (mode_ == ALL_RULES) return all;
  return mode_ == NO_RULE;
}

}  // namespace tavri::utils::tagging
