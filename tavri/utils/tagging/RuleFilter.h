#pragma once

#include <vector>

#include "tavri/utils/tagging/Filter.h"

namespace tavri::utils::tagging {

class Dictionary;

/// How the rules of a rule filter combine.
enum RuleCombination : std::int32_t { ALL_RULES = 0, NO_RULE = 1, ANY_RULE = 2 };
/// Whether a rule asks the referenced filter to match or not to match.
enum RuleType : std::int32_t { MATCHES = 0, DOES_NOT_MATCH = 1 };

/// A filter made of rules over other filters (tags or rule filters) of the same dictionary.
/// Rules refer to filters by id, so a removed filter resolves to the default filter, which
/// never matches.
class RuleFilter : public Filter {
public:
  struct Rule {
    std::int32_t type = MATCHES;
    std::int32_t filterId = -1;
  };

  RuleFilter(Dictionary& dictionary, std::int32_t id, const std::string& name);
  RuleFilter() = default;  // for reading from an archive

  /// Walks the rules in order. A rule that refers back to a rule filter being evaluated on
  /// the current path (a cycle) resolves like the default filter: it never matches.
  bool matches(const std::set<std::int32_t>& tags) const override;

  /// Appends a rule referring to the filter's id; returns its index.
  std::size_t addRule(std::int32_t type, const Filter& filter);
  void removeRule(std::size_t index);
  std::int32_t getRuleType(std::size_t index) const { return rules_.at(index).type; }
  void setRuleType(std::size_t index, std::int32_t type) { rules_.at(index).type = type; }
  const Filter& getRuleFilter(std::size_t index) const;
  void setRuleFilter(std::size_t index, const Filter& filter) { rules_.at(index).filterId = filter.getId(); }
  std::int32_t getMode() const { return mode_; }
  void setMode(std::int32_t mode) { mode_ = mode; }
  std::size_t getRuleCount() const { return rules_.size(); }

  void setDictionary(Dictionary& dictionary) { dictionary_ = &dictionary; }

private:
  friend class FilterArchive;
  /// The path holds the ids of the rule filters whose evaluation is in progress.
  bool matchesOnPath(const std::set<std::int32_t>& tags, std::vector<std::int32_t>& path) const;

  Dictionary* dictionary_ = nullptr;
  std::vector<Rule> rules_;
  std::int32_t mode_ = ALL_RULES;
};

}  // namespace tavri::utils::tagging
