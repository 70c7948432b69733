/*
 * Checks which mass ranges ResultListFile takes from an XML result list and how it refuses a bad
 * one. Each test writes its XML into a temporary folder, opens the file and compares either the
 * ranges or the exception's message.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tavri/TavriException.h"
#include "tavri/ms/importer/dornet/ResultListFile.h"
#include "tests/support/TempDir.h"

namespace tavri::ms::importer::dornet {
namespace {

using testing::StartsWith;
using testing::StrEq;
using testing::ThrowsMessage;

// Plain pairs can be compared and printed by the test library; they keep the order of
// getMassRanges().
std::vector<std::pair<double, double>> bounds(const ResultListFile& file) {
  std::vector<std::pair<double, double>> result;
  for (const auto& range : file.getMassRanges()) result.emplace_back(range.lower(), range.upper());
  return result;
}

class ResultListFileTest : public testing::Test {
protected:
  // Each call overwrites the same file. The stream is a temporary, so the text is flushed and
  // closed before the path is returned.
  std::string write(const std::string& xml) {
    const auto path = dir_.file("list.vrl");
    std::ofstream(path) << xml;
    return path;
  }

  tavri::test::TempDir dir_;
};

TEST_F(ResultListFileTest, ReadsThePeakFilterRanges) {
  const ResultListFile single(write(R"(<ImagingResults><Result Type="PkFilter" MinMass="100" MaxMass="200"/></ImagingResults>)"));
  EXPECT_EQ(bounds(single), (std::vector<std::pair<double, double>>{{100, 200}}));
  EXPECT_EQ(single.getFilePath(), dir_.file("list.vrl"));

  // Other types, a result without type and a filter without a readable bound are skipped.
  const ResultListFile mixed(write(R"(<?xml version="1.0"?>
<ImagingResults>
  <Result Type="Other" MinMass="1" MaxMass="2"/>
  <Result MinMass="1" MaxMass="2"/>
  <Result Type="PkFilter" MinMass="500.25" MaxMass="500.75"/>
  <Result Type="PkFilter" MinMass="3"/>
  <Result Type="PkFilter" MinMass="x" MaxMass="4"/>
  <Other Type="PkFilter" MinMass="5" MaxMass="6"/>
  <Result Type="PkFilter" MinMass="7" MaxMass="7"/>
</ImagingResults>)"));
  // Of the seven entries two remain, in file order. Equal bounds, as in 7 to 7, count as a valid
  // range.
  EXPECT_EQ(bounds(mixed), (std::vector<std::pair<double, double>>{{500.25, 500.75}, {7, 7}}));
}

// The second text holds a complete filter, but under another root element, and is refused with the
// same message.
TEST_F(ResultListFileTest, RefusesListsWithoutPeakFilters) {
  for (const std::string xml : {R"(<ImagingResults><Result Type="Other" MinMass="1" MaxMass="2"/></ImagingResults>)",
                                R"(<Results><Result Type="PkFilter" MinMass="1" MaxMass="2"/></Results>)",
                                "<ImagingResults/>"}) {
    const auto path = write(xml);
    EXPECT_THAT([&] { ResultListFile file(path); },
                ThrowsMessage<TavriException>(StrEq("No valid imaging result list file")))
        << xml;
  }
}

// The whole message is compared, so swapping the bounds or skipping the entry would fail here.
TEST_F(ResultListFileTest, MinimumAboveMaximumIsAnEmptyInterval) {
  const auto path = write(R"(<ImagingResults><Result Type="PkFilter" MinMass="300" MaxMass="200"/></ImagingResults>)");
  EXPECT_THAT([&] { ResultListFile file(path); },
              ThrowsMessage<std::runtime_error>(StrEq("boost::interval: empty interval created")));
}

TEST_F(ResultListFileTest, MalformedXmlIsAParserError) {
  const auto path = write(R"(<ImagingResults><Result Type="PkFilter")");
  // Only the prefix is fixed, as the rest is the parser's own wording.
  EXPECT_THAT([&] { ResultListFile file(path); }, ThrowsMessage<TavriException>(StartsWith("SAX Exception: ")));
}

}  // namespace
}  // namespace tavri::ms::importer::dornet
