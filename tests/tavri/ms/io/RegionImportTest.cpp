/*
 * Checks the reading of region exchange files, from hand-written documents and from files that
 * RegionExport wrote. The tests put a text into a temporary folder, plain or as a zlib stream,
 * pass it to readRegionExchangeFile and compare either the filled RegionImportData, often
 * flattened to text by describe, or the text of the exception. A round trip then exports a project
 * and reads it back, once under a locale with a decimal comma. The last tests pin the limits on
 * text size, nesting depth and memory, calling RegionExchangeText directly or through the import.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tavri/TavriException.h"
#include "tavri/ms/AttributeValueNumber.h"
#include "tavri/ms/io/RegionExchangeText.h"
#include "tavri/ms/io/RegionExport.h"
#include "tavri/ms/io/RegionImport.h"
#include "tavri/utils/zip/ZipOFStream.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/io/RegionExchangeProject.h"

namespace tavri::ms::io {
namespace {

using testing::HasSubstr;
using testing::StrEq;

// One line per part of the import: image, then regions depth first, then definitions.
std::string describeRegion(const ImportedRegion& region, const std::string& indent) {
  std::ostringstream out;
  // The classic locale keeps the decimal point, so a description made under another global locale
  // can be compared with one made before.
  out.imbue(std::locale::classic());
  out << indent << "region";
  // Members come in the order of getValues, not of the file: the expected text has "Color" before
  // "area" and "name", though the document puts "name" first.
  for (const auto& [key, value] : region.getMetaInformation().getValues()) out << " " << key << "=" << value;
  out << "\n" << indent << "  outline";
  for (const auto& polygon : region.getPolygons().getPolygons()) {
    out << " [";
    for (const auto& point : polygon) out << "(" << point.x << " " << point.y << ")";
    out << "]";
  }
  out << "\n" << indent << "  values";
  for (const auto& value : region.getAttributeValues()) {
    out << " " << value->getName() << ":" << static_cast<int>(value->getValueType()) << "=" << value->getValue()->toString();
  }
  out << "\n";
  for (const auto& subRegion : region.getSubRegions()) out << describeRegion(subRegion, indent + "  ");
  return out.str();
}

std::string describe(const RegionImportData& data) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  // Of the transform just two elements are shown, the first scale and the shift at the end of the
  // first row, enough to tell a transform that was read from the identity, which gives 1 and 0.
  out << "image " << std::string(data.getImageData().begin(), data.getImageData().end()) << " "
      << data.getImageType() << " " << data.getWorld2Px()(0, 0) << " " << data.getWorld2Px()(0, 3) << "\n";
  for (const auto& region : data.getRegions()) out << describeRegion(region, "");
  for (const auto& attribute : data.getAttributes()) {
    // "(none)" keeps an absent colour apart from an empty one, which prints as nothing.
    out << "attribute " << attribute->getName() << ":" << static_cast<int>(attribute->getValueType()) << " color "
        << attribute->getColor().value_or("(none)") << " flags " << attribute->getFlags() << "\n";
  }
  return out.str();
}

// 7.5 as the eight bytes of its IEEE 754 form, little-endian: 00 00 00 00 00 00 1e 40.
const char kRegionImportSevenAndAHalf[] = "AAAAAAAAHkA=";

// A data object by hand: flags "TRUE", "false" and an unknown name count for nothing; a
// definition without "type" and a member without a name are dropped.
const std::string kRegionImportDataObject =
    R"("image": {"world2Px": "2, 0, 0, 5\n0, 2, 0, 0\n0, 0, 1, 0\n0, 0, 0, 1\n", "data": "YW\nJj", "type": ".jpg"},
  "regions": [{"metaInformation": {"name": "A", "Color": "#00ff00", "nested": {"x": "1"}, "area": 12.5},
               "attributes": {"pH": {"type": "number", "raw_data": ")" +
    std::string(kRegionImportSevenAndAHalf) + R"("}, " Organ ": {"raw_data": "S2lkbmV5"},
                              "Skipped": {"type": "bool"}},
               "polygons": {"second": ["1,2", "3.5,-4"], "first": ""},
               "subRegions": [{"metaInformation": {"name": "A1"}}]},
              {}],
  "attributes": {"pH": {"type": "number", "color": "#123456",
                        "flags": {"VALUE_EDITABLE": "true", "DELETEABLE": "false", "INHERITABLE": "TRUE", "NOPE": "true"}},
                 "Untyped": {"color": "x", "flags": {"VALUE_EDITABLE": "true"}},
                 "Tissue": {"type": "tissue"},
                 "": {"type": "number"}})";

// How the document above becomes this: the line feed inside the Base64 text is skipped, so its two
// halves YW and Jj give abc; a nested object as meta value becomes an empty text; polygons keep
// the file's order, and an empty one is kept as []. " Organ " loses its blanks and without a type
// counts as text (0), while "Skipped" has no raw data and is dropped. The empty object is still a
// region. Only VALUE_EDITABLE counts among the flags, giving 2, and the unknown type "tissue"
// falls back to 0.
const char kRegionImportDescribed[] =
    "image abc .jpg 2 5\n"
    "region Color=#00ff00 area=12.5 name=A nested=\n"
    "  outline [(1 2)(3.5 -4)] []\n"
    "  values pH:1=7.5 Organ:0=Kidney\n"
    "  region name=A1\n"
    "    outline\n"
    "    values\n"
    "region\n"
    "  outline\n"
    "  values\n"
    "attribute pH:1 color #123456 flags 2\n"
    "attribute Tissue:0 color (none) flags 0\n";

// Each test gets a fresh folder. write makes the file and read imports it into new data, so
// documents cannot influence each other; errorOf and refusalOf return the error text, or "no
// error", so that an unexpected success shows up as a plain mismatch.
class RegionImportFile : public testing::Test {
protected:
  // Into a file of that name, or of a new numbered name.
  std::string write(const std::string& text, bool compress = false, const std::string& name = std::string()) {
    const std::string file = dir_.file(name.empty() ? "in" + std::to_string(++files_) + ".tvx" : name);
    if (compress) {
      utils::zip::ZipOFStream out(file);
      out << text;
      out.close();
    } else {
      test::writeWholeFile(file, text);
    }
    return file;
  }
  std::shared_ptr<RegionImportData> read(const std::string& text, bool compress = false) {
    auto data = std::make_shared<RegionImportData>();
    readRegionExchangeFile(data, write(text, compress));
    return data;
  }
  std::string errorOf(const std::string& text, bool compress = false) {
    try {
      read(text, compress);
    } catch (const std::exception& error) {
      return error.what();
    }
    return "no error";
  }
  // The text of the library's refusal; any other exception fails the test.
  std::string refusalOf(const std::string& text) {
    try {
      read(text);
    } catch (const TavriException& error) {
      return error.what();
    } catch (const std::exception& error) {
      ADD_FAILURE() << "not the library's refusal: " << error.what();
    }
    return "no error";
  }
  // A version-1 document whose only region has the outline member given.
  static std::string withOutline(const std::string& polygons) {
    return R"({"version": "1", "data": {"regions": [{"polygons": )" + polygons + "}]}}";
  }
  static std::string withImage(const std::string& image) {
    return R"({"version": "1", "data": {"image": )" + image + "}}";
  }

  test::TempDir dir_;
  int files_ = 0;
};

TEST_F(RegionImportFile, ReadsVersionOneAndVersionZeroAlike) {
  // Version 1 keeps the members under "data", which may stand before "version".
  EXPECT_EQ(describe(*read(R"({"data": {)" + kRegionImportDataObject + R"(}, "version": "1"})")), kRegionImportDescribed);
  // Version 0 has them beside "version" at the top level; here the version is a JSON number
  // instead of a text.
  EXPECT_EQ(describe(*read(R"({"version": 0, )" + kRegionImportDataObject + "}")), kRegionImportDescribed);
  // Blanks around the version are ignored, and the zlib form needs no hint from the caller.
  EXPECT_EQ(describe(*read(R"({"version": " 1 ", "data": {)" + kRegionImportDataObject + "}}", true)),
            kRegionImportDescribed);
}

TEST_F(RegionImportFile, ReadsAVersionOneFileWithoutDataAsNothing) {
  // The image stands where version 0 would have it and must not be picked up. What remains is an
  // image without bytes or type, which leaves three blanks in the description, and the identity
  // transform with 1 and 0.
  const auto data = read(R"({"version": "1", "image": {"data": "YWJj"}})");
  EXPECT_EQ(describe(*data), "image   1 0\n");
}

TEST_F(RegionImportFile, RefusesLaterVersions) {
  const std::string upgrade =
      "The provided file cannot be imported in this software version. Please upgrade your software to the newest "
      "version.";
  EXPECT_EQ(errorOf(R"({"version": "2", "data": {}})"), upgrade);
  EXPECT_EQ(errorOf(R"({"version": 2})"), upgrade);
  EXPECT_EQ(errorOf(R"({"data": {}})"), "No such node (version)");
  // None of these is a whole number from zero up in plain digits, so they are refused as malformed
  // and not taken for a later version; "1.0" does not pass for 1, nor does "1e400" count as a very
  // large version.
  for (const std::string version : {"1.0", "", "abc", "-1", "1e400"}) {
    EXPECT_EQ(refusalOf(R"({"version": ")" + version + R"("})"),
              "The region exchange file's member \"version\" holds \"" + version + "\", which is not a whole number.");
  }
}

struct RegionImportPointCase {
  const char* name;
  const char* point;
  const char* expected;  // the outline as described, or a part of the error; none: not a point
};

// The refusal names the member and the point as written.
std::string regionImportNotAPoint(const std::string& point) {
  return "The region exchange file's member \"polygons\" holds \"" + point +
         "\", which is not a point of two decimal numbers separated by a comma.";
}

class RegionImportPoint : public RegionImportFile, public testing::WithParamInterface<RegionImportPointCase> {};

TEST_P(RegionImportPoint, NeedsTwoWholeNumbers) {
  // The point is the first of the only polygon "p", so at(0) finds it if it was read; a refusal
  // ends up in result as text instead.
  const std::string text = withOutline(std::string(R"({"p": [")") + GetParam().point + "\"]}");
  std::string result;
  try {
    const auto data = read(text);
    const auto& point = data->getRegions().at(0).getPolygons().getPolygon(0).at(0);
    std::ostringstream out;
    // Six significant digits, the stream's default, are printed: 2147483.647 shows as 2.14748e+06,
    // so the limit cases prove acceptance and not the last digits.
    out << point.x << " " << point.y;
    result = out.str();
  } catch (const TavriException& error) {
    result = error.what();
  }
  // Null stands for the full refusal with the point quoted as written. Otherwise the expected text
  // need only occur in the result, which serves both for coordinates and for the end of the range
  // message.
  if (GetParam().expected == nullptr) {
    EXPECT_EQ(result, regionImportNotAPoint(GetParam().point));
  } else {
    EXPECT_THAT(result, HasSubstr(GetParam().expected));
  }
}

// Only the end of the message: these points parse as two numbers, nan and inf included, and fail
// afterwards for their size.
const char kRegionImportOutOfRange[] = "lies beyond the coordinate range of outlines.";

// The parts must be exactly two and must be numbers from end to end: a blank in front, trailing
// letters and hexadecimal are refused, while a plus sign and an exponent are read. The limit
// follows from the factor: 2147483.647 × 1000 = 2147483647, the largest signed 32-bit integer, and
// 2147483.648 is one step beyond it; the negative end reaches -2147483.648.
INSTANTIATE_TEST_SUITE_P(
    RegionImport, RegionImportPoint,
    testing::Values(RegionImportPointCase{"integers", "2,3", "2 3"},
                    RegionImportPointCase{"fixedNotation", "-1.500000,0.250000", "-1.5 0.25"},
                    RegionImportPointCase{"exponent", "1e3,+2", "1000 2"},
                    RegionImportPointCase{"threeParts", "1,2,3", nullptr},
                    RegionImportPointCase{"emptyMiddlePart", "1,,2", nullptr},
                    RegionImportPointCase{"trailingComma", "1,2,", nullptr},
                    RegionImportPointCase{"semicolon", "1;2", nullptr},
                    RegionImportPointCase{"oneCoordinate", "1", nullptr},
                    RegionImportPointCase{"empty", "", nullptr},
                    RegionImportPointCase{"trailingText", "1x,2", nullptr},
                    RegionImportPointCase{"leadingBlank", " 1,2", nullptr},
                    RegionImportPointCase{"hexadecimal", "0x10,0", nullptr},
                    RegionImportPointCase{"emptyPart", ",2", nullptr},
                    // Outlines hold coordinate × 1000 in 32 bits: 2147483.647 at most.
                    RegionImportPointCase{"largestCoordinate", "2147483.647,-2147483.648", "2.14748e+06 -2.14748e+06"},
                    RegionImportPointCase{"beyondTheRange", "2147483.648,0", kRegionImportOutOfRange},
                    RegionImportPointCase{"huge", "1e300,0", kRegionImportOutOfRange},
                    RegionImportPointCase{"notANumber", "0,nan", kRegionImportOutOfRange},
                    RegionImportPointCase{"infinite", "inf,0", kRegionImportOutOfRange}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegionImportFile, NeedsAFiniteInvertibleTransformWrittenExactly) {
  // The argument goes into the document unchanged, so the raw strings' backslash and n are still a
  // JSON escape; notATransform gets real line feeds, since the refusal quotes the decoded text.
  const auto transformRefusal = [&](const std::string& transform) {
    return refusalOf(withImage(R"({"world2Px": ")" + transform + "\"}"));
  };
  const auto notATransform = [](const std::string& written, const std::string& what) {
    return "The region exchange file's member \"world2Px\" holds \"" + written + "\", which is not " + what + ".";
  };
  const std::string shape = "a 4 x 4 transform of finite numbers, four per line";
  // The texts as the JSON reader hands them over: "\n" is a line feed there.
  EXPECT_EQ(transformRefusal(R"(1, 0, 0, 0\n0, 1, 0, 0\n0, 0, 1, 0\n0, 0, 0, 1)"),
            notATransform("1, 0, 0, 0\n0, 1, 0, 0\n0, 0, 1, 0\n0, 0, 0, 1", shape));
  // Two blanks after a comma are refused, as is, in the case before, the lack of a line feed after
  // the last row: the text has to have the form that the export writes.
  EXPECT_EQ(transformRefusal(R"(1,  0, 0, 0\n0, 1, 0, 0\n0, 0, 1, 0\n0, 0, 0, 1\n)"),
            notATransform("1,  0, 0, 0\n0, 1, 0, 0\n0, 0, 1, 0\n0, 0, 0, 1\n", shape));
  EXPECT_EQ(transformRefusal(R"(1, 0, 0, 0\n0, 1, 0, 0\n0, 0, 1, 0\n0, 0, 0, 1\n\n)"),
            notATransform("1, 0, 0, 0\n0, 1, 0, 0\n0, 0, 1, 0\n0, 0, 0, 1\n\n", shape));
  EXPECT_EQ(transformRefusal(R"(1, 0, 0\n0, 1, 0\n0, 0, 1\n)"), notATransform("1, 0, 0\n0, 1, 0\n0, 0, 1\n", shape));
  // 1e400 is beyond the range of a double, so it counts as not finite like the others.
  for (const std::string element : {"1e400", "nan", "inf", "-inf"}) {
    const std::string written = element + ", 0, 0, 0\n0, 1, 0, 0\n0, 0, 1, 0\n0, 0, 0, 1\n";
    EXPECT_EQ(transformRefusal(element + R"(, 0, 0, 0\n0, 1, 0, 0\n0, 0, 1, 0\n0, 0, 0, 1\n)"),
              notATransform(written, shape))
        << element;
  }
  // All zero, or two equal rows: no inverse, so no image could be placed with it.
  EXPECT_EQ(transformRefusal(R"(0, 0, 0, 0\n0, 0, 0, 0\n0, 0, 0, 0\n0, 0, 0, 0\n)"),
            notATransform("0, 0, 0, 0\n0, 0, 0, 0\n0, 0, 0, 0\n0, 0, 0, 0\n", "an invertible transform"));
  // Rows one and two are equal, so the determinant is 0 although every element is finite and the
  // shape is right.
  EXPECT_EQ(transformRefusal(R"(1, 2, 0, 0\n1, 2, 0, 0\n0, 0, 1, 0\n0, 0, 0, 1\n)"),
            notATransform("1, 2, 0, 0\n1, 2, 0, 0\n0, 0, 1, 0\n0, 0, 0, 1\n", "an invertible transform"));
  // The values are exact in binary, so plain equality is enough. The image has no "data", which
  // leaves its bytes empty and does not make the transform invalid.
  const auto data = read(withImage(R"({"world2Px": "0.5, 0, 0, -7.25\n0, 1, 0, 0\n0, 0, 1, 0\n0, 0, 0, 1\n"})"));
  EXPECT_EQ(data->getWorld2Px()(0, 0), 0.5);
  EXPECT_EQ(data->getWorld2Px()(0, 3), -7.25);
  EXPECT_TRUE(data->getImageData().empty());
}

struct RegionImportImageTypeCase {
  const char* name;
  const char* type;
  bool accepted;
};

class RegionImportImageType : public RegionImportFile, public testing::WithParamInterface<RegionImportImageTypeCase> {};

TEST_P(RegionImportImageType, RefusesTypesThatCouldMakeAPath) {
  // The type is put into the JSON text as it stands, so the cases carry JSON escapes, and the
  // "solidus" case becomes /tmp/x only when the document is read. Accepted cases hold no escape
  // and can be compared with the result directly.
  const std::string text = withImage(std::string(R"({"data": "YWJj", "type": ")") + GetParam().type + "\"}");
  if (GetParam().accepted) {
    EXPECT_EQ(read(text)->getImageType(), GetParam().type);
  } else {
    EXPECT_EQ(errorOf(text), "The image type of the file holds a path separator, \"..\" or a control character.");
  }
}

// Two dots are refused anywhere in the type, not just as the whole of it, and control characters
// are found after decoding, whether written with a short escape or as a code point.
INSTANTIATE_TEST_SUITE_P(RegionImport, RegionImportImageType,
                         testing::Values(RegionImportImageTypeCase{"extension", ".png", true},
                                         RegionImportImageTypeCase{"empty", "", true},
                                         RegionImportImageTypeCase{"solidus", "\\/tmp\\/x", false},
                                         RegionImportImageTypeCase{"backslash", "..\\\\x", false},
                                         RegionImportImageTypeCase{"parent", "..", false},
                                         RegionImportImageTypeCase{"parentInside", ".a..b", false},
                                         RegionImportImageTypeCase{"lineFeed", ".png\\n", false},
                                         RegionImportImageTypeCase{"escapedControl", ".p\\u0001ng", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegionImportFile, NamesTheAttributeOfABadRawValue) {
  const auto valueError = [&](const std::string& type, const std::string& rawData) {
    return errorOf(R"({"version": "1", "data": {"regions": [{"attributes": {"pH": {"type": ")" + type +
                   R"(", "raw_data": ")" + rawData + "\"}}}]}}");
  };
  // "YWJj": the three bytes "abc".
  EXPECT_EQ(valueError("number", "YWJj"), "Attribute pH: The raw data of a number needs 8 bytes, not 3");
  EXPECT_EQ(valueError("bool", "YWJj"), "Attribute pH: Attempted to access the value of an uninitialized optional object.");
  // Base64 comes in groups of four characters, so three are an incomplete group.
  EXPECT_THAT(valueError("number", "YWJ"), HasSubstr("extra characters were found at the end of the encoded data."));
  // Ten bytes: the first eight are the number 7.5.
  const auto data = read(R"({"version": "1", "data": {"regions": [{"attributes": {"pH": {"type": "number", "raw_data": )"
                         R"("AAAAAAAAHkABAg=="}}}]}})");
  const auto value = data->getRegions().at(0).getAttributeValues().at(0)->getValue();
  // The two surplus bytes are ignored: a number needs at least eight bytes, and the first eight
  // decide.
  EXPECT_EQ(std::dynamic_pointer_cast<AttributeValueNumber>(value)->getValue(), 7.5);
}

TEST_F(RegionImportFile, KeepsTheMicrosecondsOfADateTime) {
  // "MjAxNzAzMTVUMTAyMjMzLjAwMDI1MA==": "20170315T102233.000250".
  const auto data = read(R"({"version": "1", "data": {"regions": [{"attributes": {"Sampled": {"type": "datetime", )"
                         R"("raw_data": "MjAxNzAzMTVUMTAyMjMzLjAwMDI1MA=="}}}]}})");
  // The six digits behind the point are microseconds, so .000250 is 250 of them and the leading
  // zeros must survive.
  EXPECT_EQ(data->getRegions().at(0).getAttributeValues().at(0)->getValue()->toRawData(), "20170315T102233.000250");
}

struct RegionImportBadFileCase {
  const char* name;
  const char* text;     // the file's text
  bool compress;        // written as a zlib stream
  const char* refusal;  // the exact text, "FILE" standing for the file's name without its folder
};

void PrintTo(const RegionImportBadFileCase& param, std::ostream* out) { *out << param.name; }

class RegionImportBadFile : public RegionImportFile, public testing::WithParamInterface<RegionImportBadFileCase> {};

// The user reads what is wrong in the file, in plain words: no source file, no failed
// condition, no backtrace, no parser's "<unspecified file>".
TEST_P(RegionImportBadFile, IsRefusedInPlainWords) {
  const std::string file = write(GetParam().text, GetParam().compress, "bad.tvx");
  std::string refusal = GetParam().refusal;
  // Replaces the one placeholder of four letters; refusals that name no file stay as they are.
  if (const auto at = refusal.find("FILE"); at != std::string::npos) refusal.replace(at, 4, "bad.tvx");
  auto data = std::make_shared<RegionImportData>();
  EXPECT_THAT([&] { readRegionExchangeFile(data, file); }, testing::ThrowsMessage<TavriException>(StrEq(refusal)));
}

INSTANTIATE_TEST_SUITE_P(
    RegionImport, RegionImportBadFile,
    testing::Values(
        // A definition named "" is skipped; one of blanks only is counted with it.
        RegionImportBadFileCase{"BlankDefinitionName",
                                R"({"version": "1", "data": {"attributes": {"": {"type": "text"}, " ": {"type": "number"}}}})",
                                false, "Attribute 2 of the file's attribute definitions has an empty name."},
        RegionImportBadFileCase{"TabDefinitionName",
                                R"({"version": "1", "data": {"attributes": {"\t": {"type": "number"}}}})", false,
                                "Attribute 1 of the file's attribute definitions has an empty name."},
        // Members without "raw_data" carry no value but are counted as the user counts them.
        RegionImportBadFileCase{"BlankValueName",
                                R"({"version": "1", "data": {"regions": [{"metaInformation": {"name": "Tumour"}, )"
                                R"("attributes": {"pH": {"type": "text"}, "  ": {"raw_data": "YWJj"}}}]}})",
                                false, "Attribute 2 of region \"Tumour\" has an empty name."},
        RegionImportBadFileCase{"EmptyValueNameInASubRegion",
                                R"({"version": "1", "data": {"regions": [{"metaInformation": {"name": "A"}, "subRegions": )"
                                R"([{"metaInformation": {"name": "A1"}, "attributes": {"": {"raw_data": "YWJj"}}}]}]}})",
                                false, "Attribute 1 of region \"A1\" has an empty name."},
        RegionImportBadFileCase{"BlankValueNameInAnUnnamedRegion",
                                R"({"version": "1", "data": {"regions": [{"metaInformation": {"name": " "}, )"
                                R"("attributes": {" ": {"raw_data": "YWJj"}}}]}})",
                                false, "Attribute 1 of a region without a name has an empty name."},
        RegionImportBadFileCase{"JsonErrorOnItsLine", "{\"version\": \"1\",\n \"data\": {]}", false,
                                "Line 2 of the region exchange file \"FILE\" is not valid JSON: expected key string."},
        RegionImportBadFileCase{"TextAfterTheDocument", "{\"version\": \"1\"}\n\n}", false,
                                "Line 3 of the region exchange file \"FILE\" is not valid JSON: garbage after data."},
        // A zlib stream of no JSON: the plain attempt's error.
        RegionImportBadFileCase{"CompressedCutShort", "{\"version\": ", true,
                                "Line 1 of the region exchange file \"FILE\" is not valid JSON: expected value."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegionImportFile, ReportsFilesThatCannotBeRead) {
  auto data = std::make_shared<RegionImportData>();
  EXPECT_THAT([&] { readRegionExchangeFile(data, ""); },
              testing::ThrowsMessage<std::runtime_error>(HasSubstr("Require a non-empty filename.")));
  EXPECT_THAT([&] { readRegionExchangeFile(data, dir_.file("missing.tvx")); },
              testing::ThrowsMessage<std::runtime_error>(StrEq("Unable to read the file.")));
}

// A "," decimal locale for C++ streams whatever locales the machine has.
class RegionImportCommaNumpunct : public std::numpunct<char> {
protected:
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // Groups of three digits, so a stream with this locale would also write 1000 as 1.000; numbers
  // without a fraction are affected as well.
  std::string do_grouping() const override { return "\3"; }
};

// Installs the comma locale globally for as long as the object lives. The destructor puts the
// previous locale back even when a failed ASSERT returns early from the test, so later tests are
// not affected.
class RegionImportCommaLocale {
public:
  // The locale takes ownership of the facet, so nothing deletes it here. std::locale::global
  // returns the locale it replaces.
  RegionImportCommaLocale()
      : previous_(std::locale::global(std::locale(std::locale::classic(), new RegionImportCommaNumpunct))) {}
  ~RegionImportCommaLocale() { std::locale::global(previous_); }

private:
  std::locale previous_;
};

// Export and import of a project: X with a two-polygon outline and values of all four types,
// A with A1 below it.
class RegionImportRoundTrip : public testing::Test {
protected:
  // X has to exist before the values are set, as they are stored for a region. Its coordinates
  // have at most three decimals and so fit the thousandths that outlines hold.
  RegionImportRoundTrip() {
    x_ = project_.addRegion(*project_.root, "X", {0},
                            {{{0.125, -3.5}, {1.5, 0.0}, {1.5, 2.25}}, {{-10.0, 10.0}, {11.0, 10.0}, {11.0, 12.0}}});
    project_.addRegion(*project_.addRegion(*project_.root, "A", {1, 2}), "A1", {1});
    project_.addValuesOfAllTypes(x_);
  }

  std::string exportTo(const std::string& name, bool compress) {
    RegionExport exporter(project_.root, project_.image);
    exporter.setCompress(compress);
    exporter.write(dir_.file(name));
    return dir_.file(name);
  }
  static std::shared_ptr<RegionImportData> read(const std::string& file) {
    auto data = std::make_shared<RegionImportData>();
    readRegionExchangeFile(data, file);
    return data;
  }

  test::TempDir dir_;
  test::RegionExchangeProject project_{dir_.file("p.tvl")};
  std::shared_ptr<Region> x_;
};

TEST_F(RegionImportRoundTrip, ReadsBackWhatWasWrittenFromBothContainers) {
  const auto plain = read(exportTo("plain.tvx", false));
  // The container must make no difference, so the detailed checks below need only the plain file.
  EXPECT_EQ(describe(*read(exportTo("compressed.tvx", true))), describe(*plain));

  const std::vector<char> bytes(project_.image->getImageData().bytes);
  EXPECT_EQ(plain->getImageData(), bytes);
  EXPECT_EQ(plain->getImageType(), ".png");
  ASSERT_EQ(plain->getRegions().size(), 1u);
  const auto& root = plain->getRegions()[0];
  EXPECT_EQ(root.getMetaInformation().getValue("name"), "Regions");
  ASSERT_EQ(root.getSubRegions().size(), 2u);
  const auto& x = root.getSubRegions()[0];
  EXPECT_EQ(x.getMetaInformation().getValue("fullname"), "Regions/X");
  EXPECT_EQ(x.getMetaInformation().getValue("id"), x_->getId());
  const auto written = x_->getPolygons();
  ASSERT_EQ(x.getPolygons().size(), written.size());
  for (std::size_t p = 0; p < written.size(); ++p) {
    ASSERT_EQ(x.getPolygons().getPolygon(p).size(), written.getPolygon(p).size());
    for (std::size_t k = 0; k < written.getPolygon(p).size(); ++k) {
      // The file keeps six decimals, so reading back may be off by half of the last one at most,
      // 0.0000005.
      EXPECT_NEAR(x.getPolygons().getPolygon(p)[k].x, written.getPolygon(p)[k].x, 1e-6);
      EXPECT_NEAR(x.getPolygons().getPolygon(p)[k].y, written.getPolygon(p)[k].y, 1e-6);
    }
  }
  std::vector<std::string> values;
  for (const auto& value : x.getAttributeValues()) {
    values.push_back(value->getName() + "=" + value->getValue()->toRawData());
  }
  // 7.5 holds zero bytes, so the length 8 is given below: a text built from the pointer alone
  // would end at the first of them.
  const double sevenAndAHalf = 7.5;
  EXPECT_THAT(values, testing::UnorderedElementsAre("Organ=Kidney", "Fixed=true", "Sampled=20170315T102233",
                                                    "pH 7.5=" + std::string(reinterpret_cast<const char*>(&sevenAndAHalf), 8)));
  EXPECT_EQ(root.getSubRegions()[1].getSubRegions().at(0).getMetaInformation().getValue("name"), "A1");
  std::vector<std::string> definitions;
  for (const auto& attribute : plain->getAttributes()) {
    // "Fixed" and "Sampled" keep the flags that a new attribute starts with; only the two whose
    // flags were set by hand have values known here.
    if (attribute->getName() == "Organ" || attribute->getName() == "pH 7.5") {
      definitions.push_back(attribute->getName() + " " + attribute->getColor().value_or("(none)") + " " +
                            std::to_string(attribute->getFlags()));
    }
  }
  // 144 = 128 + 16, the two bits REGION_VISIBLE and INHERITABLE. The two blanks after pH 7.5
  // enclose an empty colour: it comes back as empty, not as "(none)".
  EXPECT_THAT(definitions, testing::UnorderedElementsAre("Organ #ff0000 144",
                                                         "pH 7.5  0"));
}

TEST_F(RegionImportRoundTrip, WritesAndReadsTheSameFileInACommaDecimalLocale) {
  // The region model reads its stored "Area" through the global locale; whole numbers read alike
  // in both locales, so only the exchange file's own numbers are on trial here.
  for (const auto& id : std::vector<std::string>{project_.root->getId(), x_->getId()}) {
    project_.storage->getObject(id)->setMetaValue("Area", "2500");
  }
  for (const auto& a : project_.root->getSubRegions()) {
    a->setMetaValue("Area", "2500");
    for (const auto& a1 : a->getSubRegions()) a1->setMetaValue("Area", "2500");
  }
  // The reference file and its description have to be made before the locale changes.
  const std::string classic = test::readWholeFile(exportTo("classic.tvx", false));
  const std::string classicRead = describe(*read(dir_.file("classic.tvx")));
  RegionImportCommaLocale comma;
  // A stream takes the global locale when it is constructed, so this one shows that the comma is
  // in force; without it the comparisons below would prove nothing.
  std::ostringstream probe;
  probe << 2.5;
  ASSERT_EQ(probe.str(), "2,5");
  EXPECT_EQ(test::readWholeFile(exportTo("comma.tvx", false)), classic);
  EXPECT_EQ(describe(*read(dir_.file("comma.tvx"))), classicRead);
  // With a decimal comma this point would read "0,125000,-3,500000", four parts instead of an x
  // and a y.
  EXPECT_THAT(classic, HasSubstr("\"0.125000,-3.500000\""));
  test::writeWholeFile(dir_.file("fractions.tvx"),
                       R"({"version": "1", "data": {"image": {"world2Px": "0.5, 0, 0, 1.25\n0, 1, 0, 0\n0, 0, 1, 0\n0, 0, 0, 1\n"},)"
                       R"( "regions": [{"polygons": {"p": ["1.5,-2.25"]}}]}})");
  const auto fractions = read(dir_.file("fractions.tvx"));
  EXPECT_EQ(fractions->getWorld2Px()(0, 0), 0.5);
  EXPECT_EQ(fractions->getWorld2Px()(0, 3), 1.25);
  EXPECT_EQ(fractions->getRegions().at(0).getPolygons().getPolygon(0).at(0), (PolygonSet::Point{1.5, -2.25}));
}

// The text of the document's top member "version".
std::string regionExchangeVersion(const CompactJsonTree& tree) {
  const auto version = tree.find(tree.root(), "version");
  return version == CompactJsonTree::kNone ? std::string("(none)") : std::string(tree.text(version));
}

TEST(RegionExchangeText, RefusesTextBeyondTheLimitInBothContainers) {
  test::TempDir dir;
  // 26 + 200 + 2 = 228 bytes of text, above the limit of 100. The run of equal letters compresses
  // far below that, so the zipped file can be refused only by the size of its expanded text.
  const std::string text = "{\"version\": \"1\", \"data\": \"" + std::string(200, 'x') + "\"}";
  test::writeWholeFile(dir.file("plain.tvx"), text);
  {
    utils::zip::ZipOFStream out(dir.file("zipped.tvx"));
    out << text;
    out.close();
  }
  for (const auto& file : {dir.file("plain.tvx"), dir.file("zipped.tvx")}) {
    EXPECT_THAT([&] { RegionExchangeText(100).parse(file); },
                testing::ThrowsMessage<std::runtime_error>(
                    StrEq("The text of the region exchange file is larger than 100 bytes.")));
    // The limit itself is still allowed: 228 bytes pass under a limit of 228.
    EXPECT_EQ(regionExchangeVersion(RegionExchangeText(text.size()).parse(file)), "1");
  }
}

TEST(RegionExchangeText, StopsAnExpandingStreamAtTheLimit) {
  test::TempDir dir;
  {
    // 64 MiB of blanks compress to about 64 KiB.
    utils::zip::ZipOFStream out(dir.file("bomb.tvx"));
    // One MiB, the same as the limit below; 64 of them go through the stream, so the text is 64
    // times the allowed size.
    const std::string blanks(1 << 20, ' ');
    for (int k = 0; k < 64; ++k) out << blanks;
    out.close();
  }
  EXPECT_THAT([&] { RegionExchangeText(1 << 20).parse(dir.file("bomb.tvx")); },
              testing::ThrowsMessage<std::runtime_error>(
                  StrEq("The text of the region exchange file is larger than 1048576 bytes.")));
}

TEST(RegionExchangeText, RefusesDeepNesting) {
  test::TempDir dir;
  // With the object around it this makes 1002 levels, two more than are allowed.
  const std::string deep = std::string(1001, '[') + std::string(1001, ']');
  test::writeWholeFile(dir.file("deep.tvx"), "{\"version\": \"1\", \"data\": " + deep + "}");
  EXPECT_THAT([&] { RegionExchangeText().parse(dir.file("deep.tvx")); },
              testing::ThrowsMessage<std::runtime_error>(StrEq("The region exchange file nests deeper than 1000 levels.")));
  // Brackets inside texts do not count.
  test::writeWholeFile(dir.file("texts.tvx"), "{\"version\": \"1\", \"data\": \"\\\"" + deep + "\"}");
  // The text begins with an escaped quote. A count that took it for the end of the text would meet
  // the brackets after it as nesting and refuse the file.
  EXPECT_EQ(regionExchangeVersion(RegionExchangeText().parse(dir.file("texts.tvx"))), "1");
}

// Both containers of the text.
std::vector<std::string> regionExchangeWriteBoth(test::TempDir& dir, const std::string& text) {
  test::writeWholeFile(dir.file("plain.tvx"), text);
  utils::zip::ZipOFStream out(dir.file("zipped.tvx"));
  out << text;
  out.close();
  // Names are returned without the folder, because the refusals quote the file that way. A second
  // call in the same folder overwrites both files.
  return {"plain.tvx", "zipped.tvx"};
}

// A region exchange file of one region whose one polygon has that many integer points, each
// "x,y" of three digits a coordinate (ten bytes a point, as another program's drawing has them):
// (100, 100), (101, 100), ... (999, 100), (100, 101), ...
std::string regionExchangeDrawing(int points) {
  std::string text = R"({"version": "1", "data": {"regions": [{"metaInformation": {"name": "Drawn"}, )"
                     R"("polygons": {"polygon_0": [)";
  for (int k = 0; k < points; ++k) {
    text += k == 0 ? "\"" : ",\"";
    // k = 901 gives 100 + 1 and 100 + 1, so (101, 101). The second % 900 keeps y at three digits:
    // at k = 810000 it starts again at 100, so a million points repeat earlier ones.
    text += std::to_string(100 + k % 900) + "," + std::to_string(100 + k / 900 % 900) + "\"";
  }
  return text + "]}}]}}";
}

class RegionExchangeDrawings : public testing::TestWithParam<int> {};

TEST_P(RegionExchangeDrawings, ReadInBothContainersWithinTheMemoryLimit) {
  const int points = GetParam();
  test::TempDir dir;
  const std::string text = regionExchangeDrawing(points);
  for (const auto& name : regionExchangeWriteBoth(dir, text)) {
    SCOPED_TRACE(name);
    auto data = std::make_shared<RegionImportData>();
    readRegionExchangeFile(data, dir.file(name));
    ASSERT_EQ(data->getRegions().size(), 1u);
    const auto& polygons = data->getRegions()[0].getPolygons();
    ASSERT_EQ(polygons.size(), 1u);
    const auto& polygon = polygons.getPolygon(0);
    ASSERT_EQ(polygon.size(), static_cast<std::size_t>(points));
    EXPECT_EQ(polygon[0], (PolygonSet::Point{100, 100}));
    EXPECT_EQ(polygon[901], (PolygonSet::Point{101, 101}));
    // Point k - 1 = 900 q + r: (100 + r, 100 + q mod 900).
    EXPECT_EQ(polygon.back(), points == 100000 ? (PolygonSet::Point{199, 211}) : (PolygonSet::Point{199, 311}));
    // The tree holds the text and 24 bytes a value: the points and the root, "version", "data",
    // "regions", the region, "metaInformation", "name", "polygons" and "polygon_0".
    const std::uint64_t bytes = RegionExchangeText().parse(dir.file(name)).bytes();
    // The same sum for both containers, as the tree holds the expanded text. For 100000 points the
    // values take 24 × 100009 = 2400216 bytes.
    EXPECT_EQ(bytes, text.size() + 24 * (points + 9));
    // About 10 + 24 bytes for the 10 bytes of text a point, so 3.4 times the text, well below the
    // limit of six times plus 16 MiB.
    EXPECT_LE(bytes, RegionExchangeText::memoryLimit(text.size()));
  }
}

// 100,000 points make a file of 1 MB, 10^6 one of 10 MB.
INSTANTIATE_TEST_SUITE_P(Polygons, RegionExchangeDrawings, testing::Values(100000, 1000000),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "Points"; });

enum class RegionExchangeShortValue { kZero, kNestedArrays, kEmptyRegion };

// A document of that size whose "data" is an array of short values, "0" or arrays nested as deep
// as allowed beside "data" (998 levels), two bytes a value; or whose "regions" are empty objects,
// three bytes a region. Blanks fill it up.
std::string regionExchangeShortValues(std::size_t size, RegionExchangeShortValue kind) {
  const bool regions = kind == RegionExchangeShortValue::kEmptyRegion;
  // The nested value is 998 opening and 998 closing brackets, 1996 bytes for 998 arrays; with the
  // document and the "data" array around them that makes the 1000 levels still allowed.
  const std::string value = kind == RegionExchangeShortValue::kZero           ? "0"
                            : kind == RegionExchangeShortValue::kNestedArrays ? std::string(998, '[') + std::string(998, ']')
                                                                              : "{}";
  const std::string tail = regions ? "]}}" : "]}";
  // One value is there from the start; the loop adds a comma and another as long as the tail still
  // fits into size.
  std::string text = (regions ? "{\"version\": \"1\", \"data\": {\"regions\": [" : "{\"version\": \"1\", \"data\": [") + value;
  while (text.size() + 1 + value.size() + tail.size() <= size) text += "," + value;
  text += tail;
  // Blanks go in behind the opening brace, where JSON ignores them, so the text has the asked size
  // exactly.
  if (size > text.size()) text.insert(1, size - text.size(), ' ');
  return text;
}

struct RegionExchangeShortValuesCase {
  const char* name;
  std::size_t size;
  RegionExchangeShortValue kind;
  std::uint64_t refusedAt;  // 0: the document reads
};

void PrintTo(const RegionExchangeShortValuesCase& param, std::ostream* out) { *out << param.name; }

class RegionExchangeShortValues : public testing::TestWithParam<RegionExchangeShortValuesCase> {};

TEST_P(RegionExchangeShortValues, RefuseBeyondTheMemoryLimitInBothContainers) {
  const auto& param = GetParam();
  test::TempDir dir;
  const std::string text = regionExchangeShortValues(param.size, param.kind);
  // The limit and the refusal's text both depend on the size, so a document of another size would
  // test the wrong number.
  ASSERT_EQ(text.size(), param.size);
  for (const auto& name : regionExchangeWriteBoth(dir, text)) {
    SCOPED_TRACE(name);
    const std::string file = dir.file(name);
    if (param.refusedAt == 0) {
      const CompactJsonTree tree = RegionExchangeText().parse(file);
      // 28 bytes of the rest, two a value (the last without its comma) and a blank; 24 bytes a value
      // with the root, "version" and "data" beside the text.
      EXPECT_EQ(tree.size(tree.find(tree.root(), "data")), 499986u);
      // 12999736 bytes, under the 6 × 1000000 + 16777216 = 22777216 allowed.
      EXPECT_EQ(tree.bytes(), 1000000u + 24u * 499989u);
    } else {
      // The import is used here and not the bare parse, since empty regions pass as a tree and
      // exceed the limit only when their records are made: about 1.33 million regions take 32 MB
      // of nodes beside 4 MB of text, and 40.8 MB are allowed.
      auto data = std::make_shared<RegionImportData>();
      EXPECT_THAT([&] { readRegionExchangeFile(data, file); },
                  testing::ThrowsMessage<TavriException>(StrEq(
                      "The region exchange file \"" + name + "\" needs more than " + std::to_string(param.refusedAt) +
                      " bytes of memory to be read (regions, points, attributes), more than this program allows for "
                      "a text of " +
                      std::to_string(param.size) + " bytes.")));
    }
  }
}

// Two bytes a node of 24: 12.5 times the text where at most six times the text and 16 MiB are
// allowed; below 2.4 MB the 16 MiB hold such a file. An empty region takes a node for three bytes
// (nine times the text with it: its tree is allowed) and a record of more than 200 bytes. Refused
// at 6 * 4,000,000 + 16,777,216 bytes.
INSTANTIATE_TEST_SUITE_P(
    Limits, RegionExchangeShortValues,
    testing::Values(
        RegionExchangeShortValuesCase{"TinyValuesUnderTheFloor", 1000000, RegionExchangeShortValue::kZero, 0},
        RegionExchangeShortValuesCase{"TinyValuesBeyondTheLimit", 4000000, RegionExchangeShortValue::kZero, 40777216},
        RegionExchangeShortValuesCase{"NestedArraysBeyondTheLimit", 4000000, RegionExchangeShortValue::kNestedArrays,
                                      40777216},
        RegionExchangeShortValuesCase{"EmptyRegionsBeyondTheLimit", 4000000, RegionExchangeShortValue::kEmptyRegion,
                                      40777216}),
    [](const testing::TestParamInfo<RegionExchangeShortValuesCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavri::ms::io
