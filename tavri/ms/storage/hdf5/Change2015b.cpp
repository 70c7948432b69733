#include "tavri/ms/storage/hdf5/Change2015b.h"

#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/LegacyNames.h"

namespace tavri::ms::storage::hdf5 {

ChangeResult Change2015b::apply(HDF5File& file) {
  const Hdf5Path models = Hdf5Path().append(kLegacyClasificationModels);
  file.createGroup(models);
  const Hdf5Path ldaModels = Hdf5Path().append(kLegacyLdaModels);
  if (file.hasElement(ldaModels)) {
    // Each model gets its new link before the old folder goes, so removing it only unlinks.
    for (const auto& child : file.getChildElements(ldaModels)) file.link(ldaModels.append(child), models.append(child));
    file.remove(ldaModels);
  }
  return {};
}

}  // namespace tavri::ms::storage::hdf5
