/*
 * Builds the small project that the attribute tests share, in a file inside the fixture's
 * temporary directory. The constructor creates the regions first, because the attribute values are
 * set on them, then the attributes with their flags and values, and last, if asked, the column
 * order. That order goes into the project's meta information, where it is kept by attribute id.
 */
#include "tests/Storage/Attributes/AttributeTestProject.h"

#include "tavri/ms/AttributeRegionFlag.h"
#include "tavri/ms/AttributeValueFactory.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/SpotList.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace tavri::test {

using ms::AttributeRegionValueType;

// dir_ is declared before storage_, so it already exists when the file path is asked for here. It
// is also destroyed after the fixture's hold on the storage. The data are six spots with two
// values each.
AttributeTestProject::AttributeTestProject(bool orderedColumns)
    : storage_(buildProject(dir_.file("attributes.tvl"), {100, 101}, std::vector<std::vector<float>>(6, {1, 2}))) {
  root_ = storage_->getRootRegion();
  root_->setName("Root");
  tissue_ = root_->createSubRegion("Tissue", ms::SpotList({0, 1, 2, 3, 4}));
  tumour_ = tissue_->createSubRegion("Tumour", ms::SpotList({0, 1, 2}));
  core_ = tumour_->createSubRegion("Core", ms::SpotList({0}));
  stroma_ = tissue_->createSubRegion("Stroma", ms::SpotList({3, 4}));
  // Date is not added here: a new project already has it, so it is looked up by name.
  date_ = ms::AttributeRegion::findByName(storage_, "Date");
  grade_ = storage_->addAttributeRegion(ms::ObjectName("Grade"), static_cast<int>(AttributeRegionValueType::STRING));
  // The flag is set or cleared outright on the three added attributes, so the tests don't depend
  // on its default.
  grade_->setFlag(ms::INHERITABLE);
  grade_->setValueOfRegion(tumour_, ms::createAttributeValue(AttributeRegionValueType::STRING, "I"));
  grade_->setValueOfRegion(stroma_, ms::createAttributeValue(AttributeRegionValueType::STRING, "II"));
  size_ = storage_->addAttributeRegion(ms::ObjectName("Size"), static_cast<int>(AttributeRegionValueType::NUMBER));
  size_->clearFlag(ms::INHERITABLE);
  size_->setValueOfRegion(core_, ms::createAttributeValue(AttributeRegionValueType::NUMBER, "12"));
  reviewed_ = storage_->addAttributeRegion(ms::ObjectName("Reviewed"), static_cast<int>(AttributeRegionValueType::BOOL));
  reviewed_->clearFlag(ms::INHERITABLE);
  reviewed_->setValueOfRegion(tissue_, ms::createAttributeValue(AttributeRegionValueType::BOOL, "true"));
  if (orderedColumns) storeColumnOrder();
}

void AttributeTestProject::storeColumnOrder() {
  // This is a local copy; the new entries reach the storage through the setter after the loop.
  auto meta = storage_->getGlobalMetaInformation();
  int position = 1;
  for (const auto& attribute : {date_, grade_, size_, reviewed_}) {
    meta.setValue("PropertyOrderSupervisor/" + attribute->getId() + "/VisualIndex", std::to_string(position++));
  }
  storage_->setGlobalMetaInformation(meta);
}

std::shared_ptr<ms::AttributeRegion> AttributeTestProject::addAttribute(const std::string& name) {
  return storage_->addAttributeRegion(ms::ObjectName(name), static_cast<int>(AttributeRegionValueType::STRING));
}

// The names come in the storage's order, which is not the stored column order.
std::vector<std::string> AttributeTestProject::attributeNames() const {
  std::vector<std::string> names;
  for (const auto& attribute : storage_->getAttributeRegions()) names.push_back(attribute->getName().toString());
  return names;
}

}  // namespace tavri::test
