/*
 * Works on direct members through find and push_back, which take a key literally, where a path
 * lookup would split it at dots.
 */
#include "tavri/ms/io/JsonMembers.h"

namespace tavri::ms::io {

void setJsonMember(boost::property_tree::ptree& tree, const std::string& name, const std::string& text) {
  const auto found = tree.find(name);
  if (found != tree.not_found()) {
    tree.to_iterator(found)->second.put_value(text);
    return;
  }
  tree.push_back({name, boost::property_tree::ptree(text)});
}

void appendJsonMember(boost::property_tree::ptree& tree, const std::string& name, boost::property_tree::ptree& child) {
  // push_back returns an iterator to the new, empty member; swapping with it is what leaves the
  // child empty.
  tree.push_back({name, boost::property_tree::ptree()})->second.swap(child);
}

const boost::property_tree::ptree* findJsonMember(const boost::property_tree::ptree& tree, const std::string& name) {
  const auto found = tree.find(name);
  return found == tree.not_found() ? nullptr : &found->second;
}

}  // namespace tavri::ms::io
