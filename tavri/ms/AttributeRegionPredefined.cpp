/*
 * Finds, creates and fills the attributes that regions get automatically, here only "Date" of type
 * DATETIME. Two kinds of table drive it: a key selects a finder or creator bound to the storage,
 * and an attribute's value type selects the function that makes a region's value. For one region,
 * control runs from find, through create when nothing was found, to the adder, which turns the
 * region's stored time stamp into a value and hands it to the attribute. A list of regions takes
 * another path, which makes the DATETIME values first and passes them on in one call.
 */
#include "tavri/ms/AttributeRegionPredefined.h"

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "tavri/Assert.h"
#include "tavri/DuplicatedAttributeException.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeValueFactory.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Region.h"
#include "tavri/utils/Logger.h"

namespace tavri::ms {

namespace details {

/// The creators and finders of the predefined attributes, bound to one storage.
class PredefinedAttributeRegionsImpl {
public:
  using Function = std::function<std::shared_ptr<AttributeRegion>(const std::shared_ptr<IStorage>&)>;

  // The bound functions hold this, so the object must stay at its address while the tables are in
  // use. PredefinedAttributeRegions keeps it behind a shared pointer and copies only that pointer.
  explicit PredefinedAttributeRegionsImpl(std::shared_ptr<IStorage> storage) : storage_(std::move(storage)) {
    using namespace std::placeholders;
    creators_[PredefinedAttribute::DATE] = std::bind(&PredefinedAttributeRegionsImpl::createDateAttribute, this, _1);
    finders_[PredefinedAttribute::DATE] = std::bind(&PredefinedAttributeRegionsImpl::findDateAttribute, this, _1);
  }

  // Looks the key up without inserting it, so an unknown key yields an empty pointer and leaves
  // the table unchanged.
  std::shared_ptr<AttributeRegion> call(const std::map<PredefinedAttribute, Function>& table,
                                        PredefinedAttribute key) const {
    const auto found = table.find(key);
    return found == table.end() ? nullptr : found->second(storage_);
  }

  std::shared_ptr<IStorage> storage_;
  std::map<PredefinedAttribute, Function> creators_;
  std::map<PredefinedAttribute, Function> finders_;

private:
  // Starting from kDefaultAttributeFlags (494), the clears leave 32, which is COLUMN_VISIBLE, and
  // PREDEFINED raises the word to 544. INHERITABLE has to go because each region carries its own
  // date: with the flag set, canAddRegion refuses a region whose ancestor already has a value.
  std::shared_ptr<AttributeRegion> createDateAttribute(const std::shared_ptr<IStorage>& storage) const {
    auto attribute = storage->addAttributeRegion(ObjectName("Date"), static_cast<std::int32_t>(AttributeRegionValueType::DATETIME));
    // Each change is written at once, as the user could make it.
    for (const std::int32_t flag : {NAME_EDITABLE, VALUE_EDITABLE, TYPE_EDITABLE, DELETEABLE, INHERITABLE, REGIONABLE}) {
      attribute->clearFlag(flag);
    }
    // Set explicitly, so the column shows whatever flags the new attribute started with.
    attribute->setFlag(COLUMN_VISIBLE);
    attribute->setFlag(PREDEFINED);
    attribute->setMetaValue("Color", "#0000ff");
    return attribute;
  }

  // Matches the exact name only and does not look at the value type. An attribute called "date" is
  // passed over, and one called "Date" of type STRING is returned; the adder sorts that case out
  // later.
  std::shared_ptr<AttributeRegion> findDateAttribute(const std::shared_ptr<IStorage>& storage) const {
    for (const auto& attribute : storage->getAttributeRegions()) {
      if (attribute->getName().toString() == "Date") return attribute;
    }
    return nullptr;
  }
};

}  // namespace details

namespace {

// The time stamp a region was made at, which its predefined date value tells.
constexpr char kPredefinedRegionAdderDate[] = "Date";

const utils::Logger& predefinedAttributeRegionsLogger() {
  static const utils::Logger logger("PredefinedAttributeRegions");
  return logger;
}

}  // namespace

/// Gives a region its predefined value of an attribute, chosen by the attribute's value type.
class PredefinedRegionAdder {
public:
  using Function = std::function<void(const std::shared_ptr<Region>&, const std::shared_ptr<AttributeRegion>&)>;

  PredefinedRegionAdder() {
    using namespace std::placeholders;
    adders_[AttributeRegionValueType::DATETIME] = std::bind(&PredefinedRegionAdder::addDateTimeValue, this, _1, _2);
  }
  // Copying is barred because adders_ holds functions bound to this; a copy's table would still
  // call into the original object.
  PredefinedRegionAdder(const PredefinedRegionAdder&) = delete;
  PredefinedRegionAdder& operator=(const PredefinedRegionAdder&) = delete;

