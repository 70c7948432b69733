#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tavri/ms/Bookmark.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/LdaModel.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/StructuralSvmModel.h"
#include "tavri/ms/SvmModel.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/OpenedProject.h"

namespace tavri::test {

/// A project on a 3 × 2 raster with the regions "tumour" (id "r7x1y2z9w5", spots 0 and 1;
/// its id holds the digits 7, 1, 2, 9, 5) with "inner" (id "inner", spot 0) below it, and
/// "control" (id "c2", spots 2 and 3). "Stage" (id "stage") is a number attribute whose value
/// "3" (id "three") is on tumour. Results are added through the storage.
class StoredObjectsFixture : public testing::Test {
protected:
  StoredObjectsFixture();

  template <typename Kind = ms::StorageObject>
  std::shared_ptr<Kind> get(const std::string& id) const {
    return std::dynamic_pointer_cast<Kind>(storage_->getObject(id));
  }
  std::shared_ptr<ms::MzRange> addMzRange(const std::string& name);
  std::shared_ptr<ms::Bookmark> addBookmark(const std::string& name);
  std::shared_ptr<ms::LdaModel> addLdaModel(const std::string& name);
  std::shared_ptr<ms::SvmModel> addSvmModel(const std::string& name);
  std::shared_ptr<ms::StructuralSvmModel> addStructuralSvmModel(const std::string& name);
  /// A binary part of a new SVM model.
  std::shared_ptr<ms::StorageObject> addBinarySvmModel(const std::string& name);

  TempDir dir_;
  OpenedProject project_;
  std::shared_ptr<ms::IStorage> storage_;
};

}  // namespace tavri::test
