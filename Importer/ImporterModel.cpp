/*
 * Keeps two views of one import in step: the importer with the opened sources, and the project
 * description that is saved, loaded and run. Changes to sources go to both, linked by a key made
 * from the source's id, while axis, storage and baseline settings live in the description alone.
 * Queries about spectra and axes are answered by the live sources. Loading a file or recovering
 * from an unsuccessful run goes the other way: sources are opened from the description, and its
 * entries are then rebuilt under the new ids.
 */
#include "Importer/ImporterModel.h"

#include <cstdint>
#include <exception>
#include <stdexcept>
#include <utility>

#include "Common/ErrorText.h"
#include "ProgressReporting/ProgressReportDialog.h"
#include "tavri/NoCallback.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/importer/Source.h"
#include "tavri/ms/importer/dornet/OxraSource.h"
#include "tavri/ms/importproject/CalculateCompressionMode.h"
#include "tavri/ms/importproject/ImportProjectFile.h"
#include "tavri/ms/importproject/ImportProjectRunner.h"
#include "tavri/ms/importproject/SourceDescription.h"
#include "tavri/ms/importproject/mergeMassAxes.h"
#include "tavri/utils/Logger.h"

namespace {

namespace importer = tavri::ms::importer;
namespace importproject = tavri::ms::importproject;

// The function-local static is created on the first call, so logging does not depend on the
// initialization order of globals.
const tavri::utils::Logger& importerModelLog() {
  static const tavri::utils::Logger logger("ImporterModel");
  return logger;
}

// Also the name loadProject looks for in a file, so after a change here files saved under the
// former name are no longer accepted.
const char* const ImporterModelProjectName = "tavri-lab-0";

// What the user reads of an error, as rich text: no markup of its own, no source positions.
QString importerModelHtml(const std::string& text) {
  return ErrorText(QString::fromStdString(text)).getMessage().toHtmlEscaped();
}

}  // namespace

ImporterModel::ImporterModel() : project_(ImporterModelProjectName) {
  project_.getStorage().setType(importproject::StorageBuilderType::HDF5);
}

ImporterModel::~ImporterModel() = default;

// The id is the source's address, so a key holds only as long as that source lives: address 0x1000
// gives "4096". Reopened sources need new keys, which is why reloadSources rebuilds the entries.
std::string ImporterModel::sourceKey(SourceId id) {
  return std::to_string(reinterpret_cast<std::uintptr_t>(id));
}

// The importer must take the source first, since only that yields the id from which both key and
// description are made.
ImporterModel::SourceId ImporterModel::addSource(std::unique_ptr<importer::Source> source) {
  const SourceId id = importer_.addSource(std::move(source));
  try {
    project_.addSource(sourceKey(id), importproject::SourceDescription(*id));
  } catch (...) {
    // Keep the invariant: no live source without its entry.
    importer_.removeSource(id);
    throw;
  }
  return id;
}

std::unique_ptr<importer::Source> ImporterModel::removeSource(SourceId id) {
  // The entry goes first: for an unknown id this call throws before the importer is touched.
  project_.removeSource(sourceKey(id));
  return importer_.takeSource(id);
}

void ImporterModel::clearSources() {
  importer_.clearSources();
  project_.clearSources();
  imageIndexBySource_.clear();
}

std::set<ImporterModel::SourceId> ImporterModel::getSourceIds() const { return importer_.getSources(); }

bool ImporterModel::isEmpty() const { return importer_.getSources().empty(); }

const tavri::ms::TransformMatrix& ImporterModel::getSourceTransform(SourceId id) const {
  return importer_.getSourceTransform(id);
}

// Both copies are needed: getSourceTransform reads the importer's, while saveProject and runImport
// pass on the description only.
void ImporterModel::setSourceTransform(SourceId id, const tavri::ms::TransformMatrix& transform) {
  importer_.setSourceTransform(id, transform);
  project_.getSource(sourceKey(id)).setTransform(transform);
}

std::optional<int> ImporterModel::getSourceImageIndex(SourceId id) const {
  // Looked up with find, so that a source without an index gives an empty result and cannot be
  // mistaken for one with index 0.
  const auto found = imageIndexBySource_.find(id);
  if (found == imageIndexBySource_.end()) return std::nullopt;
  return found->second;
}

void ImporterModel::setSourceImageIndex(SourceId id, int index) { imageIndexBySource_[id] = index; }

void ImporterModel::setOverviewImage(const importer::SourceOpticalImage& image) {
  importer_.setOverviewImage(image);
  project_.setOverviewImage(image);
}

const importer::Source& ImporterModel::source(SourceId id) const { return importer_.getSource(id); }

QString ImporterModel::getSourceName(SourceId id) const { return QString::fromStdString(source(id).getName()); }

QString ImporterModel::getSourceFileName(SourceId id) const {
  return QString::fromStdString(source(id).getFileName());
}

