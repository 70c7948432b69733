#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/AttributeRegionFlag.h"
#include "tavri/ms/AttributeRegionValueType.h"
#include "tavri/ms/AttributeValue.h"

namespace tavri::ms {

class AttributeValueRegion;
class Region;

/// A named, typed attribute of regions; its children are its values, each an
/// AttributeValueRegion whose children are the regions carrying that value. A region records
/// its value of the attribute under the meta key "Attributes/" + the attribute's id and is
/// linked to the value in the storage and its region graph; the operations here keep both.
class AttributeRegion : public AbstractRegion {
public:
  /// Reads the flag word from "Flags" (without one: kDefaultAttributeFlags); a "Flags" that is
  /// not a decimal integer fails with the conversion's bad cast.
  AttributeRegion(const std::shared_ptr<IStorage>& storage, const std::string& id);
  AttributeRegion(const AttributeRegion& other);

  /// "Attributes/" + id: the meta key under which a region records its value of this attribute.
  const std::string& getMetaKey() const { return metaKey_; }

  /// The value regions in the storage's order.
  std::vector<std::shared_ptr<AttributeValueRegion>> getValues() const;
  /// The value type, read from the storage once.
  AttributeRegionValueType getValueType() const;
  /// Converts every value into the new type and stores the type (also an unchanged one).
  /// Needs TYPE_EDITABLE ("Attribute <name> cannot be edited.") and, when there are values,
  /// VALUE_EDITABLE. A value that does not parse as the old type fails the change before
  /// anything is written; values that cannot be converted are removed; values that become
  /// equal merge.
  void setValueType(AttributeRegionValueType type);

  std::int32_t getFlags() const;
  /// True when any bit of the argument is set.
  bool hasFlag(std::int32_t flag) const;
  /// Sets the bits and stores the flag word.
  void setFlag(std::int32_t flag);
  void clearFlag(std::int32_t flag);

  /// The region's own value; with inherit, for an INHERITABLE attribute, else the nearest
  /// ancestor's. Empty when there is none.
  std::shared_ptr<AttributeValueRegion> getValueOfRegion(const Region& region, bool inherit) const;
  /// The value region named by the value's text form, created (with a colour from the text)
  /// when missing; empty for an attribute that is being removed.
  std::shared_ptr<AttributeValueRegion> getOrCreateValue(const AttributeValuePtr& value);
  /// Gives the region this value.
  void setValueOfRegion(const std::shared_ptr<Region>& region, const AttributeValuePtr& value);
  /// Gives each region its value, as setValueOfRegion one after the other would, but looks each
  /// value up once and stores each outline and drops each value's derived data once at the end,
  /// not once per region. Regions that carry a value of the attribute already, and every region
  /// of an INHERITABLE attribute (whose rules depend on the values given so far), take the
  /// one-by-one road.
  void setValuesOfRegions(const std::vector<std::pair<std::shared_ptr<Region>, AttributeValuePtr>>& values);
  /// False for an attribute being removed; for an INHERITABLE attribute also when an ancestor
  /// or a region below carries a value of it, so a value sits on one level of each branch.
  bool canAddRegion(const Region& region) const;
  /// Removes the value region from the project; its regions lose the value first.
  void removeValue(const AttributeValueRegion& value);
  /// Merges every later value region into the first one of the same name.
  void mergeDuplicateValues();

  /// Stores the union of the outlines of the value regions not being removed (not while being
  /// removed itself); within a bulk change only when the outermost change closes.
  void recomputePolygons();
  /// Unites the region's outline into this one (not while being removed).
  void addRegionPolygons(const AbstractRegion& region);
  /// Drops the cached "Area" and "Rasters" (not while being removed).
  void invalidateGeometry();
  void removeMeanSpectra();
  /// "Date" becomes now (not while being removed).
  void touchDate();

  std::vector<std::shared_ptr<AbstractRegion>> getChildren() const override;
  /// The sorted union of the spots of every value's regions, computed afresh on each call.
  SpotList getSpots() const override;
  std::shared_ptr<const SpotList> getSharedSpots() const override;

  /// The first attribute of exactly that name, or empty.
  static std::shared_ptr<AttributeRegion> findByName(const std::shared_ptr<IStorage>& storage, const std::string& name);
  /// The first attribute whose name equals the given one in any letter case (as the storage
  /// compares attribute names), or empty.
  static std::shared_ptr<AttributeRegion> findByNameIgnoringCase(const std::shared_ptr<IStorage>& storage,
                                                                 const std::string& name);
  /// The attributes of the values the region carries (by the region graph); with inherit also
  /// the INHERITABLE attributes of its ancestors.
  static std::vector<std::shared_ptr<AttributeRegion>> getAttributesOfRegion(const Region& region, bool inherit);
  /// An attribute name no attribute has in any letter case: the pattern with its last "%i"
  /// replaced by nothing, then by 2, 3, ...; trimmed. Every other character of the pattern,
  /// "%" included, is taken as it is.
  static std::string makeUniqueName(const std::shared_ptr<IStorage>& storage, const std::string& pattern);
  /// False when the region or one of its sub-regions carries or inherits another value of an
  /// INHERITABLE attribute than the new parent, and when the new parent is the region itself
  /// or lies below it.
  static bool canMoveRegion(const Region& region, const Region& newParent);

private:
  std::string metaKey_;
  mutable std::mutex cacheMutex_;  // guards the flags and the type cache; never held while calling out
  std::int32_t flags_ = kDefaultAttributeFlags;
  mutable std::optional<AttributeRegionValueType> valueType_;
};

using AttributeRegionPtr = std::shared_ptr<AttributeRegion>;

}  // namespace tavri::ms
