// The record of one serial section: read from and written to the region's "Registration" group.
#include <QPointF>
#include <QPolygonF>
#include <QTransform>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <locale>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Common/TransformConversions.h"
#include "Registration/RegionRegistration.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/TransformMatrix.h"
#include "tests/Registration/SerialSections.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

using tavri::ms::TransformMatrix;

// Decimal comma and thousands groups, as a German desktop would have them.
class RegionRegistrationCommaPunct : public std::numpunct<char> {
protected:
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // Groups of three digits: a stream using this locale would print 1234.5 as 1.234,5, so a text
  // that depends on it shows at once.
  std::string do_grouping() const override { return "\3"; }
};

// The process locale for the life of the object.
class RegionRegistrationGermanLocale {
public:
  // One call installs the new locale and hands back the old one for previous_. The locale takes
  // ownership of the facet, so nothing here deletes it.
  RegionRegistrationGermanLocale()
      : previous_(std::locale::global(std::locale(std::locale::classic(), new RegionRegistrationCommaPunct))) {}
  // Puts the old locale back for the tests that follow. The object has to stand in the test's
  // scope ahead of the conversions it is meant to affect.
  ~RegionRegistrationGermanLocale() { std::locale::global(previous_); }

private:
  std::locale previous_;
};

class RegionRegistrationTest : public testing::Test {
protected:
  std::shared_ptr<tavri::ms::Region> section(const std::string& name) const { return project_.region(name); }

  // Puts the values below the "Registration" group, so a key "Z" here is the one stored() reads as
  // "Registration/Z". Call it before building the record that should find them.
  void store(const std::string& name, const std::map<std::string, std::string>& values) const {
    tavri::ms::MetaInformation meta;
    meta.enterGroup("Registration");
    for (const auto& value : values) meta.setValue(value.first, value.second);
    section(name)->setMetaInformation(meta);
  }

  std::string stored(const std::string& name, const std::string& key) const {
    return section(name)->getMetaValue("Registration/" + key);
  }

  // Declared before project_, whose file lies in this folder: members are destroyed in reverse
  // order, so the project goes before its folder.
  tavri::test::TempDir folder_;
  tavri::test::SerialSections project_{folder_.file("p.tvl")};
};

TEST_F(RegionRegistrationTest, ARegionWithoutGroupStartsAtZeroWithThicknessOne) {
  const RegionRegistration record(section("B"));
  EXPECT_EQ(record.getZ(), 0.0);
  EXPECT_EQ(record.getThickness(), 1.0);
  EXPECT_FALSE(record.isSelected());
  EXPECT_EQ(toQTransform(record.getTransform()), QTransform());
  EXPECT_EQ(record.getTransform()(2, 0) + record.getTransform()(0, 2) + record.getTransform()(3, 2), 0.0);
  EXPECT_TRUE(record.getOpticalImages().empty());
  EXPECT_EQ(record.getOpticalImage(), nullptr);
  // Spots at x 500 to 650 and y 0 to 150, each a square of 50.
  EXPECT_EQ(record.getOutline(),
            QPolygonF({QPointF(500, 0), QPointF(700, 0), QPointF(700, 200), QPointF(500, 200), QPointF(500, 0)}));
}

// The entries stored for the region, and the three values a record built on it must then report.
struct RegionRegistrationReadCase {
  const char* name;
  std::map<std::string, std::string> group;
  double z;
  double thickness;
  double x;  // element (0, 3)
};

class RegionRegistrationReading : public RegionRegistrationTest,
                                  public testing::WithParamInterface<RegionRegistrationReadCase> {};

TEST_P(RegionRegistrationReading, TakesTheMatrixLastThroughSinglePrecision) {
  // Set before the entries are stored and read: were "1234.57" parsed by the process locale, its
  // dot would count as a thousands separator.
  const RegionRegistrationGermanLocale german;
  store("A", GetParam().group);
  const RegionRegistration record(section("A"));
  // Exact comparison is intended: the expected values are the floats nearest to the texts, and a
  // float widens to double without loss.
  EXPECT_EQ(record.getZ(), GetParam().z);
  EXPECT_EQ(record.getThickness(), GetParam().thickness);
  EXPECT_EQ(record.getTransform()(0, 3), GetParam().x);
}

