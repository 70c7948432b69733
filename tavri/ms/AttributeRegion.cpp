#include "tavri/ms/AttributeRegion.h"

#include "tavri/ms/AttributeValueRegion.h"
#include "tavri/ms/IStorage.h"

namespace tavri::ms {

AttributeRegion::AttributeRegion(const std::shared_ptr<IStorage>& storage, const std::string& id)
    : AbstractRegion(storage, id), metaKey_("Attributes/" + id) {
  setType("AttributeRegion");
}

AttributeRegion::AttributeRegion(const AttributeRegion& other) : AbstractRegion(other), metaKey_(other.metaKey_) {
  std::lock_guard<std::mutex> lock(other.valueTypeMutex_);
  valueType_ = other.valueType_;
}

std::vector<std::shared_ptr<AttributeValueRegion>> AttributeRegion::getValues() const {
  return requireStorage()->getAttributeValueRegions(*this);
}

AttributeRegionValueType AttributeRegion::getValueType() const {
  {
    std::lock_guard<std::mutex> lock(valueTypeMutex_);
    if (valueType_) return *valueType_;
  }
  const auto type = static_cast<AttributeRegionValueType>(requireStorage()->getValueType(*this));
  std::lock_guard<std::mutex> lock(valueTypeMutex_);
  if (!valueType_) valueType_ = type;
  return *valueType_;
}

std::vector<std::shared_ptr<AbstractRegion>> AttributeRegion::getChildren() const {
  const auto values = getValues();
  return std::vector<std::shared_ptr<AbstractRegion>>(values.begin(), values.end());
}

SpotList AttributeRegion::getSpots() const {
  SpotList spots;
  for (const auto& value : getValues()) spots.add(value->getSpots().toVector());
  return spots;
}

}  // namespace tavri::ms
