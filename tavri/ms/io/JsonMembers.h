#pragma once

#include <boost/property_tree/ptree.hpp>  // for the tree type

#include <string>

namespace tavri::ms::io {

/// Sets the member of that literal name (a "." in it never nests) to the text: the first
/// member of the name gets the new text, otherwise a member is appended.
void setJsonMember(boost::property_tree::ptree& tree, const std::string& name, const std::string& text);

/// Appends a member of that literal name holding the child's content; the child is left empty.
/// The tree has no move operations: this spares a deep copy of large subtrees.
void appendJsonMember(boost::property_tree::ptree& tree, const std::string& name, boost::property_tree::ptree& child);

/// The member of that literal name, or null.
const boost::property_tree::ptree* findJsonMember(const boost::property_tree::ptree& tree, const std::string& name);

}  // namespace tavri::ms::io
