#include <gtest/gtest.h>

#include <string>

#include "tavri/TavriException.h"
#include "tavri/ms/importer/MarkupLimits.h"

namespace tavri::ms::importer {
namespace {

// Attribute values and names of at most 12 bytes, 3 attributes and 2 parameters an element, 6
// levels, 6 elements outside the spectra of the run and 6 in each.
std::string markupLimitsRefusal(const std::string& document, std::size_t piece) {
  MarkupLimits limits(12, 3, 2, 6, 6);
  try {
    for (std::size_t at = 0; at < document.size(); at += piece) {
      limits.scan(document.data() + at, std::min(piece, document.size() - at));
    }
  } catch (const TavriException& error) {
    return error.what();
  }
  return "none";
}

struct MarkupLimitsCase {
  const char* name;
  const char* document;
  const char* refusal;
};

class MarkupLimitsDocument : public testing::TestWithParam<MarkupLimitsCase> {};

// The same whether the document arrives whole or byte by byte.
TEST_P(MarkupLimitsDocument, RefusesAtTheFirstByteBeyondALimitWhereverTheReadsEnd) {
  EXPECT_EQ(markupLimitsRefusal(GetParam().document, 1 << 20), GetParam().refusal);
  EXPECT_EQ(markupLimitsRefusal(GetParam().document, 1), GetParam().refusal);
}

INSTANTIATE_TEST_SUITE_P(
    Markup, MarkupLimitsDocument,
    testing::Values(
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
                         "too many."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavri::ms::importer
