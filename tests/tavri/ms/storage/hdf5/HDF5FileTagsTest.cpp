/*
 * Checks how HDF5File stores strings and tags, and what its group walk and write logs report.
 * Strings are datasets, while tags are string attributes on groups or datasets; a value that is
 * too long or looks like a link moves to a dataset under the root, and the attribute keeps a link
 * to it. Several tests first write a file, close it, and add attributes through h5py or HDF5's C
 * interface that HDF5File would not write itself. They then reopen the file and compare single
 * reads, getTagValues and walkGroups, which have to agree.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <hdf5.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/Hdf5Exception.h"
#include "tavri/ms/storage/hdf5/Hdf5Names.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/Hdf5TestTools.h"

namespace tavri::ms::storage::hdf5 {
namespace {

using testing::StartsWith;

class HDF5FileTags : public testing::Test {
protected:
  std::string path() const { return dir_.file("tags.tvl"); }
  // Runs a Python program with the file's path as sys.argv[1] and returns what it prints. Callers
  // let their HDF5File go first, since the program opens the same file.
  std::string h5py(const std::string& program) const { return test::runH5py(dir_.path().string(), program, path()); }

  test::TempDir dir_;
};

TEST_F(HDF5FileTags, StringsAreFixedLengthAndLoseOneTrailingNul) {
  {
    HDF5File file(path(), true);
    // Seven ASCII bytes and a two-byte letter make 9 bytes, the type size that h5py reports below.
    // The type has no extra byte for a terminator.
    file.setString(Hdf5Path("plain"), "Gewebe \xC3\xBC");
    // The length is given explicitly because a string built from the literal alone would end at
    // the first NUL.
    file.setString(Hdf5Path("nul"), std::string("ab\0", 3));
    file.setString(Hdf5Path("nuls"), std::string("ab\0\0", 4));
    EXPECT_EQ(file.getString(Hdf5Path("plain")), "Gewebe \xC3\xBC");
    EXPECT_EQ(file.getString(Hdf5Path("nul")), "ab");
    EXPECT_EQ(file.getString(Hdf5Path("nuls")), std::string("ab\0", 3)) << "only one NUL is dropped";
    // An empty string would need a type of size zero, which HDF5 refuses. The call fails before a
    // dataset comes into being.
    EXPECT_EQ(test::errorOf([&] { file.setString(Hdf5Path("empty"), ""); }),
              "HDF5File::setString : Unable to set string size/empty");
    EXPECT_FALSE(file.hasElement(Hdf5Path("empty")));
    EXPECT_THAT(test::errorOf([&] { file.getString(Hdf5Path("nope")); }),
                StartsWith("HDF5File::getString : Cannot open dataset /nope"));
  }
  // Type size exactly the byte length, NUL-terminated, one element, contiguous.
  EXPECT_EQ(h5py("d = h5py.File(sys.argv[1], 'r')['plain']\n"
                 "t = d.id.get_type()\n"
                 "print(d.shape, t.get_size(), t.get_strpad() == h5py.h5t.STR_NULLTERM, t.is_variable_str(), d.chunks)\n"),
            "(1,) 9 True False None\n");
}

// Strings and tags of many lengths in turn, more than a few of each, each read back exactly as
// long as it was written; a string written again under its name is replaced in place.
TEST_F(HDF5FileTags, StringsAndTagsOfManyLengthsInTurnKeepTheirOwnLengths) {
  HDF5File file(path(), true);
  const Hdf5Path group("g");
  file.createGroup(group);
  std::vector<std::size_t> lengths;
  for (std::size_t round = 0; round < 3; ++round) {
    // Lengths run 1 to 12, then 12 to 1, then 1 to 12 again, 36 in all. Each length thus follows
    // both a shorter and a longer one, and equal lengths meet where the rounds join.
    for (std::size_t length = 1; length <= 12; ++length) lengths.push_back(round == 1 ? 13 - length : length);
  }
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    const std::string text(lengths[i], static_cast<char>('a' + i % 26));
    const Hdf5Id name("s" + std::to_string(i));
    file.setString(group.append(name), text);
    // The tag is one byte longer than the string written just before it, so a length carried over
    // from one call to the next would show.
    file.setTag(group, "t" + std::to_string(i), text + "!");
    SCOPED_TRACE(i);
    EXPECT_EQ(file.getString(group.append(name)), text);
    EXPECT_EQ(file.getTag(group, "t" + std::to_string(i)), text + "!");
  }
  // A second pass after all the writes shows that later strings did not disturb earlier ones.
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    EXPECT_EQ(file.getString(group.append(Hdf5Id("s" + std::to_string(i)))),
              std::string(lengths[i], static_cast<char>('a' + i % 26)));
  }
  // The new text has the same length as the old one, a single byte.
  file.setString(group.append(Hdf5Id("s0")), "z");
  EXPECT_EQ(file.getString(group.append(Hdf5Id("s0"))), "z");
  // Still 36: writing s0 again added no dataset, and the tags are attributes and do not count.
  EXPECT_EQ(file.getChildDatasets(group).size(), lengths.size());
}

TEST_F(HDF5FileTags, TheStringsOfAGroupAreItsDataSetsInNameOrder) {
  HDF5File file(path(), true);
  const Hdf5Path links("links");
  file.createGroup(links);
  EXPECT_TRUE(file.getStrings(links).empty());
  // Written in reverse, so that the order expected below can come from the names and not from the
  // order of writing.
  file.setString(links.append(Hdf5Id("b")), "second");
  file.setString(links.append(Hdf5Id("a")), std::string("first\0", 6));
  file.createGroup(links.append(Hdf5Id("folder")));
  const std::vector<std::pair<Hdf5Id, std::string>> expected = {{Hdf5Id("a"), "first"}, {Hdf5Id("b"), "second"}};
  EXPECT_EQ(file.getStrings(links), expected) << "groups are no strings; one trailing NUL is dropped";
  EXPECT_THAT(test::errorOf([&] { file.getStrings(Hdf5Path("nope")); }),
              StartsWith("HDF5File::getStrings : Cannot open group /nope"));

  // A name that tells its text is taken at its word; the others are read.
  const auto known = [](const std::string& name) -> std::optional<std::string> {
    // The answer for "folder" shows that the name alone decides: it is listed with its told text
    // although it is a group. Likewise "b" yields "told b" and not its stored "second".
    if (name == "b" || name == "folder") return "told " + name;
    return std::nullopt;
  };
  const std::vector<std::pair<Hdf5Id, std::string>> told = {
      {Hdf5Id("a"), "first"}, {Hdf5Id("b"), "told b"}, {Hdf5Id("folder"), "told folder"}};
  EXPECT_EQ(file.getStrings(links, known), told);
}

TEST_F(HDF5FileTags, TagsAreStringAttributesOnGroupsAndDatasets) {
  HDF5File file(path(), true);
  const Hdf5Path group("Regions");
  file.createGroup(group);
  file.writeValue(Hdf5Path("Regions/Version"), std::uint64_t{32});
  file.setTag(group, kType, kRegion);
  file.setTag(group, kName, "Regions");
  // A slash is allowed in a tag's name, since attribute names are not paths.
  file.setTag(group, "Tool/Name", "Segmentation");
  file.setTag(Hdf5Path("Regions/Version"), "unit", "none");
  EXPECT_EQ(file.getTag(group, kType), "Region");
  EXPECT_EQ(file.getTag(group, "Tool/Name"), "Segmentation");
  EXPECT_EQ(file.getTag(Hdf5Path("Regions/Version"), "unit"), "none");
  // The order is by byte value, so the capital T comes before the small letters.
  EXPECT_EQ(file.getTags(group), (std::vector<std::string>{"Tool/Name", "name", "type"}));
  EXPECT_TRUE(file.hasTag(group, kName));
  EXPECT_FALSE(file.hasTag(group, "Color"));
  // A missing tag reads as empty without an error, whereas a missing object throws, as checked
  // further down.
  EXPECT_EQ(file.getTag(group, "Color"), "");

  file.setTag(group, kName, "Renamed");
  EXPECT_EQ(file.getAttribute(group, kName), "Renamed");
  // Setting an empty value removes the tag, so a reader cannot tell an emptied tag from one that
  // was never set.
  file.setTag(group, kName, "");
  EXPECT_FALSE(file.hasTag(group, kName)) << "an empty value is never stored";
  EXPECT_EQ(file.getAttribute(group, kName), "");
  file.removeTag(group, "Tool/Name");
  EXPECT_EQ(file.getTags(group), std::vector<std::string>{"type"});

  // Removing is stricter than reading: a tag that is already gone is an error.
  EXPECT_EQ(test::errorOf([&] { file.removeTag(group, "Tool/Name"); }), "HDF5File::removeTag : Cannot remove attribute /Regions");
  EXPECT_EQ(test::errorOf([&] { file.getAttribute(Hdf5Path("nope"), kName); }), "HDF5File::getAttribute : Cannot open dataset /nope");
  // The message names getAttribute because that is where getTag's reading fails.
  EXPECT_EQ(test::errorOf([&] { file.getTag(Hdf5Path("nope"), kName); }), "HDF5File::getAttribute : Cannot open dataset /nope");
  EXPECT_EQ(test::errorOf([&] { file.hasTag(Hdf5Path("nope"), kName); }), "HDF5File::hasTag : Cannot open dataset /nope");
  EXPECT_EQ(test::errorOf([&] { file.getTags(Hdf5Path("nope")); }), "HDF5File::getTags : Cannot open dataset /nope");
  EXPECT_EQ(test::errorOf([&] { file.setTag(Hdf5Path("nope"), kName, "x"); }), "HDF5File::setTag : Cannot open dataset /nope");
  // Regions/Version lies inside a group, so the root should hold no dataset at all, not even one
  // left by the failed setTag.
  EXPECT_EQ(file.getChildDatasets(Hdf5Path()), std::vector<Hdf5Id>{}) << "a failed tag left nothing behind";
}

TEST_F(HDF5FileTags, LongValuesLiveInALinkedDatasetThatTheTagOwns) {
  // 32,000 bytes is the longest value kept in the attribute itself. The other text has 32,001
  // bytes and has to move out.
  const std::string limit(32000, 'a');
  const std::string longer = std::string(32000, 'b') + "!";
  {
    HDF5File file(path(), true);
    const Hdf5Path group("g");
    file.createGroup(group);
    file.setTag(group, "limit", limit);
    EXPECT_EQ(file.getAttribute(group, "limit"), limit) << "32,000 bytes still fit the attribute";
    EXPECT_EQ(file.getChildDatasets(Hdf5Path()), std::vector<Hdf5Id>{});

    file.setTag(group, "long", longer);
    // getAttribute answers with the stored text, here the link, while getTag follows the link to
    // the value.
    const std::string link = file.getAttribute(group, "long");
    // The 11 characters of the prefix and 36 of a UUID in text form make 47, the size h5py reports
    // for this attribute below. The part after the prefix is the dataset's name.
    ASSERT_EQ(link.size(), 11u + 36u);
    EXPECT_THAT(link, StartsWith("__taglink__"));
    EXPECT_EQ(file.getChildDatasets(Hdf5Path()), std::vector<Hdf5Id>{link.substr(11)}) << "under the root";
    EXPECT_EQ(file.getTag(group, "long"), longer);
    EXPECT_EQ(file.getString(Hdf5Path(link.substr(11))), longer);

    // The tag owns its dataset, so replacing, emptying and removing the tag each have to delete
    // it. Otherwise 32 KB would stay behind in the file unreferenced with each change.
    file.setTag(group, "long", "short");
    EXPECT_EQ(file.getChildDatasets(Hdf5Path()), std::vector<Hdf5Id>{}) << "replacing removed the old dataset";
    file.setTag(group, "long", longer);
    file.setTag(group, "long", "");
    EXPECT_EQ(file.getChildDatasets(Hdf5Path()), std::vector<Hdf5Id>{}) << "emptying removed it";
    file.setTag(group, "long", longer);
    file.removeTag(group, "long");
    EXPECT_EQ(file.getChildDatasets(Hdf5Path()), std::vector<Hdf5Id>{}) << "removing removed it";
    // Set once more so that a link is in the file when h5py looks at both attributes.
    file.setTag(group, "long", longer);
  }
  EXPECT_EQ(h5py("g = h5py.File(sys.argv[1], 'r')['g']\n"
                 "for name in ('limit', 'long'):\n"
                 "    t = g.attrs.get_id(name).get_type()\n"
                 "    print(name, t.get_size(), t.get_strpad() == h5py.h5t.STR_NULLTERM, t.is_variable_str())\n"),
            "limit 32000 True False\nlong 47 True False\n");
}

TEST_F(HDF5FileTags, AValueThatMerelyBeginsWithTheLinkPrefixIsNoLink) {
  HDF5File file(path(), true);
  file.createGroup(Hdf5Path(kMzRanges));
  // Gives the group some content, so that the test would notice if the group were deleted as the
  // target of a supposed link.
  file.writeVector(Hdf5Path(kMzRanges).append("data"), std::vector<double>{1});
  file.createGroup(Hdf5Path("object"));
  // This text reads like a link to the MzRanges group. If it were stored as it is, it could be
  // taken for one on reading, and a rename might delete the whole group.
  const std::string name = "__taglink__MzRanges";
  file.setTag(Hdf5Path("object"), kName, name);
  EXPECT_EQ(file.getTag(Hdf5Path("object"), kName), name) << "reads back exactly";
  // The attribute holds a real link to a dataset containing the text, although the text is short.
  EXPECT_NE(file.getAttribute(Hdf5Path("object"), kName), name) << "kept through a link of its own";
  file.setTag(Hdf5Path("object"), kName, "renamed");
  file.setTag(Hdf5Path("object"), "other", name);
  file.removeTag(Hdf5Path("object"), "other");
  EXPECT_TRUE(file.hasElement(Hdf5Path("MzRanges/data"))) << "the collection survived renaming and removal";
  // The datasets made for the two look-alike values went away with their tags.
  EXPECT_EQ(file.getChildDatasets(Hdf5Path()), std::vector<Hdf5Id>{});
}

TEST_F(HDF5FileTags, ValuesWrittenByOtherProgramsReadBackAsStored) {
  { HDF5File(path(), true).createGroup(Hdf5Path(kMzRanges)); }
  // The attributes cover a link to a group, a link to a missing dataset and a variable-length
  // string, next to a variable-length and a fixed-length dataset.
  h5py("f = h5py.File(sys.argv[1], 'r+')\n"
       "f.create_group('object')\n"
       "f['object'].attrs['legacy'] = numpy.bytes_('__taglink__MzRanges')\n"
       "f['object'].attrs['dangling'] = numpy.bytes_('__taglink__0f8fad5b-d9cb-469f-a165-70867728950e')\n"
       "f['object'].attrs['vlen'] = 'Gewebe \\u00fc'\n"
       "f['vs'] = 'variable'\n"
       "f['fixed'] = numpy.bytes_(b'ab\\x00')\n");
  HDF5File file(path(), false);
  const Hdf5Path object("object");
  // The prefix fits, but the target is a group and not a dataset, so the text itself is the value.
  EXPECT_EQ(file.getTag(object, "legacy"), "__taglink__MzRanges");
  EXPECT_EQ(file.getTag(object, "dangling"), "__taglink__0f8fad5b-d9cb-469f-a165-70867728950e")
      << "a link whose dataset is missing reads back unchanged";
  EXPECT_EQ(file.getTag(object, "vlen"), "Gewebe \xC3\xBC");
  EXPECT_EQ(file.getString(Hdf5Path("vs")), "variable");
  EXPECT_EQ(file.getString(Hdf5Path("fixed")), "ab");
  // Removing the tag must not remove the group its text names.
  file.removeTag(object, "legacy");
  EXPECT_TRUE(file.hasElement(Hdf5Path(kMzRanges)));
}

// A string attribute of one element added with HDF5's C interface: fixed-length of the given
// bytes (padding and NULs included), scalar or of extent one, or of variable length.
void addOneStringAttribute(const std::string& fileName, const char* object, const char* name,
                           const std::string& bytes, bool variableLength, bool scalar) {
  // No HDF5File should have the file open at this point. A failed ASSERT leaves this helper but
  // not the calling test, which then goes on and fails on the missing attribute.
  const hid_t file = H5Fopen(fileName.c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
  const hid_t at = H5Oopen(file, object, H5P_DEFAULT);
  const hsize_t one = 1;
  const hid_t space = scalar ? H5Screate(H5S_SCALAR) : H5Screate_simple(1, &one, nullptr);
  const hid_t type = H5Tcopy(H5T_C_S1);
  ASSERT_TRUE(file >= 0 && at >= 0 && space >= 0 && type >= 0);
  // A fixed-length type is exactly as long as the bytes given, with no room added for a
  // terminator.
  ASSERT_GE(H5Tset_size(type, variableLength ? H5T_VARIABLE : bytes.size()), 0);
  const hid_t attribute = H5Acreate2(at, name, type, space, H5P_DEFAULT, H5P_DEFAULT);
  ASSERT_GE(attribute, 0);
  const char* text = bytes.c_str();
  // For variable-length strings HDF5 expects the address of a char pointer, for fixed-length ones
  // the characters themselves.
  ASSERT_GE(H5Awrite(attribute, type, variableLength ? static_cast<const void*>(&text) : bytes.data()), 0);
  H5Aclose(attribute);
  H5Tclose(type);
  H5Sclose(space);
  H5Oclose(at);
  // The objects are closed before the file, since HDF5 by default keeps a file open while objects
  // in it are.
  ASSERT_GE(H5Fclose(file), 0);
}

TEST_F(HDF5FileTags, TheTagsOfAnObjectReadTogetherEqualThoseReadOneByOne) {
  {
    HDF5File file(path(), true);
    file.createGroup(Hdf5Path("tagged"));
    file.createGroup(Hdf5Path("tagged/bare"));
    file.setTag(Hdf5Path("tagged"), kType, kRegion);
    file.setTag(Hdf5Path("tagged"), "long", std::string(40000, 'x'));
  }
  // Seven bytes with NULs inside and at the end. The last two arguments choose fixed or variable
  // length, and scalar or an extent of one.
  addOneStringAttribute(path(), "tagged", "padded", std::string("ab\0\0cd\0", 7), false, true);
  addOneStringAttribute(path(), "tagged", "extentOne", "Gewebe", false, false);
  addOneStringAttribute(path(), "tagged", "variable", "Gewebe \xC3\xBC", true, true);
  addOneStringAttribute(path(), "tagged", "variableExtentOne", "Label", true, false);
  addOneStringAttribute(path(), "tagged", "single", "z", false, true);

  HDF5File file(path(), false);
  const Hdf5Path tagged("tagged");
  std::map<std::string, std::string> oneByOne;
  // Reading one by one sets the standard; the bulk read and the walk are compared with it.
  for (const auto& name : file.getTags(tagged)) oneByOne[name] = file.getTag(tagged, name);
  // The type tag, the long one and the five attributes added above.
  EXPECT_EQ(oneByOne.size(), 7u);
  // Here tags differ from strings: getString drops one trailing NUL, while a tag keeps all its
  // bytes.
  EXPECT_EQ(oneByOne["padded"], std::string("ab\0\0cd\0", 7)) << "the raw bytes, padding and NULs included";
  EXPECT_EQ(oneByOne["long"], std::string(40000, 'x'));
  EXPECT_EQ(file.getTagValues(tagged), oneByOne);

  std::map<std::string, std::map<std::string, std::string>> walked;
  file.walkGroups(Hdf5Path(), [&](const HDF5File::GroupVisit& group) {
    walked[group.path.toString()] = group.tags;
    return true;
  });
  EXPECT_EQ(walked["/tagged"], oneByOne);
  // Asked before the subscript below, which would itself insert an empty entry for a group that
  // was never visited.
  EXPECT_EQ(walked.count("/tagged/bare"), 1u);
  EXPECT_EQ(walked["/tagged/bare"], (std::map<std::string, std::string>{}));
  EXPECT_EQ(file.getTagValues(Hdf5Path("tagged/bare")), (std::map<std::string, std::string>{}));
}

// One fixed-length string whose type differs from the one tags are written with in padding or
// character set only, or not at all.
struct FixedStringTagCase {
  // Serves as the last part of the test's name and as the text printed on failure.
  const char* name;
  H5T_str_t padding;
  H5T_cset_t characterSet;
  std::string bytes;  ///< as stored, and as every reading answers: the raw bytes unconverted
};

// GoogleTest finds this overload by itself and prints the name; it would otherwise dump the bytes
// of the structure.
void PrintTo(const FixedStringTagCase& tag, std::ostream* out) { *out << tag.name; }

class HDF5FileFixedStringTags : public HDF5FileTags, public testing::WithParamInterface<FixedStringTagCase> {};

// The type tag comes from HDF5File and the second one from HDF5's C interface, so one group holds
// an ordinary string type next to a varied one. All three ways of reading have to return the same
// bytes.
TEST_P(HDF5FileFixedStringTags, ReadAsStoredByTheWalkAndOneByOne) {
  const FixedStringTagCase& tag = GetParam();
  {
    HDF5File file(path(), true);
    file.createGroup(Hdf5Path(kRegions));
    file.setTag(Hdf5Path(kRegions), kType, kRegion);
  }
  {
    const hid_t file = H5Fopen(path().c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
    const hid_t group = H5Gopen2(file, kRegions, H5P_DEFAULT);
    const hsize_t one = 1;
    const hid_t space = H5Screate_simple(1, &one, nullptr);
    const hid_t type = H5Tcopy(H5T_C_S1);
    ASSERT_TRUE(file >= 0 && group >= 0 && space >= 0 && type >= 0);
    ASSERT_GE(H5Tset_size(type, tag.bytes.size()), 0);
    // Padding and character set are the properties under test. The size is the exact byte count,
    // so a reader that expects a terminator would lose the last byte.
    ASSERT_GE(H5Tset_strpad(type, tag.padding), 0);
    ASSERT_GE(H5Tset_cset(type, tag.characterSet), 0);
    const hid_t attribute = H5Acreate2(group, "tag", type, space, H5P_DEFAULT, H5P_DEFAULT);
    ASSERT_GE(attribute, 0);
    // Memory type and stored type are the same, so HDF5 writes the bytes without converting them.
    ASSERT_GE(H5Awrite(attribute, type, tag.bytes.data()), 0);
    H5Aclose(attribute);
    H5Tclose(type);
    H5Sclose(space);
    H5Gclose(group);
    ASSERT_GE(H5Fclose(file), 0);
  }
  HDF5File file(path(), false);
  const Hdf5Path group(kRegions);
  const std::map<std::string, std::string> expected{{kType, kRegion}, {"tag", tag.bytes}};
  EXPECT_EQ(file.getTag(group, "tag"), tag.bytes);
  EXPECT_EQ(file.getTagValues(group), expected);
  std::map<std::string, std::string> walked;
  file.walkGroups(group, [&](const HDF5File::GroupVisit& visited) {
    walked = visited.tags;
    return true;
  });
  EXPECT_EQ(walked, expected);
}

// The explicit lengths of 4 keep the NULs inside and at the end of the first two texts. The names
// become parts of test names and so have to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Tags, HDF5FileFixedStringTags,
    testing::Values(FixedStringTagCase{"AsWrittenWithInnerNul", H5T_STR_NULLTERM, H5T_CSET_ASCII, {"a\0bc", 4}},
                    FixedStringTagCase{"AsWrittenEndingInNul", H5T_STR_NULLTERM, H5T_CSET_ASCII, {"abc\0", 4}},
                    // Taken as a NUL-terminated text of 4 bytes, "abcd" would lose its last letter.
                    FixedStringTagCase{"NulPaddedFull", H5T_STR_NULLPAD, H5T_CSET_ASCII, "abcd"},
                    // Taken as NUL-terminated, the padding would become NULs.
                    FixedStringTagCase{"SpacePadded", H5T_STR_SPACEPAD, H5T_CSET_ASCII, "ab  "},
                    // HDF5 converts no text between ASCII and UTF-8: read as ASCII it would fail.
                    FixedStringTagCase{"Utf8", H5T_STR_NULLTERM, H5T_CSET_UTF8, "Gewebe \xC3\xBC"}),
    [](const auto& info) { return std::string(info.param.name); });

// A reader that keeps tags learns of every tag write since its last look, also a failed one; the
// walk takes the tags a reader already has instead of reading them.
TEST_F(HDF5FileTags, LogsNoteEveryTagWriteAndTheWalkTakesKnownTags) {
  HDF5File file(path(), true);
  for (const char* group : {"a", "a/b", "c"}) file.createGroup(Hdf5Path(group));
  file.setTag(Hdf5Path("c"), "before", "not noted");
  // A log starts empty, so the tag set before this line never appears in it. Two logs exist at
  // once, each with its own list.
  auto log = file.noteTagWrites();
  auto other = file.noteTagWrites();
  file.setTag(Hdf5Path("a/b"), "k", "v");
  file.removeTag(Hdf5Path("c"), "before");
  // A failed write is noted as well, since a reader cannot know how far it got.
  EXPECT_THROW(file.setTag(Hdf5Path("missing"), "k", "v"), Hdf5Exception);
  // The log keeps the last part of each path: a write to a/b is noted as "b".
  EXPECT_EQ(file.takeTagWrites(log), (HDF5File::TagWrites{"b", "c", "missing"}));
  // Taking the writes empties the log, so each one is delivered once.
  EXPECT_TRUE(file.takeTagWrites(log).empty());
  // Giving up one log must not stop the other from noting.
  other.reset();
  // The value goes to a dataset of its own, yet the log names just the group that carries the tag.
  file.setTag(Hdf5Path("a"), "k", std::string(40000, 'y'));
  EXPECT_EQ(file.takeTagWrites(log), (HDF5File::TagWrites{"a"}));

  const std::map<std::string, std::string> known{{"kept", "in memory"}};
  std::map<std::string, std::map<std::string, std::string>> walked;
  file.walkGroups(
      Hdf5Path(),
      [&](const HDF5File::GroupVisit& group) {
        walked[group.path.toString()] = group.tags;
        return true;
      },
      [&](const Hdf5Path& at) { return at == Hdf5Path("a/b") ? &known : nullptr; });
  // The stored tag of a/b is k = v, so this result can come from nowhere but the known map.
  EXPECT_EQ(walked["/a/b"], known);
  EXPECT_EQ(walked["/a"].at("k"), std::string(40000, 'y'));
  // The one tag of this group was removed above.
  EXPECT_TRUE(walked["/c"].empty());
}

// A visit may take the tags out of what it is given: the known tags handed to the walk stay
// as they were, and the groups below still come, each with its own tags.
TEST_F(HDF5FileTags, AVisitTakingTheTagsLeavesTheKnownTagsAndTheWalkWhole) {
  HDF5File file(path(), true);
  for (const char* group : {"a", "a/b", "a/b/c", "d"}) file.createGroup(Hdf5Path(group));
  // This group lies below the one whose tags are known, so its own tags still have to be read from
  // the file.
  file.setTag(Hdf5Path("a/b/c"), "k", "below the known group");
  file.setTag(Hdf5Path("d"), "k", std::string(40000, 'd'));
  const std::map<std::string, std::string> known{{"kept", "in memory"}};
  std::map<std::string, std::map<std::string, std::string>> taken;
  file.walkGroups(
      Hdf5Path(),
      [&](HDF5File::GroupVisit& group) {
        // The visitor takes the group by non-const reference and moves the tags out. The walk
        // therefore has to hand over a copy of the known map, and must not need these tags again
        // for the groups below.
        taken[group.path.toString()] = std::move(group.tags);
        return true;
      },
      [&](const Hdf5Path& at) { return at == Hdf5Path("a/b") ? &known : nullptr; });
  EXPECT_EQ(known, (std::map<std::string, std::string>{{"kept", "in memory"}}));
  EXPECT_EQ(taken["/a/b"], known);
  EXPECT_EQ(taken["/a/b/c"], (std::map<std::string, std::string>{{"k", "below the known group"}}));
  // A value behind a link still arrives whole after earlier visits took their tags away.
  EXPECT_EQ(taken["/d"].at("k"), std::string(40000, 'd'));
  EXPECT_EQ(taken.size(), 5u) << "the root, a, a/b, a/b/c and d";
}

// A reader that keeps an index of the groups learns of every path where groups or links were
// made, moved, copied or removed, also by a failed call; the walk counts each group's links and
// passes over the groups it is told to.
TEST_F(HDF5FileTags, LogsNoteEveryStructureWriteAndTheWalkCountsLinks) {
  HDF5File file(path(), true);
  file.createGroup(Hdf5Path("before"));
  // The log starts after "before" was made, so that creation is missing from the list. The path
  // appears later as the source of the move.
  auto log = file.noteStructureWrites();
  file.createGroup(Hdf5Path("a"));
  file.createGroup(Hdf5Path("a/b"));
  // A link and a move are noted with both paths, source first, but a copy with its target alone,
  // since its source stays as it was.
  file.link(Hdf5Path("a/b"), Hdf5Path("shared"));
  file.move(Hdf5Path("before"), Hdf5Path("a/moved"));
  file.copy(Hdf5Path("a/b"), Hdf5Path("copy"));
  // The path of the failed removal is noted too.
  EXPECT_THROW(file.remove(Hdf5Path("missing")), Hdf5Exception);
  file.remove(Hdf5Path("copy"));
  const auto written = file.takeStructureWrites(log);
  std::vector<std::string> paths;
  for (const auto& at : written) paths.push_back(at.toString());
  // Nine entries in the order of the calls. Repeats are kept: /a/b comes from its creation and
  // again as the source of the link.
  EXPECT_EQ(paths, (std::vector<std::string>{"/a", "/a/b", "/a/b", "/shared", "/before", "/a/moved", "/copy",
                                             "/missing", "/copy"}));
  EXPECT_TRUE(file.takeStructureWrites(log).empty());

  std::map<std::string, std::uint32_t> links;
  file.walkGroups(
      Hdf5Path(),
      [&](const HDF5File::GroupVisit& group) {
        links[group.path.toString()] = group.links;
        return true;
      },
      {}, [](const Hdf5Path& at) { return at == Hdf5Path("a/moved"); });
  // /a/b and /shared are two names of one group, so the walk visits it under both and reports two
  // links each time. a/moved is absent because the last function told the walk to pass over it.
  EXPECT_EQ(links, (std::map<std::string, std::uint32_t>{{"/", 1}, {"/a", 1}, {"/a/b", 2}, {"/shared", 2}}));
}

// The walk tells groups from datasets in small groups and in large ones (a separate link index),
// leaves out soft links, and lists the members its caller names datasets as such without a look:
// not even a group of that name is gone into.
TEST_F(HDF5FileTags, TheWalkListsMembersByTypeAndTakesNamedDataSetsUnread) {
  {
    HDF5File file(path(), true);
    file.createGroup(Hdf5Path("small"));
    file.writeValue(Hdf5Path("small/value"), std::int32_t{1});
    file.createGroup(Hdf5Path("small/inner"));
    file.createGroup(Hdf5Path("small/named"));
    file.createGroup(Hdf5Path("large"));
    file.setTag(Hdf5Path("large"), kType, "Kind");
    // The names run from m10 to m21, two digits throughout, so name order equals number order.
    // Even members become groups and odd ones datasets, six of each.
    for (int member = 0; member < 12; ++member) {
      const std::string name = "m" + std::to_string(10 + member);
      if (member % 2 == 0) {
        file.createGroup(Hdf5Path("large/" + name));
      } else {
        file.writeValue(Hdf5Path("large/" + name), std::int32_t{member});
      }
    }
    // A hard link to a dataset in another group counts as a member like any other and is listed
    // among the datasets.
    file.link(Hdf5Path("small/value"), Hdf5Path("large/sharedValue"));
    file.createGroup(Hdf5Path("large/named"));
    file.createGroup(Hdf5Path("large/named/below"));
  }
  const hid_t raw = H5Fopen(path().c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
  ASSERT_GE(raw, 0);
  // The first argument is the link's target and the third its own name. The target is a group, so
  // a walk that followed soft links would list "soft" among the groups of /large.
  ASSERT_GE(H5Lcreate_soft("/small", raw, "/large/soft", H5P_DEFAULT, H5P_DEFAULT), 0);
  H5Fclose(raw);

  HDF5File file(path(), false);
  const auto walk = [&](const HDF5File::KnownDataSets& known) {
    // For each visited path, the first list holds the child groups and the second the child
    // datasets.
    std::map<std::string, std::pair<std::vector<Hdf5Id>, std::vector<Hdf5Id>>> members;
    file.walkGroups(
        Hdf5Path(),
        [&](const HDF5File::GroupVisit& group) {
          members[group.path.toString()] = {group.childGroups, group.childDataSets};
          return true;
        },
        {}, {}, known);
    return members;
  };
  auto members = walk({});
  EXPECT_EQ(members["/small"].first, (std::vector<Hdf5Id>{"inner", "named"}));
  EXPECT_EQ(members["/small"].second, (std::vector<Hdf5Id>{"value"}));
  EXPECT_EQ(members["/large"].first, (std::vector<Hdf5Id>{"m10", "m12", "m14", "m16", "m18", "m20", "named"}));
  EXPECT_EQ(members["/large"].second, (std::vector<Hdf5Id>{"m11", "m13", "m15", "m17", "m19", "m21", "sharedValue"}));
  // Without named datasets the walk does go into /large/named, which gives the second walk
  // something to differ from.
  EXPECT_EQ(members.count("/large/named/below"), 1u);

  // The function receives the tags of the group that holds the member, and the member's name.
  // "named" is thus taken as a dataset in /large, whose type is Kind, but looked at as usual in
  // /small, which has no type.
  members = walk([](const std::map<std::string, std::string>& tags, const std::string& member) {
    return member == "named" && tags.count(kType) != 0 && tags.at(kType) == "Kind";
  });
  EXPECT_EQ(members["/large"].first, (std::vector<Hdf5Id>{"m10", "m12", "m14", "m16", "m18", "m20"}));
  EXPECT_EQ(members["/large"].second,
            (std::vector<Hdf5Id>{"m11", "m13", "m15", "m17", "m19", "m21", "named", "sharedValue"}));
  // Counting does not insert the path, as a subscript would, so a missing entry really means no
  // visit.
  EXPECT_EQ(members.count("/large/named"), 0u);
  EXPECT_EQ(members.count("/large/named/below"), 0u);
  EXPECT_EQ(members["/small"].first, (std::vector<Hdf5Id>{"inner", "named"})) << "in a group without the tag";
  EXPECT_EQ(members.count("/small/named"), 1u);
}

// Attributes of shapes and types that this layer never writes, added with HDF5's C interface.
struct OddAttributeCase {
  // The case's name, used for the test's name and on failure.
  const char* name;
  // Has no effect when a number type is given.
  bool variableLength;
  hid_t numberType;  ///< a number instead of a string when not negative
  std::vector<hsize_t> extent;  ///< empty: scalar
};

// Prints the case by name, where GoogleTest would otherwise show raw bytes.
void PrintTo(const OddAttributeCase& shape, std::ostream* out) { *out << shape.name; }

class HDF5FileOddAttributes : public HDF5FileTags, public testing::WithParamInterface<OddAttributeCase> {
protected:
  // Adds the current case's attribute to the Regions group, which has to exist already, while no
  // HDF5File has the file open. It returns nothing because ASSERT may be used only in functions
  // without a result.
  void addAttribute(const std::string& name) const {
    const OddAttributeCase& shape = GetParam();
    const hid_t file = H5Fopen(path().c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
    const hid_t group = H5Gopen2(file, kRegions, H5P_DEFAULT);
    const hid_t space = shape.extent.empty() ? H5Screate(H5S_SCALAR)
                                             : H5Screate_simple(static_cast<int>(shape.extent.size()),
                                                                shape.extent.data(), nullptr);
    const hid_t type = H5Tcopy(shape.numberType >= 0 ? shape.numberType : H5T_C_S1);
    ASSERT_TRUE(file >= 0 && group >= 0 && space >= 0 && type >= 0);
    if (shape.numberType < 0) {
      // Fixed-length elements are 8 bytes each, which matches the pieces of the fixed text below.
      ASSERT_GE(H5Tset_size(type, shape.variableLength ? H5T_VARIABLE : 8), 0);
    }
    const hid_t attribute = H5Acreate2(group, name.c_str(), type, space, H5P_DEFAULT, H5P_DEFAULT);
    ASSERT_GE(attribute, 0);
    // Enough for every case: four elements of 8 bytes as pointers, fixed strings or numbers.
    const char* pointers[] = {"Region", "Spectrum", "Label", "Other"};
    // Four pieces of 8 bytes without terminators: RegionXX, Spectrum, LabelXXX and OtherXXX.
    const char fixed[] = "RegionXXSpectrumLabelXXXOtherXXX";
    const std::int64_t numbers[] = {1, 2, 3, 4};
    // Variable-length strings are passed as an array of pointers, the other two kinds as the data
    // itself. Cases with fewer than four elements use just the beginning, and the empty extent
    // uses nothing.
    const void* data = shape.numberType >= 0 ? static_cast<const void*>(numbers)
                       : shape.variableLength ? static_cast<const void*>(pointers)
                                              : static_cast<const void*>(fixed);
    // Numbers are described by their type in memory, and HDF5 converts them to the stored type.
    // Strings use one type for both.
    ASSERT_GE(H5Awrite(attribute, shape.numberType >= 0 ? H5T_NATIVE_INT64 : type, data), 0);
    H5Aclose(attribute);
    H5Tclose(type);
    H5Sclose(space);
    H5Gclose(group);
    ASSERT_GE(H5Fclose(file), 0);
  }
};

// A child reads, since a reader that trusts the attribute's shape overruns its buffer; it
// writes what each reading answered into a file for the parent to compare.
TEST_P(HDF5FileOddAttributes, AreRefusedAsNotOneString) {
  { HDF5File(path(), true).createGroup(Hdf5Path(kRegions)); }
  // Named "type" so that the attribute stands in the place of a tag that this layer uses itself.
  addAttribute("type");
  const std::string answers = dir_.file("answers.txt");
  const int exit = test::runInChildProcess([&] {
    HDF5File file(path(), false);
    const Hdf5Path group(kRegions);
    std::ofstream out(answers);
    // One line for each answer, in the order in which the parent expects them. The four readings
    // come before setTag, which replaces the attribute and makes the last getTag succeed.
    out << test::errorOf([&] { file.getAttribute(group, "type"); }) << "\n"
        << test::errorOf([&] { file.getTag(group, "type"); }) << "\n"
        << test::errorOf([&] { file.getTagValues(group); }) << "\n"
        << test::errorOf([&] { file.walkGroups(group, [](const HDF5File::GroupVisit&) { return true; }); }) << "\n"
        << test::errorOf([&] { file.setTag(group, "type", "Region"); }) << "\n"
        << file.getTag(group, "type") << "\n";
    // Returning destroys the stream, which writes out the answers before the parent reads them.
    return 0;
  });
  // Checked first, so that a child that crashed is reported as such and not as missing text.
  ASSERT_EQ(exit, 0);
  std::ifstream in(answers);
  std::stringstream read;
  read << in.rdbuf();
  EXPECT_EQ(read.str(),
            "HDF5File::getAttribute : Attribute type of /Regions is not one string\n"
            "HDF5File::getAttribute : Attribute type of /Regions is not one string\n"
            "HDF5File::getTagValues : Attribute type of /Regions is not one string\n"
            "HDF5File::walkGroups : Attribute type of /Regions is not one string\n"
            "no error\n"
            "Region\n")
      << "an odd attribute can still be replaced";
}

// The cases cover too many elements, two dimensions, no element at all, and a single element that
// is not a string. Each must be refused by all four readings with the same reason.
INSTANTIATE_TEST_SUITE_P(
    Tags, HDF5FileOddAttributes,
    testing::Values(OddAttributeCase{"TwoVariableLengthStrings", true, -1, {2}},
                    OddAttributeCase{"TwoFixedLengthStrings", false, -1, {2}},
                    OddAttributeCase{"TwoByTwoVariableLengthStrings", true, -1, {2, 2}},
                    OddAttributeCase{"NoVariableLengthString", true, -1, {0}},
                    OddAttributeCase{"OneNumber", false, H5T_STD_I64LE, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavri::ms::storage::hdf5
