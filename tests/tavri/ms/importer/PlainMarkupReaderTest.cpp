/*
 * Holds the plain markup reader to the full Xerces parser: documents within the plain form must
 * give the same elements and attributes from both, and for others the plain reader must return
 * false so that the full parser can take over. Two recorders turn the callbacks of either reader
 * into the same text form, which reduces the comparison to one of strings. Two parameterised
 * suites list accepted and declined documents; the tests after them cover the markup limits, files
 * longer than a read block, the imzML examples and a missing file.
 */
#include <gtest/gtest.h>

#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>

#include <fstream>
#include <string>

#include "tavri/TavriException.h"
#include "tavri/ms/importer/MarkupLimits.h"
#include "tavri/ms/importer/PlainMarkupReader.h"
#include "tavri/ms/importer/SecureSaxReader.h"
#include "tests/support/TempDir.h"

namespace tavri::ms::importer {
namespace {

// Both readers' elements as one text: "<name key=value ...>" and "</name>".
class PlainMarkupRecorder : public PlainMarkupReader::Handler {
public:
  // Attributes enter the text in the order they arrive, so a different order between the readers
  // fails the comparison too.
  void openElement(std::string_view name, const PlainMarkupReader::Attributes& attributes) override {
    events_ += "<" + std::string(name);
    for (const auto& [key, value] : attributes) events_ += " " + std::string(key) + "=" + std::string(value);
    events_ += ">";
  }
  void closeElement(std::string_view name) override { events_ += "</" + std::string(name) + ">"; }

  std::string events_;
};

// Overrides the element callbacks alone, so character data leaves no trace and the text compares
// directly with that of PlainMarkupRecorder. It takes qualified names, which keeps the prefix of
// an attribute such as p:x in the text.
class PlainMarkupXercesRecorder : public xercesc::DefaultHandler {
public:
  void startElement(const XMLCh*, const XMLCh*, const XMLCh* qname, const xercesc::Attributes& attributes) override {
    events_ += "<" + xercesToUtf8(qname);
    for (XMLSize_t index = 0; index < attributes.getLength(); ++index) {
      events_ += " " + xercesToUtf8(attributes.getQName(index)) + "=" + xercesToUtf8(attributes.getValue(index));
    }
    events_ += ">";
  }
  void endElement(const XMLCh*, const XMLCh*, const XMLCh* qname) override { events_ += "</" + xercesToUtf8(qname) + ">"; }

