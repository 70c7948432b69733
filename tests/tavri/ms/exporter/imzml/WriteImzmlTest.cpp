/*
 * Checks writeImzml(), which writes the binary file first and then the XML document that refers to
 * it by identifier, digest and array offsets. Several tests write a real pair into a folder and
 * pass it to helpers that validate the document, check its terms and read both files back as text.
 * Others look at the exact spelling of the XML, or use string streams, a callback that cancels at
 * a chosen report and a buffer of limited size to reach the early exits. The last test covers the
 * lookup of term names and vocabularies.
 */
#include "tavri/ms/exporter/imzml/writeImzml.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tavri/ms/exporter/imzml/ImzmlTerms.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/exporter/imzml/ExportFiles.h"
#include "tests/tavri/ms/exporter/imzml/ImzmlChecks.h"
#include "tests/tavri/ms/exporter/imzml/MemorySource.h"

namespace tavri::ms::exporter::imzml {
namespace {

using tavri::test::RecordingCallback;
using test::MemorySource;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// Writes the pair into the folder as a.imzML and a.ibd; the callback keeps the reports.
bool writeImzmlPair(const Source& source, const tavri::test::TempDir& dir, RecordingCallback& callback) {
  // Both streams are local, so they are flushed and closed on return. The helpers that read the
  // files rely on this and must run after this call.
  std::ofstream document(dir.file("a.imzML"), std::ios::binary);
  std::ofstream binary(dir.file("a.ibd"), std::ios::binary);
  return writeImzml(source, &document, &binary, callback);
}

MemorySource writeImzmlSource() {
  MemorySource source(3, 2);
  source.spectra[1].spotId = "1234";
  // The fraction shows whether a pixel position is cut or rounded, and y = 2 is the one place
  // where the image gets a second row.
  source.spectra[1].pixelPosition = math::homogeneousPoint(3.99, 2, 0);
  return source;
}

TEST(WriteImzml, AContinuousPairIsValidAndReadsBack) {
  tavri::test::TempDir dir;
  RecordingCallback callback;
  ASSERT_TRUE(writeImzmlPair(writeImzmlSource(), dir, callback));
  EXPECT_TRUE(callback.errors_.empty());

  EXPECT_EQ(test::validateImzml(dir.file("a.imzML")), dir.file("a.imzML") + " validates\n");
  EXPECT_EQ(test::checkImzmlTerms(dir.file("a.imzML")), "ok\n");
  // Both extents are 60 for different reasons: 3 columns × 20 and 2 rows × 30. Spectra 1 and 2
  // both have x = 3, since 3.99 is cut to 3; rounding would give 4 columns and an extent of 80.
  EXPECT_EQ(test::readImzmlPair(dir.file("a.imzML"), dir.file("a.ibd")),
            "uuid matches version 4 braced\n"
            "md5 matches\n"
            "mode continuous\n"
            "cvList MS=3.66.1 UO=1.15 IMS=0.9.1\n"
            "group mzArray MS:1000514 MS:1000523 MS:1000576 IMS:1000101=true\n"
            "group intensities MS:1000515 MS:1000521 MS:1000576 IMS:1000101=true\n"
            "group spectrum MS:1000294 MS:1000128\n"
            // Pixels x 1..3, y 1..2 (3.99 counts as 3); pixel size 20 × 30; no offset.
            "scanSettings IMS:1000401 IMS:1000410 IMS:1000490 IMS:1000480 IMS:1000042=3 IMS:1000043=2 "
            "IMS:1000044=60 IMS:1000045=60 IMS:1000053=0 IMS:1000054=0 IMS:1000046=20 IMS:1000047=30\n"
            "instrument MS:1001534 source:MS:1000075 analyzer:MS:1000084 detector:MS:1000114\n"
            "count 3\n"
            "spectrum spectrum=0 0 10 x=1 y=1 world=12.500000,-3.250000,0.000000 mz=100,101 intensities=0,1\n"
            "spectrum spectrum=1 1 1234 x=3 y=2 world=13.500000,-3.250000,0.000000 mz=100,101 intensities=1000,1001\n"
            "spectrum spectrum=2 2 12 x=3 y=1 world=14.500000,-3.250000,0.000000 mz=100,101 intensities=2000,2001\n");
}

TEST(WriteImzml, ProcessedCentroidFtIcrNegativeSettings) {
  tavri::test::TempDir dir;
  MemorySource source = writeImzmlSource();
  source.continuous = false;
  source.centroid = true;
  source.ftIcr = true;
  source.polarity = 1;
  source.scanPattern = 5;
  // In processed mode a spectrum may differ from the others in length and m/z. Both 300.25 and 7.5
  // have an exact binary form, so they print without rounding noise.
  source.spectra[2].mzValues = {300.25};
  source.spectra[2].intensities = {7.5F};
  RecordingCallback callback;
  ASSERT_TRUE(writeImzmlPair(source, dir, callback));
  EXPECT_EQ(test::validateImzml(dir.file("a.imzML")), dir.file("a.imzML") + " validates\n");
  EXPECT_EQ(test::checkImzmlTerms(dir.file("a.imzML")), "ok\n");
  const std::string read = test::readImzmlPair(dir.file("a.imzML"), dir.file("a.ibd"));
  EXPECT_THAT(read, HasSubstr("mode processed\n"));
  // Polarity 1 adds a third term to the group, and centroid replaces MS:1000128 with MS:1000127.
  EXPECT_THAT(read, HasSubstr("group spectrum MS:1000294 MS:1000127 MS:1000129\n"));
  EXPECT_THAT(read, HasSubstr("scanSettings IMS:1000400 IMS:1000413 IMS:1000491 IMS:1000480 "));
  EXPECT_THAT(read, HasSubstr("instrument MS:1001548 source:MS:1000075 analyzer:MS:1000079 detector:MS:1000624\n"));
  EXPECT_THAT(read, HasSubstr("mz=300.25 intensities=7.5\n"));
  EXPECT_THAT(read, HasSubstr("md5 matches\n"));
}

TEST(WriteImzml, TheDocumentSpellsParametersAndNumbersExactly) {
  tavri::test::TempDir dir;
  MemorySource source = writeImzmlSource();
  source.polarity = 0;
  // The five added copies of spectrum 0 share its pixel, so the image stays 3 columns wide and max
  // dimension x stays 60. Spectra 1 and 7 end up with the same spot id, which is allowed: id and
  // index come from the position in the source.
  source.spectra.resize(8, source.spectra[0]);
  source.spectra[7].spotId = "1234";
  source.sourceFileName = "/data/projects/run.h5";
  RecordingCallback callback;
  ASSERT_TRUE(writeImzmlPair(source, dir, callback));
  const std::string text = test::exportFileBytes(dir.file("a.imzML"));
  EXPECT_THAT(text, testing::StartsWith("<?xml version=\"1.0\" encoding=\"UTF-8\""));
  EXPECT_THAT(text, HasSubstr("<mzML version=\"1.1\" xmlns=\"http://psi.hupo.org/ms/mzml\" "
                              "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation="
                              "\"http://psi.hupo.org/ms/mzml http://psidev.info/files/ms/mzML/xsd/mzML1.1.0_idx.xsd\">"));
  EXPECT_THAT(text, HasSubstr("<spectrum defaultArrayLength=\"0\" id=\"spectrum=7\" index=\"7\" spotID=\"1234\">"));
  // The DOM keeps attributes in name order, whatever order they were set in.
  EXPECT_THAT(text, HasSubstr("<cvParam accession=\"IMS:1000044\" cvRef=\"IMS\" name=\"max dimension x\" "
                              "unitAccession=\"UO:0000017\" unitCvRef=\"UO\" unitName=\"micrometer\" value=\"60\"/>"));
  EXPECT_THAT(text, HasSubstr("<userParam name=\"3DPositionX\" value=\"12.500000\"/>"));
  // The path is split at its last slash into location and name.
  EXPECT_THAT(text, HasSubstr("<sourceFile id=\"sourceFile0\" location=\"/data/projects\" name=\"run.h5\">"));
  EXPECT_THAT(text, HasSubstr("<spectrumList count=\"8\" defaultDataProcessingRef=\"dataProcessing0\">"));
  EXPECT_THAT(text, HasSubstr("<cvParam accession=\"MS:1000130\" cvRef=\"MS\" name=\"positive scan\"/>"));
  // The digest is written with upper-case hex digits, two for each of its 16 bytes.
  EXPECT_THAT(text, testing::ContainsRegex("cvRef=\"IMS\" name=\"ibd MD5\" value=\"[0-9A-F]{32}\"/>"));
}

TEST(WriteImzml, PolarityTwoLeavesTheSpectrumGroupWithTwoParameters) {
  tavri::test::TempDir dir;
  RecordingCallback callback;
  // The source is left at its default polarity of 2, for which no scan polarity term is written.
  ASSERT_TRUE(writeImzmlPair(writeImzmlSource(), dir, callback));
  EXPECT_THAT(test::readImzmlPair(dir.file("a.imzML"), dir.file("a.ibd")),
              HasSubstr("group spectrum MS:1000294 MS:1000128\n"));
}

TEST(WriteImzml, WithoutSpectraTheListIsEmptyAndTheImageHasNoSize) {
  tavri::test::TempDir dir;
  RecordingCallback callback;
  ASSERT_TRUE(writeImzmlPair(MemorySource(), dir, callback));
  EXPECT_EQ(test::validateImzml(dir.file("a.imzML")), dir.file("a.imzML") + " validates\n");
  const std::string read = test::readImzmlPair(dir.file("a.imzML"), dir.file("a.ibd"));
  // Without pixels there is no smallest or largest position to take a size from, so the counts and
  // extents are 0, and the document still validates.
  EXPECT_THAT(read, HasSubstr("IMS:1000042=0 IMS:1000043=0 IMS:1000044=0 IMS:1000045=0"));
  EXPECT_THAT(read, HasSubstr("count 0\n"));
  EXPECT_THAT(read, Not(HasSubstr("spectrum=")));
}

TEST(WriteImzml, MissingStreamsAreRefused) {
  RecordingCallback callback;
  std::ostringstream stream;
  // The binary stream is the third argument and the document stream the second. Either one being
  // null gives false and its own message, even for a source without spectra.
  EXPECT_FALSE(writeImzml(MemorySource(), &stream, nullptr, callback));
  EXPECT_FALSE(writeImzml(MemorySource(), nullptr, &stream, callback));
  EXPECT_THAT(callback.errors_, ElementsAre("Invalid idb stream", "Invalid xml stream"));
}

TEST(WriteImzml, ACancelDuringTheBinaryFileBuildsNoDocument) {
  RecordingCallback callback;
  // Report 1 already belongs to the binary file. A cancel there leaves no digest for the document
  // to state, so the document stream is not touched.
  callback.cancelFromProgress(1);
  std::ostringstream document;
  std::ostringstream binary;
  EXPECT_FALSE(writeImzml(MemorySource(3, 2), &document, &binary, callback));
  EXPECT_TRUE(document.str().empty());
}

TEST(WriteImzml, ACancelWhileAddingSpectraStillWritesTheDocument) {
  RecordingCallback callback;
  callback.cancelFromProgress(3);  // the binary file's one report, then the first two spectra
  std::ostringstream document;
  std::ostringstream binary;
  EXPECT_TRUE(writeImzml(MemorySource(5, 2), &document, &binary, callback));
  // The binary file reports once for 5 spectra, at spectrum 0. The document then reports for each
  // spectrum added: 0 × 100 / 5 = 0 and 1 × 100 / 5 = 20. The third report asks to stop once
  // spectrum 1 is in, so spectrum 2 is left out, and the call still returns true.
  EXPECT_THAT(callback.progress_, ElementsAre(0, 0, 20));
  EXPECT_THAT(document.str(), HasSubstr("count=\"5\""));
  EXPECT_THAT(document.str(), HasSubstr("id=\"spectrum=1\""));
  EXPECT_THAT(document.str(), Not(HasSubstr("id=\"spectrum=2\"")));
}

TEST(WriteImzml, AFailingDocumentStreamIsAnError) {
  // The document needs more than 1,000 bytes, so its write fails after the binary file was
  // finished without trouble.
  test::FullDiskBuffer buffer(1000);
  std::ostream document(&buffer);
  std::ostringstream binary;
  RecordingCallback callback;
  EXPECT_FALSE(writeImzml(MemorySource(3, 2), &document, &binary, callback));
  EXPECT_THAT(callback.errors_, ElementsAre("Error writing imzML file"));
}

TEST(ImzmlTerms, NamesAndVocabularies) {
  EXPECT_EQ(getTermName("MS:1000514"), "m/z array");
  EXPECT_EQ(getTermName("UO:0000017"), "micrometer");
  EXPECT_EQ(getTermName("IMS:1000090"), "ibd MD5");
  // An unknown id does not throw: the error text comes back as if it were a name, so a caller has
  // to compare it to notice.
  EXPECT_EQ(getTermName("MS:9999999"), "ERROR: Did not find name for id in internal OBO map!");
  // The vocabulary is the part of the id before the colon.
  EXPECT_EQ(getCvRef("IMS:1000080"), "IMS");
  EXPECT_EQ(getCvRef("UO:0000017"), "UO");
}

}  // namespace
}  // namespace tavri::ms::exporter::imzml