  // A value type without an entry in adders_ leaves the region as it is, so an attribute of type
  // NUMBER gets no value here.
  void add(const std::shared_ptr<Region>& region, const std::shared_ptr<AttributeRegion>& attributeRegion) {
    TAVRI_ASSERT_NOT_NULL(attributeRegion);
    const auto found = adders_.find(attributeRegion->getValueType());
    if (found != adders_.end()) found->second(region, attributeRegion);
  }

  // Only DATETIME attributes are written together; other types go through add one by one. A
  // missing region or an unreadable time stamp stops the DATETIME path before setValuesOfRegions
  // is called, so no region of the list has been changed by then.
  void addToAll(const std::vector<std::shared_ptr<Region>>& regions,
                const std::shared_ptr<AttributeRegion>& attributeRegion) {
    TAVRI_ASSERT_NOT_NULL(attributeRegion);
    if (attributeRegion->getValueType() != AttributeRegionValueType::DATETIME) {
      for (const auto& region : regions) add(region, attributeRegion);
      return;
    }
    std::vector<std::pair<std::shared_ptr<Region>, AttributeValuePtr>> values;
    values.reserve(regions.size());
    // Regions made in the same second share one value: their time stamp is read once. A region
    // without one gets its own value of the present moment.
    std::map<std::string, AttributeValuePtr> byTimeStamp;
    for (const auto& region : regions) {
      TAVRI_ASSERT_NOT_NULL(region);
      const std::string stamp = region->getMetaValue(kPredefinedRegionAdderDate);
      if (stamp.empty()) {
        values.emplace_back(region, makeDateTimeValue(region, attributeRegion));
        continue;
      }
      // A new stamp inserts an empty pointer, which marks it as not yet parsed. Three regions with
      // stamps A, A and B thus parse two stamps, and the first two regions share one value object.
      auto& value = byTimeStamp[stamp];
      if (!value) value = makeDateTimeValue(region, attributeRegion);
      values.emplace_back(region, value);
    }
    attributeRegion->setValuesOfRegions(values);
  }

private:
  // Serves both the single and the list path, so a region gets the same value from its stamp
  // either way.
  static AttributeValuePtr makeDateTimeValue(const std::shared_ptr<Region>& region,
                                             const std::shared_ptr<AttributeRegion>& attributeRegion) {
    TAVRI_ASSERT_NOT_NULL(region);
    TAVRI_ASSERT_NOT_NULL(attributeRegion);
    auto value = createDateAttributeValue(region);
    TAVRI_ASSERT_NOT_NULL(value);
    return value;
  }

  void addDateTimeValue(const std::shared_ptr<Region>& region, const std::shared_ptr<AttributeRegion>& attributeRegion) {
    attributeRegion->setValueOfRegion(region, makeDateTimeValue(region, attributeRegion));
  }

  std::map<AttributeRegionValueType, Function> adders_;
};

PredefinedAttributeRegions::PredefinedAttributeRegions(const std::shared_ptr<IStorage>& storage) {
  TAVRI_ASSERT_NOT_NULL(storage);
  impl_ = std::make_shared<details::PredefinedAttributeRegionsImpl>(storage);
}

std::shared_ptr<AttributeRegion> PredefinedAttributeRegions::find(PredefinedAttribute key) const {
  return impl_->call(impl_->finders_, key);
}

std::shared_ptr<AttributeRegion> PredefinedAttributeRegions::create(PredefinedAttribute key) const {
  return impl_->call(impl_->creators_, key);
}

// Asks find first, because create on an existing name throws instead of returning that attribute.
std::shared_ptr<AttributeRegion> PredefinedAttributeRegions::getOrCreate(PredefinedAttribute key) const {
  auto attribute = find(key);
  return attribute ? attribute : create(key);
}

// Only the creation is guarded: other exceptions, and those raised while the value is being
// written, reach the caller. The region may be empty in the warning, hence the "(none)" text.
void PredefinedAttributeRegions::addPredefinedValues(const std::shared_ptr<Region>& region,
                                                     PredefinedAttribute key) const {
  auto attribute = find(key);
  if (!attribute) {
    try {
      attribute = create(key);
    } catch (const DuplicatedAttributeException& e) {
      // The region exists already; a user's attribute of the same name must not undo that.
      predefinedAttributeRegionsLogger().warning()
          << "Region " << (region ? region->getId() : std::string("(none)"))
          << " gets no predefined attribute value: " << e.what();
      return;
    }
  }
  if (attribute) addPredefinedValue(region, attribute);
}

// Builds the small function table anew for each call, so no state is kept between calls. For many
// regions, addPredefinedValueToRegions avoids this repeated work.
void addPredefinedValue(const std::shared_ptr<Region>& region, const std::shared_ptr<AttributeRegion>& attributeRegion) {
  PredefinedRegionAdder().add(region, attributeRegion);
}

void addPredefinedValueToRegions(const std::vector<std::shared_ptr<Region>>& regions,
                                 const std::shared_ptr<AttributeRegion>& attributeRegion) {
  PredefinedRegionAdder().addToAll(regions, attributeRegion);
}

}  // namespace tavri::ms
