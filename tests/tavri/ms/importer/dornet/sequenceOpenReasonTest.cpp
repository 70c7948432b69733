/*
 * Checks the text sequenceOpenReason gives for five ways in which opening a sequence fails. Each
 * case writes a small sequence to a temporary folder, lets its arrange function set up the failure
 * and expects the factory to return null. The message the factory left in the result then goes to
 * sequenceOpenReason together with the path. Two cases expect a full explanation, the other three
 * an empty string.
 */
#include "tavri/ms/importer/dornet/sequenceOpenReason.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "tavri/ms/importer/dornet/SQLiteSource.h"
#include "tavri/ms/importer/dornet/SequenceOpenResult.h"
#include "tavri/ms/importer/dornet/createSequenceSource.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/importer/dornet/OxraDoubleEnvironment.h"
#include "tests/tavri/ms/importer/dornet/PeakListFixture.h"
#include "tests/tavri/ms/importer/dornet/SequenceFixture.h"

namespace tavri::ms::importer::dornet {
namespace {

using test::OxraDoubleEnvironment;
using test::PeakListFixture;
using test::SequenceFixture;

const std::string kReasonNoRawReader =
    "Raw spectra cannot be read in this build: the acquisition software's reader library "
    "(libspectrumreaderoxra.so) exists only for another operating system. Import the sequence's reduced "
    "spectra (.dat) or an imzML export of the data set instead.";
const std::string kReasonRefusedPeakList =
    "The peak list was refused: this build cannot verify the row checks that the acquisition software writes "
    "into its peak-list databases, so it refuses the databases that software writes.";

struct ReasonCase {
  const char* name;
  unsigned preference;  // 5: raw only, 6: peak list only
  // Runs after the sequence is written and before it is opened, so it may change the raw reader's
  // environment or put a peak list at the place that belongs to the sequence path.
  std::function<void(OxraDoubleEnvironment& raw, const std::string& sequence)> arrange;
  // Empty where sequenceOpenReason has nothing to add to the factory's message.
  std::string reason;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ReasonCase.
void PrintTo(const ReasonCase& c, std::ostream* out) { *out << c.name; }

class SequenceOpenReason : public testing::TestWithParam<ReasonCase> {};

// The reason goes with the message the factory gave for the sequence, as the import shows it.
TEST_P(SequenceOpenReason, NamesWhatThisBuildCannotReadAndNothingElse) {
  tavri::test::TempDir dir;
  OxraDoubleEnvironment raw(dir.path().string());
  SequenceFixture fixture(dir.path().string());
  fixture.area(R"(SpectrumColor="a" Type="0")", "50,50", {"0,0", "1000,-1000"});
  fixture.spectrum("R0X2Y1", {{100.0, 1.0}});
  const auto path = fixture.write();
  GetParam().arrange(raw, path);

  SequenceOpenResult result;
  tavri::test::RecordingCallback callback;
  // Must fail before the reason is asked for: with an opened source, result.message would not be
  // the message of a refusal.
  ASSERT_EQ(createSequenceSource(result, path, GetParam().preference, callback), nullptr);
  EXPECT_EQ(sequenceOpenReason(path, result.message), GetParam().reason) << result.message;
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, SequenceOpenReason,
    testing::Values(
        // As on every Linux system: the reader library is nowhere.
        ReasonCase{"NoReaderLibrary", 5,
                   [](OxraDoubleEnvironment& raw, const std::string&) { raw.library("/nonexistent/libreader.so"); },
                   kReasonNoRawReader},
        // The library is there and refuses this data set: its own word is all there is.
        ReasonCase{"ReaderRefusesTheDataSet", 5,
                   [](OxraDoubleEnvironment& raw, const std::string&) { raw.fail("open"); }, ""},
        // Rows whose checks were made otherwise than ours, as the acquisition software's are.
        ReasonCase{"PeakListOfTheAcquisitionSoftware", 6,
                   [](OxraDoubleEnvironment&, const std::string& sequence) {
                     const auto database = SQLiteSource::databasePath(sequence);
                     PeakListFixture().rows(1).write(database);
                     // The database is changed on disk after it was written in full, so the row's
                     // content and its stored check no longer agree.
                     test::changeOneByte(database, "BH", 1);
                   },
                   kReasonRefusedPeakList},
        ReasonCase{"PeakListOfAnOlderSchema", 6,
                   [](OxraDoubleEnvironment&, const std::string& sequence) {
                     // The row is left as written here; only the declared schema version differs,
                     // and that refusal must not be explained as one of row checks.
                     PeakListFixture().property("SchemaVersionMinor", "1").rows(1).write(
                         SQLiteSource::databasePath(sequence));
                   },
                   ""},
        ReasonCase{"NoPeakList", 6, [](OxraDoubleEnvironment&, const std::string&) {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavri::ms::importer::dornet