std::set<ImporterModel::SpotId> ImporterModel::getSpectrumIndices(SourceId id) const {
  return importer_.getSourceSpots(id);
}

importer::ImportedSpectrum ImporterModel::getFirstSpectrum(SourceId id) const {
  return importer::findFirstNonEmptySpectrum(source(id));
}

importer::ImportedSpectrum ImporterModel::readSpectrum(SourceId id, SpotId spot) const {
  return source(id).getSpectrum(spot);
}

importer::SourceMassAxis ImporterModel::getMassAxisInfo(SourceId id) const {
  return source(id).getMassAxisDefinition();
}

bool ImporterModel::hasUniformMassAxis(SourceId id) const { return source(id).hasCommonMassAxis(); }

bool ImporterModel::areMassAxesIdentical() const { return importer_.hasIdenticalMassAxes(); }

bool ImporterModel::haveSameMassAxisType() const { return importer_.hasSameMassAxisType(); }

std::vector<QStringList> ImporterModel::getSourceSummaries() const {
  std::vector<QStringList> summaries;
  for (const SourceId id : getSourceIds()) {
    const importer::Source& held = source(id);
    tavri::ms::MetaInformation meta = held.getMetaInformation();
    meta.setPath("Source/");
    QStringList lines;
    lines << QString::fromStdString(held.getName());
    lines << "Filename: " + QString::fromStdString(held.getFileName());
    lines << "Type: " + QString::fromStdString(meta.getValue("Description"));
    lines << "Number of spectra: " + QString::number(getSpectrumIndices(id).size());
    // The cast gives null for other kinds of source, which then have five lines instead of six.
    // The images line is therefore found reliably only as the last one.
    if (const auto* oxra = dynamic_cast<const importer::dornet::OxraSource*>(&held)) {
      lines << QString("Use preprocessed spectra: ") + (oxra->getUseProcessed() ? "true" : "false");
    }
    QStringList images;
    for (const auto& image : held.getOpticalImages()) images << QString::fromStdString(image.name);
    lines << (images.isEmpty() ? QString("Images: None") : "Images: " + images.join(", "));
    summaries.push_back(lines);
  }
  return summaries;
}

bool ImporterModel::isCompressionRecommended() const {
  importproject::CalculateCompressionMode decision;
  for (const SourceId id : getSourceIds()) decision.addSource(id);
  return decision.shouldCompress();
}

const tavri::ms::algorithms::MassAxisDefinition& ImporterModel::getMassAxisDefinition() const {
  return project_.getMassAxis();
}

void ImporterModel::setMassAxisDefinition(const tavri::ms::algorithms::MassAxisDefinition& definition) {
  project_.setMassAxis(definition);
}

importproject::StorageSettings& ImporterModel::getStorageSettings() { return project_.getStorage(); }

importproject::BaselineRemovalSettings& ImporterModel::getBaselineRemoval() { return project_.getBaselineRemoval(); }

// While the stored type is Auto, the answer is worked out from the live sources on each call, so
// it can change as sources are added or removed.
importproject::RebinningType ImporterModel::getEffectiveRebinningType() const {
  const auto stored = project_.getStorage().getRebinningType();
  if (stored != importproject::RebinningType::Auto) return stored;
  return importproject::determineMassAxisMode(importer_, true);
}

// Switching Auto off stores what the sources call for at this moment; sources added later do not
// change it until this is called again. The false flag, unlike the true in
// getEffectiveRebinningType, keeps identical axes resampled.
void ImporterModel::setAutoRebinning(bool automatic) {
  project_.getStorage().setRebinningType(automatic ? importproject::RebinningType::Auto
                                                   : importproject::determineMassAxisMode(importer_, false));
}

void ImporterModel::updateCommonMassAxis() {
  auto definition = importproject::mergeMassAxes(importer_);
  // Without rebinning the spectra keep their own values, so the merged point count is replaced by
  // the length of the first source's first non-empty spectrum. If that has 8000 m/z values, the
  // axis gets 8000 points; it gets 0 when no spectrum has intensities.
  if (getEffectiveRebinningType() == importproject::RebinningType::None) {
    std::uint64_t points = 0;
    const auto ids = getSourceIds();
    if (!ids.empty()) points = getFirstSpectrum(*ids.begin()).mzValues.size();
    definition.setDataPoints(points);
  }
  project_.setMassAxis(definition);
}

void ImporterModel::setGlobalMetaInformation(const tavri::ms::MetaInformation& metaInformation) {
  project_.setGlobalMetaInformation(metaInformation);
}

void ImporterModel::setDefaultMetaInformation(const tavri::ms::MetaInformation& metaInformation) {
  project_.setDefaultMetaInformation(metaInformation);
}

