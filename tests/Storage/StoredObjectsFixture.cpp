/*
 * Writes a fresh project file into a temporary folder for each test, opens it and adds small
 * result objects to it on request. The constructor keeps the opened project's storage, and the add
 * functions work on that same storage afterwards. They take the name from the test and fill the
 * rest with small constant values.
 */
#include "tests/Storage/StoredObjectsFixture.h"

#include <boost/numeric/interval.hpp>

#include "tavri/ms/AttributeRegionFlag.h"
#include "tavri/ms/BinarySvmModel.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/StorageMatrix.h"
#include "tests/tavri/ms/storage/hdf5/TestProject.h"

namespace tavri::test {

StoredObjectsFixture::StoredObjectsFixture() {
  // A region's parent is given as a path, so "Regions/r7x1y2z9w5" puts inner below tumour instead
  // of beside it. The regions cover spots 0 to 3 of the six.
  const std::string file = TestProject(dir_.file("objects.tvl"))
                               .spots(3, 2)
                               .region("Regions", "r7x1y2z9w5", "tumour", {0, 1})
                               .region("Regions/r7x1y2z9w5", "inner", "inner", {0})
                               .region("Regions", "c2", "control", {2, 3})
                               .attribute("stage", "Stage", 1)
                               .attributeFlags("stage", ms::kDefaultAttributeFlags)
                               .attributeValue("stage", "three", "3", {"r7x1y2z9w5"})
                               .write();
  project_ = openProject(file);
  storage_ = project_.storage;
}

std::shared_ptr<ms::MzRange> StoredObjectsFixture::addMzRange(const std::string& name) {
  return storage_->addMzRange({{100, 101}}, ms::ObjectName(name));
}

std::shared_ptr<ms::Bookmark> StoredObjectsFixture::addBookmark(const std::string& name) {
  return storage_->addBookmark(ms::ObjectName(name), {}, {});
}

std::shared_ptr<ms::LdaModel> StoredObjectsFixture::addLdaModel(const std::string& name) {
  // The second matrix has no rows but still three columns, the same width as the first.
  return storage_->addLdaModel(ms::ObjectName(name), {1, 2}, ms::StorageMatrix(2, 3, 0.0), ms::StorageMatrix(0, 3), {}, {},
                               {}, 1, nullptr, nullptr);
}

std::shared_ptr<ms::SvmModel> StoredObjectsFixture::addSvmModel(const std::string& name) {
  return storage_->addSvmModel(ms::ObjectName(name), {0, 1}, ms::StorageMatrix(2, 2, 0.0), ms::StorageMatrix(), {}, {7},
                               {{1, 2}}, 1, nullptr);
}

std::shared_ptr<ms::StructuralSvmModel> StoredObjectsFixture::addStructuralSvmModel(const std::string& name) {
  return ms::storage::hdf5::HDF5StorageTestAccess::addStructuralSvmModel(*project_.storage, name, {0.125, 0.25},
                                                                         {1.1, 2.2}, {{5, 6}});
}

std::shared_ptr<ms::StorageObject> StoredObjectsFixture::addBinarySvmModel(const std::string& name) {
  // The binary model needs an existing SVM model as its owner, so one is added first. A call with
  // "m" therefore leaves two new objects, "m owner" and "m", which matters to tests that count
  // objects.
  const auto model = addSvmModel(name + " owner");
  return storage_->addBinarySvmModel(*model, ms::ObjectName(name), {0.5, -0.5}, ms::StorageMatrix(2, 3, 0.0), 0.25, 1.5, 0);
}

}  // namespace tavri::test
