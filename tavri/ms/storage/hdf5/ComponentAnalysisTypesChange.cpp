#include "tavri/ms/storage/hdf5/ComponentAnalysisTypesChange.h"

#include <array>
#include <cstdint>
#include <string>

#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/Hdf5Names.h"
#include "tavri/ms/storage/hdf5/LegacyNames.h"
#include "tavri/ms/storage/hdf5/SchemaStepTools.h"

namespace tavri::ms::storage::hdf5 {

namespace {

// Normalisation id and interval processing mode, as analyses and models read them since.
void componentAnalysisTypesWriteInputs(HDF5File& file, const Hdf5Path& object) {
  // An empty text cannot become a string dataset; without a text the object used none.
  const std::string normalization = file.getTag(object, kInputNormalizationId);
  if (!normalization.empty()) file.setString(object.append(kNormalizationId), normalization);
  // The interval processing modes: maximum 0, mean 1.
  const std::int32_t mode = file.getTag(object, kParameterIntervalProcessingMode) == kMaximumMode ? 0 : 1;
  file.writeValue(object.append(kIntervalProcessingMode), mode);
}

std::int32_t componentAnalysisTypesStrength(const std::string& denoising) {
  static const std::array<const char*, 5> kLevels = {"None", "Weak", "Medium", "Strong", "Very Strong"};
  for (std::size_t level = 0; level < kLevels.size(); ++level) {
    if (denoising == kLevels[level]) return static_cast<std::int32_t>(level);
  }
  return 0;
}

}  // namespace

ChangeResult ComponentAnalysisTypesChange::apply(HDF5File& file) {
  const Hdf5Path analyses = Hdf5Path().append(kComponentAnalyses);
  if (file.hasElement(analyses)) {
    for (const auto& child : file.getChildGroups(analyses)) {
      const Hdf5Path analysis = analyses.append(child);
      if (getTypeTag(file, analysis) != kLegacyComponentAnalysis) continue;
      file.setTag(analysis, kType, file.getTag(analysis, kParameterAlgorithm) == kPca ? kPca : kPlsa);
      componentAnalysisTypesWriteInputs(file, analysis);
      if (file.hasTag(analysis, kParameterDenoising)) {
        file.writeValue(analysis.append(kSmoothingStrength),
                        componentAnalysisTypesStrength(file.getTag(analysis, kParameterDenoising)));
      }
    }
  }
  const Hdf5Path models = Hdf5Path().append(kClassificationModels);
  if (file.hasElement(models)) {
    for (const auto& child : file.getChildGroups(models)) {
      const Hdf5Path model = models.append(child);
      const std::string type = getTypeTag(file, model);
      if (type == kLdaModel || type == kSvmModel) componentAnalysisTypesWriteInputs(file, model);
    }
  }
  return {};
}

}  // namespace tavri::ms::storage::hdf5
