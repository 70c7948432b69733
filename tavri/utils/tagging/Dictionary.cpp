/*
 * Keeps tags and rule filters in two lists that draw their ids from one counter, and turns both
 * into archive text and back. The archive finds the serialize functions in boost::serialization;
 * those for classes with private fields pass on to FilterArchive, their friend. The same functions
 * write and read, so their field order is the saved format. The link from a rule filter to its
 * dictionary is not archived and is set again after reading.
 */
#include "tavri/utils/tagging/Dictionary.h"

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/list.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>
#include <sstream>

namespace tavri::utils::tagging {

// The archive layout: every class writes its fields in this order, class version 0.
class FilterArchive {
public:
  template <class Archive>
  static void serialize(Archive& archive, Filter& filter) {
    archive & filter.name_;
    archive & filter.id_;
  }
  template <class Archive>
  static void serialize(Archive& archive, RuleFilter& filter) {
    archive& boost::serialization::base_object<Filter>(filter);
    archive & filter.rules_;
    archive & filter.mode_;
  }
  template <class Archive>
  static void serialize(Archive& archive, Dictionary& dictionary) {
    archive & dictionary.tags_;
    archive & dictionary.ruleFilters_;
    // Saved with the lists, so that ids given out after loading continue where the saved
    // dictionary stopped.
    archive & dictionary.nextId_;
  }
};

}  // namespace tavri::utils::tagging

namespace boost::serialization {

template <class Archive>
void serialize(Archive& archive, tavri::utils::tagging::Filter& filter, const unsigned int) {
  tavri::utils::tagging::FilterArchive::serialize(archive, filter);
}
template <class Archive>
void serialize(Archive& archive, tavri::utils::tagging::TagFilter& filter, const unsigned int) {
  archive& base_object<tavri::utils::tagging::Filter>(filter);
}
template <class Archive>
void serialize(Archive& archive, tavri::utils::tagging::RuleFilter& filter, const unsigned int) {
  tavri::utils::tagging::FilterArchive::serialize(archive, filter);
}
template <class Archive>
void serialize(Archive& archive, tavri::utils::tagging::RuleFilter::Rule& rule, const unsigned int) {
  archive & rule.type;
  archive & rule.filterId;
}
template <class Archive>
void serialize(Archive& archive, tavri::utils::tagging::Dictionary& dictionary, const unsigned int) {
  tavri::utils::tagging::FilterArchive::serialize(archive, dictionary);
}

}  // namespace boost::serialization

namespace tavri::utils::tagging {
namespace {

// Boost 1.74 writes library version 18; the saved form is version 14, which reads the same.
constexpr const char* kDictionaryArchiveHeader = "22 serialization::archive 14 ";

}  // namespace

TagFilter& Dictionary::addTag(const std::string& name) {
  // An id is not used again after a removal, so a rule that still holds it cannot come to mean a
  // newer tag. The returned reference holds until the tag is removed.
  tags_.emplace_back(nextId_++, name);
  return tags_.back();
}

RuleFilter& Dictionary::addRuleFilter(const std::string& name) {
  ruleFilters_.emplace_back(*this, nextId_++, name);
  return ruleFilters_.back();
}

const Filter& Dictionary::getFilter(std::int32_t id) const {
  for (const auto& tag : tags_) {
    if (tag.hasId(id)) return tag;
  }
  for (const auto& filter : ruleFilters_) {
    if (filter.hasId(id)) return filter;
  }
  return defaultFilter_;
}

void Dictionary::removeFilter(const Filter& filter) {
  // Copied first, since the filter may itself be an element of one of the lists: the first
  // remove_if could destroy it before the second needs its id.
  const std::int32_t id = filter.getId();
  tags_.remove_if([id](const TagFilter& tag) { return tag.hasId(id); });
  ruleFilters_.remove_if([id](const RuleFilter& rule) { return rule.hasId(id); });
}

std::string Dictionary::toArchiveText() const {
  std::ostringstream text;
  text << kDictionaryArchiveHeader;
  {
    // The header is already written above, so the archive must not add its own. The block ends the
    // archive before the text is taken, because its destructor finishes the output.
    boost::archive::text_oarchive archive(text, boost::archive::no_header);
    archive << const_cast<Dictionary&>(*this);
  }
  return text.str();
}

void Dictionary::fromArchiveText(const std::string& text) {
  std::istringstream in(text);
  boost::archive::text_iarchive archive(in);
  archive >> *this;
  // Filters read from the archive are default-constructed with a null dictionary, which evaluating
  // their rules would dereference.
  for (auto& filter : ruleFilters_) filter.setDictionary(*this);
}

}  // namespace tavri::utils::tagging
