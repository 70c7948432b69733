#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeValueRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Region.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/OpenedProject.h"

namespace tavri::test {

/// A project of region trees, written in code on a 3 × 2 raster:
///   Root > Tissue > Tumour > Core, and Stroma beside Tumour below Tissue.
/// Attributes in storage order: "Date" (predefined, every region has its own), "Grade"
/// (Text, inheritable: "I" on Tumour, so Core inherits it, "II" on Stroma), "Size" (Number:
/// "12.5" on Core), "Reviewed" (true / false without DELETEABLE: "true" on Tumour, "false" on
/// Stroma). Grade and Size are shown as regions (REGION_VISIBLE).
class RegionTreeProject {
public:
  RegionTreeProject();

  /// The value region of the attribute with that name; null when there is none.
  static ms::AttributeValueRegionPtr valueNamed(const ms::AttributeRegion& attribute, const std::string& name);
  /// The attributes in the project's order.
  std::vector<ms::AttributeRegionPtr> attributes() const { return storage->getAttributeRegions(); }
  /// Gives the region the value typed as text.
  void setValue(const ms::AttributeRegionPtr& attribute, const ms::RegionPtr& region, const std::string& text) const;

  TempDir dir;
  OpenedProject project;
  std::shared_ptr<ms::IStorage> storage;
  ms::RegionPtr root;
  ms::RegionPtr tissue;
  ms::RegionPtr tumour;
  ms::RegionPtr core;
  ms::RegionPtr stroma;
  ms::AttributeRegionPtr date;
  ms::AttributeRegionPtr grade;
  ms::AttributeRegionPtr size;
  ms::AttributeRegionPtr reviewed;
};

}  // namespace tavri::test
