#include "tavri/ms/storage/hdf5/RenamePropertyToAttributeChange.h"

#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/Hdf5Names.h"
#include "tavri/ms/storage/hdf5/LegacyNames.h"
#include "tavri/ms/storage/hdf5/SchemaStepTools.h"

namespace tavri::ms::storage::hdf5 {

ChangeResult RenamePropertyToAttributeChange::apply(HDF5File& file) {
  const Hdf5Path properties = Hdf5Path().append(kLegacyPropertyRegions);
  if (!file.hasElement(properties)) return {};
  const Hdf5Path attributes = Hdf5Path().append(kAttributeRegions);
  file.move(properties, attributes);
  for (const auto& child : file.getChildGroups(attributes)) {
    const Hdf5Path attribute = attributes.append(child);
    if (getTypeTag(file, attribute) != kLegacyPropertyRegion) continue;
    file.setTag(attribute, kType, kAttributeRegion);
    for (const auto& valueId : file.getChildGroups(attribute)) {
      const Hdf5Path value = attribute.append(valueId);
      if (getTypeTag(file, value) == kLegacyPropertyValueRegion) file.setTag(value, kType, kAttributeValueRegion);
    }
  }
  return {};
}

}  // namespace tavri::ms::storage::hdf5
