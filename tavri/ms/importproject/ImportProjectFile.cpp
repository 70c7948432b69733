/*
 * Loads and saves the list of import projects as JSON. The conversion between objects and tree is
 * done by readImportProjectFile and writeImportProjectFile; this class adds the file access, the
 * error reporting and the lookup by name.
 */
#include "tavri/ms/importproject/ImportProjectFile.h"

#include <boost/property_tree/json_parser.hpp>

#include <fstream>
#include <iomanip>
#include <iostream>
#include <stdexcept>

#include "tavri/ms/importproject/importProjectDocument.h"
#include "tavri/utils/Uuid.h"

namespace tavri::ms::importproject {

ImportProjectFile::ImportProjectFile() : id_(utils::generateUuid()) {}

int ImportProjectFile::findProject(const std::string& name) const {
  for (std::size_t k = 0; k < projects_.size(); ++k) {
    if (projects_[k].getName() == name) return static_cast<int>(k);
  }
  return -1;
}

void ImportProjectFile::load(const std::filesystem::path& path) {
  if (path.empty()) throw std::runtime_error("Provided filename is empty.");
  try {
    boost::property_tree::ptree tree;
    boost::property_tree::read_json(path.string(), tree);
    // Made absolute first, because a bare "a.tvp" has an empty parent path. The result goes into a
    // separate object, and the members are replaced only once reading has succeeded.
    auto loaded = readImportProjectFile(std::filesystem::absolute(path).parent_path(), tree);
    id_ = std::move(loaded.id_);
    projects_ = std::move(loaded.projects_);
  } catch (const std::exception& e) {
    std::cerr << "Unable to parse json file " << std::quoted(path.string(), '"', '&') << ": " << e.what() << ".\n";
    throw;
  }
}

void ImportProjectFile::save(const std::filesystem::path& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("Unable to write import project file " + path.string());
  writeJson(out, writeImportProjectFile(*this));
  // Buffered data may reach the disk only on closing, so a full disk can first show here; hence
  // the second check.
  out.close();
  if (!out) throw std::runtime_error("Unable to write import project file " + path.string());
}

}  // namespace tavri::ms::importproject
