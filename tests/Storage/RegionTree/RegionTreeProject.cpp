/*
 * Writes a small project file into a temporary folder, opens it and fills its storage with nested
 * regions and typed attributes for tests to read through public members. Regions come first,
 * because each attribute value is set on a region that must already exist.
 */
#include "tests/Storage/RegionTree/RegionTreeProject.h"

#include "tavri/ms/AttributeRegionPredefined.h"
#include "tavri/ms/AttributeValueFactory.h"
#include "tavri/ms/ObjectName.h"
#include "tests/tavri/ms/storage/hdf5/TestProject.h"

namespace tavri::test {

RegionTreeProject::RegionTreeProject() {
  project = openProject(TestProject(dir.file("regions.tvl")).spots(3, 2).write());
  storage = project.storage;
  root = storage->getRootRegion();
  root->setName("Root");
  // Each child's list lies within its parent's: {0, 1} and {3, 4} are parts of Tissue's {0, 1, 2,
  // 3, 4}, and {0} is part of {0, 1}. Number 2 belongs to neither Tumour nor Stroma.
  tissue = root->createSubRegion("Tissue", {0, 1, 2, 3, 4});
  tumour = tissue->createSubRegion("Tumour", {0, 1});
  core = tumour->createSubRegion("Core", {0});
  stroma = tissue->createSubRegion("Stroma", {3, 4});
  date = ms::PredefinedAttributeRegions(storage).find(ms::PredefinedAttribute::DATE);

  grade = storage->addAttributeRegion(ms::ObjectName("Grade"), static_cast<std::int32_t>(ms::AttributeRegionValueType::STRING));
  grade->setFlag(ms::REGION_VISIBLE);
  setValue(grade, tumour, "I");
  setValue(grade, stroma, "II");
  size = storage->addAttributeRegion(ms::ObjectName("Size"), static_cast<std::int32_t>(ms::AttributeRegionValueType::NUMBER));
  size->setFlag(ms::REGION_VISIBLE);
  setValue(size, core, "12.5");
  reviewed =
      storage->addAttributeRegion(ms::ObjectName("Reviewed"), static_cast<std::int32_t>(ms::AttributeRegionValueType::BOOL));
  reviewed->clearFlag(ms::DELETEABLE);
  setValue(reviewed, tumour, "true");
  setValue(reviewed, stroma, "false");
}

ms::AttributeValueRegionPtr RegionTreeProject::valueNamed(const ms::AttributeRegion& attribute,
                                                          const std::string& name) {
  for (const auto& value : attribute.getValues()) {
    // Names must match exactly, including case, and the first match wins.
    if (value->getName().toString() == name) return value;
  }
  return nullptr;
}

void RegionTreeProject::setValue(const ms::AttributeRegionPtr& attribute, const ms::RegionPtr& region,
                                 const std::string& text) const {
  // The attribute's own type decides how the text is read, so one call serves "I", "12.5" and
  // "true".
  attribute->setValueOfRegion(region, ms::createAttributeValue(attribute->getValueType(), text));
}

}  // namespace tavri::test
