#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "tavri/Callback.h"
#include "tavri/ms/importer/Importer.h"
#include "tavri/ms/importproject/ImportProject.h"

namespace tavri::ms {
class IStorage;
}

namespace tavri::ms::importproject {

/// Turns an import project into a new project file: opens the sources, decides compression
/// and rebinning, builds the m/z axis, creates the builder and runs the import. One run per
/// runner. The project handed in is never changed.
///
/// The result is the new project, or nothing: a failure found before the project file is
/// created is reported through the callback's error (or thrown, where a reader throws), and
/// an existing target file is refused before it. Once the builder has created the file, any
/// error, cancellation or exception removes the file and its ".tmp" folder, with the new
/// storage released first, before the run reports.
class ImportProjectRunner {
public:
  std::shared_ptr<IStorage> run(const ImportProject& project, Callback& callback);

  /// AUTO becomes ON or OFF by the importer's sources; ON and OFF stay. Logs the mode.
  void computeCompressionMode(ImportProject& project) const;
  /// Resolves Auto rebinning and fills the axis: the first source's m/z values without
  /// rebinning (its failures are thrown), else the project's axis definition, merged from
  /// the sources when it has no data points (its failures reported as errors).
  void generateMassAxis(ImportProject& project, Callback& callback);

  const std::vector<double>& getAxis() const { return axis_; }
  /// The importer of the last run; null before.
  importer::Importer* getImporter() const { return importer_.get(); }

private:
  std::shared_ptr<IStorage> buildProject(ImportProject& work, std::unique_ptr<importer::Builder>& builder,
                                         Callback& callback);

  std::vector<double> axis_;
  std::unique_ptr<importer::Importer> importer_;
};

/// An importer with every source of the project, in key order; all sources are tried, and
/// each that cannot be opened reports "Unable to open "<file>"". Empty after any error, or
/// when the sources' axes differ while rebinning is None.
std::unique_ptr<importer::Importer> createImporter(const ImportProject& project, Callback& callback);

/// Opens one source into the importer with its transform and reports its "Source/" meta
/// information as status lines.
void addProjectSource(importer::Importer& importer, const std::filesystem::path& basePath,
                      const SourceDescription& description, Callback& callback);

}  // namespace tavri::ms::importproject
