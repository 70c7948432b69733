/*
 * Searches the tags first and then the rule filters, by reference, so that the result points into
 * the dictionary and not at a copy.
 */
#include "Tagging/findFilter.h"

#include "tavri/utils/tagging/Dictionary.h"

tavri::utils::tagging::Filter* findFilter(tavri::utils::tagging::Dictionary& dictionary, std::int32_t id) {
  for (auto& tag : dictionary.getTags()) {
    if (tag.hasId(id)) return &tag;
  }
  for (auto& filter : dictionary.getRuleFilters()) {
    if (filter.hasId(id)) return &filter;
  }
  return nullptr;
}
