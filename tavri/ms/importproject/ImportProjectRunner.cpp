/*
 * Runs an import project from its sources to a finished storage. run() opens the sources through
 * createImporter, settles the compression and the m/z axis, creates the storage builder and lets
 * buildProject do the import. The steps share importer_ and axis_, so their order matters: both
 * settings are derived from the opened sources, and the builder needs the axis. Failures are
 * mostly reported through the callback and end in an empty result; exceptions from the build
 * itself are passed on after cleaning up.
 */
#include "tavri/ms/importproject/ImportProjectRunner.h"

#include <iomanip>
#include <sstream>
#include <system_error>

#include "tavri/ForwardCallback.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/importproject/CalculateCompressionMode.h"
#include "tavri/ms/importproject/createSource.h"
#include "tavri/ms/importproject/createStorageBuilder.h"
#include "tavri/ms/importproject/importProjectDocument.h"
#include "tavri/ms/importproject/mergeMassAxes.h"
#include "tavri/utils/Logger.h"

namespace tavri::ms::importproject {
namespace {

const utils::Logger& runnerLogger() {
  static const utils::Logger logger("ImportProject-Importer");
  return logger;
}

// With '&' as the escape character, backslashes in Windows paths are not doubled. A quote inside
// the text becomes &", so a"b is shown as "a&"b".
std::string runnerQuoted(const std::string& text) {
  std::ostringstream out;
  out << std::quoted(text, '"', '&');
  return out.str();
}

// The target and the builder's ".tmp" folder beside it; either may be missing.
void runnerRemoveTarget(const std::filesystem::path& fileName) {
  // The error code overloads report a missing file or a failed removal without throwing. This
  // matters in the handlers below, where a file system exception would replace the original
  // failure. For "run.h5" the folder is "run.h5.tmp".
  std::error_code ignored;
  std::filesystem::remove(fileName, ignored);
  std::filesystem::remove_all(fileName.string() + ".tmp", ignored);
}

}  // namespace

std::shared_ptr<IStorage> ImportProjectRunner::run(const ImportProject& project, Callback& callback) {
  // Automatic settings are replaced by concrete ones in this copy, so the caller's project keeps
  // its AUTO, Auto or empty mass axis.
  ImportProject work = project;
  callback.status(0, 0, "Starting import of " + project.getName());
  ForwardCallback forward(callback, 1, 0);
  importer_ = createImporter(work, forward);
  if (!importer_) return {};
  computeCompressionMode(work);
  generateMassAxis(work, callback);
  // generateMassAxis reports failure only through the callback. Stopping here means that no
  // builder has been created yet.
  if (callback.hasError()) return {};

  auto meta = importer_->getGlobalMetaInformation();
  meta.setPath("");
  // Read after generateMassAxis, which may have replaced the axis definition by one merged from
  // the sources.
  switch (work.getMassAxis().getType()) {
    case algorithms::CONSTANT: meta.setValue("AxisType", "Constant"); break;
    case algorithms::LINEAR: meta.setValue("AxisType", "Linear"); break;
    case algorithms::SQUARE: meta.setValue("AxisType", "Square"); break;
  }
  importer_->setGlobalMetaInformation(meta);

  // The number of spots over all sources, which the builder is given on creation.
  std::uint64_t count = 0;
  for (const auto id : importer_->getSources()) count += importer_->getSourceSpots(id).size();

  const auto& target = work.getStorage().getFileName();
  const std::string failure = "Error importing " + project.getName() +
                              ". Does the file already exist or is the disk full? Detailed error: ";
  // The builder replaces a file, and a failed run removes what it made: never start on
  // someone else's file.
  if (work.getStorage().getType() == StorageBuilderType::HDF5 && std::filesystem::exists(target)) {
    callback.error(failure + "The file " + runnerQuoted(target.string()) + " already exists.");
    return {};
  }
  std::unique_ptr<importer::Builder> builder;
  try {
    builder = createStorageBuilder(work.getStorage(), count, axis_);
  } catch (const std::exception& e) {
    // A builder that failed half-way may have left its files.
    runnerRemoveTarget(target);
    callback.error(failure + e.what());
    return {};
  }
  if (!builder) {
    callback.error("Invalid storage builder properties unknown type?");
    return {};
  }

  std::shared_ptr<IStorage> storage;
  try {
    storage = buildProject(work, builder, callback);
  } catch (...) {
    // Storage, builder and sources are released before the files are removed, because some
    // platforms refuse to delete an open file and the removal ignores errors. The same order
    // applies to the empty result below.
    storage.reset();
    builder.reset();
    importer_->clearSources();
    runnerRemoveTarget(target);
    throw;
  }
  if (!storage) {
    builder.reset();
    importer_->clearSources();
    runnerRemoveTarget(target);
  }
  return storage;
}

// The builder is taken by reference so that run() can still release it after a failure. An empty
// result leaves the cleaning up to run().
std::shared_ptr<IStorage> ImportProjectRunner::buildProject(ImportProject& work,
                                                            std::unique_ptr<importer::Builder>& builder,
                                                            Callback& callback) {
  const auto& removal = work.getBaselineRemoval();
  if (auto baseline = createBaselineRemoval(*removal.getParameters(), removal.getType())) {
    builder->setBaselineRemoval(std::move(baseline));
  }
  callback.status(0, 0, "Baseline removal: " + toString(removal.getType()));

  // Written by the run with its other global meta information, before the run marks the
  // project finished.
  auto meta = importer_->getGlobalMetaInformation();
  meta.setPath("");
  // Stores the working copy, so the document holds the compression, rebinning and mass axis
  // actually used, not the automatic settings.
  meta.setValue("Import/Project", toJsonText(writeImportProjectDocument(work)));
  importer_->setGlobalMetaInformation(meta);

  auto storage = importer_->run(builder, callback);
  // The run returns nothing once it has seen a cancel; a cancel that comes after it wrote the
  // whole project does not throw the finished project away.
  if (callback.hasError() || !storage) return {};
  return storage;
}

void ImportProjectRunner::computeCompressionMode(ImportProject& project) const {
  const auto mode = project.getStorage().getCompression();
  runnerLogger().info() << "CompressionMode: " << static_cast<std::int32_t>(mode) << "\n";
  // An explicit ON or OFF is kept. Only AUTO reads spectra, and afterwards the builder is given ON
  // or OFF.
  if (mode != CompressionMode::AUTO) return;
  CalculateCompressionMode calculate;
  for (const auto id : importer_->getSources()) calculate.addSource(id);
  project.getStorage().setCompression(calculate.getMode());
}

void ImportProjectRunner::generateMassAxis(ImportProject& project, Callback& callback) {
  // Drops the axis of an earlier run, so that a failure below does not leave it in use.
  axis_.clear();
  auto& storage = project.getStorage();
  if (storage.getRebinningType() == RebinningType::Auto) {
    // Must be settled before the test for None, because Auto may resolve to None when all sources
    // have identical axes.
    storage.setRebinningType(determineMassAxisMode(*importer_, true));
  }
  if (storage.getRebinningType() == RebinningType::None) {
    const auto sources = importer_->getSources();
    // Without rebinning the sources share their m/z values, so one spectrum can stand for all.
    // Identical axes are ensured by createImporter for an explicit None and by
    // determineMassAxisMode for Auto.
    if (!sources.empty()) axis_ = importer::findFirstNonEmptySpectrum(importer_->getSource(*sources.begin())).mzValues;
    project.setMassAxis(mergeMassAxes(*importer_));
    return;
  }
  try {
    // Only a definition without data points is derived from the sources; one that the project
    // specifies is used as given.
    if (project.getMassAxis().getDataPoints() == 0) project.setMassAxis(mergeMassAxes(*importer_));
    auto values = algorithms::MassAxisDefinition(project.getMassAxis()).generateAxis();
    if (values.empty()) {
      callback.error("The generated m/z axis has no entries.");
    } else {
      axis_ = std::move(values);
    }
  } catch (const std::exception& e) {
    // Turned into a callback error, which run() checks right after this call.
    callback.error(std::string("Unable to build mass axis: ") + e.what());
  }
}

// Opens the sources in key order and goes on after a failed one, so that further unreadable
// sources are reported in the same attempt. Any error then gives an empty pointer.
std::unique_ptr<importer::Importer> createImporter(const ImportProject& project, Callback& callback) {
  auto importer = std::make_unique<importer::Importer>();
  for (const auto& entry : project.getSources()) {
    addProjectSource(*importer, project.getBasePath(), entry.second, callback);
  }
  if (callback.hasError()) return {};
  importer->setNormalizations(project.getType() == ProjectType::TOF_PROJECT ? 7 : 3);
  importer->setOverviewImage(project.getOverviewImage());
  importer->setGlobalMetaInformation(project.getGlobalMetaInformation());
  importer->setDefaultMetaInformation(project.getDefaultMetaInformation());
  // The axes are compared only for an explicit None. Auto passes here and is resolved later in
  // generateMassAxis.
  if (project.getStorage().getRebinningType() == RebinningType::None && !importer->hasIdenticalMassAxes()) {
    callback.error("Sources have non uniform mass axis but no rebinning was specified");
    importer.reset();
  }
  callback.finished();
  return importer;
}

void addProjectSource(importer::Importer& importer, const std::filesystem::path& basePath,
                      const SourceDescription& description, Callback& callback) {
  auto source = createSource(description, basePath, callback);
  // The importer is left untouched; createImporter notices the failure through the callback's
  // error state.
  if (!source) {
    callback.error("Unable to open " + runnerQuoted(description.getFile().string()));
    return;
  }
  callback.status(0, 0, "Source Information:");
  auto meta = source->getMetaInformation();
  meta.setPath("Source/");
  for (const auto& key : meta.getKeys()) callback.status(0, 0, "    " + key + ": " + meta.getValue(key));
  // Ownership moves to the importer here, so the meta information has to be read before. The
  // returned id links the transform to this source.
  const auto id = importer.addSource(std::move(source));
  importer.setSourceTransform(id, description.getTransform());
}

}  // namespace tavri::ms::importproject
