/*
 * Checks the migration step that turns the tag lists of regions into property regions, on small
 * legacy files built for each test. A test writes a project with tagged regions, applies the step
 * and reads the result back from both ends of the relation: the members stored under a value, and
 * the attributes stored on a region. The helpers open the file anew on each call, so what is
 * compared has gone through the file. Refused input is checked by its exact exception message.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <stdexcept>

#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/Hdf5Exception.h"
#include "tavri/ms/storage/hdf5/TagToPropertyRegionChange.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/Hdf5TestTools.h"
#include "tests/tavri/ms/storage/hdf5/LegacyProject.h"
#include "tests/tavri/ms/storage/hdf5/SchemaTestTools.h"

namespace tavri::ms::storage::hdf5 {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

// The link name of a member as Python's hashlib computes it: Base64 of the MD5 of the path.
std::string tagToPropertyPythonHash(const std::string& path) {
  // The path goes to the shell in single quotes, so it must not contain one itself. The slash of
  // the Base64 alphabet becomes an underscore, since HDF5 reads a slash in a link name as a path
  // separator.
  int status = -1;
  std::string output = test::commandOutput(
      "/usr/bin/python3 -c \"import base64, hashlib, sys; "
      "print(base64.b64encode(hashlib.md5(sys.argv[1].encode()).digest()).decode().replace('/', '_'))\" '" +
          path + "'",
      status);
  EXPECT_EQ(status, 0);
  // Python's print ends the hash with a newline, which is no part of the link name.
  return output.substr(0, output.find('\n'));
}

// One property region of the converted file: name, value regions (name -> members).
struct TagToPropertyAttribute {
  // Group name below /PropertyRegions; it differs from run to run, so tests find an entry by its
  // name instead.
  std::string id;
  std::string name;
  std::string valueId;
  std::map<std::string, std::string> members;  // dataset name -> text
};

// Each test gets its own directory and file. The order is: build and write the legacy project,
// convert it, then inspect it.
class TagToPropertyRegion : public testing::Test {
protected:
  // Returns a builder with three dictionary entries, not yet written: the caller adds its regions
  // and calls write().
  test::LegacyProject project() {
    return test::LegacyProject(fileName_).version(28).tag(1, "N1").tag(2, "N2").tag(3, "N3");
  }
  // The file object lives only for this call, so the helpers that follow open the file themselves.
  // An exception of the step passes through to the caller.
  void convert() {
    HDF5File file(fileName_, false);
    EXPECT_TRUE(TagToPropertyRegionChange().apply(file).success);
  }
  // Reads all property regions back and, on the way, checks what they have in common: the type
  // tags, value type 2 and a single value named "true". Tests then compare only names, ids and
  // members.
  std::vector<TagToPropertyAttribute> attributes() {
    HDF5File file(fileName_, false);
    std::vector<TagToPropertyAttribute> result;
    const Hdf5Path collection("/PropertyRegions");
    for (const auto& id : file.getChildGroups(collection)) {
      const Hdf5Path attribute = collection.append(id);
      TagToPropertyAttribute entry{id.toString(), file.getTag(attribute, "name"), "", {}};
      EXPECT_EQ(file.getTag(attribute, "type"), "PropertyRegion");
      // Starts at 0, so a read that leaves it untouched cannot pass for the expected 2.
      std::int32_t valueType = 0;
      file.readValue(attribute.append("ValueType"), valueType);
      EXPECT_EQ(valueType, 2);
      const auto values = file.getChildGroups(attribute);
      EXPECT_EQ(values.size(), 1u);
      entry.valueId = values.front().toString();
      const Hdf5Path value = attribute.append(values.front());
      EXPECT_EQ(file.getTag(value, "name"), "true");
      EXPECT_EQ(file.getTag(value, "type"), "PropertyValueRegion");
      for (const auto& member : file.getChildElements(value.append("Regions"))) {
        entry.members[member.toString()] = file.getString(value.append("Regions").append(member));
      }
      result.push_back(entry);
    }
    return result;
  }
  // The result refers into the passed vector, which must outlive it. A missing name throws and so
  // fails the test, instead of handing back an empty entry.
  const TagToPropertyAttribute& named(const std::vector<TagToPropertyAttribute>& all, const std::string& name) {
    for (const auto& entry : all) {
      if (entry.name == name) return entry;
    }
    throw std::runtime_error("no attribute " + name);
  }
  // "PropertyRegions/<id>" attributes of a region with their values.
  std::map<std::string, std::string> links(const std::string& region) {
    HDF5File file(fileName_, false);
    std::map<std::string, std::string> result;
    for (const auto& tag : file.getTags(Hdf5Path(region))) {
      // rfind with position 0 matches at the start only, so this is a prefix test. Other
      // attributes of the region, such as "Tags", are left out.
      if (tag.rfind("PropertyRegions/", 0) == 0) result[tag] = file.getTag(Hdf5Path(region), tag);
    }
    return result;
  }

  // Must stay declared before the file name, whose initializer uses it.
  test::TempDir dir_;
  const std::string fileName_ = dir_.file("p.tvl");
};

TEST_F(TagToPropertyRegion, WithoutDictionaryNothingChanges) {
  test::LegacyProject(fileName_).version(28).region("/Regions", "A", "A", {0}, "1").write();
  // Layout and root attributes are dumped separately, and both must come out the same after the
  // step. The region does carry tag 1, so it is the absent dictionary alone that keeps the step
  // from acting.
  const std::string before = test::dumpProjectLayout(dir_.path().string(), fileName_);
  const std::string rootBefore = test::dumpAttributes(dir_.path().string(), fileName_, "/");
  convert();
  EXPECT_EQ(test::dumpProjectLayout(dir_.path().string(), fileName_), before);
  EXPECT_EQ(test::dumpAttributes(dir_.path().string(), fileName_, "/"), rootBefore);
}

TEST_F(TagToPropertyRegion, TagsBecomeYesNoAttributesNotRepeatedBelow) {
  // B repeats tag 2 of its parent A. Membership of A covers B too, so B gets neither a member
  // entry nor a link.
  project().region("/Regions", "A", "A", {0, 1}, "1,2").region("/Regions/A", "B", "B", {1}, "2").write();
  convert();
  const auto all = attributes();
  ASSERT_EQ(all.size(), 2u);  // N3 is carried by no region
  const auto& n1 = named(all, "N1");
  const auto& n2 = named(all, "N2");
  const std::string hashA = tagToPropertyPythonHash("/Regions/A");
  EXPECT_THAT(n1.members, ElementsAre(std::make_pair(hashA, std::string("/Regions/A"))));
  EXPECT_THAT(n2.members, ElementsAre(std::make_pair(hashA, std::string("/Regions/A"))));
  EXPECT_THAT(links("/Regions/A"),
              UnorderedElementsAre(
                  std::make_pair("PropertyRegions/" + n1.id, "/PropertyRegions/" + n1.id + "/" + n1.valueId),
                  std::make_pair("PropertyRegions/" + n2.id, "/PropertyRegions/" + n2.id + "/" + n2.valueId)));
  EXPECT_THAT(links("/Regions/A/B"), IsEmpty());
  // The old attribute stays.
  HDF5File file(fileName_, false);
  EXPECT_EQ(file.getTag(Hdf5Path("/Regions/A"), "Tags"), "1,2");
  // 36 characters is the length of a UUID in text form: 32 hex digits and 4 hyphens.
  EXPECT_EQ(n1.id.size(), 36u);
  EXPECT_EQ(n1.valueId.size(), 36u);
}

TEST_F(TagToPropertyRegion, SiblingsShareTheValueAndRepeatsCountOnce) {
  // A names tag 2 twice but must be linked once. C also has tag 2 and joins the same value. D's
  // tag 1 is not on its parent C, so D is recorded itself, under the hash of its full path.
  project()
      .region("/Regions", "A", "A", {0}, "2,2")
      .region("/Regions", "C", "C", {1}, "2")
      .region("/Regions/C", "D", "D", {1}, "1")
      .write();
  convert();
  const auto all = attributes();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_THAT(named(all, "N2").members,
              UnorderedElementsAre(std::make_pair(tagToPropertyPythonHash("/Regions/A"), std::string("/Regions/A")),
                                   std::make_pair(tagToPropertyPythonHash("/Regions/C"), std::string("/Regions/C"))));
  EXPECT_THAT(named(all, "N1").members,
              ElementsAre(std::make_pair(tagToPropertyPythonHash("/Regions/C/D"), std::string("/Regions/C/D"))));
  EXPECT_EQ(links("/Regions/A").size(), 1u);
}

TEST_F(TagToPropertyRegion, UnknownTagIdsAreSkippedWithAWarning) {
  // A trailing comma leaves an empty piece, which names no tag.
  project().region("/Regions", "A", "A", {0}, "7,1,").write();
  // Capturing starts before the step runs. The exact match below also shows that the empty piece
  // after the last comma causes no message of its own.
  test::LogCapture log;
  convert();
  const auto all = attributes();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all.front().name, "N1");
  EXPECT_EQ(links("/Regions/A").size(), 1u);
  EXPECT_THAT(log.messages("Migration"),
              testing::ElementsAre(
                  "Region /Regions/A carries the tag id \"7\", which the tag dictionary does not hold; the tag is "
                  "skipped"));
}

// Anything but tag ids would turn into names of values: the step refuses the project instead.
TEST_F(TagToPropertyRegion, ATagListOfOtherTextsIsRefused) {
  for (const std::string tags : {"1,x", "1/true", "-1", " 1", "1.0"}) {
    // Each text gets a newly written project. When the step throws, unwinding destroys the file
    // object in convert(), so the next round can write the file again.
    project().region("/Regions", "A", "A", {0}, tags).write();
    EXPECT_THAT([&] { convert(); }, testing::ThrowsMessage<Hdf5Exception>(testing::StrEq(
                                        "Region /Regions/A: its tag list \"" + tags + "\" is not a list of numbers")))
        << tags;
  }
}

TEST_F(TagToPropertyRegion, IdsAreNewEachRunTheStructureIsNot) {
  project().region("/Regions", "A", "A", {0}, "1").write();
  const std::string original = test::readFileBytes(fileName_);
  convert();
  const auto first = attributes();
  // The temporary stream is closed at the end of this statement, so the original bytes are
  // completely on disk before the second conversion opens the file.
  std::ofstream(fileName_, std::ios::binary | std::ios::trunc) << original;
  convert();
  const auto second = attributes();
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_NE(first.front().id, second.front().id);
  EXPECT_NE(first.front().valueId, second.front().valueId);
  // Members compare equal across runs because their names derive from the region paths, not from
  // the new ids.
  EXPECT_EQ(first.front().members, second.front().members);
}

TEST_F(TagToPropertyRegion, ADictionaryWithoutRegionTagsOnlyCreatesTheCollection) {
  project().region("/Regions", "A", "A", {0}).write();
  convert();
  // An empty list alone would not show that the collection was created, hence the separate check
  // for the group below.
  EXPECT_THAT(attributes(), IsEmpty());
  HDF5File file(fileName_, false);
  EXPECT_TRUE(file.hasElement(Hdf5Path("/PropertyRegions")));
}

TEST_F(TagToPropertyRegion, AnUnreadableDictionaryStopsTheStepNamingIt) {
  project().region("/Regions", "A", "A", {0}, "1").write();
  // The step runs on this already open file rather than through convert(), so the same object can
  // damage the dictionary first and afterwards show that nothing was created.
  HDF5File file(fileName_, false);
  file.setTag(Hdf5Path("/"), "TagDictionary", "not an archive");
  EXPECT_THAT([&] { TagToPropertyRegionChange().apply(file); },
              testing::ThrowsMessage<Hdf5Exception>(
                  testing::StrEq("Attribute TagDictionary of / cannot be read: input stream error")));
  EXPECT_FALSE(file.hasElement(Hdf5Path("/PropertyRegions"))) << "stopped before the first write";
}

}  // namespace
}  // namespace tavri::ms::storage::hdf5
