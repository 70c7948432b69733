/*
 * Tests three stages of bringing region attributes into a project: merging the definitions of
 * several sources, reading definitions out of a storage, and carrying an imported region's colour
 * and attribute values over to the region created for it. Small helpers build definitions and
 * values, and one of them flattens definitions to text so that a single matcher compares name,
 * type, colour and flags together. The storage tests work on a project file in a temporary
 * directory; the step tests extend that fixture with two attributes and two nested regions. Steps
 * run through a list that hands each of them the same pair of imported and created region.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeRegionFlag.h"
#include "tavri/ms/AttributeValueNumber.h"
#include "tavri/ms/AttributeValueRegion.h"
#include "tavri/ms/AttributeValueString.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/importer/AddAttributeOfRegion.h"
#include "tavri/ms/importer/AddMetaInformationStep.h"
#include "tavri/ms/importer/NonConflictingAttributes.h"
#include "tavri/ms/importer/PostProcessStepList.h"
#include "tavri/ms/importer/Region.h"
#include "tavri/ms/importer/StorageAttributes.h"
#include "tavri/ms/io/AttributeRegionImport.h"
#include "tavri/ms/io/AttributeRegionValueImport.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace tavri::ms::importer {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::UnorderedElementsAre;
using ValueType = AttributeRegionValueType;

// A fixed set of definitions, as a project source would offer them.
class AttributeMergeSet : public Attributes {
public:
  // Takes the vector by value and moves it in. The definitions themselves stay shared with whoever
  // else holds the pointers.
  explicit AttributeMergeSet(std::vector<std::shared_ptr<io::AttributeRegionImport>> definitions)
      : definitions_(std::move(definitions)) {}
  bool isEmpty() const override { return definitions_.empty(); }
  std::uint64_t size() const override { return definitions_.size(); }
  // Returns a copy of the vector, but its pointers lead to the same definition objects on each
  // call.
  std::vector<std::shared_ptr<io::AttributeRegionImport>> getAttributes() const override { return definitions_; }

private:
  std::vector<std::shared_ptr<io::AttributeRegionImport>> definitions_;
};

// The defaults give a definition with an empty colour and no flags, which reads "Organ:0::0" as
// text. The colour is set even when empty, so such a definition shows nothing between the colons
// instead of the "-" that marks a missing colour.
std::shared_ptr<io::AttributeRegionImport> attributeMergeDefinition(const std::string& name, ValueType type,
                                                                    const std::string& color = "",
                                                                    std::int32_t flags = 0) {
  auto definition = std::make_shared<io::AttributeRegionImport>(name, type);
  definition->setColor(color);
  // Adding 0 changes no bit, so the default argument leaves the flags of a fresh definition as
  // they are.
  definition->addFlag(flags);
  return definition;
}

std::shared_ptr<Attributes> attributeMergeSet(std::vector<std::shared_ptr<io::AttributeRegionImport>> definitions) {
  return std::make_shared<AttributeMergeSet>(std::move(definitions));
}

// "name:type:colour:flags" of every merged definition.
std::vector<std::string> attributeMergeTexts(const Attributes& attributes) {
  std::vector<std::string> texts;
  for (const auto& definition : attributes.getAttributes()) {
    // The type is printed as its integer, STRING as 0 and NUMBER as 1 in the expected texts. A
    // definition without a colour gives "-", one with an empty colour gives an empty field; the
    // two stay distinguishable.
    texts.push_back(definition->getName() + ":" + std::to_string(static_cast<int>(definition->getValueType())) + ":" +
                    definition->getColor().value_or("-") + ":" + std::to_string(definition->getFlags()));
  }
  return texts;
}

// One merge to try: the outer vector holds one set per source, in source order, which matters
// because a later source can override colour and flags. The expected texts may stand in any order.
// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct MergeCase {
  const char* name;
  std::vector<std::vector<std::shared_ptr<io::AttributeRegionImport>>> sets;
  std::vector<std::string> expected;
};

class AttributeMerge : public testing::TestWithParam<MergeCase> {};

TEST_P(AttributeMerge, KeepsNamesWhoseDefinitionsAgreeAndDropsTheOthers) {
  std::vector<std::shared_ptr<Attributes>> sets;
  // Each inner vector becomes a set of its own, pushed in the order of the case, so that "earlier"
  // and "later" source keep their meaning.
  for (const auto& definitions : GetParam().sets) sets.push_back(attributeMergeSet(definitions));
  const NonConflictingAttributes merged(sets);
  // Compared without order, so a change in the order in which merged names are listed does not
  // fail the test.
  EXPECT_THAT(attributeMergeTexts(merged), testing::UnorderedElementsAreArray(GetParam().expected));
  // The size and the empty flag are checked against the same expected list, since callers may ask
  // for them without fetching the definitions.
  EXPECT_EQ(merged.size(), GetParam().expected.size());
  EXPECT_EQ(merged.isEmpty(), GetParam().expected.empty());
}

// In "sameDefinitionTwice" the flags are replaced, not united: INHERITABLE from the first source
// is gone and the 2 of VALUE_EDITABLE remains. In "numberTextNumber" Organ occurs in one source
// only and is kept, so a name missing elsewhere is no conflict.
INSTANTIATE_TEST_SUITE_P(
    Importer, AttributeMerge,
    testing::Values(
        // Sources that are no projects bring empty sets.
        MergeCase{"onlyEmptySets", {{}, {}}, {}},
        // The later source's colour and flags win; type text is 0.
        MergeCase{"sameDefinitionTwice",
                  {{attributeMergeDefinition("Tissue", ValueType::STRING, "#111111", INHERITABLE)},
                   {attributeMergeDefinition("Tissue", ValueType::STRING, "#222222", VALUE_EDITABLE)}},
                  {"Tissue:0:#222222:2"}},
        // A third source agreeing with the first does not bring Grade back.
        MergeCase{"numberTextNumber",
                  {{attributeMergeDefinition("Grade", ValueType::NUMBER), attributeMergeDefinition("Organ", ValueType::STRING)},
                   {attributeMergeDefinition("Grade", ValueType::STRING)},
                   {attributeMergeDefinition("Grade", ValueType::NUMBER)}},
                  {"Organ:0::0"}},
        // The last neighbouring pair differs.
        MergeCase{"numberNumberText",
                  {{attributeMergeDefinition("Grade", ValueType::NUMBER)},
                   {attributeMergeDefinition("Grade", ValueType::NUMBER)},
                   {attributeMergeDefinition("Grade", ValueType::STRING)}},
                  {}},
        // Names are compared exactly: other letter case is another attribute here.
        MergeCase{"caseSensitiveNames",
                  {{attributeMergeDefinition("grade", ValueType::NUMBER)}, {attributeMergeDefinition("Grade", ValueType::STRING)}},
                  {"grade:1::0", "Grade:0::0"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain test may share the name with the parameterised suite, because that one is registered
// with its prefix, as Importer/AttributeMerge.
TEST(AttributeMerge, NullSetIsRefused) {
  // The list holds one null pointer; it is not an empty list, which would be a valid merge of
  // nothing. The call sits in a lambda because the matcher has to invoke it to catch the
  // exception.
  EXPECT_THAT([] { NonConflictingAttributes({nullptr}); },
              testing::ThrowsMessage<std::runtime_error>(HasSubstr("Object set is null.")));
}

// A project file in a temporary directory, built anew for each test. It is the base of the step
// tests too, whose regions use spots 0 and 1.
class StorageAttributesProject : public testing::Test {
protected:
  // Must stay declared before the storage: the storage's initialiser asks it for a path, and
  // members are destroyed in reverse, so the storage is released before the directory goes.
  test::TempDir dir_;
  std::shared_ptr<IStorage> storage_ = test::buildProject(dir_.file("p.tvl"), {100, 200}, {{1, 2}, {3, 4}});
};

TEST_F(StorageAttributesProject, ReadsNameTypeColourAndEveryFlagBit) {
  const auto tissue = storage_->addAttributeRegion(ObjectName("Tissue"), static_cast<std::int32_t>(ValueType::STRING));
  // Clears all 32 bits, so that flags an attribute may get at its creation cannot slip into the
  // expected number.
  tissue->clearFlag(~0);
  // Bit 1 and the sign bit have no named flag; they are copied all the same.
  tissue->setFlag(INHERITABLE | 1 | static_cast<std::int32_t>(0x80000000u));
  tissue->setColor("#123456");
  const auto grade = storage_->addAttributeRegion(ObjectName("Grade"), static_cast<std::int32_t>(ValueType::NUMBER));
  // With its flags cleared and no colour set, Grade is expected as "Grade:1::0": an unset colour
  // comes out of the storage as empty text, not as a missing one.
  grade->clearFlag(~0);

  // Created after both attributes are complete, so the test does not depend on whether later
  // changes would be seen. The flags expected for Tissue are the sign bit with 128 and 1, which as
  // a signed 32-bit number is -2147483519.
  const StorageAttributes attributes(storage_);
  EXPECT_FALSE(attributes.isEmpty());
  EXPECT_EQ(attributes.size(), 2u);
  // In the storage's order, which is not the order of creation.
  EXPECT_THAT(attributeMergeTexts(attributes),
              UnorderedElementsAre("Tissue:0:#123456:" + std::to_string(static_cast<std::int32_t>(0x80000000u | 129u)),
                          "Grade:1::0"));
}

// Shows that the built project starts without attributes, which is also what makes the count of 2
// in the test above exact.
TEST_F(StorageAttributesProject, ProjectWithoutAttributesGivesAnEmptySet) {
  const StorageAttributes attributes(storage_);
  EXPECT_TRUE(attributes.isEmpty());
  EXPECT_THAT(attributes.getAttributes(), IsEmpty());
}

TEST(StorageAttributes, NullStorageIsRefused) {
  EXPECT_THAT([] { StorageAttributes(nullptr); },
              testing::ThrowsMessage<std::runtime_error>(HasSubstr("Object storage is null.")));
}

// An imported region that carries attribute values, as the project source's regions do.
class AttributeMergeRegion : public Region {
public:
  // In this namespace Region means the importer's region, while ms::Region is the one stored in a
  // project. The base gets an empty outline and no children, since the steps under test are driven
  // by name, colour and attribute entries.
  AttributeMergeRegion(const std::string& name, std::vector<std::shared_ptr<io::AttributeRegionValueImport>> entries)
      : Region(name, PolygonSet(), {}), entries_(std::move(entries)) {}
  std::vector<std::shared_ptr<io::AttributeRegionValueImport>> getAttributeEntries() const override { return entries_; }

private:
  std::vector<std::shared_ptr<io::AttributeRegionValueImport>> entries_;
};

// Takes the value through the common pointer type, so one helper serves numbers and texts alike.
std::shared_ptr<io::AttributeRegionValueImport> attributeMergeValue(const std::string& name, AttributeValuePtr value) {
  return std::make_shared<io::AttributeRegionValueImport>(name, std::move(value));
}

// Adds two attributes and two nested regions to the project. The members depend on each other in
// declaration order: the storage of the base first, then the attributes, then the parent, and last
// the child, which is created through the parent.
class PostProcessSteps : public StorageAttributesProject {
protected:
  PostProcessSteps() {
    // Grade is made non-inheritable while Tissue keeps the flags it was created with. The skip
    // test below counts on that difference: a value held by a sub-region blocks its parent for
    // Tissue.
    grade_->clearFlag(INHERITABLE);
    // Both regions start from a known colour, so a test can tell a colour that was replaced from
    // one that was left alone.
    parent_->setColor("#00ff00");
    child_->setColor("#00ff00");
  }

  // The value text the region holds of the attribute, "-" when none.
  static std::string valueOf(const AttributeRegion& attribute, const ms::Region& region) {
    const auto value = attribute.getValueOfRegion(region, false);
    // A null value becomes "-", a text that none of the tests uses as a value.
    return value ? value->getName().toString() : "-";
  }

  // Builds a fresh list on each call, because the list takes ownership of its steps. The attribute
  // step gets a map from name to project attribute; a name that is not in this map, like
  // "Unknown", has no attribute to receive its value.
  PostProcessStepList standardSteps() {
    PostProcessStepList steps;
    steps.add(std::make_unique<AddMetaInformationStep>());
    steps.add(std::make_unique<AddAttributeOfRegion>(
        AttributeRegionsByName{{"Grade", grade_}, {"Tissue", tissue_}}));
    return steps;
  }

  std::shared_ptr<AttributeRegion> grade_ =
      storage_->addAttributeRegion(ObjectName("Grade"), static_cast<std::int32_t>(ValueType::NUMBER));
  std::shared_ptr<AttributeRegion> tissue_ =
      storage_->addAttributeRegion(ObjectName("Tissue"), static_cast<std::int32_t>(ValueType::STRING));
  std::shared_ptr<ms::Region> parent_ = storage_->getRootRegion()->createSubRegion("parent", SpotList({0, 1}));
  // The child shares spot 0 with its parent, which leaves spot 1 to the parent alone.
  std::shared_ptr<ms::Region> child_ = parent_->createSubRegion("child", SpotList({0}));
};

TEST_F(PostProcessSteps, AssignValuesOfKnownAttributesOfTheSameType) {
  // Two entries match a project attribute in name and type. The third names an attribute the
  // project lacks and must be passed over without ending the run.
  const auto imported = std::make_shared<AttributeMergeRegion>(
      "child", std::vector<std::shared_ptr<io::AttributeRegionValueImport>>{
                   attributeMergeValue("Grade", std::make_shared<AttributeValueNumber>("3")),
                   attributeMergeValue("Tissue", std::make_shared<AttributeValueString>("liver")),
                   attributeMergeValue("Unknown", std::make_shared<AttributeValueString>("x"))});
  imported->setColor("#abcdef");
  standardSteps().applyAll(imported, child_);
  EXPECT_EQ(child_->getColor(), "#abcdef");
  EXPECT_EQ(valueOf(*grade_, *child_), "3");
  EXPECT_EQ(valueOf(*tissue_, *child_), "liver");
}

TEST_F(PostProcessSteps, SkipValuesOfAnotherTypeAndInheritableValuesHeldBelowAndKeepAColourWhenNoneIsGiven) {
  // The child went first (sub-regions are processed before their region) and holds Tissue.
  tissue_->setValueOfRegion(child_, std::make_shared<AttributeValueString>("liver"));
  // The two entries are turned down for different reasons. Grade brings a text for a number
  // attribute. Tissue has the right type, but the child below already holds an inheritable value,
  // so "kidney" is not set on the parent.
  const auto imported = std::make_shared<AttributeMergeRegion>(
      "parent", std::vector<std::shared_ptr<io::AttributeRegionValueImport>>{
                    attributeMergeValue("Grade", std::make_shared<AttributeValueString>("high")),
                    attributeMergeValue("Tissue", std::make_shared<AttributeValueString>("kidney"))});
  standardSteps().applyAll(imported, parent_);
  // The imported region was given no colour, so the parent keeps the one from the fixture instead
  // of losing it.
  EXPECT_EQ(parent_->getColor(), "#00ff00");
  EXPECT_EQ(valueOf(*grade_, *parent_), "-");
  EXPECT_EQ(valueOf(*tissue_, *parent_), "-");
  EXPECT_EQ(valueOf(*tissue_, *child_), "liver");
  // The refused text must not be left behind as a value of the attribute either, even though no
  // region refers to it.
  EXPECT_THAT(grade_->getValues(), IsEmpty());
}

// Records the order in which steps run.
class AttributeMergeRecordingStep : public RegionImportPostProcessStep {
public:
  // Keeps a reference to the log, so the log must outlive the step. The test below declares it
  // before the list for this reason.
  AttributeMergeRecordingStep(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
  // Writes step, imported region and created region into one line, for example "first imported
  // child"; exchanged arguments would show as well as a wrong order.
  void apply(const std::shared_ptr<Region>& imported, const std::shared_ptr<ms::Region>& created) override {
    log_.push_back(name_ + " " + imported->getName() + " " + created->getName().toString());
  }

private:
  std::vector<std::string>& log_;
  std::string name_;
};

TEST_F(PostProcessSteps, ListRunsItsStepsInTheOrderAdded) {
  std::vector<std::string> log;
  PostProcessStepList steps;
  steps.add(std::make_unique<AttributeMergeRecordingStep>(log, "first"));
  steps.add(std::make_unique<AttributeMergeRecordingStep>(log, "second"));
  steps.applyAll(std::make_shared<AttributeMergeRegion>("imported", std::vector<std::shared_ptr<io::AttributeRegionValueImport>>{}),
                 child_);
  // The matcher is ordered and complete: a step that ran twice, not at all or too early would fail
  // it.
  EXPECT_THAT(log, ElementsAre("first imported child", "second imported child"));
}

}  // namespace
}  // namespace tavri::ms::importer
