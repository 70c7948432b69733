/*
 * Checks the typed readers of the imzML model on element trees built by hand, without any file.
 * Small helpers put together elements that read without complaint; a test then changes or leaves
 * out one thing and compares either the value read or the exact text of the refusal. Further tests
 * cover the tag tree itself, including the release of very deep trees, and the functions that turn
 * text into numbers and UUIDs. Terms reach a reader either as direct children or through a
 * referenced parameter group, and both ways must follow the same rules.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "tavri/ms/importer/imzml/InvalidImzmlException.h"
#include "tavri/ms/importer/imzml/MzML.h"
#include "tavri/ms/importer/imzml/NotSupportedEncodingTypeException.h"

namespace tavri::ms::importer::imzml {
namespace {

using testing::HasSubstr;
using testing::StrEq;

// The reader's refusals are library exceptions whose text is only what is wrong: no source
// location, no condition, no backtrace.
testing::Matcher<std::function<void()>> refusedWith(const std::string& text) {
  // StrEq compares the whole message, so a prefix or an appended location fails the test, as does
  // an exception of an unrelated type.
  return testing::ThrowsMessage<InvalidImzmlException>(StrEq(text));
}

ImzmlTag cvParamTag(const std::string& cvRef, const std::string& accession, const std::string& name,
                    const std::string& value = "") {
  ImzmlTag tag("cvParam");
  tag.setAttribute("cvRef", cvRef);
  tag.setAttribute("accession", accession);
  tag.setAttribute("name", name);
  // A term without a value gets no attribute at all instead of an empty one. The test of
  // attribute() relies on this to ask for a missing attribute.
  if (!value.empty()) tag.setAttribute("value", value);
  return tag;
}

// An array description with all the terms BinaryDataArray asks for. The accession passed in
// decides whether it is the m/z array (MS:1000514) or the intensity array (MS:1000515).
ImzmlTag arrayTag(const std::string& typeAccession) {
  ImzmlTag tag("binaryDataArray");
  // The attribute counts data inside the XML, which is 0 here because the values lie in the
  // external file. It must still be present, or reading the array is refused.
  tag.setAttribute("encodedLength", "0");
  tag.addChild(cvParamTag("IMS", "IMS:1000103", "external array length", "5"));
  tag.addChild(cvParamTag("IMS", "IMS:1000102", "external offset", "16"));
  // Agrees with the terms around it: 5 values of a 32-bit float take 5 × 4 = 20 bytes.
  tag.addChild(cvParamTag("IMS", "IMS:1000104", "external encoded length", "20"));
  tag.addChild(cvParamTag("MS", typeAccession, "array"));
  tag.addChild(cvParamTag("MS", "MS:1000521", "32-bit float"));
  return tag;
}

// Keeps the arrays in the order given, so the caller decides which one comes first. Without the
// scan list the spectrum lacks a required section, which one test uses for its refusal.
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

// Stands in wherever a reader needs parameter groups but the elements refer to none. Being static,
// the list is built on the first call and the reference stays valid for the rest of the run,
// whatever a reader keeps of it.
const ReferenceableParamGroupList& noGroups() {
  static const ReferenceableParamGroupList groups{ImzmlTag("referenceableParamGroupList")};
  return groups;
}

TEST(ImzmlTag, TextAndAttributes) {
  auto tag = cvParamTag("MS", "MS:1", "b");
  // The attributes come out sorted by name, not in the order they were set: cvRef was set first
  // but follows accession. The refusal texts that quote a tag depend on this fixed order.
  EXPECT_EQ(tag.toString(), "<cvParam accession=MS:1 cvRef=MS name=b >");
  EXPECT_EQ(tag.attribute("value"), "");
  EXPECT_THAT([&] { tag.attribute("value", true); },
              refusedWith("ImzmlTag: Requested attribute \"value\" not found in tag cvParam"));
  // The reader checks the element's name first and quotes the whole tag it was given.
  EXPECT_THAT([&] { CvParam{ImzmlTag("scan")}; }, refusedWith("cvParam: Tried to read tag: <scan >"));
}

// Runs the work on a thread whose stack holds a few thousand calls, not one per level of a tree
// 100,000 levels deep.
void onASmallStack(const std::function<void()>& work) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  // 256 × 1024 = 262,144 bytes. Spread over 100,000 levels that leaves less than 3 bytes for each
  // call, so a destructor calling itself once per level must overflow.
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, std::size_t{256} << 10), 0);
  pthread_t thread;
  // Captures nothing, so that it converts to the plain function pointer pthread_create() takes.
  // The work travels through the void pointer instead; its const is cast away for the call and
  // restored here.
  const auto run = [](void* job) -> void* {
    (*static_cast<const std::function<void()>*>(job))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)), 0);
  // The thread uses the caller's function object and what that refers to, so the helper must not
  // return before the thread has ended.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

// Builds a single line of nested tags with a loop, since recursion here would need the very stack
// the test is about. The root is the first level, so the loop starts at 1: 100,000 levels mean
// 99,999 added children. The owning pointer lets the caller choose where the tree is destroyed.
std::unique_ptr<ImzmlTag> chainOfTags(std::size_t levels) {
  auto root = std::make_unique<ImzmlTag>("a");
  ImzmlTag* innermost = root.get();
  for (std::size_t level = 1; level < levels; ++level) innermost = &innermost->addChild(ImzmlTag("a"));
  return root;
}

TEST(ImzmlTag, ADeepTreeIsTakenDownWithoutACallPerLevel) {
  constexpr std::size_t kLevels = 100000;
  auto destroyed = chainOfTags(kLevels);
  // Getting past this line is the real check. A stack overflow would end the whole test process
  // instead of failing an expectation.
  onASmallStack([&] { destroyed.reset(); });
  EXPECT_EQ(destroyed, nullptr);

  auto released = chainOfTags(kLevels);
  std::vector<ImzmlTag> pool;
  // Moves all descendants, not just the direct children, side by side into the pool. The root
  // itself stays with its owner, hence one tag fewer than there are levels.
  onASmallStack([&] { released->releaseChildren(pool); });
  EXPECT_EQ(released->childCount(), 0u);
  ASSERT_EQ(pool.size(), kLevels - 1);
  // A pooled tag that still held children would bring the nesting back as soon as the pool is
  // cleared.
  for (const auto& tag : pool) ASSERT_EQ(tag.childCount(), 0u);
  onASmallStack([&] { pool.clear(); });
}

TEST(ImzmlModel, SpectrumRequirements) {
  const auto mz = arrayTag("MS:1000514");
  const auto intensity = arrayTag("MS:1000515");
  // The intensity array is put first on purpose: its place must be recognised by the type term,
  // not assumed from the position.
  const Spectrum spectrum(spectrumTag({intensity, mz}), noGroups());
  EXPECT_FALSE(spectrum.isMzArrayFirst());
  // "-1" reads as 2^64 - 1.
  EXPECT_EQ(spectrum.scan().positionX(), std::numeric_limits<std::uint64_t>::max());
  // Two arrays are present, so the count is right; what fails is that neither of them is the
  // intensity array.
  EXPECT_THAT([&] { Spectrum(spectrumTag({mz, mz}), noGroups()); },
              refusedWith("spectrum: Missing \"BinaryDataArray\" section fpr intensity array"));
  EXPECT_THAT([&] { Spectrum(spectrumTag({mz, intensity}, false), noGroups()); },
              refusedWith("spectrum: Missing \"scanList\" section"));
  EXPECT_THAT([&] { BinaryDataArray(ImzmlTag("binaryDataArray"), noGroups()); },
              refusedWith("ImzmlTag: Requested attribute \"encodedLength\" not found in tag binaryDataArray"));
}

// A term given twice with different values: which one holds cannot be told. The same value
// twice, also once through a group and once written out, is harmless.
TEST(ImzmlModel, ATermGivenTwiceWithAnotherValueIsRefused) {
  // The same tag is read twice. With x given as 1 and 1 it is accepted; the later addition of 2
  // makes it contradictory. The refusal quotes the earlier value first.
  ImzmlTag scan("scan");
  scan.addChild(cvParamTag("IMS", "IMS:1000050", "position x", "1"));
  scan.addChild(cvParamTag("IMS", "IMS:1000051", "position y", "1"));
  scan.addChild(cvParamTag("IMS", "IMS:1000050", "position x", "1"));
  EXPECT_EQ(Scan(scan, noGroups()).positionX(), 1u);
  scan.addChild(cvParamTag("IMS", "IMS:1000050", "position x", "2"));
  EXPECT_THAT([&] { Scan(scan, noGroups()); },
              refusedWith("scan: position x (IMS:1000050) is given twice, as \"1\" and \"2\""));

  // The array's own offset is 16; its group says 16 again, or 24.
  const auto groupsWithOffset = [](const std::string& offset) {
    // A list with one group whose id is "offset". The array's reference below must carry the same
    // text in its ref attribute for the group's term to be found.
    ImzmlTag group("referenceableParamGroup");
    group.setAttribute("id", "offset");
    group.addChild(cvParamTag("IMS", "IMS:1000102", "external offset", offset));
    ImzmlTag list("referenceableParamGroupList");
    list.addChild(group);
    return ReferenceableParamGroupList(list);
  };
  auto array = arrayTag("MS:1000514");
  ImzmlTag reference("referenceableParamGroupRef");
  reference.setAttribute("ref", "offset");
  array.addChild(reference);
  EXPECT_EQ(BinaryDataArray(array, groupsWithOffset("16")).externalOffset(), 16u);
  // A group's term does not silently override the array's own, nor the other way round: 16 against
  // 24 is refused just like two terms written out side by side.
  EXPECT_THAT([&] { BinaryDataArray(array, groupsWithOffset("24")); },
              refusedWith("binaryDataArray: external offset (IMS:1000102) is given twice, as \"16\" and \"24\""));

  ImzmlTag settings("scanSettings");
  settings.setAttribute("id", "s");
  settings.addChild(cvParamTag("IMS", "IMS:1000047", "pixel size y", "20"));
  settings.addChild(cvParamTag("IMS", "IMS:1000047", "pixel size y", "25"));
  EXPECT_THAT([&] { ScanSettings{settings}; },
              refusedWith("scanSettings: pixel size y (IMS:1000047) is given twice, as \"20\" and \"25\""));

  // Terms that set one field through different accessions: the later one holds, as before.
  ImzmlTag content("fileContent");
  content.addChild(
      cvParamTag("IMS", "IMS:1000080", "universally unique identifier", "554a27fa79d247669a2c862e6d78b1f3"));
  content.addChild(cvParamTag("IMS", "IMS:1000030", "continuous"));
  content.addChild(cvParamTag("IMS", "IMS:1000031", "processed"));
  EXPECT_EQ(FileContent(content).ibdBinaryType(), IbdBinaryType::processed);
  // The content still carries both "continuous" and "processed", which were accepted just above.
  // The refusal is thus due to the repeated accession alone.
  content.addChild(cvParamTag("IMS", "IMS:1000091", "ibd SHA-1", "aa"));
  content.addChild(cvParamTag("IMS", "IMS:1000091", "ibd SHA-1", "bb"));
  EXPECT_THAT([&] { FileContent{content}; },
              refusedWith("fileContent: ibd SHA-1 (IMS:1000091) is given twice, as \"aa\" and \"bb\""));
}

// The text of a value that is no number names the term or attribute and the text.
TEST(ImzmlModel, AValueThatIsNoNumberNamesTheTermAndTheText) {
  // An offset has to be a whole decimal number from the first character to the last. "1.5" is not
  // cut down to 1, and "0x10" is read neither as 0 nor as 16.
  for (const std::string text : {"inf", "abc", "", "0x10", "1.5"}) {
    auto array = arrayTag("MS:1000514");
    // The array already has the offset 16, so this term is also a second, different value. The
    // expected text shows that the number check comes before the comparison of repeated terms.
    array.addChild(cvParamTag("IMS", "IMS:1000102", "external offset", text));
    EXPECT_THAT([&] { BinaryDataArray(array, noGroups()); },
                refusedWith("external offset \"" + text + "\" is not a number"));
  }
  auto array = arrayTag("MS:1000514");
  // Replaces the "0" the helper has set. For an attribute, the refusal also names the element it
  // belongs to.
  array.setAttribute("encodedLength", "many");
  EXPECT_THAT([&] { BinaryDataArray(array, noGroups()); },
              refusedWith("attribute \"encodedLength\" of binaryDataArray \"many\" is not a number"));
  ImzmlTag list("spectrumList");
  list.setAttribute("count", "six");
  EXPECT_THAT([&] { ImzmlList<Spectrum>("spectrumList", list, noGroups()); },
              refusedWith("attribute \"count\" of spectrumList \"six\" is not a number"));
}

// Inside a list of spectra, a refusal names the spectrum by its place and id.
TEST(ImzmlModel, ARefusedSpectrumOfAListIsNamed) {
  ImzmlTag list("spectrumList");
  list.addChild(spectrumTag({arrayTag("MS:1000514"), arrayTag("MS:1000515")}));
  // Has the required attribute but none of the terms, so that reading gets past the attribute and
  // stops at the missing array length.
  ImzmlTag withoutTerms("binaryDataArray");
  withoutTerms.setAttribute("encodedLength", "0");
  auto broken = spectrumTag({arrayTag("MS:1000514"), withoutTerms});
  // The helper gives each spectrum the id "s"; another one here proves that the message takes the
  // id from the broken spectrum. Its place counts from 0, so the second spectrum is number 1.
  broken.setAttribute("id", "Scan=2");
  list.addChild(broken);
  EXPECT_THAT([&] { ImzmlList<Spectrum>("spectrumList", list, noGroups()); },
              refusedWith("Spectrum 1 (id \"Scan=2\"): binaryDataArray: externalArrayLength not specified"));
}

// Compression has an exception type of its own, so refusedWith() does not fit here. The message
// quotes the term's name, which lets a user see which encoding the file has.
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

// One tree grows from step to step, and each refusal names the next thing still wanting. The steps
// depend on the order of the reader's checks: a bare root has several sections missing, but the
// parameter groups are the one reported.
TEST(ImzmlModel, MzMLRequirements) {
  ImzmlTag root("mzML");
  EXPECT_THAT([&] { MzML("f", root); }, refusedWith("mzML: Missing \"referenceableParamGroupList\" section"));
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
  EXPECT_THAT([&] { MzML("f", root); }, refusedWith("mzML: Missing \"scanSettingsList\" section"));
  ImzmlTag settingsList("scanSettingsList");
  ImzmlTag settings("scanSettings");
  settings.setAttribute("id", "s");
  settingsList.addChild(settings);
  // Added a second time so that the list holds two settings where exactly one is expected.
  settingsList.addChild(settings);
  root.addChild(settingsList);
  EXPECT_THAT([&] { MzML("f", root); }, refusedWith("mzML: Expected scansettingslist to have size 1"));

  ImzmlTag sampleList("sampleList");
  ImzmlTag sample("sample");
  // The sample has an id, so the refusal can be about the missing name alone.
  sample.setAttribute("id", "a");
  sampleList.addChild(sample);
  EXPECT_THAT([&] { ImzmlList<Sample>("sampleList", sampleList); },
              refusedWith("ImzmlTag: Requested attribute \"name\" not found in tag sample"));
}

struct UuidCase {
  const char* name;
  const char* text;
  const char* expected;  // nullptr: refused
};

class ImzmlUuid : public testing::TestWithParam<UuidCase> {};

// An accepted text is read and written out again, so every accepted spelling must end in the same
// form: lower case, with dashes and without braces.
TEST_P(ImzmlUuid, ReadsOrRefuses) {
  if (GetParam().expected == nullptr) {
    EXPECT_THAT([&] { readUuid(GetParam().text); },
                refusedWith("invalid uuid string \"" + std::string(GetParam().text) + "\""));
  } else {
    EXPECT_EQ(uuidToString(readUuid(GetParam().text)), GetParam().expected);
  }
}

// Dashes are taken all together or not at all; a single missing one is refused. Thirty digits make
// 15 bytes instead of 16. The last case has the full 32 characters, so that only the "z" can be
// what fails it.
INSTANTIATE_TEST_SUITE_P(
    ImzML, ImzmlUuid,
    testing::Values(UuidCase{"PlainInBraces", "{554A27FA79D247669A2C862E6D78B1F3}", "554a27fa-79d2-4766-9a2c-862e6d78b1f3"},
                    UuidCase{"Dashed", "554a27fa-79d2-4766-9a2c-862e6d78b1f3", "554a27fa-79d2-4766-9a2c-862e6d78b1f3"},
                    UuidCase{"MissingThirdDash", "554a27fa-79d2-47669a2c-862e6d78b1f3", nullptr},
                    UuidCase{"ThirtyDigits", "554a27fa79d247669a2c862e6d78b1", nullptr},
                    UuidCase{"NotHexadecimal", "554a27fa79d247669a2c862e6d78b1fz", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImzmlValues, Numbers) {
  EXPECT_EQ(readUnsigned("-1", "x"), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(readUnsigned("+42", "x"), 42u);
  EXPECT_THAT([] { readUnsigned("4x", "position x"); }, refusedWith("position x \"4x\" is not a number"));
  EXPECT_EQ(readCount("", "count"), 0);
  // Counts are signed, so -3 stays -3, whereas readUnsigned() wraps a negative number round to the
  // top of its range.
  EXPECT_EQ(readCount("-3", "count"), -3);
  EXPECT_EQ(readDouble("1e3", "x"), 1000.0);
  // NaN is unequal to everything, itself included, so EXPECT_EQ could not check it.
  EXPECT_TRUE(std::isnan(readDouble("NAN", "x")));
  // An exponent without digits, a character after the number and a leading blank: the whole text
  // must be the number, and nothing is skipped or left over.
  for (const std::string text : {"1e", "1-", " 1"}) {
    EXPECT_THAT([&] { readDouble(text, "total ion current"); },
                refusedWith("total ion current \"" + text + "\" is not a number"));
  }
}

// Plain numbers take a short way; every form reads as the general reader reads it (expected
// values are the compiler's reading of the same literal, which rounds correctly too).
TEST(ImzmlValues, PlainAndOtherFormsReadTheSame) {
  struct DoubleCase {
    const char* text;
    double expected;
  };
  // The values sit where a shortcut would go wrong: fractions without an exact binary form,
  // numbers below the normal range, the largest finite double and more digits than 64 bits hold.
  // 1e-400 is too small for a double and reads as 0 instead of being refused. EXPECT_EQ allows no
  // rounding difference.
  for (const auto& [text, expected] : {DoubleCase{"0.1", 0.1}, DoubleCase{"20", 20.0}, DoubleCase{"+5", 5.0},
                                       DoubleCase{"5.", 5.0}, DoubleCase{".5", 0.5}, DoubleCase{"1E-310", 1e-310},
                                       DoubleCase{"4.9406564584124654e-324", 4.9406564584124654e-324},
                                       DoubleCase{"1e-400", 0.0},
                                       DoubleCase{"1.7976931348623157e308", 1.7976931348623157e308},
                                       DoubleCase{"123456789012345678901234567890", 123456789012345678901234567890.0}}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(readDouble(text, "x"), expected);
  }
  // -0 equals 0 in a comparison, so the sign has to be asked for separately.
  EXPECT_TRUE(std::signbit(readDouble("-0", "x")));
  EXPECT_TRUE(std::isinf(readDouble("-INFINITY", "x")));
  EXPECT_EQ(readUnsigned("18446744073709551615", "x"), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(readUnsigned("0000000000000000000042", "x"), 42u);
  // One more than the largest 64-bit number, 2^64 - 1, is refused instead of wrapping round to 0
  // or stopping at the maximum.
  EXPECT_THAT([] { readUnsigned("18446744073709551616", "external offset"); },
              refusedWith("external offset \"18446744073709551616\" is not a number"));
  EXPECT_EQ(readCount("9223372036854775807", "count"), std::numeric_limits<std::int64_t>::max());
  // The signed limit is 2^63 - 1, and one more is refused. The name comes in two pieces here,
  // which the message joins to "attribute "count" of scanList".
  EXPECT_THAT([] { readCount("9223372036854775808", "attribute \"count\" of ", "scanList"); },
              refusedWith("attribute \"count\" of scanList \"9223372036854775808\" is not a number"));
  EXPECT_EQ(readCount("", "attribute \"count\" of ", "scanList"), 0);
}

// A tag made anew for another element keeps nothing of the one before.
TEST(ImzmlTag, ResetLeavesNoAttributeOrChildBehind) {
  ImzmlTag tag("scan");
  tag.setAttribute("instrumentConfigurationRef", "ic");
  tag.setAttribute("id", "1");
  // Setting an attribute again replaces its value, so the text below shows id=2 once.
  tag.setAttribute("id", "2");
  tag.addChild(cvParamTag("IMS", "IMS:1000050", "position x", "1"));
  EXPECT_EQ(tag.toString(), "<scan id=2 instrumentConfigurationRef=ic >");
  // The same name is given again, so what vanishes does so because of the reset, not because the
  // tag became another element. The attribute that is not set anew is the one that would show a
  // leftover.
  tag.reset("scan");
  tag.setAttribute("id", "3");
  EXPECT_EQ(tag.toString(), "<scan id=3 >");
  EXPECT_EQ(tag.attribute("instrumentConfigurationRef"), "");
  EXPECT_EQ(tag.childCount(), 0u);
}

// A decimal comma locale must not change how a file's numbers read.
TEST(ImzmlValues, DoublesIgnoreTheGlobalLocale) {
  struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
  };
  // The locale takes ownership of the facet and deletes it with its last copy, so there is no
  // delete here. global() returns the locale in force before, which is needed to put it back.
  const auto previous = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
  // The value is kept and the old locale restored before the comparison, so neither a failure
  // message nor a later test runs with the decimal comma.
  const double value = readDouble("2.5", "x");
  std::locale::global(previous);
  EXPECT_EQ(value, 2.5);
}

}  // namespace
}  // namespace tavri::ms::importer::imzml
