#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace tavri::ms {

class AttributeRegion;
class IStorage;
class Region;

/// Key of an attribute that the system creates and fills in for every new region.
enum class PredefinedAttribute : std::int32_t {
  /// "Date", of value type DATETIME: each region's own time stamp.
  DATE = 0
};

namespace details {
class PredefinedAttributeRegionsImpl;
}

/// Finds or creates the attribute region of a predefined key in a storage and gives regions
/// their predefined values. Copies share one implementation.
class PredefinedAttributeRegions {
public:
  /// An empty storage is the library's assertion.
  explicit PredefinedAttributeRegions(const std::shared_ptr<IStorage>& storage);

  /// The attribute of the key, or empty.
  std::shared_ptr<AttributeRegion> find(PredefinedAttribute key) const;
  /// A new attribute of the key with its fixed flags and colour; DuplicatedAttributeException
  /// when an attribute of its name exists in any letter case. Empty for an unknown key.
  std::shared_ptr<AttributeRegion> create(PredefinedAttribute key) const;
  std::shared_ptr<AttributeRegion> getOrCreate(PredefinedAttribute key) const;
  /// Gives the region its value of the key's attribute, creating the attribute when missing.
  /// When a user's attribute already has the name in other letter case, the region gets no
  /// value and a warning is logged, so that creating regions still works.
  void addPredefinedValues(const std::shared_ptr<Region>& region, PredefinedAttribute key) const;

private:
  std::shared_ptr<details::PredefinedAttributeRegionsImpl> impl_;
};

/// Gives the region its predefined value of the attribute, by the attribute's value type;
/// nothing for a type without predefined values.
void addPredefinedValue(const std::shared_ptr<Region>& region, const std::shared_ptr<AttributeRegion>& attributeRegion);
/// The same for every region of the list, in its order, with the result of addPredefinedValue
/// for one region after the other; the values are written together (setValuesOfRegions). The
/// values are all made before the first is written.
void addPredefinedValueToRegions(const std::vector<std::shared_ptr<Region>>& regions,
                                 const std::shared_ptr<AttributeRegion>& attributeRegion);

}  // namespace tavri::ms
