/*
 * Chooses storage defaults by sampling the sources before an import. CalculateCompressionMode
 * collects source pointers and, when asked, pools the zero counts of one spectrum per source.
 * determineMassAxisMode is independent of it and picks a rebinning from the importer's checks on
 * its mass axes.
 */
#include "tavri/ms/importproject/CalculateCompressionMode.h"

#include <algorithm>
#include <cstdint>

#include "tavri/Assert.h"
#include "tavri/ms/importer/Importer.h"
#include "tavri/ms/importer/Source.h"
#include "tavri/utils/Logger.h"

namespace tavri::ms::importproject {
namespace {

const utils::Logger& compressionModeLogger() {
  static const utils::Logger logger("CompressionModeDetector");
  return logger;
}

}  // namespace

void CalculateCompressionMode::addSource(const importer::Source* source) {
  TAVRI_ASSERT_NOT_NULL(source);
  sources_.push_back(source);
}

bool CalculateCompressionMode::shouldCompress() const {
  if (sources_.empty()) {
    compressionModeLogger().warning() << "There are no sources configured. Skipping compression";
    return false;
  }
  // Counts are pooled, so long spectra weigh more: 10 zeros of 10 and 0 of 190 give 10 / 200 =
  // 0.05, which means no compression.
  std::uint64_t total = 0;
  std::uint64_t zeros = 0;
  for (const auto* source : sources_) {
    if (source->getSpectraType() == 0) return true;
    const auto spectrum = importer::findFirstNonEmptySpectrum(*source);
    total += spectrum.intensities.size();
    zeros += static_cast<std::uint64_t>(
        std::count_if(spectrum.intensities.begin(), spectrum.intensities.end(), [](float value) { return value == 0.0F; }));
  }
  // Every sampled spectrum was empty; this avoids 0 / 0.
  if (total == 0) return false;
  return static_cast<double>(zeros) / static_cast<double>(total) >= 0.1;
}

RebinningType determineMassAxisMode(const importer::Importer& importer, bool allowIdentical) {
  const auto sources = importer.getSources();
  // Must come first, since the next line dereferences the first source.
  if (sources.empty()) return RebinningType::TicPreserving;
  const auto& first = importer.getSource(*sources.begin());
  if (allowIdentical && importer.hasIdenticalMassAxes()) return RebinningType::None;
  if (first.getSpectraType() == 0) return RebinningType::Nearest;
  return importer.hasSameMassAxisType() ? RebinningType::TicPreserving : RebinningType::Interpolation;
}

}  // namespace tavri::ms::importproject
