/*
 * Finds the attribute region with the requested id, checks that its values can separate the spots,
 * and numbers each spot by the position of its value. The checks come before the vector is built,
 * so an error leaves nothing pushed.
 */
#include "tavri/ms/pipeline/SpotProperties.h"

#include <limits>

#include "tavri/Assert.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeValueRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpotList.h"

namespace tavri::ms::pipeline {

SpotProperties::SpotProperties() {
  registerInput(storageInput_, 1, "");
  registerInput(propertyInput_, 1, "");
}

void SpotProperties::execute(Callback& callback) {
  callback.status(0, 0, "Collecting spot properties");
  const std::shared_ptr<IStorage> storage = *storageInput_.get();
  TAVRI_ASSERT_NOT_NULL(storage);
  const std::string& property = *propertyInput_.get();
  std::vector<std::shared_ptr<AttributeValueRegion>> values;
  for (const std::shared_ptr<AttributeRegion>& attribute : storage->getAttributeRegions()) {
    if (attribute->getId() == property) {
      values = attribute->getValues();
      break;
    }
  }
  // An unknown id leaves the list empty and so ends in the same error as an attribute with a
  // single value.
  if (values.size() < 2) {
    callback.error("All regions have the same property value or no regions found for selected property");
    return;
  }
  SpotList gathered;
  for (const std::shared_ptr<AttributeValueRegion>& value : values) {
    const SpotList spots = value->getSpots();
    // Compares with the values gathered so far, so it has to precede the add; afterwards a value
    // would overlap itself.
    if (!gathered.intersection(spots).empty()) {
      callback.error("Stratified cross validation needs disjoint properties");
      return;
    }
    gathered.add(spots.toVector());
  }
  // Indices start at 0, so a last spot of 9 needs 10 entries. The empty case keeps back() from
  // being called on an empty vector.
  const std::size_t length = gathered.empty() ? 0 : gathered.toVector().back() + 1;
  std::vector<unsigned long long> properties(length, std::numeric_limits<unsigned long long>::max());
  for (std::size_t k = 0; k < values.size(); ++k) {
    for (const std::shared_ptr<Region>& region : values[k]->getRegions()) {
      for (const std::uint64_t spot : region->getSpots()) properties[spot] = k;
    }
  }
  propertiesOutput_.push(properties);
  callback.finished();
}

}  // namespace tavri::ms::pipeline
