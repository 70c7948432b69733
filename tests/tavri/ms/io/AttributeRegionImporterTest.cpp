/*
 * Checks how attribute definitions are merged into a storage that already holds an attribute. The
 * fixture opens a project in a temporary directory and seeds it, so every test starts from the
 * same state. The import tests hand definitions to an importer, read the conflicts it knows from
 * construction on, run the import and compare the storage, written out as strings, with the
 * expected lines. What the storage already has wins over a definition of the same name. The other
 * tests cover null arguments and lookup by name.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeRegionFlag.h"
#include "tavri/ms/io/AttributeRegionImporter.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/io/RegionExchangeProject.h"
#include "tests/tavri/ms/storage/hdf5/OpenedProject.h"

namespace tavri::ms::io {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::UnorderedElementsAre;

// The target has "pH" (number, colour "#00ff00", flags VALUE_EDITABLE only).
class AttributeRegionImporterTarget : public testing::Test {
protected:
  AttributeRegionImporterTarget() {
    const auto ph = storage_->addAttributeRegion(ObjectName("pH"), 1);
    // Drops the flags the attribute was created with, so that only VALUE_EDITABLE remains and a
    // flag wrongly merged in by an import shows up.
    ph->clearFlag(~0);
    ph->setFlag(VALUE_EDITABLE);
    ph->setColor("#00ff00");
  }

  static AttributeRegionImportPtr definition(const std::string& name, AttributeRegionValueType type,
                                             std::int32_t flags = 0, const std::string& color = "") {
    auto attribute = std::make_shared<AttributeRegionImport>(name, type);
    attribute->addFlag(flags);
    // Without a colour setColor is not called at all; the check for a missing "Color" meta value
    // below depends on that.
    if (!color.empty()) attribute->setColor(color);
    return attribute;
  }
  // "name:type:flags:colour" of every attribute of the target.
  std::vector<std::string> attributes() const {
    std::vector<std::string> found;
    for (const auto& attribute : storage_->getAttributeRegions()) {
      // The seeded attribute gives "pH:1:2:#00ff00", as NUMBER is 1 and VALUE_EDITABLE is 2.
      found.push_back(attribute->getName().toString() + ":" + std::to_string(static_cast<int>(attribute->getValueType())) +
                      ":" + std::to_string(attribute->getFlags()) + ":" + attribute->getColor());
    }
    return found;
  }
  // Also checks the kind of each conflict. EXPECT is needed here, since ASSERT only works in
  // functions returning void.
  static std::vector<std::string> conflictNames(const AttributeRegionImporter& importer) {
    std::vector<std::string> names;
    for (const auto& conflict : importer.getConflicts()) {
      EXPECT_EQ(conflict.getConflictType(), AttributeRegionImportConflictTypes::INCOMPATIBLE_TYPES);
      names.push_back(conflict.getName());
    }
    return names;
  }

  // The order of these members matters: project_ is built from dir_, and storage_ from project_.
  // They are destroyed in reverse, so the directory outlives the project inside it.
  test::TempDir dir_;
  test::RegionExchangeProject project_{dir_.file("p.tvl")};
  std::shared_ptr<IStorage> storage_ = project_.storage;
};

TEST_F(AttributeRegionImporterTarget, ReportsANameOfAnotherTypeAsConflictAndCreatesNothingForIt) {
  AttributeRegionImporter importer(storage_, {definition("pH", AttributeRegionValueType::STRING)});
  EXPECT_THAT(conflictNames(importer), ElementsAre("pH"));
  // A conflict does not make the import throw; the definition is passed over and the stored type,
  // flags and colour stay.
  importer.importAttributes();
  EXPECT_THAT(attributes(), ElementsAre("pH:1:2:#00ff00"));
}

TEST_F(AttributeRegionImporterTarget, ComparesNamesIgnoringCaseAsTheStorageDoes) {
  // Another type: a conflict, not an abort half-way through the import.
  AttributeRegionImporter other(storage_, {definition("Organ", AttributeRegionValueType::STRING),
                                           definition("PH", AttributeRegionValueType::STRING)});
  // "Organ" comes first and has no conflict, so it is imported although "PH" after it is refused.
  EXPECT_THAT(conflictNames(other), ElementsAre("PH"));
  other.importAttributes();
  // The same type: the target's attribute stands for it.
  AttributeRegionImporter same(storage_, {definition("PH", AttributeRegionValueType::NUMBER, INHERITABLE, "#0000ff")});
  EXPECT_TRUE(same.getConflicts().empty());
  same.importAttributes();
  // "Organ" is left from the first importer, with STRING as 0. The second one changed neither the
  // flags nor the colour of "pH", although its definition had others.
  EXPECT_THAT(attributes(), UnorderedElementsAre("pH:1:2:#00ff00", "Organ:0:" + std::to_string(kDefaultAttributeFlags) + ":"));
}

TEST_F(AttributeRegionImporterTarget, CreatesMissingAttributesWithColourAndFlagsOnce) {
  AttributeRegionImporter importer(
      storage_, {definition("pH", AttributeRegionValueType::NUMBER, INHERITABLE, "#0000ff"),
                 definition("Stage", AttributeRegionValueType::NUMBER, VALUE_EDITABLE | INHERITABLE | REGION_VISIBLE, "#123456"),
                 definition("Stage", AttributeRegionValueType::STRING, DELETEABLE, "#654321"),
                 definition("Sampled", AttributeRegionValueType::DATETIME)});
  // The two "Stage" definitions differ in type, yet neither is a conflict, because the storage has
  // no "Stage" at this point. The first one then wins: NUMBER with "#123456".
  EXPECT_TRUE(importer.getConflicts().empty());
  importer.importAttributes();
  // A new attribute starts with the default flags; the definition's flags are added to them.
  const auto expected = {std::string("pH:1:2:#00ff00"),
                         "Stage:1:" + std::to_string(kDefaultAttributeFlags | REGION_VISIBLE) + ":#123456",
                         "Sampled:3:" + std::to_string(kDefaultAttributeFlags) + ":"};
  EXPECT_THAT(attributes(), testing::UnorderedElementsAreArray(expected));
  const auto stage = AttributeRegion::findByName(storage_, "Stage");
  EXPECT_TRUE(stage->hasFlag(VALUE_EDITABLE));
  EXPECT_TRUE(stage->hasFlag(INHERITABLE));
  // The strings compared above cannot tell a missing colour from an empty one, so the meta value
  // is checked itself.
  EXPECT_FALSE(AttributeRegion::findByName(storage_, "Sampled")->hasMetaValue("Color"));
  // A second run finds its own attributes and adds nothing. Nor does a new importer with "stage"
  // in lower case, whose PREDEFINED flag must not reach the existing "Stage".
  importer.importAttributes();
  AttributeRegionImporter again(storage_, std::vector<AttributeRegionImportPtr>{
                                              definition("stage", AttributeRegionValueType::NUMBER, PREDEFINED)});
  again.importAttributes();
  EXPECT_THAT(attributes(), testing::UnorderedElementsAreArray(expected));
}

TEST_F(AttributeRegionImporterTarget, TakesTheDefinitionsOfImportData) {
  auto data = std::make_shared<RegionImportData>();
  data->addAttribute(definition("pH", AttributeRegionValueType::BOOL));
  data->addAttribute(definition("Fixed", AttributeRegionValueType::BOOL));
  AttributeRegionImporter importer(storage_, data);
  EXPECT_THAT(conflictNames(importer), ElementsAre("pH"));
  importer.importAttributes();
  // One is the seeded "pH", the other "Fixed": the conflict does not hold up the other definition.
  EXPECT_EQ(attributes().size(), 2u);
  // The vector type is spelled out because a bare {} would fit the constructor taking import data
  // as well.
  AttributeRegionImporter empty(storage_, std::vector<AttributeRegionImportPtr>{});
  EXPECT_TRUE(empty.getConflicts().empty());
}

TEST_F(AttributeRegionImporterTarget, RefusesNullArguments) {
  // Each message names the argument that was null, which tells the refusals apart.
  const auto nullError = [](const std::string& name) {
    return testing::ThrowsMessage<std::runtime_error>(HasSubstr("Object " + name + " is null."));
  };
  EXPECT_THAT([] { AttributeRegionImporter(nullptr, std::vector<AttributeRegionImportPtr>{}); }, nullError("targetStorage"));
  EXPECT_THAT([] { AttributeRegionImporter(nullptr, std::make_shared<RegionImportData>()); }, nullError("targetStorage"));
  EXPECT_THAT([&] { AttributeRegionImporter(storage_, RegionImportDataPtr()); }, nullError("importData"));
  // This vector has one element, a null pointer, and the constructor already refuses it, before
  // any import is run.
  EXPECT_THAT([&] { AttributeRegionImporter(storage_, std::vector<AttributeRegionImportPtr>{nullptr}); },
              nullError("attributeRegion"));
  EXPECT_THAT([] { AttributeRegionValueImport("pH", nullptr); }, nullError("value_"));
}

TEST_F(AttributeRegionImporterTarget, FindsAttributesByNameInAnyLetterCase) {
  EXPECT_EQ(AttributeRegion::findByNameIgnoringCase(storage_, "PH")->getName().toString(), "pH");
  // findByName compares exactly, so only the other lookup finds "pH" under "PH". Ignoring case
  // still means the whole name: "pH7" does not match.
  EXPECT_EQ(AttributeRegion::findByName(storage_, "PH"), nullptr);
  EXPECT_EQ(AttributeRegion::findByNameIgnoringCase(storage_, "pH7"), nullptr);
}

}  // namespace
}  // namespace tavri::ms::io
