/*
 * Converts import projects to and from a property tree and prints such a tree as JSON. Reading
 * goes from the file level down through project, sources, regions and parameters; members looked
 * up with documentMember are optional and keep the default when missing, while those fetched with
 * documentRequired throw. Texts are converted strictly, so a malformed number or flag ends the
 * read with an exception instead of a half-understood project. Writing mirrors this layout under
 * version "1", and the keys and value texts of both directions must be changed together.
 */
#include "tavri/ms/importproject/importProjectDocument.h"

#include <boost/lexical_cast/bad_lexical_cast.hpp>
#include <boost/property_tree/exceptions.hpp>

#include <charconv>
#include <cstdint>
#include <limits>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "tavri/ms/TransformMatrix.h"
#include "tavri/ms/importproject/ImportProjectFile.h"
#include "tavri/utils/StringUtils.h"
#include "tavri/utils/Uuid.h"

namespace tavri::ms::importproject {
namespace {

using boost::property_tree::ptree;

// Names hold any character: a path with a separator that cannot occur in a text.
ptree::path_type documentLiteral(const std::string& name) { return ptree::path_type(name, '\0'); }

// Looks for a direct child by its literal key, so dots in a name have no meaning. The pointer
// refers into the tree and is valid only as long as the tree is.
const ptree* documentMember(const ptree& tree, const std::string& name) {
  const auto found = tree.find(name);
  return found == tree.not_found() ? nullptr : &found->second;
}

// "No such node (<name>)" when missing.
const std::string& documentRequired(const ptree& tree, const std::string& name) {
  return tree.get_child(documentLiteral(name)).data();
}

// push_back appends even when the key exists already, so the order is kept and two sources with
// the same name are both written.
void documentAdd(ptree& tree, const std::string& name, const ptree& child) { tree.push_back({name, child}); }
void documentAdd(ptree& tree, const std::string& name, const std::string& value) { tree.push_back({name, ptree(value)}); }

std::string documentPathText(const std::filesystem::path& path) { return utils::replaceAll(path.string(), "\"", ""); }

// Conversions of texts read from the file: the whole text, no blanks around it.

bool documentHasBlank(const std::string& text) {
  return text.find_first_of(" \t\n\r\f\v") != std::string::npos;
}

template <typename Enumeration>
Enumeration documentEnumeration(const std::string& text, bool firstWordOnly) {
  // With firstWordOnly just the first character must not be blank, which lets a text of several
  // words through to the enumeration's operator>>. Otherwise a blank anywhere is refused.
  if (text.empty() || (firstWordOnly ? documentHasBlank(text.substr(0, 1)) : documentHasBlank(text))) {
    throw boost::bad_lexical_cast();
  }
  std::istringstream in(text);
  // Starts from 0 so that the value is defined even if the extraction does not assign it.
  auto value = static_cast<Enumeration>(0);
  in >> value;
  return value;
}

template <typename Number>
Number documentNumber(const std::string& text) {
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  // from_chars accepts no leading "+", so it is skipped here: "+5" gives 5. In "+-5" and in a lone
  // "+" it stays and makes the conversion fail.
  if (begin != end && *begin == '+' && end - begin > 1 && begin[1] != '-') ++begin;
  Number value{};
  const auto result = std::from_chars(begin, end, value);
  // The whole text must be used up and the value must fit: "5x", "5 " and, for a 32-bit integer,
  // "5.0" and "3000000000" all throw.
  if (begin == end || result.ec != std::errc() || result.ptr != end) throw boost::bad_lexical_cast();
  return value;
}

// "1" or "0" after optional leading zeros and an optional "+" (or "-" before a 0).
bool documentBool(const std::string& text) {
  std::size_t at = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    at = 1;
  }
  if (at >= text.size()) throw boost::bad_lexical_cast();
  while (at + 1 < text.size() && text[at] == '0') ++at;
  // Exactly one digit may be left after the zeros: "001" leaves "1" and is true, "-00" leaves "0"
  // and is false, while "10", "-1" and "true" throw.
  if (at + 1 != text.size() || (text[at] != '0' && text[at] != '1') || (negative && text[at] != '0')) {
    throw boost::bad_lexical_cast();
  }
  return text[at] == '1';
}

void readParameters(const ptree& object, ParameterMap& parameters) {
  const auto* members = documentMember(object, "parameters");
  if (!members) return;
  for (const auto& member : *members) {
    // All three members are required, even for a type that is then passed over. The parameter is
    // stored under its "name" member; the key of the entry is not used.
    const auto& type = documentRequired(member.second, "type");
    const auto& name = documentRequired(member.second, "name");
    const auto& value = documentRequired(member.second, "value");
    // The C++ type of the converted value selects the ParameterValue constructor and so the stored
    // kind. A type word other than these four leaves the parameter out without an error.
    if (type == "Bool") parameters.set(name, documentBool(value));
    else if (type == "String") parameters.set(name, value);
    else if (type == "Integer") parameters.set(name, documentNumber<std::int32_t>(value));
    else if (type == "Double") parameters.set(name, documentNumber<double>(value));
  }
}

// Calls itself for the children, which stand under the same "Regions" key inside each region. A
// missing list and an empty one both end the recursion with no regions.
std::vector<RegionDescription> readRegions(const ptree& object) {
  std::vector<RegionDescription> regions;
  const auto* list = documentMember(object, "Regions");
  if (!list) return regions;
  for (const auto& member : *list) {
    RegionDescription region(documentRequired(member.second, "id"));
    region.setName(documentRequired(member.second, "name"));
    // Without the member the region stays not ignored, while "id" and "name" must be there.
    if (const auto* ignore = documentMember(member.second, "ignore")) region.setIgnore(documentBool(ignore->data()));
    region.getChildren() = readRegions(member.second);
    regions.push_back(std::move(region));
  }
  return regions;
}

SourceDescription readSource(const std::string& name, const ptree& object) {
  SourceDescription source(name, SourceType::UNKNOWN);
  if (const auto* file = documentMember(object, "file")) source.setFile(file->data());
  if (const auto* type = documentMember(object, "type")) {
    source.setType(documentEnumeration<SourceType>(type->data(), false));
  }
  if (const auto* matrix = documentMember(object, "transform-matrix")) {
    std::istringstream in(matrix->data());
    // Read into a local matrix first, so the source takes it over only after a successful parse.
    TransformMatrix transform;
    if (!readTransform(in, transform)) throw std::runtime_error("Unable to parse matrix: '" + matrix->data() + "'.");
    source.setTransform(transform);
  }
  source.getRegions() = readRegions(object);
  // Fills the map that the description already owns; copies made later share it.
  readParameters(object, *source.getParameters());
  return source;
}

// Takes the project's current axis by value and replaces only what the document names: with
// "minmz" alone, type, upper end and data points stay as they were.
algorithms::MassAxisDefinition readMassAxis(const ptree& object, algorithms::MassAxisDefinition axis) {
  if (const auto* type = documentMember(object, "type")) {
    auto value = axis.getType();
    // An unknown word would leave no axis type to generate values by.
    if (!parseMassAxisType(type->data(), value)) {
      throw std::runtime_error("Unknown mass axis type '" + type->data() + "'.");
    }
    axis.setType(value);
  }
  if (const auto* minMz = documentMember(object, "minmz")) axis.setMinMz(documentNumber<double>(minMz->data()));
  if (const auto* maxMz = documentMember(object, "maxmz")) axis.setMaxMz(documentNumber<double>(maxMz->data()));
  if (const auto* points = documentMember(object, "datapoints")) {
    // Read as a signed 32-bit number, so a count above 2147483647 throws during the conversion.
    const auto count = documentNumber<std::int32_t>(points->data());
    // Stored unsigned: a negative count would ask for nearly 2^64 points.
    if (count < 0) throw std::runtime_error("Invalid number of mass axis data points: " + points->data() + ".");
    axis.setDataPoints(static_cast<std::uint64_t>(count));
  }
  return axis;
}

void readStorage(const ptree& object, StorageSettings& storage, int version) {
  // Version 0 also stands for a version that could not be read; a "type" member is then not looked
  // at.
  if (version >= 1) {
    if (const auto* type = documentMember(object, "type")) {
      storage.setType(documentEnumeration<StorageBuilderType>(type->data(), false));
    }
  } else {
    // Files before versioning knew one builder only.
    storage.setType(StorageBuilderType::HDF5);
  }
  if (const auto* compression = documentMember(object, "compression")) {
    storage.setCompression(documentEnumeration<CompressionMode>(compression->data(), false));
  }
  if (const auto* fileName = documentMember(object, "filename")) storage.setFileName(fileName->data());
  if (const auto* rebinning = documentMember(object, "rebinningType")) {
    storage.setRebinningType(documentEnumeration<RebinningType>(rebinning->data(), true));
  }
}

MetaInformation readMetaInformation(const ptree& object) {
  MetaInformation::Values values;
  // A key that occurs twice keeps its last value.
  for (const auto& member : object) values[member.first] = member.second.data();
  return MetaInformation(std::move(values));
}

ImportProject readImportProject(const std::string& memberName, const std::filesystem::path& basePath,
                                const ptree& object, int version) {
  // The member's key and the given folder are only the starting values; "name" and "basePath"
  // members replace them below.
  ImportProject project(memberName, basePath);
  if (const auto* type = documentMember(object, "type")) {
    project.setType(documentEnumeration<ProjectType>(type->data(), false));
  }
  if (const auto* name = documentMember(object, "name")) project.setName(name->data());
  if (const auto* path = documentMember(object, "basePath")) project.setBasePath(path->data());
  if (const auto* sources = documentMember(object, "sources")) {
    // Each source gets a new unique key, because source names in the document may repeat.
    for (const auto& member : *sources) project.addSource(utils::generateUuid(), readSource(member.first, member.second));
  }
  // Passes the axis the project starts with, so that missing members keep its values.
  if (const auto* axis = documentMember(object, "massaxis")) project.setMassAxis(readMassAxis(*axis, project.getMassAxis()));
  if (const auto* storage = documentMember(object, "storage")) readStorage(*storage, project.getStorage(), version);
  if (const auto* baseline = documentMember(object, "baselineremoval")) {
    if (const auto* type = documentMember(*baseline, "type")) {
      project.getBaselineRemoval().setType(documentEnumeration<BaselineRemovalType>(type->data(), true));
    }
    readParameters(*baseline, *project.getBaselineRemoval().getParameters());
  }
  if (const auto* meta = documentMember(object, "globalMetaInformation")) {
    project.setGlobalMetaInformation(readMetaInformation(*meta));
  }
  if (const auto* meta = documentMember(object, "defaultMetaInformation")) {
    project.setDefaultMetaInformation(readMetaInformation(*meta));
  }
  return project;
}

// A missing, malformed or too large version counts as 0 and does not stop the read. The text is
// trimmed first because documentNumber refuses blanks: " 1 " gives 1.
int readDocumentVersion(const ptree& tree) {
  const auto* version = documentMember(tree, "version");
  if (!version) return 0;
  try {
    return documentNumber<int>(utils::trimmed(version->data()));
  } catch (const boost::bad_lexical_cast&) {
    return 0;
  }
}

ptree writeParameters(const ParameterMap& parameters, const std::vector<std::string>& allowed) {
  ptree object;
  // Goes through the allowed names and not through the map, so a parameter outside the list is not
  // written and the output follows the order of the list.
  for (const auto& name : allowed) {
    if (!parameters.has(name)) continue;
    ptree parameter;
    documentAdd(parameter, "name", name);
    // Dereferenced without a check, as has() has just shown that the name exists.
    documentAdd(parameter, "value", *parameters.valueText(name));
    documentAdd(parameter, "type", *parameters.typeText(name));
    documentAdd(object, name, parameter);
  }
  return object;
}

ptree writeRegions(const std::vector<RegionDescription>& regions) {
  ptree list;
  for (const auto& region : regions) {
    ptree object;
    documentAdd(object, "name", region.getName());
    documentAdd(object, "id", region.getId());
    documentAdd(object, "ignore", region.getIgnore() ? "1" : "0");
    // A region without children gets an empty node, which writeJsonNode prints as "" and
    // readRegions reads back as no children.
    documentAdd(object, "Regions", writeRegions(region.getChildren()));
    // The empty key marks a list entry; writeJsonNode prints a node whose keys are all empty as an
    // array.
    documentAdd(list, "", object);
  }
  return list;
}

ptree writeSource(const SourceDescription& source) {
  ptree object;
  documentAdd(object, "file", documentPathText(source.getFile()));
  documentAdd(object, "type", toString(source.getType()));
  documentAdd(object, "transform-matrix", transformToString(source.getTransform(), 53));
  documentAdd(object, "Regions", writeRegions(source.getRegions()));
  documentAdd(object, "parameters", writeParameters(*source.getParameters(), source.getAllowedParameterNames()));
  return object;
}

ptree writeMetaInformation(const MetaInformation& metaInformation) {
  ptree object;
  for (const auto& entry : metaInformation.getValues()) documentAdd(object, entry.first, entry.second);
  return object;
}

ptree writeImportProject(const ImportProject& project) {
  ptree object;
  documentAdd(object, "type", toString(project.getType()));
  documentAdd(object, "name", project.getName());
  documentAdd(object, "basePath", project.getBasePath().string());
  documentAdd(object, "globalMetaInformation", writeMetaInformation(project.getGlobalMetaInformation()));
  documentAdd(object, "defaultMetaInformation", writeMetaInformation(project.getDefaultMetaInformation()));
  ptree sources;
  // Written under the source's name; the project's own key for it is not kept, and reading makes a
  // new one.
  for (const auto& entry : project.getSources()) documentAdd(sources, entry.second.getName(), writeSource(entry.second));
  documentAdd(object, "sources", sources);

  const auto& axis = project.getMassAxis();
  ptree massAxis;
  documentAdd(massAxis, "type", massAxisTypeText(axis.getType()));
  // 17 digits keep the limits exact: 0.1 is written as "0.10000000000000001" and documentNumber
  // turns that into the same double.
  documentAdd(massAxis, "minmz", doubleText(axis.getMinMz()));
  documentAdd(massAxis, "maxmz", doubleText(axis.getMaxMz()));
  documentAdd(massAxis, "datapoints", std::to_string(axis.getDataPoints()));
  documentAdd(object, "massaxis", massAxis);

  const auto& settings = project.getStorage();
  ptree storage;
  documentAdd(storage, "type", toString(settings.getType()));
  documentAdd(storage, "compression", toString(settings.getCompression()));
  documentAdd(storage, "filename", documentPathText(settings.getFileName()));
  documentAdd(storage, "rebinningType", toString(settings.getRebinningType()));
  documentAdd(object, "storage", storage);

  const auto& removal = project.getBaselineRemoval();
  ptree baseline;
  documentAdd(baseline, "type", toString(removal.getType()));
  documentAdd(baseline, "parameters", writeParameters(*removal.getParameters(), removal.getAllowedParameterNames()));
  documentAdd(object, "baselineremoval", baseline);
  return object;
}

void writeJsonText(std::ostream& out, const std::string& text) {
  static const char* const hexDigits = "0123456789ABCDEF";
  out << '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out << "\\\""; break;
      case '\\': out << "\\\\"; break;
      case '/': out << "\\/"; break;
      case '\b': out << "\\b"; break;
      case '\f': out << "\\f"; break;
      case '\n': out << "\\n"; break;
      case '\r': out << "\\r"; break;
      case '\t': out << "\\t"; break;
      default:
        if (byte < 0x20) {
          out << "\\u00" << hexDigits[byte >> 4] << hexDigits[byte & 0xF];
        } else {
          out << c;
        }
    }
  }
  out << '"';
}

