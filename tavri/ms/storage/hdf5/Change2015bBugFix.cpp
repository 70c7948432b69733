#include "tavri/ms/storage/hdf5/Change2015bBugFix.h"

#include <algorithm>

#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/LegacyNames.h"
#include "tavri/ms/storage/hdf5/listNormalizations.h"

namespace tavri::ms::storage::hdf5 {

ChangeResult Change2015bBugFix::apply(HDF5File& file) {
  const Hdf5Path models = Hdf5Path().append(kLegacyClasificationModels);
  if (!file.hasElement(models)) return {};
  const auto normalizations = listNormalizations(file);
  for (const auto& child : file.getChildElements(models)) {
    const Hdf5Path model = models.append(child);
    if (!file.hasTag(model, kInputNormalization)) continue;
    const std::string name = file.getTag(model, kInputNormalization);
    file.removeTag(model, kInputNormalization);
    // Two normalisations of one name: the first in the file's order wins.
    const auto found = std::find_if(normalizations.begin(), normalizations.end(),
                                    [&](const NormalizationEntry& entry) { return entry.name == name; });
    if (found == normalizations.end()) {
      file.setTag(model, kParameterNormalization, kNoNormalizationParameter);
    } else {
      file.setTag(model, kInputNormalizationId, found->path);
      file.setTag(model, kParameterNormalization, found->name);
    }
  }
  return {};
}

}  // namespace tavri::ms::storage::hdf5
