#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/AbstractRegion.h"
#include "tavri/ms/AttributeValue.h"

namespace tavri::ms {

class AttributeRegion;
class Region;

/// One value of an attribute: its name is the value's text, its children are the regions
/// carrying the value. Membership changes keep the region's meta key of the attribute, the
/// stored link, the outlines of value and attribute and their derived data together.
class AttributeValueRegion : public AbstractRegion {
public:
  /// Finds its attribute as the object whose group holds this one; without one the library's
  /// assertion names parent_.
  AttributeValueRegion(const std::shared_ptr<IStorage>& storage, const std::string& id);

  const std::shared_ptr<AttributeRegion>& getAttributeRegion() const { return parent_; }
  /// The regions carrying this value, one entry per stored link.
  std::vector<std::shared_ptr<Region>> getRegions() const;

  /// Renames, then merges the values of the attribute that now share a name.
  void setName(const std::string& name) override;
  void setStorage(const std::shared_ptr<IStorage>& storage) override;

  /// The name read as the attribute's type; the text "-- invalid --" when it does not parse.
  AttributeValuePtr getValue() const;
  /// Renames the value region to the value's text; needs VALUE_EDITABLE on the attribute
  /// ("Value of attribute <name> cannot be edited.").
  void setValue(const AttributeValuePtr& value);

  bool canAddRegion(const Region& region) const;
  /// Gives the region this value, taking it off its former value of the attribute. False
  /// (and nothing changes) when the attribute's rules refuse the region or the value is being
  /// removed; true also when the region carries this value already.
  bool addRegion(const std::shared_ptr<Region>& region);
  /// The bulk form: the regions leave their former values group by group, then every region
  /// the rules allow is linked and the outline is stored once.
  void addRegions(const std::vector<std::shared_ptr<Region>>& regions);
  /// Takes the value off a region that carries it; nothing for a region that does not.
  void removeRegion(const std::shared_ptr<Region>& region);
  /// Unlinks every region of the list; a region whose key names this value loses the key.
  void removeRegions(const std::vector<std::shared_ptr<Region>>& regions);

  /// Stores the union of the regions' outlines (not while being removed), then the attribute's;
  /// within a bulk change both wait for the outermost change to close.
  void recomputePolygons();
  void addRegionPolygons(const AbstractRegion& region);
  /// "Area" and "Rasters" go from the value and its attribute (not while being removed).
  void invalidateGeometry();
  void removeMeanSpectra();
  /// "Date" of the value and its attribute becomes now (not while being removed).
  void touchDate();
  /// invalidateGeometry, touchDate, removeMeanSpectra.
  void invalidateDerivedData();

  std::vector<std::shared_ptr<AbstractRegion>> getChildren() const override;
  /// The sorted union of the spots of the regions carrying the value, computed on each call.
  SpotList getSpots() const override;
  std::shared_ptr<const SpotList> getSharedSpots() const override;

private:
  std::shared_ptr<AttributeRegion> parent_;
};

using AttributeValueRegionPtr = std::shared_ptr<AttributeValueRegion>;

}  // namespace tavri::ms