INSTANTIATE_TEST_SUITE_P(
    Groups, RegionRegistrationReading,
    testing::Values(
        // The key of (2, 3) holds Z too and is read after "Z".
        RegionRegistrationReadCase{"MatrixZWins", {{"Z", "5"}, {"Transform23", "7"}, {"Thickness", "2"}}, 7, 2, 0},
        // 1234.57 has no exact float: the nearest one is 1234.5699462890625.
        RegionRegistrationReadCase{"FloatOfTheText", {{"Transform03", "1234.57"}}, 0, 1, 1234.5699462890625},
        RegionRegistrationReadCase{"ThicknessFromMatrix", {{"Thickness", "4"}, {"Transform22", "2.5"}}, 0, 2.5, 0},
        // A text that is no number leaves the value as it was.
        RegionRegistrationReadCase{"NoNumber", {{"Z", "high"}, {"Transform03", ""}}, 0, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegionRegistrationTest, WritesSixSignificantDigitsWhateverTheLocale) {
  const RegionRegistrationGermanLocale german;
  {
    // The inner block matters: its closing brace destroys the record, and the destructor of a
    // selected record writes it to the region.
    RegionRegistration record(section("A"));
    record.setSelected(true);
    record.setZ(12.3456789);
    record.setThickness(1234567);
    // QTransform multiplies row vectors, so its elements arrive transposed: the second argument,
    // -1, lands in element (1, 0) and the third, 1, in (0, 1). The last two are the shift and land
    // in (0, 3) and (1, 3).
    record.setTransform(QTransform(0, -1, 1, 0, 1234.5, -0.25));
  }
  EXPECT_EQ(stored("A", "Z"), "12.3457");
  // From a million on, six significant digits no longer hold the integer part, so the text
  // switches to exponent form.
  EXPECT_EQ(stored("A", "Thickness"), "1.23457e+06");
  EXPECT_EQ(stored("A", "Transform23"), "12.3457");
  EXPECT_EQ(stored("A", "Transform22"), "1.23457e+06");
  EXPECT_EQ(stored("A", "Transform03"), "1234.5");
  EXPECT_EQ(stored("A", "Transform13"), "-0.25");
  EXPECT_EQ(stored("A", "Transform10"), "-1");
  EXPECT_EQ(stored("A", "Transform01"), "1");
  EXPECT_EQ(stored("A", "Transform33"), "1");
  const auto keys = section("A")->getMetaKeys();
  // Z, Thickness and the sixteen matrix elements make the 18 keys.
  EXPECT_EQ(std::count_if(keys.begin(), keys.end(),
                          [](const std::string& key) { return key.rfind("Registration/", 0) == 0; }),
            18);
  // What was written reads back.
  const RegionRegistration again(section("A"));
  // Z comes back as the float of "12.3457", neither the 12.3456789 set above nor the exact
  // decimal, hence the float comparison.
  EXPECT_FLOAT_EQ(again.getZ(), 12.3457f);
  EXPECT_FLOAT_EQ(again.getTransform()(0, 3), 1234.5f);
}

TEST_F(RegionRegistrationTest, OnlySelectedRecordsWithARegionWrite) {
  {
    RegionRegistration unselected(section("A"));
    unselected.setZ(3);
    RegionRegistration noRegion(nullptr);
    noRegion.setSelected(true);
    RegionRegistration moved(section("B"));
    moved.setSelected(true);
    moved.setZ(8);
    // The move takes B's region over to target. The selected source is destroyed in the same block
    // and must not write, having no region left.
    RegionRegistration target(std::move(moved));
    target.setSelected(false);
  }
  EXPECT_FALSE(section("A")->hasMetaValue("Registration/Z"));
  // The moved-from record wrote nothing, the unselected target neither.
  EXPECT_FALSE(section("B")->hasMetaValue("Registration/Z"));
}

TEST_F(RegionRegistrationTest, KeepsThePagesEntriesOfTheGroup) {
  // PinPosX and Flip00 share the group with the record but are not its own; a write that replaced
  // the whole group would lose them.
  store("A", {{"PinPosX", "12"}, {"Flip00", "-1"}, {"Z", "4"}});
  {
    RegionRegistration record(section("A"));
    EXPECT_EQ(record.getZ(), 4.0);
    record.setSelected(true);
    record.setZ(9);
  }
  EXPECT_EQ(stored("A", "Z"), "9");
  EXPECT_EQ(stored("A", "PinPosX"), "12");
  EXPECT_EQ(stored("A", "Flip00"), "-1");
}

TEST_F(RegionRegistrationTest, ADiscardedSelectedCopyWritesToo) {
  RegionRegistration record(section("C"));
  record.setSelected(true);
  record.setZ(5);
  { const RegionRegistration copy(record); }
  // The original is still alive here, so this value can come only from the destructor of the copy.
  EXPECT_EQ(stored("C", "Z"), "5");
  record.setSelected(false);
}

TEST_F(RegionRegistrationTest, SetTransformKeepsZAndThickness) {
  RegionRegistration record(section("A"));
  record.setZ(-3.5);
  record.setThickness(7);
  // Z and thickness live in elements (2, 3) and (2, 2) of the same matrix, so setting the in-plane
  // map has to leave these two alone.
  record.setTransform(QTransform(2, 0, 0, 3, 10, 20));
  EXPECT_EQ(record.getZ(), -3.5);
  EXPECT_EQ(record.getThickness(), 7.0);
  EXPECT_EQ(toQTransform(record.getTransform()), QTransform(2, 0, 0, 3, 10, 20));
}

TEST_F(RegionRegistrationTest, SortsSelectedFirstByAscendingZ) {
  std::vector<RegionRegistration> records;
  // The records are still unselected while the vector grows, so temporaries destroyed on
  // reallocation write nothing.
  for (const char* name : {"A", "B", "C"}) records.emplace_back(section(name));
  records[1].setSelected(true);
  records[1].setZ(20);
  records[2].setSelected(true);
  records[2].setZ(10);
  // A has Z 0, below C's 10 and B's 20, and still goes last: selection is compared before Z.
  std::sort(records.begin(), records.end());
  EXPECT_EQ(records[0].getRegion()->getName().toString(), "C");
  EXPECT_EQ(records[1].getRegion()->getName().toString(), "B");
  EXPECT_EQ(records[2].getRegion()->getName().toString(), "A");
  // Keeps the destructors from writing to the project when the vector goes.
  for (auto& record : records) record.setSelected(false);
}

// A region gone from the project cannot take the placement: the error is logged, not thrown.
TEST_F(RegionRegistrationTest, AFailedWriteBackIsLogged) {
  // Held by pointer so that the test chooses the moment at which the destructor runs.
  auto record = std::make_unique<RegionRegistration>(section("B"));
  record->setSelected(true);
  project_.storage->removeObject(*section("B"));
  const tavri::test::LogCapture log;
  EXPECT_NO_THROW(record.reset());
  const auto messages = log.messages("RegionRegistration");
  // Fatal on purpose, as the next line reads the first message.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_THAT(messages[0], testing::StartsWith("Writing the registration of a region failed: "));
}

}  // namespace
