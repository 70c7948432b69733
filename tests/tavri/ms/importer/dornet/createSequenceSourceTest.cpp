/*
 * Checks which back end the factory opens for a given preference, and what it reports when one
 * fails. Each case starts from a sequence with a readable raw data set, then its arrange step
 * breaks that data set or adds a .dat file or peak lists beside it. One test body opens the
 * sequence and compares the status, the message, the callback's records and the kind of source
 * with the case's expectations.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tavri/ms/importer/dornet/SQLiteSource.h"
#include "tavri/ms/importer/dornet/createSequenceSource.h"
#include "tavri/utils/StringUtils.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/importer/dornet/DatFixture.h"
#include "tests/tavri/ms/importer/dornet/OxraDoubleEnvironment.h"
#include "tests/tavri/ms/importer/dornet/PeakListFixture.h"
#include "tests/tavri/ms/importer/dornet/SequenceFixture.h"

namespace tavri::ms::importer::dornet {
namespace {

using tavri::test::RecordingCallback;
using test::DatFixture;
using test::OxraDoubleEnvironment;
using test::PeakListFixture;
using test::SequenceFixture;
using testing::ElementsAre;
using testing::IsEmpty;

// What lies beside the sequence file run.qsx, whose one area holds the spot (2, 1).
struct FactoryFiles {
  // Only a reference: the environment belongs to the test body and must outlive this struct.
  OxraDoubleEnvironment& raw;
  std::string sequence;
  std::string folder;

  void rawFails() { raw.fail("open"); }
  // Overwrites the fixture's data set with one that opens normally but counts zero spectra, which
  // is a different failure from rawFails().
  void noRawSpectra() { std::ofstream(folder + "/run.oxra") << "0\n"; }
  void dat(const std::vector<std::pair<float, float>>& peaks) {
    DatFixture fixture(512, 2, 1, 1, 1, 0);
    // An empty list still leaves a .dat file on disk, so "empty" can be told apart from "cannot be
    // opened".
    if (!peaks.empty()) fixture.peaks(2, 1, peaks);
    fixture.write(folder + "/run.dat");
  }
  // Asks SQLiteSource itself for the path, so the database lies where that class expects it.
  void sqlite(PeakListFixture fixture) { fixture.write(SQLiteSource::databasePath(sequence)); }
};

struct FactoryCase {
  const char* name;
  // As the cases show, 0 tries the .dat file and then the raw data, 1 the reverse, and 2 the peak
  // lists and then the raw data. With 4 and 6 the intact raw data are not used as a fallback.
  unsigned preference;
  std::function<void(FactoryFiles&)> arrange;
  // 0 when the preferred source opened, 1 when another took over, 2 when none opened.
  int status;
  std::string message;  // "{path}" stands for the sequence path
  const char* source;   // its meta "Name", none when nothing opened
};

// Google Test finds this by argument-dependent lookup and prints the case name instead of the
// object's bytes.
void PrintTo(const FactoryCase& c, std::ostream* out) { *out << c.name; }

class SequenceSourceFactory : public testing::TestWithParam<FactoryCase> {};

// Two peaks for a .dat that is accepted. The square list below instead runs 600/6, 600/5.5, 600/5,
// 600/4.5, 600/4, so its gaps widen with the mass.
const std::vector<std::pair<float, float>> kFactoryPeaks = {{100.0f, 1.0f}, {200.0f, 2.0f}};
// Peaks on the square axis of 5 points from 100 to 150.
const std::vector<std::pair<float, float>> kFactorySquarePeaks = {
    {100.0f, 1.0f}, {109.090909f, 1.0f}, {120.0f, 1.0f}, {133.333333f, 1.0f}, {150.0f, 1.0f}};

TEST_P(SequenceSourceFactory, OpensByPreferenceAndReportsWhy) {
  tavri::test::TempDir dir;
  OxraDoubleEnvironment raw(dir.path().string());
  SequenceFixture fixture(dir.path().string());
  fixture.area(R"(SpectrumColor="a" Type="0")", "50,50", {"0,0", "1000,-1000"});
  fixture.spectrum("R0X2Y1", {{100.0, 1.0}});
  const auto path = fixture.write();
  FactoryFiles files{raw, path, dir.path().string()};
  // Must follow write(), because noRawSpectra() replaces a file that write() creates.
  GetParam().arrange(files);

  SequenceOpenResult result;
  RecordingCallback callback;
  const auto source = createSequenceSource(result, path, GetParam().preference, callback);
  // The folder is known only at run time, so the cases carry a placeholder for the path.
  const auto message = utils::replaceAll(GetParam().message, "{path}", path);
  EXPECT_EQ(result.status, GetParam().status);
  EXPECT_EQ(result.message, message);
  EXPECT_THAT(callback.statuses_, ElementsAre("Opening run.qsx"));
  // Finishing is reported exactly once, on failure as well as on success.
  EXPECT_EQ(callback.finished_, 1);
  if (GetParam().source == nullptr) {
    EXPECT_EQ(source, nullptr);
    // All failures arrive as one error with the same text as the result, not one error per reader.
    EXPECT_THAT(callback.errors_, ElementsAre(message));
  } else {
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->getMetaInformation().getValues().at("Source/Name"), GetParam().source);
    // After a fallback the reason stands only in the result; the callback hears of no error.
    EXPECT_THAT(callback.errors_, IsEmpty());
  }
}

// With status 2 the message is a "Cannot open file" line followed by a line for each reported
// failure, in the order tried and prefixed with the reader's name. With status 1 it is the bare
// error text, or empty when the .dat was set aside. Lines end in "\r\n", and the comparison is
// exact.
INSTANTIATE_TEST_SUITE_P(
    Factory, SequenceSourceFactory,
    testing::Values(
        FactoryCase{"RawOpens", 5, [](auto&) {}, 0, "", "OxraSource"},
        // The raw source reports its error before it throws, so the throw is not reported again.
        FactoryCase{"RawOnlyFails", 5, [](auto& f) { f.rawFails(); }, 2,
                    "Cannot open file {path}\r\nOxra reader: Unable to open raw data\r\n", nullptr},
        FactoryCase{"RawFailsDatOpens", 1, [](auto& f) { f.rawFails(); f.dat(kFactoryPeaks); }, 1,
                    "Unable to open raw data", "DatSource"},
        FactoryCase{"DatOpens", 0, [](auto& f) { f.dat(kFactoryPeaks); }, 0, "", "DatSource"},
        FactoryCase{"DatAndRawFail", 0, [](auto& f) { f.rawFails(); }, 2,
                    "Cannot open file {path}\r\nDAT reader: Unable to open dat file \r\nOxra reader: Unable to open raw data\r\n",
                    nullptr},
        FactoryCase{"RawAndPeakListsFail", 3, [](auto& f) { f.rawFails(); }, 2,
                    "Cannot open file {path}\r\nOxra reader: Unable to open raw data\r\n", nullptr},
        // The square .dat is set aside without an error of its own.
        FactoryCase{"SquareDatIsNotUsed", 0, [](auto& f) { f.dat(kFactorySquarePeaks); }, 1, "", "OxraSource"},
        FactoryCase{"EmptyDatOnly", 4, [](auto& f) { f.dat({}); }, 2,
                    "Cannot open file {path}\r\nDAT reader: Empty Dat File\r\n\r\n", nullptr},
        FactoryCase{"NoRawSpectra", 5, [](auto& f) { f.noRawSpectra(); }, 2, "Cannot open file {path}\r\nOxra reader: No Raw Data Found\r\n",
                    nullptr},
        FactoryCase{"PeakListsOpen", 6, [](auto& f) { f.sqlite(PeakListFixture().rows(2)); }, 0, "", "SQLiteSource"},
        FactoryCase{"EmptyPeakLists", 6, [](auto& f) { f.sqlite(PeakListFixture()); }, 2,
                    "Cannot open file {path}\r\nSQLite reader: Empty SqLite File\r\n", nullptr},
        // A database error is a back-end error like any other: the raw data take over.
        FactoryCase{"MalformedPeakListsFallBack", 2,
                    [](auto& f) { f.sqlite(PeakListFixture().rows(2).withoutColumn("BC")); }, 1,
                    "SQLITE_ERROR[1]: no such column: BC", "OxraSource"},
        FactoryCase{"RawTwice", 7, [](auto& f) { f.rawFails(); }, 2,
                    "Cannot open file {path}\r\nOxra reader: Unable to open raw data\r\n", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavri::ms::importer::dornet
