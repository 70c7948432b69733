#include "tavri/ms/AttributeRegion.h"

#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <map>
#include <stdexcept>

#include "tavri/Assert.h"
#include "tavri/ms/AttributeValueFactory.h"
#include "tavri/ms/AttributeValueRegion.h"
#include "tavri/ms/AttributeValueString.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/RegionGeometry.h"
#include "tavri/ms/regiongraph/RegionGraphQuery.h"
#include "tavri/utils/HsvColor.h"
#include "tavri/utils/StringUtils.h"
#include "tavri/utils/TimeStamp.h"

namespace tavri::ms {

namespace {

const char kAttributeRegionFlags[] = "Flags";

// Value checks of a move, for the region and, recursively, its sub-regions.
bool attributeRegionValuesAllowMove(const Region& region, const Region& newParent) {
  const auto own = AttributeRegion::getAttributesOfRegion(region, true);
  const auto target = AttributeRegion::getAttributesOfRegion(newParent, true);
  for (const auto& attribute : own) {
    if (!attribute->hasFlag(INHERITABLE)) continue;
    const bool common = std::any_of(target.begin(), target.end(),
                                    [&](const AttributeRegionPtr& other) { return other->getId() == attribute->getId(); });
    if (!common) continue;
    const auto value = attribute->getValueOfRegion(region, true);
    const auto parentValue = attribute->getValueOfRegion(newParent, true);
    if (value && parentValue && value->getId() != parentValue->getId()) return false;
  }
  for (const auto& subRegion : region.getSubRegions()) {
    if (subRegion && !attributeRegionValuesAllowMove(*subRegion, newParent)) return false;
  }
  return true;
}

}  // namespace

AttributeRegion::AttributeRegion(const std::shared_ptr<IStorage>& storage, const std::string& id)
    : AbstractRegion(storage, id), metaKey_("Attributes/" + id) {
  setType("AttributeRegion");
  const std::string flags = getMetaValue(kAttributeRegionFlags);
  if (!flags.empty()) flags_ = boost::lexical_cast<std::int32_t>(flags);
}

AttributeRegion::AttributeRegion(const AttributeRegion& other) : AbstractRegion(other), metaKey_(other.metaKey_) {
  std::lock_guard<std::mutex> lock(other.cacheMutex_);
  flags_ = other.flags_;
  valueType_ = other.valueType_;
}

std::vector<std::shared_ptr<AttributeValueRegion>> AttributeRegion::getValues() const {
  return requireStorage()->getAttributeValueRegions(*this);
}

AttributeRegionValueType AttributeRegion::getValueType() const {
  {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    if (valueType_) return *valueType_;
  }
  const auto type = static_cast<AttributeRegionValueType>(requireStorage()->getValueType(*this));
  std::lock_guard<std::mutex> lock(cacheMutex_);
  if (!valueType_) valueType_ = type;
  return *valueType_;
}

void AttributeRegion::setValueType(AttributeRegionValueType type) {
  if (isRemoved()) return;
  if (!hasFlag(TYPE_EDITABLE)) throw std::runtime_error("Attribute " + getName().toString() + " cannot be edited.");
  const AttributeRegionValueType oldType = getValueType();
  if (type != oldType) {
    // Every old value must parse before the first one changes, so a failure changes nothing.
    std::vector<std::pair<std::shared_ptr<AttributeValueRegion>, AttributeValuePtr>> oldValues;
    for (const auto& valueRegion : getValues()) {
      if (!valueRegion->exists() || valueRegion->isRemoved()) continue;
      oldValues.emplace_back(valueRegion, createAttributeValue(oldType, valueRegion->getName().toString()));
    }
    if (!oldValues.empty() && !hasFlag(VALUE_EDITABLE)) {
      throw std::runtime_error("Value of attribute " + getName().toString() + " cannot be edited.");
    }
    std::vector<std::shared_ptr<AttributeValueRegion>> failed;
    for (const auto& oldValue : oldValues) {
      // An earlier rename may have merged this value into another one.
      if (!oldValue.first->exists() || oldValue.first->isRemoved()) continue;
      AttributeValuePtr newValue;
      if (type == AttributeRegionValueType::STRING) {
        newValue = std::make_shared<AttributeValueString>(oldValue.second->toString());
      } else {
        try {
          newValue = convertAttributeValue(oldValue.second, oldType, type);
        } catch (const std::exception&) {
          failed.push_back(oldValue.first);
          continue;
        }
      }
      oldValue.first->setValue(newValue);
    }
    for (auto value = failed.rbegin(); value != failed.rend(); ++value) removeValue(**value);
  }
  requireStorage()->setValueType(*this, static_cast<std::int32_t>(type));
  std::lock_guard<std::mutex> lock(cacheMutex_);
  valueType_ = type;
}

std::int32_t AttributeRegion::getFlags() const {
  std::lock_guard<std::mutex> lock(cacheMutex_);
  return flags_;
}

bool AttributeRegion::hasFlag(std::int32_t flag) const { return (getFlags() & flag) != 0; }

void AttributeRegion::setFlag(std::int32_t flag) {
  std::int32_t flags = 0;
  {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    flags_ |= flag;
    flags = flags_;
  }
  setMetaValue(kAttributeRegionFlags, std::to_string(flags));
}

void AttributeRegion::clearFlag(std::int32_t flag) {
  std::int32_t flags = 0;
  {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    flags_ &= ~flag;
    flags = flags_;
  }
  setMetaValue(kAttributeRegionFlags, std::to_string(flags));
}

std::shared_ptr<AttributeValueRegion> AttributeRegion::getValueOfRegion(const Region& region, bool inherit) const {
  const std::string valueId = region.getMetaValue(metaKey_);
  if (!valueId.empty()) return std::dynamic_pointer_cast<AttributeValueRegion>(requireStorage()->getObject(valueId));
  if (inherit && hasFlag(INHERITABLE)) {
    if (const auto parent = std::dynamic_pointer_cast<Region>(region.getParent())) return getValueOfRegion(*parent, true);
  }
  return nullptr;
}

std::shared_ptr<AttributeValueRegion> AttributeRegion::getOrCreateValue(const AttributeValuePtr& value) {
  if (isRemoved()) return nullptr;
  TAVRI_ASSERT_NOT_NULL(value);
  const ObjectName name(value->toString());
  for (const auto& existing : getValues()) {
    if (existing->getName() == name) return existing;
  }
  auto created = requireStorage()->addAttributeValueRegion(*this, name);
  created->setColor(utils::toHexColor(utils::colorFromName(value->toString())));
  return created;
}

void AttributeRegion::setValueOfRegion(const std::shared_ptr<Region>& region, const AttributeValuePtr& value) {
  const auto valueRegion = getOrCreateValue(value);
  TAVRI_ASSERT_NOT_NULL(valueRegion);
  valueRegion->addRegion(region);
}

void AttributeRegion::setValuesOfRegions(
    const std::vector<std::pair<std::shared_ptr<Region>, AttributeValuePtr>>& values) {
  if (isRemoved() || hasFlag(INHERITABLE)) {
    for (const auto& [region, value] : values) setValueOfRegion(region, value);
    return;
  }
  const auto storage = requireStorage();
  // The first value of each name, as getOrCreateValue finds it.
  std::map<std::string, std::shared_ptr<AttributeValueRegion>> byName;
  const auto readValues = [&] {
    byName.clear();
    for (const auto& existing : getValues()) byName.emplace(existing->getName().toString(), existing);
  };
  readValues();
  // The outlines grow in the order the regions come, as one region at a time would grow them.
  struct Touched {
    std::shared_ptr<AttributeValueRegion> value;
    std::optional<PolygonSet> outline;  // empty while a bulk change defers it
  };
  std::vector<Touched> touched;
  std::map<std::string, std::size_t> touchedById;
  std::optional<PolygonSet> outline;
  bool outlineRead = false;
  const auto storeTouched = [&] {
    for (auto& entry : touched) {
      if (entry.outline) entry.value->setPolygons(*entry.outline);
      entry.value->invalidateDerivedData();
    }
    touched.clear();
    touchedById.clear();
    if (outline) setPolygons(*outline);
    outline.reset();
    outlineRead = false;
  };
  // A failure half way leaves the regions linked so far with their outlines, as one region at a
  // time would.
  const AttributeValue* namedValue = nullptr;
  std::string name;
  try {
    for (const auto& [region, value] : values) {
      TAVRI_ASSERT_NOT_NULL(region);
      TAVRI_ASSERT_NOT_NULL(value);
      if (region->hasMetaValue(metaKey_)) {
        // Taking the region off its former value rewrites that value's outline from the file.
        storeTouched();
        setValueOfRegion(region, value);
        readValues();
        continue;
      }
      // Regions of one time stamp come with one shared value: its name is made once.
      if (value.get() != namedValue) {
        namedValue = value.get();
        name = ObjectName(value->toString()).toString();
      }
      auto found = byName.find(name);
      if (found == byName.end()) found = byName.emplace(name, getOrCreateValue(value)).first;
      const auto& valueRegion = found->second;
      TAVRI_ASSERT_NOT_NULL(valueRegion);
      if (valueRegion->isRemoved() || !valueRegion->canAddRegion(*region)) continue;
      auto position = touchedById.find(valueRegion->getId());
      if (position == touchedById.end()) {
        Touched entry{valueRegion, std::nullopt};
        if (!storage->deferOutline(*valueRegion)) entry.outline = valueRegion->getPolygons();
        touched.push_back(std::move(entry));
        position = touchedById.emplace(valueRegion->getId(), touched.size() - 1).first;
      }
      storage->addValueRegion(*valueRegion, *region);
      region->setMetaValue(metaKey_, valueRegion->getId());
      auto& entry = touched[position->second];
      if (!outlineRead) {
        outlineRead = true;
        if (!storage->deferOutline(*this)) outline = getPolygons();
      }
      if (entry.outline || outline) {
        const PolygonSet own = region->getPolygons();
        if (entry.outline) entry.outline->unite(own);
        if (outline) outline->unite(own);
      }
    }
  } catch (...) {
    try {
      storeTouched();
    } catch (...) {
      // The first failure is the one to report.
    }
    throw;
  }
  storeTouched();
}

bool AttributeRegion::canAddRegion(const Region& region) const {
  if (isRemoved()) return false;
  if (!hasFlag(INHERITABLE)) return true;
  const regiongraph::RegionGraphQuery query(requireStorage());
  const auto parent = query.getParent(region);
  if (parent && query.hasValueInAncestors(*parent, *this)) return false;
  return !query.hasValueInDescendants(region, *this);
}

void AttributeRegion::removeValue(const AttributeValueRegion& value) { requireStorage()->removeObject(value); }

void AttributeRegion::mergeDuplicateValues() {
  if (isRemoved()) return;
  // The list is read afresh at every position: merging removes values.
  for (std::size_t position = 0;; ++position) {
    const auto values = getValues();
    if (position >= values.size()) return;
    const ObjectName name = values[position]->getName();
    std::vector<std::shared_ptr<AttributeValueRegion>> duplicates;
    for (std::size_t later = position + 1; later < values.size(); ++later) {
      if (values[later]->getName() == name) duplicates.push_back(values[later]);
    }
    for (const auto& duplicate : duplicates) {
      std::vector<std::shared_ptr<Region>> regions;
      for (const auto& region : duplicate->getRegions()) {
        if (region) regions.push_back(region);
      }
      values[position]->addRegions(regions);
      removeValue(*duplicate);
    }
  }
}

void AttributeRegion::recomputePolygons() {
  if (isRemoved() || requireStorage()->deferOutline(*this)) return;
  // A value on its way out still lists itself while it gives up its regions.
  std::vector<std::shared_ptr<AbstractRegion>> values;
  for (const auto& value : getValues()) {
    if (!value->isRemoved()) values.push_back(value);
  }
  setPolygons(unitePolygonsOfRegions(values));
}

void AttributeRegion::addRegionPolygons(const AbstractRegion& region) {
  // Within a bulk change the close unites every value once instead.
  if (isRemoved() || requireStorage()->deferOutline(*this)) return;
  PolygonSet polygons = getPolygons();
  polygons.unite(region.getPolygons());
  setPolygons(polygons);
}

void AttributeRegion::invalidateGeometry() {
  if (isRemoved()) return;
  for (const char* key : {"Area", "Rasters"}) {
    if (hasMetaValue(key)) removeMetaValue(key);
  }
}

void AttributeRegion::removeMeanSpectra() { removeStoredMeanSpectra(); }

void AttributeRegion::touchDate() {
  if (isRemoved()) return;
  setMetaValue("Date", utils::getTimeStamp());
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

std::shared_ptr<const SpotList> AttributeRegion::getSharedSpots() const {
  return std::make_shared<const SpotList>(getSpots());
}

std::shared_ptr<AttributeRegion> AttributeRegion::findByName(const std::shared_ptr<IStorage>& storage,
                                                             const std::string& name) {
  TAVRI_ASSERT_NOT_NULL(storage);
  for (const auto& attribute : storage->getAttributeRegions()) {
    if (attribute->getName().toString() == name) return attribute;
  }
  return nullptr;
}

std::shared_ptr<AttributeRegion> AttributeRegion::findByNameIgnoringCase(const std::shared_ptr<IStorage>& storage,
                                                                         const std::string& name) {
  TAVRI_ASSERT_NOT_NULL(storage);
  const std::string wanted = utils::toLowerCase(name);
  for (const auto& attribute : storage->getAttributeRegions()) {
    if (utils::toLowerCase(attribute->getName().toString()) == wanted) return attribute;
  }
  return nullptr;
}

std::vector<std::shared_ptr<AttributeRegion>> AttributeRegion::getAttributesOfRegion(const Region& region,
                                                                                     bool inherit) {
  const auto storage = region.getStorage();
  TAVRI_ASSERT_NOT_NULL(storage);
  const regiongraph::RegionGraphQuery query(storage);
  std::vector<std::shared_ptr<AttributeRegion>> attributes;
  for (const auto& attribute : query.toAttributeRegions(query.getAttributeNodes(region), storage)) {
    if (attribute) attributes.push_back(attribute);
  }
  if (!inherit) return attributes;
  const auto parent = query.getParent(region);
  if (!parent || !query.getGraph().isRegionType(*parent, regiongraph::RegionType::Region)) return attributes;
  const auto parentRegion = query.getGraph().getRegion(*storage, *parent);
  if (!parentRegion) return attributes;
  for (const auto& attribute : getAttributesOfRegion(*parentRegion, true)) {
    if (attribute->hasFlag(INHERITABLE)) attributes.push_back(attribute);
  }
  return attributes;
}

std::string AttributeRegion::makeUniqueName(const std::shared_ptr<IStorage>& storage, const std::string& pattern) {
  TAVRI_ASSERT_NOT_NULL(storage);
  // Filled in by hand, not by a formatting function: the pattern holds a user's name.
  const auto placeholder = pattern.rfind("%i");
  TAVRI_ASSERT(placeholder != std::string::npos, "A name pattern needs the placeholder %i.");
  const auto candidateWith = [&](const std::string& argument) {
    return ObjectName(pattern.substr(0, placeholder) + argument + pattern.substr(placeholder + 2));
  };
  ObjectName candidate = candidateWith("");
  for (int counter = 2; storage->hasAttributeRegion(candidate, std::string()); ++counter) {
    candidate = candidateWith(std::to_string(counter));
  }
  return candidate.toString();
}

bool AttributeRegion::canMoveRegion(const Region& region, const Region& newParent) {
  if (newParent.getId() == region.getId()) return false;
  for (auto ancestor = newParent.getParent(); ancestor; ancestor = ancestor->getParent()) {
    if (ancestor->getId() == region.getId()) return false;
  }
  return attributeRegionValuesAllowMove(region, newParent);
}

}  // namespace tavri::ms
