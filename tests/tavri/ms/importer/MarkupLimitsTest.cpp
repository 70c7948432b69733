#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "tavri/TavriException.h"
#include "tavri/ms/importer/MarkupLimits.h"
#include "tests/tavri/ms/importer/EncodedDocument.h"

namespace tavri::ms::importer {
namespace {

// Attribute values and names of at most 12 bytes, 3 attributes and 2 parameters an element, 6
// levels, 6 elements outside the spectra of the run and 6 in each. before: how many bytes of the
// document come before the refused one, when it arrives whole.
std::string markupLimitsRefusal(const std::string& document, std::size_t piece, std::size_t* before = nullptr) {
  MarkupLimits limits(12, 3, 2, 6, 6);
  try {
    for (std::size_t at = 0; at < document.size(); at += piece) {
      limits.scan(document.data() + at, std::min(piece, document.size() - at));
    }
  } catch (const TavriException& error) {
    if (before != nullptr) *before = limits.bytesBeforeRefusal();
    return error.what();
  }
  return "none";
}

struct MarkupLimitsCase {
  const char* name;
  const char* document;
  const char* refusal;
};

void PrintTo(const MarkupLimitsCase& limitsCase, std::ostream* out) { *out << limitsCase.name; }

class MarkupLimitsDocument : public testing::TestWithParam<MarkupLimitsCase> {};

// The same whether the document arrives whole or byte by byte.
TEST_P(MarkupLimitsDocument, RefusesAtTheFirstByteBeyondALimitWhereverTheReadsEnd) {
  EXPECT_EQ(markupLimitsRefusal(GetParam().document, 1 << 20), GetParam().refusal);
  EXPECT_EQ(markupLimitsRefusal(GetParam().document, 1), GetParam().refusal);
}

const std::vector<MarkupLimitsCase>& markupLimitsCases() {
  static const std::vector<MarkupLimitsCase> cases = {
        MarkupLimitsCase{"atEveryLimit",
                       "<?xml version=\"1.0\"?>\n<a x=\"123456789012\" y='1' z=\"\">"
                       "<cvParam/><userParam n=\"v\"/></a>",
                       "none"},
      MarkupLimitsCase{"longValue", "<a>\n<b x=\"1234567890123\"/></a>",
                       "An attribute of the element <b> (line 2) is longer than 12 bytes."},
      MarkupLimitsCase{"longValueInSingleQuotes", "<b xy = '12\n34567890123'/>",
                       "An attribute of the element <b> (line 1) is longer than 12 bytes."},
      MarkupLimitsCase{"otherQuoteInside", "<b x=\"'''''''''''''\"/>",
                       "An attribute of the element <b> (line 1) is longer than 12 bytes."},
      MarkupLimitsCase{"manyAttributes", "<b a=\"\" b=\"\" c=\"\" d=\"\"/>",
                       "The element <b> (line 1) has more than 3 attributes."},
      MarkupLimitsCase{"manyTerms", "<run>\n<spectrum><cvParam/><cvParam/><ms:userParam/></spectrum></run>",
                       "The element <spectrum> (line 2) holds more than 2 parameters."},
      MarkupLimitsCase{"termsOfNestedElementsCountApart",
                       "<s><cvParam/><b><cvParam/><cvParam/></b><cvParam></cvParam></s>", "none"},
      MarkupLimitsCase{"otherChildrenAreNoTerms", "<list><s/><s/><s/><s></s></list>", "none"},
      MarkupLimitsCase{"longElementName", "<a>\n\n<abcdefghijklm/></a>",
                       "The name of the element at line 3 is longer than 12 bytes."},
      MarkupLimitsCase{"longAttributeName", "<a abcdefghijklm=\"1\"/>",
                       "The start tag of the element <a> (line 1) is longer than 12 bytes outside its attributes' values."},
      // Text, comments, CDATA and declarations stream through the parser: no limit, and the
      // markup-like bytes inside them are none.
      MarkupLimitsCase{"longTextAndComments",
                       "<a>012345678901 012345678901<!-- <b x=\"1234567890123\"/> --->"
                       "<![CDATA[<b x=\"1234567890123\"/>]]]><?pi <b x=\"1234567890123\"?></a>",
                       "none"},
      MarkupLimitsCase{"declarationWithAnInternalSubset",
                       "<!DOCTYPE a [<!ENTITY e \"1234567890101234\">]>\n<a x=\"&e;\"/>", "none"},
      MarkupLimitsCase{"atTheDepthLimit", "<a><b><c><d><e><f></f></e></d></c></b></a>", "none"},
      // Outside the spectra: mzML, run, spectrumList and three x; the spectra hold six, none
      // and six.
      MarkupLimitsCase{"atTheElementLimits",
                       "<mzML><run><spectrumList>\n<spectrum><scan><cvParam/></scan><x/><x/><x/><x/></spectrum>\n"
                       "<spectrum/><spectrum><x/><x/><x/><x/><x/><x></x></spectrum></spectrumList></run>"
                       "<x/><x/><x/></mzML>",
                       "none"},
      MarkupLimitsCase{"deeperThanTheLimit", "<a>\n<b><c><d><e><f>\n<g/></f></e></d></c></b></a>",
                       "The element <g> (line 3) is nested more than 6 levels deep."},
      MarkupLimitsCase{"manyElementsOutsideTheSpectra", "<mzML>\n<x/><x></x><x/>\n<x/><x/><y/></mzML>",
                       "The document holds more than 6 elements outside its spectra: <y> (line 3) is one too many."},
      MarkupLimitsCase{"manyElementsInASpectrum",
                       "<mzML><run><spectrumList>\n<spectrum>\n<x><x/><x/></x><x/><x/><x/><y/></spectrum>"
                       "</spectrumList></run></mzML>",
                       "The element <spectrum> (line 2) holds more than 6 elements."},
      // Only a spectrum in the run's list is one: elsewhere it is an element as any other.
      MarkupLimitsCase{"spectraElsewhereAreElements",
                       "<mzML><run><spectrum/><spectrum/></run><cvList><spectrumList><spectrum/></spectrumList>"
                       "</cvList></mzML>",
                       "The document holds more than 6 elements outside its spectra: <spectrum> (line 1) is one too "
                       "many."},
      MarkupLimitsCase{"prefixedSpectraAreElements",
                       "<mzML><run><spectrumList><ms:spectrum/><ms:spectrum/><ms:spectrum/><ms:spectrum/>"
                       "</spectrumList></run></mzML>",
                       "The document holds more than 6 elements outside its spectra: <ms:spectrum> (line 1) is one "
                       "too many."},
      // Names are shown as UTF-8 whatever the encoding, a control character as the replacement.
      MarkupLimitsCase{"nameBeyondAscii", "<a><b><c><d><e><f>\n<\u00e4\u00df/></f></e></d></c></b></a>",
                       "The element <\u00e4\u00df> (line 2) is nested more than 6 levels deep."},
      MarkupLimitsCase{"controlCharacterInName", "<a><b><c><d><e><f><g\x01h/></f></e></d></c></b></a>",
                       "The element <g\ufffdh> (line 1) is nested more than 6 levels deep."}};
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Markup, MarkupLimitsDocument, testing::ValuesIn(markupLimitsCases()),
                         [](const auto& info) { return std::string(info.param.name); });

using test::DocumentEncoding;

class MarkupLimitsEncoding : public testing::TestWithParam<std::tuple<MarkupLimitsCase, DocumentEncoding>> {};

// The limits count characters, not bytes of the encoding: a document refused in UTF-8 is
// refused with the same text in every encoding, whether it arrives whole or in reads that split
// its characters, and the bytes before the refusal are the same characters'.
TEST_P(MarkupLimitsEncoding, RefusesAsTheUtf8DocumentWhereverTheReadsEnd) {
  const auto& [limitsCase, encoding] = GetParam();
  const std::string document = test::declaringEncoding(limitsCase.document, encoding);
  const std::string encoded = test::encodedText(document, encoding);
  std::size_t before = 0;
  EXPECT_EQ(markupLimitsRefusal(encoded, 1 << 20, &before), limitsCase.refusal);
  EXPECT_EQ(markupLimitsRefusal(encoded, 1), limitsCase.refusal);
  EXPECT_EQ(markupLimitsRefusal(encoded, 3), limitsCase.refusal);
  std::size_t beforeInUtf8 = 0;
  if (markupLimitsRefusal(document, 1 << 20, &beforeInUtf8) != "none") {
    EXPECT_EQ(before, test::encodedText(document.substr(0, beforeInUtf8), encoding).size());
  }
}

INSTANTIATE_TEST_SUITE_P(Markup, MarkupLimitsEncoding,
                         testing::Combine(testing::ValuesIn(markupLimitsCases()),
                                          testing::ValuesIn(test::documentEncodings())),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

class MarkupLimitsUnicode : public testing::TestWithParam<DocumentEncoding> {};

// Characters beyond the basic plane (surrogate pairs in UTF-16) are one character; a long name
// is shown cut, but never inside a character.
TEST_P(MarkupLimitsUnicode, ShowsTheNameAsUtf8) {
  std::string name = "x";
  for (int k = 0; k < 40; ++k) name += "\u00e4";
  // 64 bytes: "x" and 31 "ä", and the second byte of the 32nd.
  std::string shown = "x";
  for (int k = 0; k < 32; ++k) shown += "\u00e4";
  struct UnicodeCase {
    std::string document;
    std::string refusal;
  };
  for (const auto& [document, refusal] :
       {UnicodeCase{"<a>\n<\U00010400\U0001D11E/></a>",
                    "The element <\U00010400\U0001D11E> (line 2) is nested more than 1 levels deep."},
        UnicodeCase{"<a><" + name + "/></a>",
                    "The element <" + shown + "> (line 1) is nested more than 1 levels deep."}}) {
    const std::string encoded = test::encodedText(test::declaringEncoding(document, GetParam()), GetParam());
    for (const std::size_t piece : {encoded.size(), std::size_t{1}, std::size_t{3}}) {
      MarkupLimits limits(1000, 3, 2, 1, 6);
      std::string thrown;
      try {
        for (std::size_t at = 0; at < encoded.size(); at += piece) {
          limits.scan(encoded.data() + at, std::min(piece, encoded.size() - at));
        }
      } catch (const TavriException& error) {
        thrown = error.what();
      }
      EXPECT_EQ(thrown, refusal) << piece;
    }
  }
}

// The encodings of every character.
std::vector<DocumentEncoding> markupUnicodeEncodings() {
  std::vector<DocumentEncoding> encodings;
  for (const auto& encoding : test::documentEncodings()) {
    if (std::string(encoding.name).compare(0, 3, "Utf") == 0) encodings.push_back(encoding);
  }
  return encodings;
}

INSTANTIATE_TEST_SUITE_P(Markup, MarkupLimitsUnicode, testing::ValuesIn(markupUnicodeEncodings()),
                         [](const auto& info) { return std::string(info.param.name); });
}  // namespace
}  // namespace tavri::ms::importer
