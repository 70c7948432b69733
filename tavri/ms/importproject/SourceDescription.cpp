/*
 * Describes a source either from a name and kind or by reading an open one, whose regions and
 * reader settings are copied so that createSource can apply them again. Each of the two
 * constructors makes its own parameter map.
 */
#include "tavri/ms/importproject/SourceDescription.h"

#include "tavri/ms/importer/Source.h"
#include "tavri/ms/importer/dornet/OxraSource.h"
#include "tavri/ms/importer/imzml/ImzmlSource.h"
#include "tavri/ms/importproject/sourceTypeOf.h"

namespace tavri::ms::importproject {

SourceDescription::SourceDescription(std::string name, SourceType type)
    : name_(std::move(name)), type_(type), parameters_(std::make_shared<ParameterMap>()) {}

SourceDescription::SourceDescription(const importer::Source& source)
    : name_(source.getName()),
      type_(sourceTypeOf(source)),
      file_(source.getFileName()),
      parameters_(std::make_shared<ParameterMap>()) {
  for (const auto& region : source.getRegions()) regions_.emplace_back(*region);
  if (type_ == SourceType::RAW) {
    // A raw source of another class records no parameter.
    if (const auto* oxra = dynamic_cast<const importer::dornet::OxraSource*>(&source)) {
      parameters_->set("useProcessed", oxra->getUseProcessed());
    }
  }
  if (type_ == SourceType::IMZML) {
    if (const auto* imzml = dynamic_cast<const importer::imzml::ImzmlSource*>(&source)) {
      const auto step = imzml->getRasterStep(0);
      // Stored as Double because imzmlConfigFromParameters reads it with getDouble, which treats
      // an Integer as missing.
      parameters_->set("pixelSizeX", static_cast<double>(step.first));
      parameters_->set("pixelSizeY", static_cast<double>(step.second));
      // Spectra type 1 gives 0, any other type 1; the int32 keeps the kind that getInt expects.
      parameters_->set("representationType", std::int32_t{imzml->getSpectraType() == 1 ? 0 : 1});
    }
  }
}

const std::vector<std::string>& SourceDescription::getAllowedParameterNames() const {
  static const std::vector<std::string> names{"useProcessed", "pixelSizeX", "pixelSizeY", "representationType"};
  return names;
}

}  // namespace tavri::ms::importproject