void writeJsonNode(std::ostream& out, const ptree& tree, int indent) {
  // A node without children is a text, so an empty object or list is printed as "".
  if (tree.empty()) {
    writeJsonText(out, tree.data());
    return;
  }
  // JSON has no place for a text beside children. The output written up to here stays in the
  // stream when this throws.
  if (!tree.data().empty()) throw std::runtime_error("ptree contains data that cannot be represented in JSON format");
  // The tree has children at this point. If only some of the keys are empty, it is printed as an
  // object that has "" among its keys.
  const bool list = tree.count("") == tree.size();
  out << (list ? "[\n" : "{\n");
  for (auto it = tree.begin(); it != tree.end(); ++it) {
    out << std::string(4 * static_cast<std::size_t>(indent + 1), ' ');
    if (!list) {
      writeJsonText(out, it->first);
      out << ": ";
    }
    writeJsonNode(out, it->second, indent + 1);
    if (std::next(it) != tree.end()) out << ',';
    out << '\n';
  }
  out << std::string(4 * static_cast<std::size_t>(indent), ' ') << (list ? ']' : '}');
}

}  // namespace

ptree writeImportProjectFile(const ImportProjectFile& file) {
  ptree root;
  // The version is a text beside the projects, which is how readImportProjectFile tells it from
  // them.
  documentAdd(root, "version", "1");
  for (const auto& project : file.getProjects()) documentAdd(root, project.getName(), writeImportProject(project));
  return root;
}

// Gives the same layout as a file with one project, so readImportProjectFile reads it too.
ptree writeImportProjectDocument(const ImportProject& project) {
  ptree root;
  documentAdd(root, "version", "1");
  documentAdd(root, project.getName(), writeImportProject(project));
  return root;
}

ImportProjectFile readImportProjectFile(const std::filesystem::path& folder, const ptree& tree) {
  // Found by its key before the loop, so it applies to all projects wherever it stands in the
  // document.
  const int version = readDocumentVersion(tree);
  ImportProjectFile file;
  for (const auto& member : tree) {
    // A member with a text of its own, such as "version", is not a project.
    if (!member.second.data().empty()) continue;
    file.addProject(readImportProject(member.first, folder, member.second, version));
  }
  return file;
}

void writeJson(std::ostream& out, const ptree& tree) {
  writeJsonNode(out, tree, 0);
  out << '\n';
}

// Builds the text in memory, so a tree that cannot be printed throws before the caller has any of
// it.
std::string toJsonText(const ptree& tree) {
  std::ostringstream out;
  writeJson(out, tree);
  return out.str();
}

}  // namespace tavri::ms::importproject
