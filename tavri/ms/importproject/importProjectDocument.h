#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

#include <boost/property_tree/ptree.hpp>  // for the trees read and written

namespace tavri::ms::importproject {

class ImportProject;
class ImportProjectFile;

// The JSON tree of import projects. Member names are taken literally, "." included. Every
// value is a text; empty objects and lists are the empty text.

/// Root member "version" = "1", then one member per project, named by the project's name.
boost::property_tree::ptree writeImportProjectFile(const ImportProjectFile& file);
/// The same for one project, as the run stores it in the new project.
boost::property_tree::ptree writeImportProjectDocument(const ImportProject& project);
/// Relative defaults: a project without "basePath" gets the folder. Throws what a failed
/// conversion throws (boost::bad_lexical_cast), "No such node (<name>)" for a missing required
/// member, "Unable to parse matrix: '<text>'." for a transform that is no matrix, and refuses
/// an unknown mass axis type word and a negative number of data points.
ImportProjectFile readImportProjectFile(const std::filesystem::path& folder, const boost::property_tree::ptree& tree);

/// Pretty-printed JSON, 4 blanks per level as Boost's writer lays it out, but with UTF-8 texts
/// kept as they are (Boost's writer turns each byte above 127 into a \u escape of its own,
/// which reads back as another text).
void writeJson(std::ostream& out, const boost::property_tree::ptree& tree);
std::string toJsonText(const boost::property_tree::ptree& tree);

}  // namespace tavri::ms::importproject
