#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Region.h"
#include "tests/support/TempDir.h"

namespace tavri::test {

/// A project on six spots: Root > Tissue > Tumour > Core, and Stroma below Tissue. Its
/// attributes: the predefined "Date" (no DELETEABLE, NAME_EDITABLE, TYPE_EDITABLE), "Grade"
/// (Text, INHERITABLE; "I" on Tumour, "II" on Stroma), "Size" (Number; 12 on Core), "Reviewed"
/// (true / false; true on Tissue); Size and Reviewed are not inheritable. The storage keeps its attributes by
/// id, so their order there is random; a stored column order puts them in the order above.
class AttributeTestProject : public testing::Test {
protected:
  /// Without the ordered columns the storage's own (random) order holds.
  explicit AttributeTestProject(bool orderedColumns = true);

  /// Another Text attribute with the default flags.
  std::shared_ptr<ms::AttributeRegion> addAttribute(const std::string& name);
  std::vector<std::string> attributeNames() const;
  /// Stores the column order Date, Grade, Size, Reviewed (visual indexes 1 to 4).
  void storeColumnOrder();

  TempDir dir_;
  std::shared_ptr<ms::IStorage> storage_;
  std::shared_ptr<ms::Region> root_, tissue_, tumour_, core_, stroma_;
  std::shared_ptr<ms::AttributeRegion> date_, grade_, size_, reviewed_;
};

}  // namespace tavri::test
