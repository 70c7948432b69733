#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tavri/ms/importproject/ImportProject.h"

namespace tavri::ms::importproject {

/// The content of one import project file (".tvp"): one or more import projects in order.
class ImportProjectFile {
public:
  /// A new random id, no projects.
  ImportProjectFile();

  /// Not written to the file: every load gives a new one.
  const std::string& getId() const { return id_; }
  void addProject(const ImportProject& project) { projects_.push_back(project); }
  /// From 0; std::out_of_range beyond the projects.
  ImportProject& getProject(std::size_t index) { return projects_.at(index); }
  const std::vector<ImportProject>& getProjects() const { return projects_; }
  /// Index of the first project of that name, -1 when none.
  int findProject(const std::string& name) const;

  /// Replaces id and projects by the file's. std::runtime_error "Provided filename is empty."
  /// for an empty path. Any other failure is written as "Unable to parse json file "<path>":
  /// <reason>." to the standard error stream and passed on; the object is unchanged then.
  void load(const std::filesystem::path& path);
  /// Writes the file, creating or truncating it.
  void save(const std::filesystem::path& path) const;

private:
  std::string id_;
  std::vector<ImportProject> projects_;
};

}  // namespace tavri::ms::importproject