  std::string events_;
};

// The full parser's elements, or "refused" when it or the markup limits refuse the document.
std::string plainMarkupFullEvents(const std::string& path) {
  SecureSaxReader reader;
  PlainMarkupXercesRecorder recorder;
  reader.reader().setContentHandler(&recorder);
  // Events recorded before a refusal are dropped, so a half-read document never looks like a
  // result. Exceptions of other types are not caught here and fail the test instead of passing as
  // a refusal.
  try {
    reader.parseFile(path);
  } catch (const xercesc::SAXParseException&) {
    return "refused";
  } catch (const TavriException&) {
    return "refused";
  }
  return recorder.events_;
}

// Binary mode keeps line ends such as \r\n as the case wrote them on every platform. The stream is
// a temporary that closes at the end of its statement, so the file is complete when the path is
// returned. A second call with the same directory overwrites the first document.
std::string plainMarkupWrite(const tavri::test::TempDir& dir, const std::string& document) {
  const auto path = dir.file("document.xml");
  std::ofstream(path, std::ios::binary) << document;
  return path;
}

// One document for either suite. The name becomes part of the test's name, so it must be unique
// within its suite and made of letters, digits and underscores; the document is a C string and
// ends at its first null byte.
struct PlainMarkupCase {
  const char* name;
  const char* document;
};

class PlainMarkupDocument : public testing::TestWithParam<PlainMarkupCase> {};

// Ties three readings together: text against the full parser, then file against text. An
// empty-element tag must give an opening and a closing event, as Xerces reports it, so the first
// case is recorded as an opening a followed by a closing a.
TEST_P(PlainMarkupDocument, ReportsTheElementsAsTheFullParserDoes) {
  const tavri::test::TempDir dir;
  const auto path = plainMarkupWrite(dir, GetParam().document);
  PlainMarkupRecorder fromText;
  // ASSERT rather than EXPECT: once the reader declines the document, its recorded events mean
  // nothing and comparing them would only add noise.
  ASSERT_TRUE(PlainMarkupReader().readText(GetParam().document, fromText));
  PlainMarkupRecorder fromFile;
  ASSERT_TRUE(PlainMarkupReader().readFile(path, fromFile));
  EXPECT_EQ(fromText.events_, plainMarkupFullEvents(path));
  EXPECT_EQ(fromFile.events_, fromText.events_);
}

// The case declarationAfterItsUse means that a prefix can be judged only once the whole tag is
// read, since its declaration may follow the attribute using it. In sameLocalNameWithoutPrefix x
// and p:x do not clash, because an attribute without a prefix is in no namespace. In latin1 the
// literal is split before the b, which would otherwise be taken as another hex digit of the
// escape.
INSTANTIATE_TEST_SUITE_P(
    Markup, PlainMarkupDocument,
    testing::Values(
        PlainMarkupCase{"withoutDeclaration", "<a/>"},
        PlainMarkupCase{"declarationAndBlanks",
                        "<?xml version='1.0' encoding=\"utf-8\" standalone=\"no\" ?>\r\n\t<a >\n <b x = \"1\"\ty='2'/>"
                        "text > none</a >\n\n"},
        PlainMarkupCase{"namesAndValues",
                        "<mz.ML-1_ a=\"x>\" b='\"' c=\"''\" d=\"\"><_q9 v=\"a > b / c = d\"></_q9></mz.ML-1_>"},
        PlainMarkupCase{"valuesBeyondAscii",
                        "<a x=\"\xc2\xb5m \xe2\x82\xac \xf0\x9f\x98\x80 \xef\xbf\xbd\" y=\"\xc2\x80\xdf\xbf\"/>"},
        PlainMarkupCase{"namespaceDeclarationsAreNoAttributes",
                        "<mzML xmlns=\"http://psi.hupo.org/ms/mzml\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                        "xsi:schemaLocation=\"http://psi.hupo.org/ms/mzml x.xsd\" version=\"1.1\">"
                        "<run xsi:type=\"t\" id=\"r\"/></mzML>"},
        PlainMarkupCase{"latin1", "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><a x=\"y\" y=\"\xb5\x80\xff\" z=\"a\xe4" "b\"/>"},
        PlainMarkupCase{"declarationAfterItsUse", "<a p:x=\"1\" xmlns:p=\"urn:p\" y=\"2\"/>"},
        PlainMarkupCase{"sameLocalNameWithoutPrefix", "<a xmlns:p=\"urn:p\" x=\"1\" p:x=\"2\"/>"}),
    [](const auto& info) { return std::string(info.param.name); });

class PlainMarkupOutside : public testing::TestWithParam<PlainMarkupCase> {};

// Whatever the full parser might read otherwise than the plain reader is left to it.
TEST_P(PlainMarkupOutside, LeavesTheDocumentToTheFullParser) {
  // The return value alone decides; whatever the recorder gathered before the reader gave up is
  // not looked at. The limits are set this low so that short documents can go beyond them.
  PlainMarkupRecorder recorder;
  EXPECT_FALSE(PlainMarkupReader(20, 3, 2, 6, 6).readText(GetParam().document, recorder));
}

// Each limit case goes one beyond its limit: the inner tag of longTag has 21 bytes, manyAttributes
// has 4 attributes, manyTerms 3 parameters and deep 7 levels. Outside the spectra, mzML and its
// six children make 7; in the spectrum, x with its two children and four siblings make 7. The last
// case shows that a spectrum is exempt only within the spectrumList of a run: here all seven
// elements, from mzML to the last spectrum, count as outside.
INSTANTIATE_TEST_SUITE_P(
    Markup, PlainMarkupOutside,
    testing::Values(
        PlainMarkupCase{"empty", ""}, PlainMarkupCase{"blanksOnly", " \n"},
        PlainMarkupCase{"byteOrderMark", "\xef\xbb\xbf<a/>"},
        PlainMarkupCase{"otherVersion", "<?xml version=\"1.1\"?><a/>"},
        PlainMarkupCase{"otherEncoding", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>"},
        PlainMarkupCase{"declarationNotFirst", " <?xml version=\"1.0\"?><a/>"},
        PlainMarkupCase{"comment", "<a><!-- c --></a>"},
        PlainMarkupCase{"cdata", "<a><![CDATA[x]]></a>"},
        PlainMarkupCase{"processingInstruction", "<a><?pi x?></a>"},
        PlainMarkupCase{"doctype", "<!DOCTYPE a><a/>"},
        PlainMarkupCase{"referenceInValue", "<a x=\"&amp;\"/>"},
        PlainMarkupCase{"referenceInText", "<a>&#60;</a>"},
        PlainMarkupCase{"cdataEndInText", "<a>]]></a>"},
        PlainMarkupCase{"lineBreakInValue", "<a x=\"1\n2\"/>"},
        PlainMarkupCase{"tabInValue", "<a x=\"1\t2\"/>"},
        PlainMarkupCase{"textBeyondAsciiOutsideValues", "<a>\xc2\xb5</a>"},
        PlainMarkupCase{"latin1NameBeyondAscii", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a\xe4/>"},
        PlainMarkupCase{"invalidUtf8", "<a x=\"\xc3\"/>"},
        PlainMarkupCase{"overlongUtf8", "<a x=\"\xc0\xaf\"/>"},
        PlainMarkupCase{"surrogateInUtf8", "<a x=\"\xed\xa0\x80\"/>"},
        PlainMarkupCase{"noCharacter", "<a x=\"\xef\xbf\xbe\"/>"},
        PlainMarkupCase{"controlByte", "<a x=\"\x01\"/>"},
        PlainMarkupCase{"lessThanInValue", "<a x=\"<\"/>"},
        PlainMarkupCase{"prefixedElement", "<p:a xmlns:p=\"urn:p\"/>"},
        PlainMarkupCase{"undeclaredPrefix", "<a p:x=\"1\"/>"},
        PlainMarkupCase{"prefixOutOfScope", "<a><b xmlns:p=\"urn:p\"/><c p:x=\"1\"/></a>"},
        PlainMarkupCase{"xmlAttribute", "<a xml:lang=\"en\"/>"},
        PlainMarkupCase{"emptyNamespace", "<a xmlns:p=\"\"/>"},
        PlainMarkupCase{"sameLocalNameTwoPrefixes", "<a xmlns:p=\"urn:p\" xmlns:q=\"urn:p\" p:x=\"1\" q:x=\"2\"/>"},
        PlainMarkupCase{"duplicateAttribute", "<a x=\"1\" x=\"2\"/>"},
        PlainMarkupCase{"noBlankBetweenAttributes", "<a x=\"1\"y=\"2\"/>"},
        PlainMarkupCase{"unquotedValue", "<a x=1/>"},
        PlainMarkupCase{"nameStartingWithDigit", "<1a/>"},
        PlainMarkupCase{"nameBeyondAscii", "<\xc3\xa4/>"},
        PlainMarkupCase{"mismatchedEndTag", "<a><b></a></b>"},
        PlainMarkupCase{"unclosed", "<a><b/>"},
        PlainMarkupCase{"twoRoots", "<a/><b/>"},
        PlainMarkupCase{"textOutsideTheRoot", "<a/>x"},
        PlainMarkupCase{"truncatedTag", "<a><b x=\"1\""},
        // The markup limits: 20 bytes a tag, 3 attributes, 2 parameters an element, 6 levels, 6
        // elements outside the spectra of the run and 6 in each.
        PlainMarkupCase{"longTag", "<a><b x=\"123456789012\"/></a>"},
        PlainMarkupCase{"manyAttributes", "<a b='' c='' d='' e=''/>"},
        PlainMarkupCase{"manyTerms", "<a><cvParam/><userParam/><referenceableParamGroupRef/></a>"},
        PlainMarkupCase{"deep", "<a><b><c><d><e><f><g/></f></e></d></c></b></a>"},
        PlainMarkupCase{"manyElementsOutsideTheSpectra", "<mzML><x/><x></x><x/><x/><x/><y/></mzML>"},
        PlainMarkupCase{"manyElementsInASpectrum",
                        "<mzML><run><spectrumList><spectrum><x><x/><x/></x><x/><x/><x/><y/></spectrum>"
                        "</spectrumList></run></mzML>"},
        PlainMarkupCase{"spectraElsewhereAreElements",
                        "<mzML><run><spectrum/><spectrum/></run><cvList><spectrumList><spectrum/></spectrumList>"
                        "</cvList></mzML>"}),
    [](const auto& info) { return std::string(info.param.name); });

// The accepted side of the limit cases above, with the same five limits. The tag of b has 20
// bytes, c has 3 attributes, the root holds 2 parameters, and the second document nests 6 levels.
// One recorder gathers all three documents, as only the return values are checked.
TEST(PlainMarkupReader, ReadsUpToEveryLimit) {
  PlainMarkupRecorder recorder;
  EXPECT_TRUE(PlainMarkupReader(20, 3, 2, 6, 6)
                  .readText("<a><b x=\"12345678901\"/><c b='' c='' d=''/><cvParam/><userParam/></a>", recorder));
  EXPECT_TRUE(PlainMarkupReader(20, 3, 2, 6, 6).readText("<a><b><c><d><e><f/></e></d></c></b></a>", recorder));
  // Six elements outside the spectra, six in the first and the last spectrum.
  EXPECT_TRUE(PlainMarkupReader(20, 3, 2, 6, 6)
                  .readText("<mzML><run><spectrumList><spectrum><scan><cvParam/></scan><x/><x/><x/><x/></spectrum>"
                            "<spectrum/><spectrum><x/><x/><x/><x/><x/><x></x></spectrum></spectrumList></run>"
                            "<x/><x/><x/></mzML>",
                            recorder));
}

// The documents of the limits' sizes, written as the plain form: at a limit the plain reader reads
// what the full parser reads, one element beyond it leaves the document to the full parser, which
// refuses it.
TEST(PlainMarkupReader, ReadsUpToTheMarkupLimitsAsTheFullParserAndNoFurther) {
  // One element inside the other, so the depth equals the argument: nested(2) opens a twice and
  // closes it twice.
  const auto nested = [](std::uint64_t levels) {
    std::string document;
    for (std::uint64_t level = 0; level < levels; ++level) document += "<a>";
    for (std::uint64_t level = 0; level < levels; ++level) document += "</a>";
    return document;
  };
  // elements outside the spectra, including mzML, run and spectrumList; elements in one spectrum
  const auto wide = [](std::uint64_t outside, std::uint64_t inSpectrum) {
    std::string document = "<mzML>\n<run><spectrumList><spectrum>\n";
    for (std::uint64_t k = 0; k < inSpectrum; ++k) document += "<x/>\n";
    document += "</spectrum><spectrum/></spectrumList></run>\n";
    // Starts at 3 because mzML, run and spectrumList already count as outside: wide(5, 2) adds two
    // y elements, wide(3, n) none. The two spectrum elements belong to neither count, and the
    // second, empty one follows a spectrum that may already have used up its own limit.
    for (std::uint64_t k = 3; k < outside; ++k) document += "<y/>\n";
    return document + "</mzML>\n";
  };
  constexpr auto kDepth = MarkupLimits::kMaxDepth;
  constexpr auto kElements = MarkupLimits::kMaxElements;
  struct LimitDocument {
    const char* name;
    std::string document;
    bool plain;
  };
  const tavri::test::TempDir dir;
  // The flag tells whether the plain reader must accept the document. The two element limits are
  // exceeded one at a time, so a reader that checks just one of them fails.
  for (const auto& [name, document, plain] : {LimitDocument{"atTheDepth", nested(kDepth), true},
                                              LimitDocument{"beyondTheDepth", nested(kDepth + 1), false},
                                              LimitDocument{"atBothElementLimits", wide(kElements, kElements), true},
                                              LimitDocument{"beyondTheOutside", wide(kElements + 1, 0), false},
                                              LimitDocument{"beyondTheSpectrum", wide(3, kElements + 1), false}}) {
    SCOPED_TRACE(name);
    const auto path = plainMarkupWrite(dir, document);
    PlainMarkupRecorder recorder;
    // The full parser runs for the declined documents too: it must refuse them itself, which shows
    // that both readers draw the line at the same element.
    const auto full = plainMarkupFullEvents(path);
    EXPECT_EQ(PlainMarkupReader().readFile(path, recorder), plain);
    if (plain) {
      EXPECT_EQ(recorder.events_, full);
    } else {
      EXPECT_EQ(full, "refused");
    }
  }
}

// Tags and character data cross the reads' blocks anywhere.
TEST(PlainMarkupReader, ReadsAFileOfManyBlocksAsTheFullParser) {
  std::string document = "<?xml version=\"1.0\"?>\n<list xmlns=\"urn:x\">\n";
  // Values far longer than a block, up to the limit.
  document += "<long v=\"" + std::string(400000, 'v') + "\" w=\"" + std::string(1 << 19, 'w') + "\"/>\n";
  // The tag needs nine characters before the value and three after it, the 12 subtracted here, so
  // the whole tag is exactly 1 << 20 = 1048576 bytes long.
  document += "<long v=\"" + std::string((1 << 20) - 12, 'v') + "\"/>\n";
  // Elements by the hundred thousand are spectra of the run, as in a real document.
  document += "<run><spectrumList>\n";
  // Runs until the text has reached 9 MiB. The value length repeats every 97 spectra and the run
  // of blanks every 13, so their combination repeats only after 97 × 13 = 1261 spectra; tag
  // boundaries thus fall at ever different offsets within the blocks read.
  for (int k = 0; document.size() < (std::size_t{9} << 20); ++k) {
    document += "<spectrum id=\"Scan=" + std::to_string(k) + "\" v='" +
                std::string(static_cast<std::size_t>(k % 97), 'x') + "'><cvParam value=\"" + std::to_string(k * 7) +
                "\"/>" + std::string(static_cast<std::size_t>(k % 13), ' ') + "</spectrum>\n";
  }
  document += "</spectrumList></run>\n</list>\n";
  const tavri::test::TempDir dir;
  const auto path = plainMarkupWrite(dir, document);
  PlainMarkupRecorder recorder;
  ASSERT_TRUE(PlainMarkupReader().readFile(path, recorder));
  EXPECT_EQ(recorder.events_, plainMarkupFullEvents(path));
}

// ASSERT ends the test at the first example the plain reader declines, so the streamed name tells
// which one it was.
TEST(PlainMarkupReader, ReadsTheStandardsExamplesAsTheFullParser) {
  for (const char* name : {"Example_Continuous.imzML", "Example_Processed.imzML"}) {
    const auto path = std::string(TAVRI_TEST_DATA_DIR) + "/imzml/" + name;
    PlainMarkupRecorder recorder;
    ASSERT_TRUE(PlainMarkupReader().readFile(path, recorder)) << name;
    EXPECT_EQ(recorder.events_, plainMarkupFullEvents(path)) << name;
  }
}

// A file that cannot be opened gives false rather than an exception, the same signal as markup
// beyond the plain form, so a caller needs just one way of falling back.
TEST(PlainMarkupReader, MissingFileIsLeftToTheFullParser) {
  const tavri::test::TempDir dir;
  PlainMarkupRecorder recorder;
  EXPECT_FALSE(PlainMarkupReader().readFile(dir.file("missing.imzML"), recorder));
}

}  // namespace
}  // namespace tavri::ms::importer
