/*
 * Parses a document into the model, then compares what it declares and derives a proposed
 * configuration with a status per setting. Construction runs parse, check and finished in that
 * order. Later a caller may commit an adjusted configuration, which is written back into the
 * model, and validate lets the query through only while no setting is in Error.
 */
#include "tavri/ms/importer/imzml/ImzmlFileQuery.h"

#include <cmath>
#include <sstream>
#include <stdexcept>

#include "tavri/InvalidParameterException.h"
#include "tavri/ms/importer/imzml/InvalidImzmlException.h"
#include "tavri/ms/importer/imzml/parseImzmlFile.h"

namespace tavri::ms::importer::imzml {

namespace {

// A pixel size that disagrees with the raster's dimension over its pixel count; a quotient that
// is not a number disagrees too.
bool pixelSizeMismatch(const std::optional<double>& size, const std::optional<std::uint64_t>& count,
                       const std::optional<double>& dimension) {
  // With one of the three terms absent there is nothing to compare, which counts as agreement.
  if (!size || !count || !dimension) return false;
  const double quotient = *dimension / static_cast<double>(*count);
  // The comparison is exact: dimension 5000 over 100 pixels agrees with size 50 only, and 100 over
  // 3 disagrees with 33.3.
  return std::isnan(quotient) || *size != quotient;
}

}  // namespace

ImzmlFileQuery::ImzmlFileQuery(const std::string& filePath, Callback& callback) : model_(filePath) {
  parseImzmlFile(model_, filePath, callback);
  // Asked before checkFile, so only errors reported up to here abort construction; the missing
  // spectra error raised by the check does not.
  if (callback.hasError()) {
    throw InvalidImzmlException("ImzmlFileQuery: Error parsing file: " + filePath);
  }
  checkFile(callback);
  callback.finished();
}

// Settings start in Error, and a branch below must raise them out of it; what the file leaves out
// therefore stays in Error and blocks validate until a configuration is committed. Only the first
// spectrum is consulted for representation type and polarity.
void ImzmlFileQuery::checkFile(Callback& callback) {
  const auto& spectra = model_.spectra();
  if (spectra.empty()) {
    callback.error("Imzml file check: No spectra found");
  }
  // Without spectra the spectrum's own terms count as absent.
  const Spectrum* first = spectra.empty() ? nullptr : &spectra.front();
  const auto& fileContent = *model_.fileDescription()->fileContent();

  const bool inFile = fileContent.representationType().has_value();
  const bool inSpectrum = first != nullptr && first->representationType().has_value();
  const auto fromFile = fileContent.representationType().value_or(RepresentationType::notSpecified);
  const auto fromSpectrum = inSpectrum ? *first->representationType() : RepresentationType::notSpecified;
  auto& representation = config_.representationType;
  // The status is not touched here, so it remains Error and the value remains notSpecified.
  if (!inFile && !inSpectrum) {
    callback.warning("Imzml file check: representation type not specified");
  } else if (inSpectrum) {
    representation.status = ImzmlConfigStatus::OK;
  } else {
    callback.warning(
        "Imzml file check: Spectrum should have representation type. Using representation type from file content "
        "section");
    representation.status = ImzmlConfigStatus::Warning;
  }
  // The spectrum's own term wins over the file content's, which is only the fallback.
  if (representation.status != ImzmlConfigStatus::Error) {
    representation.value = inSpectrum ? fromSpectrum : fromFile;
  }
  // Runs after the status was set to OK above and lowers it: file content profile with spectrum
  // centroid keeps the value centroid but ends in Warning.
  if (inFile && inSpectrum && fromFile != fromSpectrum) {
    callback.warning("Imzml file check: Mismatching representation type. FileContent: \"" + toString(fromFile) +
                     "\", Spectrum: \"" + toString(fromSpectrum) + "\"");
    representation.status = ImzmlConfigStatus::Warning;
  }

  const auto& spectrumList = *model_.run()->spectrumList();
  // The declared count is signed, so the size is cast to match; a difference is only reported and
  // changes no setting.
  if (static_cast<std::int64_t>(spectra.size()) != spectrumList.count()) {
    callback.warning("Imzml file check: Number of spectra does not match the count attribute");
  }
  const auto& groups = *model_.referenceableParamGroupList();
  if (static_cast<std::int64_t>(groups.items().size()) != groups.count()) {
    callback.warning("Imzml file check: Number of referenceable parameter groups does not match the count attribute");
  }

  const auto& settings = model_.scanSettings();
  // A missing size leaves the item in Error with its initial value.
  const auto checkPixelSize = [&callback](ImzmlConfigItem<double>& item, const std::optional<double>& size,
                                          const std::string& axis) {
    if (size) {
      item.value = *size;
      item.status = ImzmlConfigStatus::OK;
    } else {
      callback.warning("Imzml file check: No pixel size " + axis + " specified");
    }
  };
  checkPixelSize(config_.pixelSizeX, settings.pixelSizeX(), "x");
  checkPixelSize(config_.pixelSizeY, settings.pixelSizeY(), "y");
  // Must follow checkPixelSize, which would otherwise reset the status to OK. A mismatch requires
  // a size to be present, so this never turns an Error into a Warning.
  if (pixelSizeMismatch(settings.pixelSizeX(), settings.maxCountOfPixelsX(), settings.maxDimensionX())) {
    callback.warning("Imzml file check: Pixel size x does not match the specified max dimension x and pixel count x");
    config_.pixelSizeX.status = ImzmlConfigStatus::Warning;
  }
  if (pixelSizeMismatch(settings.pixelSizeY(), settings.maxCountOfPixelsY(), settings.maxDimensionY())) {
    callback.warning("Imzml file check: Pixel size y does not match the specified max dimension y and pixel count y");
    config_.pixelSizeY.status = ImzmlConfigStatus::Warning;
  }

  if (!first || !first->polarity()) {
    callback.warning("Imzml file check: Scan polarity not specified");
  }
}

void ImzmlFileQuery::commitConfig(const ImzmlConfig& config) {
  // Checked before anything is assigned, so a refused configuration leaves both config_ and the
  // model as they were; the exception text lists the status of each item.
  if (config.hasErrors()) {
    std::ostringstream text;
    text << "ImzmlFileQuery: try to commit config with errors:\n";
    config.print(text);
    throw InvalidParameterException(text.str());
  }
  config_ = config;
  auto& settings = model_.scanSettings();
  settings.setPixelSizeX(config.pixelSizeX.value);
  settings.setPixelSizeY(config.pixelSizeY.value);
  // Overwrites the type in every spectrum, including those that declared a different one.
  for (auto& spectrum : model_.spectra()) {
    spectrum.setRepresentationType(config.representationType.value);
  }
}

// Returns the query itself so that the check can be chained in front of its use.
const ImzmlFileQuery& ImzmlFileQuery::validate() const {
  if (config_.hasErrors()) {
    throw InvalidParameterException("ImzmlFile: Imzml config has errors");
  }
  return *this;
}

}  // namespace tavri::ms::importer::imzml