// The allowed axis types and the stored type are both set before the signal, so connected slots
// already read the new state.
void ImporterModel::setProjectType(int type) {
  if (type == static_cast<int>(importproject::ProjectType::TOF_PROJECT)) {
    allowedMassAxisTypes_ = tavri::ms::algorithms::CONSTANT | tavri::ms::algorithms::LINEAR;
  } else if (type == static_cast<int>(importproject::ProjectType::FT_PROJECT)) {
    allowedMassAxisTypes_ = tavri::ms::algorithms::SQUARE;
    // Changing back to TOF later does not bring back the former baseline setting; it stays None
    // until set anew.
    project_.getBaselineRemoval().setType(importproject::BaselineRemovalType::None);
  }
  project_.setType(static_cast<importproject::ProjectType>(type));
  Q_EMIT projectTypeChanged();
}

int ImporterModel::getProjectType() const { return static_cast<int>(project_.getType()); }

bool ImporterModel::isTofProject() const { return project_.getType() == importproject::ProjectType::TOF_PROJECT; }

bool ImporterModel::isFtProject() const { return project_.getType() == importproject::ProjectType::FT_PROJECT; }

void ImporterModel::saveProject(const QString& fileName) const {
  importproject::ImportProjectFile file;
  file.addProject(project_);
  file.save(fileName.toStdString());
}

bool ImporterModel::loadProject(const QString& fileName) {
  importerModelLog().info() << "Loading import project: " << fileName.toStdString();
  try {
    importproject::ImportProjectFile file;
    file.load(fileName.toStdString());
    // Searched by the name of the current description, so a file may hold several projects and
    // only the matching one is taken.
    const int index = file.findProject(project_.getName());
    if (index < 0) {
      importerModelLog().error() << "Projects from provided file:";
      for (const auto& project : file.getProjects()) importerModelLog().error() << "Project: " << project.getName();
      // Thrown inside the try on purpose of the flow: the handler below logs it and wraps it in
      // the same message as a read error.
      throw std::runtime_error("File " + fileName.toStdString() + " does not contain a Tavri Lab import project.");
    }
    // Assigned only after the file was read and the project found, so a rejected file leaves the
    // current description as it was.
    project_ = file.getProject(static_cast<std::size_t>(index));
  } catch (const std::exception& e) {
    importerModelLog().error() << "File: " << fileName.toStdString() << " yields error: " << e.what();
    // The text is shown as rich text: names and reasons must not be read as markup.
    const QString text = QString("File %1 is not a valid Tavri Lab import project:<br/><b>Reason</b>: <b>%2</b>")
                             .arg(fileName.toHtmlEscaped(), importerModelHtml(e.what()));
    throw std::runtime_error(text.toStdString());
  }
  ProgressReportDialog dialog(nullptr);
  dialog.run([this, &dialog] { reloadSources(dialog.getCallback()); }, 0);
  // Failures while opening the sources are read from the callback after the run, not from a return
  // value.
  if (!dialog.getCallback().hasError() && !dialog.getCallback().isCancelled()) return true;
  project_.clearSources();
  return false;
}

void ImporterModel::reloadSources(tavri::Callback& callback) {
  auto reloaded = importproject::createImporter(project_, callback);
  // Nothing has been changed up to here, so a failed or cancelled reload keeps both the live
  // sources and their entries.
  if (!reloaded || callback.hasError() || callback.isCancelled()) return;
  importer_ = std::move(*reloaded);
  importerModelLog().info() << "Reloading project: ";
  // The old entries may go only now: createImporter needed them to open the sources, and their
  // keys belong to the replaced ids.
  project_.clearSources();
  for (const SourceId id : importer_.getSources()) {
    importerModelLog().info() << "Loading Source: " << id->getName();
    const std::string key = sourceKey(id);
    project_.addSource(key, importproject::SourceDescription(*id));
    // The transform is held by the importer beside the source, so it is copied into the new entry
    // separately.
    project_.getSource(key).setTransform(importer_.getSourceTransform(id));
  }
}

std::shared_ptr<tavri::ms::IStorage> ImporterModel::runImport(const QString& targetFileName,
                                                                tavri::Callback& callback) {
  // Only the live sources are released. Their entries in the description must stay, as both the
  // run and a later reload work from them.
  importer_.clearSources();
  project_.getStorage().setFileName(targetFileName.toStdString());
  std::shared_ptr<tavri::ms::IStorage> storage;
  try {
    importproject::ImportProjectRunner runner;
    storage = runner.run(project_, callback);
  } catch (const std::exception& e) {
    importerModelLog().error() << e.what();
    // A fresh callback is needed here and below: reloadSources gives up when its callback reports
    // an error or a cancellation, so the run's own callback could leave the model without sources.
    tavri::NoCallback quiet;
    reloadSources(quiet);
    throw;
  } catch (...) {
    importerModelLog().error() << "Unknown error during the import";
    tavri::NoCallback quiet;
    reloadSources(quiet);
    throw;
  }
  // After a successful run the sources stay released. The storage is returned as the run gave it,
  // so a caller must check the callback as well as the pointer.
  if (!storage || callback.hasError() || callback.isCancelled()) {
    tavri::NoCallback quiet;
    reloadSources(quiet);
  }
  return storage;
}
