#include "tavri/ms/importproject/createSource.h"

#include <stdexcept>

#include "tavri/NoCallback.h"
#include "tavri/TavriException.h"
#include "tavri/ms/importer/Region.h"
#include "tavri/ms/importer/Source.h"
#include "tavri/ms/importer/StorageSource.h"
#include "tavri/ms/importer/dornet/OxraSource.h"
#include "tavri/ms/importer/dornet/createSequenceSource.h"
#include "tavri/ms/importer/imzml/ImzmlFileQuery.h"
#include "tavri/ms/importer/imzml/ImzmlSource.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tavri/utils/Encoding.h"
#include "tavri/utils/Logger.h"
#include "tavri/utils/StringUtils.h"

namespace tavri::ms::importproject {
namespace {

const utils::Logger& createSourceLogger() {
  static const utils::Logger logger("ImportProject-Importer");
  return logger;
}

// Between a reader and the import run: its warnings go on to the run's callback and into the
// log; its first error is kept to be thrown; its steps, progress and end stay with the reader.
class CreateSourceReports : public NoCallback {
public:
  explicit CreateSourceReports(Callback& run) : run_(run) {}

  void warning(const std::string& text) override {
    createSourceLogger().warning() << text;
    run_.warning(text);
  }
  void throwIfReported() const {
    if (hasError()) throw TavriException(first_);
  }

protected:
  void onError(const std::string& text) override {
    if (first_.empty()) first_ = text;
  }

private:
  Callback& run_;
  std::string first_;
};

std::unique_ptr<importer::Source> createImzmlSource(const std::string& text, const ParameterMap& parameters,
                                                    Callback& callback) {
  // The binary file beside the document: its name with ".ibd" for the extension.
  const std::string ibdPath = std::filesystem::path(text).replace_extension(".ibd").string();
  const auto config = imzmlConfigFromParameters(parameters);
  CreateSourceReports reports(callback);
  importer::imzml::ImzmlFileQuery query(text, reports);
  reports.throwIfReported();
  query.commitConfig(config);
  // The digest is taken beside the spectra's read and checked at the end of the import, which
  // throws the construction's text of a failed check then.
  auto source = std::make_unique<importer::imzml::ImzmlSource>(query.validate().model(), ibdPath, reports,
                                                               importer::imzml::ImzmlSource::DigestCheck::BesideTheRead);
  reports.throwIfReported();
  return source;
}

// A sequence through the one back end the kind names; the factory's reports are dropped, as
// an empty result is reported by the run.
std::unique_ptr<importer::Source> createSequenceSource(const std::string& text, SourceType type,
                                                       const ParameterMap& parameters) {
  // The factory's preferences that use a single back end: 5 raw data, 4 reduced spectra, 6 peak lists.
  const unsigned preference = type == SourceType::RAW ? 5U : type == SourceType::DAT ? 4U : 6U;
  importer::dornet::SequenceOpenResult result;
  NoCallback quiet;
  auto source = importer::dornet::createSequenceSource(result, text, preference, quiet);
  if (auto* raw = dynamic_cast<importer::dornet::OxraSource*>(source.get()); raw && type == SourceType::RAW) {
    raw->setUseProcessed(parameters.getBool("useProcessed").value_or(false));
  }
  return source;
}

void applyRegionDescription(std::vector<std::shared_ptr<importer::Region>>& regions,
                            const RegionDescription& description) {
  if (const auto region = findRegionById(regions, description.getId())) {
    region->setName(description.getName());
    region->setIgnore(description.getIgnore() ? 1 : 0);
  }
  for (const auto& child : description.getChildren()) applyRegionDescription(regions, child);
}

}  // namespace

std::unique_ptr<importer::Source> createSource(const SourceDescription& description,
                                               const std::filesystem::path& basePath, Callback& callback) {
  auto path = description.getFile();
  path.make_preferred();
  if (path.is_relative()) path = basePath / path;
  const std::string text = utils::utf8ToLocal8Bit(utils::replaceAll(path.string(), "\"", ""));

  std::unique_ptr<importer::Source> source;
  switch (description.getType()) {
    case SourceType::IMZML:
      source = createImzmlSource(text, *description.getParameters(), callback);
      break;
    case SourceType::RAW:
    case SourceType::DAT:
    case SourceType::SQLITE:
      source = createSequenceSource(text, description.getType(), *description.getParameters());
      break;
    case SourceType::TAVRI:
      source = std::make_unique<importer::StorageSource>(storage::hdf5::HDF5Storage::open(text));
      break;
    default:
      break;
  }
  if (source) {
    applyRegionSettings(*source, description);
    source->setName(description.getName());
  }
  return source;
}

importer::imzml::ImzmlConfig imzmlConfigFromParameters(const ParameterMap& parameters) {
  using importer::imzml::ImzmlConfigStatus;
  importer::imzml::ImzmlConfig config;
  if (const auto x = parameters.getDouble("pixelSizeX")) {
    config.pixelSizeX.value = *x;
    config.pixelSizeX.status = ImzmlConfigStatus::OK;
  }
  if (const auto y = parameters.getDouble("pixelSizeY")) {
    config.pixelSizeY.value = *y;
    config.pixelSizeY.status = ImzmlConfigStatus::OK;
  }
  // Only the two representations a data set can have; any other number stays an error.
  if (const auto type = parameters.getInt("representationType"); type && (*type == 0 || *type == 1)) {
    config.representationType.value = *type == 0 ? importer::imzml::RepresentationType::profile
                                                 : importer::imzml::RepresentationType::centroid;
    config.representationType.status = ImzmlConfigStatus::OK;
  }
  return config;
}

void applyRegionSettings(importer::Source& source, const SourceDescription& description) {
  for (const auto& region : description.getRegions()) applyRegionDescription(source.getRegions(), region);
}

std::shared_ptr<importer::Region> findRegionById(const std::vector<std::shared_ptr<importer::Region>>& regions,
                                                 const std::string& id) {
  for (const auto& region : regions) {
    if (region->getInitialName() == id) return region;
  }
  for (const auto& region : regions) {
    if (auto found = findRegionById(region->getChildren(), id)) return found;
  }
  return {};
}

}  // namespace tavri::ms::importproject
