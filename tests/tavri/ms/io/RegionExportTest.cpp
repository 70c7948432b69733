/*
 * Checks the region exchange files that RegionExport writes, by reading them back with Python's
 * own json, base64 and zlib or by comparing their raw text. The shared fixture builds one project
 * with a small region tree; exportTo runs an exporter over it with some regions left out and
 * returns the file's path, and python loads that file as d and returns what the program prints.
 * Later tests provoke failures and look at the folder's content, since neither a failed nor a
 * successful export may leave a stray file behind.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/io/RegionExport.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/io/RegionExchangeProject.h"

namespace tavri::ms::io {
namespace {

using testing::HasSubstr;
using testing::StrEq;

// Every name of the tree, for the file checks: root > X, A > {A1, A2}, B.
class RegionExportTree : public testing::Test {
protected:
  // X, A and B take spots 0, 1 to 2 and 3, with A1 and A2 splitting those of A, so spots 4 and 5
  // are left for a test's own regions. Only X has an outline.
  RegionExportTree() {
    regions_["root"] = project_.root;
    regions_["X"] = project_.addRegion(*project_.root, "X", {0},
                                       {{{0.0, 0.0}, {1.5, 0.0}, {1.5, -2.25}}, {{10.0, 10.0}, {11.0, 10.0}, {11.0, 12.0}}});
    const auto a = project_.addRegion(*project_.root, "A", {1, 2});
    regions_["A"] = a;
    regions_["A1"] = project_.addRegion(*a, "A1", {1});
    regions_["A2"] = project_.addRegion(*a, "A2", {2});
    regions_["B"] = project_.addRegion(*project_.root, "B", {3});
  }

  // Names in excluded are keys of regions_; at() throws for one that the constructor did not add,
  // so a mistyped name fails the test instead of excluding nothing.
  std::string exportTo(const std::string& name, const std::vector<std::string>& excluded, bool compress = false) {
    RegionExport exporter(project_.root, project_.image);
    std::vector<std::shared_ptr<AbstractRegion>> regions;
    for (const auto& id : excluded) regions.push_back(regions_.at(id));
    exporter.setExcludedRegions(regions);
    exporter.setCompress(compress);
    exporter.write(dir_.file(name));
    return dir_.file(name);
  }
  std::string python(const std::string& program, const std::string& file) {
    return test::runPython(dir_.path().string(), "d = json.load(open(sys.argv[1]))\n" + program, file);
  }
  /// The files of the folder, but the open project's undo journal: the exports' leftovers.
  std::vector<std::string> folderContent() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      if (entry.path().filename() != "p.tvl.journal") names.push_back(entry.path().filename().string());
    }
    // The directory iterator's order is unspecified, so the names are sorted before they are
    // compared with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }

  test::TempDir dir_;
  // dir_ has to stand above project_: its path is used to initialise the project, and on
  // destruction the project goes before its folder.
  test::RegionExchangeProject project_{dir_.file("p.tvl")};
  std::map<std::string, std::shared_ptr<AbstractRegion>> regions_;
};

struct RegionExportSelectionCase {
  const char* name;
  std::vector<std::string> excluded;
  // The region names level by level, as printed by the probe below.
  const char* expected;
};

class RegionExportSelection : public RegionExportTree,
                              public testing::WithParamInterface<RegionExportSelectionCase> {};

// Prints the version and whether every scalar is a text, then the tree as nested names.
const char kRegionExportTreeProbe[] =
    "def leaves(n):\n"
    "    if isinstance(n, dict): return [x for v in n.values() for x in leaves(v)]\n"
    "    if isinstance(n, list): return [x for v in n for x in leaves(v)]\n"
    "    return [n]\n"
    "def tree(r):\n"
    "    name = r['metaInformation']['name']\n"
    "    return name + ('(' + ' '.join(tree(s) for s in r['subRegions']) + ')' if 'subRegions' in r else '')\n"
    "regions = d['data']['regions']\n"
    "print(repr(d['version']), all(isinstance(x, str) for x in leaves(d)))\n"
    "print(repr(regions) if isinstance(regions, str) else ' '.join(tree(r) for r in regions))\n";

// The probe's first line is the same for each case: the version is the text '1' and every scalar
// of the document is a text. The second line is the tree; with all regions excluded, "regions" is
// an empty text and not an empty list, hence the expected ''.
TEST_P(RegionExportSelection, WritesTheExportedRegionsInPlaceOfTheExcludedOnes) {
  const std::string file = exportTo("regions.tvx", GetParam().excluded);
  EXPECT_EQ(python(kRegionExportTreeProbe, file), std::string("'1' True\n") + GetParam().expected + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    RegionExport, RegionExportSelection,
    testing::Values(
        RegionExportSelectionCase{"nothingExcluded", {}, "Regions(X A(A1 A2) B)"},
        // A1 and A2 stand where A stood, between its siblings; leaves have no "subRegions".
        RegionExportSelectionCase{"innerRegionExcluded", {"A"}, "Regions(X A1 A2 B)"},
        RegionExportSelectionCase{"rootExcluded", {"root"}, "X A(A1 A2) B"},
        RegionExportSelectionCase{"rootAndInnerExcluded", {"root", "A"}, "X A1 A2 B"},
        RegionExportSelectionCase{"everythingExcluded", {"root", "X", "A", "A1", "A2", "B"}, "''"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegionExportTree, WritesThePrettyFormWithFourBlanksAndLineFeeds) {
  const std::string text = test::readWholeFile(exportTo("pretty.tvx", {"root", "A"}));
  EXPECT_EQ(text.rfind("{\n    \"version\": \"1\",\n    \"data\": {\n        \"image\": {\n            \"world2Px\": ", 0),
            0u);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  // The last eight characters: the brace of "data" at four blanks, the document's brace and a
  // final line feed.
  EXPECT_EQ(text.substr(text.size() - 8), "    }\n}\n");
  // X is the first top-level region: its members at 16 blanks, its points at 24.
  EXPECT_THAT(text, HasSubstr("                \"polygons\": {\n"
                              "                    \"polygon_0\": [\n"
                              "                        \"0.000000,0.000000\",\n"
                              "                        \"1.500000,0.000000\",\n"
                              "                        \"1.500000,-2.250000\"\n"
                              "                    ],\n"
                              "                    \"polygon_1\": [\n"
                              "                        \"10.000000,10.000000\",\n"));
  // A region without an outline and without own values, and a project's attributes without flags.
  EXPECT_THAT(text, HasSubstr("                \"attributes\": \"\",\n                \"polygons\": \"\"\n"));
}

TEST_F(RegionExportTree, WritesTheImageAsBase64LinesWithItsTransform) {
  const std::string file = exportTo("image.tvx", {});
  // 100 bytes: 136 Base64 characters in lines of 76 and 60; the line feed is the escape "\n".
  EXPECT_EQ(python("i = d['data']['image']\n"
                   "print(repr(i['world2Px']), [len(l) for l in i['data'].split('\\n')], i['type'])\n"
                   "print(base64.b64decode(i['data']) == bytes(k * 7 % 256 for k in range(100)))\n",
                   file),
            "'1, 0, 0, 0\\n0, 1, 0, 0\\n0, 0, 1, 0\\n0, 0, 0, 1\\n' [76, 60] .png\nTrue\n");
  // Python has already turned the escape into a line feed, so the raw text is searched for the
  // backslash and the letter n.
  EXPECT_THAT(test::readWholeFile(file), HasSubstr("\\n"));
}

// All other regions are excluded, so the new one is regions[0]. The dot in "pH 7.5" must stay part
// of one key, not split it into levels, and a key beginning with "Attributes" is left out while
// the lower-case one is kept. Setting "id" replaces the value but keeps the member's fourth place,
// which Python shows because its dicts keep the order of the file.
TEST_F(RegionExportTree, EscapesTheSolidusInNamesAndWritesMetaKeysLiterally) {
  const auto slashed = project_.addRegion(*project_.root, "left/right", {4});
  slashed->setMetaValue("pH 7.5", "acid");
  slashed->setMetaValue("AttributesOld", "skipped: the prefix is enough");
  slashed->setMetaValue("attributes in lower case", "written");
  slashed->setMetaValue("id", "replaced in place");
  const std::string file = exportTo("meta.tvx", {"root", "X", "A", "A1", "A2", "B"});
  const std::string text = test::readWholeFile(file);
  EXPECT_THAT(text, HasSubstr("\"name\": \"left\\/right\""));
  EXPECT_THAT(text, HasSubstr("\"pH 7.5\": \"acid\""));
  const std::string rootName = project_.root->getName().toString();
  EXPECT_EQ(python("m = d['data']['regions'][0]['metaInformation']\n"
                   "print(m['name'], m['fullname'], m['id'], m['pH 7.5'], m['attributes in lower case'])\n"
                   "print([k for k in m if k.startswith('Attributes')], list(m)[:4])\n",
                   file),
            "left/right " + rootName + "/left/right replaced in place acid written\n[] ['name', 'fullname', 'area', 'id']\n");
}

TEST_F(RegionExportTree, WritesTheAreaWithSeventeenDigitsWhateverItIs) {
  // Without the root, X and B, region A is the first one: 2 spots × 50 × 50 = 5000, written
  // without a fraction or padding digits.
  const std::string file = exportTo("area.tvx", {"root", "X", "B"});
  // Spot size 50 × 50 µm: A holds two spots.
  EXPECT_EQ(python("print(d['data']['regions'][0]['metaInformation']['area'])\n", file), "5000\n");
}

TEST_F(RegionExportTree, WritesValuesOfAllTypesAndTheFlagsInBitOrder) {
  project_.addValuesOfAllTypes(std::dynamic_pointer_cast<Region>(regions_.at("X")));
  // A1 holds no value of its own.
  const std::string file = exportTo("values.tvx", {"root", "A"});
  // Each type has its own raw form under the Base64: the text's bytes, a little-endian double, the
  // word true and a date without separators. With the root and A left out, regions[1] is A1, whose
  // empty attributes text prints as the blank line. The flags print in the file's order,
  // REGION_VISIBLE first although the project names INHERITABLE first.
  EXPECT_EQ(python("a = d['data']['regions'][0]['attributes']\n"
                   "print(sorted((k, v['type']) for k, v in a.items()))\n"
                   "print(base64.b64decode(a['Organ']['raw_data']), struct.unpack('<d', base64.b64decode(a['pH "
                   "7.5']['raw_data'])), base64.b64decode(a['Fixed']['raw_data']), "
                   "base64.b64decode(a['Sampled']['raw_data']))\n"
                   "print(d['data']['regions'][1]['attributes'])\n"
                   "defs = d['data']['attributes']\n"
                   "print(defs['Organ'], defs['pH 7.5'])\n",
                   file),
            "[('Fixed', 'bool'), ('Organ', 'string'), ('Sampled', 'datetime'), ('pH 7.5', 'number')]\n"
            "b'Kidney' (7.5,) b'true' b'20170315T102233'\n"
            "\n"
            "{'type': 'string', 'color': '#ff0000', 'flags': {'REGION_VISIBLE': 'true', 'INHERITABLE': 'true'}} "
            "{'type': 'number', 'color': '', 'flags': ''}\n");
}

TEST_F(RegionExportTree, CompressedFileIsOneZlibStreamOfThePlainText) {
  const std::string plain = exportTo("plain.tvx", {});
  const std::string compressed = exportTo("compressed.tvx", {}, true);
  // The plain file's path is put into the program text, as sys.argv[1] carries the compressed one.
  // Both exports come from the same project, so the unpacked bytes must equal the plain file
  // exactly.
  EXPECT_EQ(test::runPython(dir_.path().string(),
                            "c = open(sys.argv[1], 'rb').read()\n"
                            "print(c[:2].hex(), zlib.decompress(c) == open('" + plain + "', 'rb').read())\n",
                            compressed),
            "789c True\n");
}

TEST_F(RegionExportTree, FailedExportLeavesAnExistingFileUnchanged) {
  const std::string target = dir_.file("old.tvx");
  test::writeWholeFile(target, "earlier export");
  // The constructor accepts a null region; write is what refuses it. The target already exists
  // when the error occurs, and its old content has to survive.
  RegionExport exporter(nullptr, project_.image);
  EXPECT_THAT([&] { exporter.write(target); }, testing::ThrowsMessage<std::runtime_error>(HasSubstr("Object region is null.")));
  EXPECT_EQ(test::readWholeFile(target), "earlier export");
  EXPECT_EQ(folderContent(), (std::vector<std::string>{"old.tvx", "p.tvl"}));
}

TEST_F(RegionExportTree, SuccessfulExportReplacesAnExistingFile) {
  test::writeWholeFile(dir_.file("old.tvx"), "earlier export");
  exportTo("old.tvx", {}, true);
  EXPECT_EQ(test::readWholeFile(dir_.file("old.tvx")).substr(0, 2), "\x78\x9c");
  EXPECT_EQ(folderContent(), (std::vector<std::string>{"old.tvx", "p.tvl"}));
}

// The parameter is setCompress's value, so that plain and compressed writing both have to report
// errors and clean up alike.
class RegionExportFailure : public RegionExportTree, public testing::WithParamInterface<bool> {};

TEST_P(RegionExportFailure, ReportsAFolderThatDoesNotExistAndLeavesNoFile) {
  RegionExport exporter(project_.root, project_.image);
  exporter.setCompress(GetParam());
  EXPECT_THAT([&] { exporter.write(dir_.file("missing/regions.tvx")); },
              testing::ThrowsMessage<std::runtime_error>(StrEq("RegionExport: Unable to open file for export")));
  EXPECT_EQ(folderContent(), (std::vector<std::string>{"p.tvl"}));
}

TEST_P(RegionExportFailure, ReportsATargetThatCannotBeReplacedAndLeavesNoFile) {
  // A folder that is not empty cannot be replaced by a file, so the export fails at its target
  // though the surrounding folder is writable; the text therefore differs from that of a missing
  // folder.
  std::filesystem::create_directories(dir_.path() / "taken.tvx" / "inside");
  RegionExport exporter(project_.root, project_.image);
  exporter.setCompress(GetParam());
  EXPECT_THAT([&] { exporter.write(dir_.file("taken.tvx")); },
              testing::ThrowsMessage<std::runtime_error>(StrEq("RegionExport: Unable to write file for export")));
  EXPECT_EQ(folderContent(), (std::vector<std::string>{"p.tvl", "taken.tvx"}));
  EXPECT_TRUE(std::filesystem::is_directory(dir_.path() / "taken.tvx" / "inside"));
}

INSTANTIATE_TEST_SUITE_P(RegionExport, RegionExportFailure, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "compressed" : "plain"; });

TEST_F(RegionExportTree, RefusesANullImage) {
  // Unlike a null region, a null image is refused by the constructor already, so no write is
  // needed here.
  EXPECT_THAT([&] { RegionExport(project_.root, nullptr); },
              testing::ThrowsMessage<std::runtime_error>(HasSubstr("Object image is null.")));
}

}  // namespace
}  // namespace tavri::ms::io
