#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>
#include <limits>

#include "tavri/ms/importer/imzml/MzML.h"
#include "tavri/ms/importer/imzml/NotSupportedEncodingTypeException.h"

namespace tavri::ms::importer::imzml {
namespace {

using testing::HasSubstr;

ImzmlTag cvParamTag(const std::string& cvRef, const std::string& accession, const std::string& name,
                    const std::string& value = "") {
  ImzmlTag tag("cvParam");
  tag.setAttribute("cvRef", cvRef);
  tag.setAttribute("accession", accession);
  tag.setAttribute("name", name);
  if (!value.empty()) tag.setAttribute("value", value);
  return tag;
}

ImzmlTag arrayTag(const std::string& typeAccession) {
  ImzmlTag tag("binaryDataArray");
  tag.setAttribute("encodedLength", "0");
  tag.addChild(cvParamTag("IMS", "IMS:1000103", "external array length", "5"));
  tag.addChild(cvParamTag("IMS", "IMS:1000102", "external offset", "16"));
  tag.addChild(cvParamTag("IMS", "IMS:1000104", "external encoded length", "20"));
  tag.addChild(cvParamTag("MS", typeAccession, "array"));
  tag.addChild(cvParamTag("MS", "MS:1000521", "32-bit float"));
  return tag;
}

ImzmlTag spectrumTag(std::vector<ImzmlTag> arrays, bool withScanList = true) {
  ImzmlTag spectrum("spectrum");
  spectrum.setAttribute("id", "s");
  if (withScanList) {
    ImzmlTag scan("scan");
    scan.addChild(cvParamTag("IMS", "IMS:1000050", "position x", "-1"));
    scan.addChild(cvParamTag("IMS", "IMS:1000051", "position y", "2"));
    ImzmlTag scanList("scanList");
    scanList.addChild(scan);
    spectrum.addChild(scanList);
  }
  ImzmlTag list("binaryDataArrayList");
  for (const auto& array : arrays) list.addChild(array);
  spectrum.addChild(list);
  return spectrum;
}

const ReferenceableParamGroupList& noGroups() {
  static const ReferenceableParamGroupList groups{ImzmlTag("referenceableParamGroupList")};
  return groups;
}

TEST(ImzmlTag, TextAndAttributes) {
  auto tag = cvParamTag("MS", "MS:1", "b");
  EXPECT_EQ(tag.toString(), "<cvParam accession=MS:1 cvRef=MS name=b >");
  EXPECT_EQ(tag.attribute("value"), "");
  EXPECT_THAT([&] { tag.attribute("value", true); },
              testing::ThrowsMessage<std::runtime_error>(
                  HasSubstr("ImzmlTag: Requested attribute \"value\" not found in tag cvParam (!assertExist)")));
  EXPECT_THAT([&] { CvParam{ImzmlTag("scan")}; },
              testing::ThrowsMessage<std::runtime_error>(HasSubstr("cvParam: Tried to read tag: <scan > (tag.name() == name)")));
}

TEST(ImzmlModel, SpectrumRequirements) {
  const auto mz = arrayTag("MS:1000514");
  const auto intensity = arrayTag("MS:1000515");
  const Spectrum spectrum(spectrumTag({intensity, mz}), noGroups());
  EXPECT_FALSE(spectrum.isMzArrayFirst());
  // "-1" reads as 2^64 - 1.
  EXPECT_EQ(spectrum.scan().positionX(), std::numeric_limits<std::uint64_t>::max());
  EXPECT_THAT([&] { Spectrum(spectrumTag({mz, mz}), noGroups()); },
              testing::ThrowsMessage<std::runtime_error>(
                  HasSubstr("spectrum: Missing \"BinaryDataArray\" section fpr intensity array (b)")));
  EXPECT_THAT([&] { Spectrum(spectrumTag({mz, intensity}, false), noGroups()); },
              testing::ThrowsMessage<std::runtime_error>(HasSubstr("spectrum: Missing \"scanList\" section (b)")));
  EXPECT_THAT([&] { BinaryDataArray(ImzmlTag("binaryDataArray"), noGroups()); },
              testing::ThrowsMessage<std::runtime_error>(HasSubstr("\"encodedLength\" not found in tag binaryDataArray")));
}

TEST(ImzmlModel, EveryCompressionButNoneIsRefused) {
  for (const auto& [accession, name] : std::vector<std::pair<std::string, std::string>>{
           {"MS:1000574", "zlib compression"}, {"MS:1002312", "MS-Numpress linear prediction compression"}}) {
    auto tag = arrayTag("MS:1000514");
    tag.addChild(cvParamTag("MS", accession, name));
    EXPECT_THAT([&] { BinaryDataArray(tag, noGroups()); },
                testing::ThrowsMessage<NotSupportedEncodingTypeException>(
                    testing::StrEq("Encoding format \"" + name + "\" is not supported.")));
  }
  auto plain = arrayTag("MS:1000514");
  plain.addChild(cvParamTag("MS", "MS:1000576", "no compression"));
  EXPECT_EQ(BinaryDataArray(plain, noGroups()).numberType(), NumberType::Float32);
}

TEST(ImzmlModel, MzMLRequirements) {
  ImzmlTag root("mzML");
  EXPECT_THAT([&] { MzML("f", root); }, testing::ThrowsMessage<std::runtime_error>(
                                            HasSubstr("mzML: Missing \"referenceableParamGroupList\" section (b)")));
  root.addChild(ImzmlTag("referenceableParamGroupList"));
  ImzmlTag run("run");
  run.addChild(ImzmlTag("spectrumList"));
  root.addChild(run);
  ImzmlTag description("fileDescription");
  ImzmlTag content("fileContent");
  content.addChild(cvParamTag("IMS", "IMS:1000080", "uuid", "554a27fa79d247669a2c862e6d78b1f3"));
  content.addChild(cvParamTag("IMS", "IMS:1000031", "processed"));
  description.addChild(content);
  root.addChild(description);
  EXPECT_THAT([&] { MzML("f", root); },
              testing::ThrowsMessage<std::runtime_error>(HasSubstr("mzML: Missing \"scanSettingsList\" section (b)")));
  ImzmlTag settingsList("scanSettingsList");
  ImzmlTag settings("scanSettings");
  settings.setAttribute("id", "s");
  settingsList.addChild(settings);
  settingsList.addChild(settings);
  root.addChild(settingsList);
  EXPECT_THAT([&] { MzML("f", root); },
              testing::ThrowsMessage<std::runtime_error>(HasSubstr("mzML: Expected scansettingslist to have size 1 (b)")));

  ImzmlTag sampleList("sampleList");
  ImzmlTag sample("sample");
  sample.setAttribute("id", "a");
  sampleList.addChild(sample);
  EXPECT_THAT([&] { ImzmlList<Sample>("sampleList", sampleList); },
              testing::ThrowsMessage<std::runtime_error>(HasSubstr("\"name\" not found in tag sample")));
}

struct UuidCase {
  const char* name;
  const char* text;
  const char* expected;  // nullptr: refused
};

class ImzmlUuid : public testing::TestWithParam<UuidCase> {};

TEST_P(ImzmlUuid, ReadsOrRefuses) {
  if (GetParam().expected == nullptr) {
    EXPECT_THAT([&] { readUuid(GetParam().text); },
                testing::ThrowsMessage<std::runtime_error>(testing::StrEq("invalid uuid string")));
  } else {
    EXPECT_EQ(uuidToString(readUuid(GetParam().text)), GetParam().expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    ImzML, ImzmlUuid,
    testing::Values(UuidCase{"PlainInBraces", "{554A27FA79D247669A2C862E6D78B1F3}", "554a27fa-79d2-4766-9a2c-862e6d78b1f3"},
                    UuidCase{"Dashed", "554a27fa-79d2-4766-9a2c-862e6d78b1f3", "554a27fa-79d2-4766-9a2c-862e6d78b1f3"},
                    UuidCase{"MissingThirdDash", "554a27fa-79d2-47669a2c-862e6d78b1f3", nullptr},
                    UuidCase{"ThirtyDigits", "554a27fa79d247669a2c862e6d78b1", nullptr},
                    UuidCase{"NotHexadecimal", "554a27fa79d247669a2c862e6d78b1fz", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImzmlValues, Numbers) {
  EXPECT_EQ(readUnsigned("-1"), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(readUnsigned("+42"), 42u);
  EXPECT_THROW(readUnsigned("4x"), boost::bad_lexical_cast);
  EXPECT_EQ(readCount(""), 0);
  EXPECT_EQ(readCount("-3"), -3);
  EXPECT_EQ(readDouble("1e3"), 1000.0);
  EXPECT_TRUE(std::isnan(readDouble("NAN")));
  EXPECT_THROW(readDouble("1e"), boost::bad_lexical_cast);
  EXPECT_THROW(readDouble("1-"), boost::bad_lexical_cast);
  EXPECT_THROW(readDouble(" 1"), boost::bad_lexical_cast);
}

// A decimal comma locale must not change how a file's numbers read.
TEST(ImzmlValues, DoublesIgnoreTheGlobalLocale) {
  struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
  };
  const auto previous = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
  const double value = readDouble("2.5");
  std::locale::global(previous);
  EXPECT_EQ(value, 2.5);
}

}  // namespace
}  // namespace tavri::ms::importer::imzml
