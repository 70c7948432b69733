/*
 * Checks the tool that computes one factor per spot: the spot's norm divided by the same norm of
 * the mean spectrum. Each test builds a small project, runs the tool for a set of methods combined
 * as bits, and reads the normalizations back from the storage or from the tool's created objects.
 * A run first makes sure the reference mean spectrum exists, then normalizes and stores, then
 * computes the root region's mean under the new normalizations. The cancelling and error tests
 * stop it at different points of that sequence and expect no normalization to be left behind.
 */
#include <boost/numeric/interval.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <locale>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tavri/NoCallback.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MeanSpectrum.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/tools/ToolNormalization.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/algorithms/AlgorithmsTestSupport.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"
#include "tests/tavri/ms/tools/ToolTestSupport.h"

namespace tavri::ms::tools {
namespace {

using tavri::test::RecordingCallback;
using testing::ElementsAre;

// The methods are separate bits, so one run can compute several; results come in this order
// whatever the order written here.
constexpr std::int32_t kAllMethods = ToolNormalization::kTotalIonCount | ToolNormalization::kRootMeanSquare |
                                     ToolNormalization::kMedian | ToolNormalization::kMaximum;

// A "," decimal locale for C++ streams whatever locales the machine has.
class ToolNormalizationCommaNumpunct : public std::numpunct<char> {
protected:
  // Together with the grouping below, 1234.5 would be written as "1.234,5" by a stream using this
  // locale.
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

// Keeps the order of the input, so tests can check the order in which the tool stored its results.
std::vector<std::string> namesOf(const std::vector<std::shared_ptr<StorageObject>>& objects) {
  std::vector<std::string> names;
  for (const auto& object : objects) names.push_back(object->getName().toString());
  return names;
}

// The tool's results in the order of storing.
std::vector<std::shared_ptr<Normalization>> createdBy(ToolNormalization& tool) {
  std::vector<std::shared_ptr<Normalization>> normalizations;
  for (const auto& object : tool.getCreatedObjects()) {
    // The cast gives null for an object of another type, so callers that dereference the entries
    // rely on the tool having created only normalizations.
    normalizations.push_back(std::dynamic_pointer_cast<Normalization>(object));
  }
  return normalizations;
}

// Four spots whose mean spectrum is 2 in every bin, so every reference norm over the whole
// spectrum is 2 (the total ion count 8); spot 1 is all zero.
class ToolNormalizationTest : public testing::Test {
protected:
  std::shared_ptr<IStorage> build(const std::vector<std::vector<float>>& spectra) {
    // The counter gives every project its own file. A test that builds a second project would
    // otherwise reuse the path of the one already open in storage_.
    return test::buildProject(dir_.file("normalization" + std::to_string(++projects_) + ".tvl"),
                              {450, 520, 580, 650}, spectra);
  }

  test::TempDir dir_;
  int projects_ = 0;
  // Must stay below dir_ and projects_, because build uses both while this member is being
  // initialized. The mean of 2 comes from each column, for example bin 0: (1 + 0 + 2 + 5) / 4.
  std::shared_ptr<IStorage> storage_ = build({{1, 2, 3, 0}, {0, 0, 0, 0}, {2, 0, 4, 8}, {5, 6, 1, 0}});
};

TEST_F(ToolNormalizationTest, StoresEveryMethodAsFloatFactorsOfTheReferenceNorm) {
  ToolNormalization tool(storage_, kAllMethods, storage_->getSpectraGroups(), "");
  MetaInformation info;
  info.setValue("Tool/Name", "Normalization");
  tool.setMetaInformation(info);
  RecordingCallback callback;
  ASSERT_TRUE(tool.run(callback));
  EXPECT_EQ(callback.finished_, 1);
  EXPECT_TRUE(callback.errors_.empty());

  ASSERT_EQ(storage_->getNormalizations().size(), 4U);
  // With an empty tool name each result takes the name of its method.
  ASSERT_THAT(namesOf(tool.getCreatedObjects()),
              ElementsAre("Total Ion Count", "Root Mean Square", "Median", "Maximum"));
  const auto normalizations = createdBy(tool);
  // Hand-computed norms of the spots divided by the reference norms (8 for the total ion
  // count, 2 for the others), kept as float; the all-zero spot gets 1.
  const auto asFloat = [](double value) { return static_cast<double>(static_cast<float>(value)); };
  // Spot 0 holds 1, 2, 3, 0. Its sum is 6, and 6 / 8 = 0.75; its root mean square is √(14 / 4) =
  // √3.5; its median is the average of the middle values 1 and 2, and 1.5 / 2 = 0.75; its maximum
  // gives 3 / 2 = 1.5.
  const std::vector<std::vector<double>> expected{
      {0.75, 1.0, 1.75, 1.5},
      {asFloat(std::sqrt(3.5) / 2), 1.0, asFloat(std::sqrt(21.0) / 2), asFloat(std::sqrt(15.5) / 2)},
      {0.75, 1.0, 1.5, 1.5},
      {1.5, 1.0, 4.0, 3.0}};
  // The target value of a normalization is the reference norm its factors were divided by.
  const std::vector<double> targets{8, 2, 2, 2};
  for (std::size_t k = 0; k < normalizations.size(); ++k) {
    SCOPED_TRACE(normalizations[k]->getName().toString());
    // Exact comparison works because the expected values went through the same rounding to float
    // or are exact in binary.
    EXPECT_EQ(normalizations[k]->getValues(), expected[k]);
    EXPECT_EQ(normalizations[k]->getTargetValue(), targets[k]);
    EXPECT_EQ(normalizations[k]->getMetaValue("Tool/Name"), "Normalization");
    // The root region's mean spectrum under the new normalisation exists afterwards.
    EXPECT_TRUE(storage_->getRootRegion()->hasMeanSpectrum(normalizations[k]));
  }
  // The mean spectrum status appears twice: first for the reference, which is missing in a new
  // project, and after normalizing once for all four new normalizations together.
  EXPECT_THAT(callback.statuses_, ElementsAre("Collecting information", "Normalizing full Spectra",
                                              "Calculating missing mean spectra",
                                              "Calculating mean spectrum for Regions", "Normalizing",
                                              "Calculating mean spectrum for Regions"));
}

TEST_F(ToolNormalizationTest, AToolNameNamesEveryNormalization) {
  ToolNormalization tool(storage_, ToolNormalization::kTotalIonCount | ToolNormalization::kMaximum,
                         storage_->getSpectraGroups(), "Mine");
  NoCallback callback;
  ASSERT_TRUE(tool.run(callback));
  EXPECT_EQ(storage_->getNormalizations().size(), 2U);
  // The storage accepts two normalizations of the same name, so a name alone does not identify a
  // result.
  EXPECT_THAT(namesOf(tool.getCreatedObjects()), ElementsAre("Mine", "Mine"));
}

TEST_F(ToolNormalizationTest, AZeroReferenceNormCountsAsOne) {
  // The two spots cancel out, so the mean spectrum is zero in every bin and both reference norms
  // are 0. Dividing by 1 instead leaves the plain norms as factors.
  const auto storage = build({{2, -1, 0, 0}, {-2, 1, 0, 0}});
  ToolNormalization tool(storage, ToolNormalization::kTotalIonCount | ToolNormalization::kMaximum,
                         storage->getSpectraGroups(), "");
  NoCallback callback;
  ASSERT_TRUE(tool.run(callback));
  const auto normalizations = createdBy(tool);
  ASSERT_EQ(normalizations.size(), 2U);
  EXPECT_EQ(normalizations[0]->getTargetValue(), 1.0);
  // The sum uses absolute values: |2| + |-1| = 3 for spot 0. The maximum below does too, giving 2
  // for spot 1, whose largest signed value is 1.
  EXPECT_THAT(normalizations[0]->getValues(), ElementsAre(3.0, 3.0));
  EXPECT_THAT(normalizations[1]->getValues(), ElementsAre(2.0, 2.0));
}

TEST_F(ToolNormalizationTest, NoMethodStoresNothingButTheReference) {
  // The value 8 selects none of the four methods. The run still succeeds and computes the
  // reference, since that step comes before any method is looked at.
  ToolNormalization tool(storage_, 8, storage_->getSpectraGroups(), "");
  RecordingCallback callback;
  ASSERT_TRUE(tool.run(callback));
  EXPECT_EQ(callback.finished_, 1);
  EXPECT_TRUE(storage_->getNormalizations().empty());
  EXPECT_TRUE(tool.getCreatedObjects().empty());
  const auto reference = storage_->getRootRegion()->getMeanSpectrum(nullptr);
  ASSERT_TRUE(reference);
  EXPECT_THAT(reference->getIntensities(), ElementsAre(2.0, 2.0, 2.0, 2.0));
}

TEST_F(ToolNormalizationTest, SpreadsOverBlocksAndReportsProgressAfterEach) {
  // 130 spots: one block of 128 and one of 2; spot k holds k + 1 in bin 0.
  std::vector<std::vector<float>> spectra;
  for (int k = 0; k < 130; ++k) spectra.push_back({static_cast<float>(k + 1), 0, 0, 0});
  const auto storage = build(spectra);
  // Only the maximum is computed, so the norm of spot k is simply k + 1 and a spot written to the
  // wrong place in the second block would show.
  ToolNormalization tool(storage, ToolNormalization::kMaximum, storage->getSpectraGroups(), "");
  RecordingCallback callback;
  ASSERT_TRUE(tool.run(callback));
  const auto normalizations = storage->getNormalizations();
  ASSERT_EQ(normalizations.size(), 1U);
  // The mean of bin 0 is 65.5.
  EXPECT_EQ(normalizations[0]->getTargetValue(), 65.5);
  const auto values = normalizations[0]->getValues();
  ASSERT_EQ(values.size(), 130U);
  for (std::size_t k = 0; k < values.size(); ++k) {
    // Each factor is rounded to float as in storage; the last spot gives 130 / 65.5, about 1.985.
    EXPECT_EQ(values[k], static_cast<float>((k + 1) / 65.5)) << k;
  }
  // The first value is about 98.46, reached after 128 of 130 spots. A superset is asked for
  // because other steps of the run may report progress as well.
  EXPECT_THAT(callback.progress_, testing::IsSupersetOf({128.0 * 100.0 / 130.0, 100.0}));
}

TEST(ToolNormalizationBlockSize, IsAMultipleOf16Between16And128) {
  // Zero has to be handled without dividing by it and gives the largest block.
  EXPECT_EQ(ToolNormalization::blockSize(0), 128U);
  EXPECT_EQ(ToolNormalization::blockSize(10000), 128U);
  EXPECT_EQ(ToolNormalization::blockSize(std::uint64_t{1} << 21), 128U);
  // 2^28 / (3 · 2^20) = 85, down to 80.
  EXPECT_EQ(ToolNormalization::blockSize(3 * (std::uint64_t{1} << 20)), 80U);
  // 2^28 / 2^26 is only 4, so the lower limit of 16 applies.
  EXPECT_EQ(ToolNormalization::blockSize(std::uint64_t{1} << 26), 16U);
}

// Interval restrictions on the axis 450, 520, 580, 650: names and total-ion-count factors.
struct ToolNormalizationIntervalCase {
  const char* label;
  double lower;
  double upper;
  const char* name;
  std::vector<double> factors;
};

class ToolNormalizationInterval : public ToolNormalizationTest,
                                  public testing::WithParamInterface<ToolNormalizationIntervalCase> {};

TEST_P(ToolNormalizationInterval, NamesAndFactorsFollowTheInterval) {
  const auto& param = GetParam();
  // The bounds in the name never take the process's decimal comma.
  const std::locale previous =
      std::locale::global(std::locale(std::locale::classic(), new ToolNormalizationCommaNumpunct));
  ToolNormalization tool(storage_, ToolNormalization::kTotalIonCount, storage_->getSpectraGroups(), "",
                         MzRange::Interval(param.lower, param.upper));
  NoCallback callback;
  // The result is held back and checked only after the locale is restored: a failing ASSERT
  // returns at once and would leave the comma locale to later tests.
  const bool stored = tool.run(callback);
  std::locale::global(previous);
  ASSERT_TRUE(stored);
  const auto normalizations = storage_->getNormalizations();
  ASSERT_EQ(normalizations.size(), 1U);
  // Bounds are written with up to 17 significant digits, so 600.1 appears as 600.10000000000002
  // while 500.25, exact in binary, stays short.
  EXPECT_EQ(normalizations[0]->getName().toString(), param.name);
  EXPECT_EQ(normalizations[0]->getValues(), param.factors);
}

// The reference norm is taken over the same interval as the spots. For 500 to 600 it is 2 + 2 = 4,
// and spot 3 holds 6 + 1 there, giving 7 / 4 = 1.75. Bounds of 0 and 0 mean no restriction, but 0
// to 600 is a real interval.
INSTANTIATE_TEST_SUITE_P(
    Intervals, ToolNormalizationInterval,
    testing::Values(
        // The whole spectrum: reference 8.
        ToolNormalizationIntervalCase{"whole", 0, 0, "Total Ion Count", {0.75, 1.0, 1.75, 1.5}},
        // Bins 1 and 2, reference 4; spot 2 holds 4 there: 1.
        ToolNormalizationIntervalCase{"restricted", 500, 600, "Total Ion Count (500 - 600)", {1.25, 1.0, 1.0, 1.75}},
        // Bins 0 to 2, reference 6.
        ToolNormalizationIntervalCase{"fromZero", 0, 600, "Total Ion Count (0 - 600)",
                                      {1.0, 1.0, 1.0, static_cast<float>(12.0 / 6.0)}},
        ToolNormalizationIntervalCase{"fractionalBounds", 500.25, 600.1, "Total Ion Count (500.25 - 600.10000000000002)",
                                      {1.25, 1.0, 1.0, 1.75}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ToolNormalizationTest, RefusesWhatItCannotNormalize) {
  struct Refusal {
    std::shared_ptr<SpectraGroup> spectraGroup;
    MzRange::Interval interval;
    const char* error;
  };
  // The interval 530 to 570 falls between the bins at 520 and 580, and 700 to 800 lies past the
  // last bin at 650. An interval inside the axis range can thus still hold no data.
  for (const auto& refusal :
       {Refusal{nullptr, MzRange::Interval(0, 0), "No SpectraGroup Specified"},
        Refusal{storage_->getSpectraGroups(), MzRange::Interval(530, 570),
                "The provided SpectraGroup has not data for the given interval"},
        Refusal{storage_->getSpectraGroups(), MzRange::Interval(700, 800),
                "The provided SpectraGroup has not data for the given interval"}}) {
    RecordingCallback callback;
    ToolNormalization restricted(storage_, kAllMethods, refusal.spectraGroup, "", refusal.interval);
    EXPECT_FALSE(restricted.run(callback));
    EXPECT_THAT(callback.errors_, ElementsAre(refusal.error));
    EXPECT_EQ(callback.finished_, 0);
    EXPECT_TRUE(restricted.getCreatedObjects().empty());
  }
  EXPECT_TRUE(storage_->getNormalizations().empty());
}

TEST_F(ToolNormalizationTest, CancelledWhileNormalizingStoresNothing) {
  RecordingCallback* self = nullptr;
  // The lambda needs the callback it is passed to, so it captures the pointer by reference and
  // sees the address assigned on the next line. It asks to stop only while the latest status is
  // "Normalizing", letting the reference be finished first.
  RecordingCallback callback([&self](int) { return self->statuses_.back() == "Normalizing"; });
  self = &callback;
  ToolNormalization tool(storage_, kAllMethods, storage_->getSpectraGroups(), "");
  EXPECT_FALSE(tool.run(callback));
  EXPECT_EQ(callback.finished_, 0);
  EXPECT_TRUE(callback.errors_.empty());
  EXPECT_TRUE(tool.getCreatedObjects().empty());
  EXPECT_TRUE(storage_->getNormalizations().empty());
}

TEST_F(ToolNormalizationTest, CancelledWhileTheReferenceIsComputedStoresNothing) {
  RecordingCallback callback([](int) { return true; });
  ToolNormalization tool(storage_, kAllMethods, storage_->getSpectraGroups(), "");
  EXPECT_FALSE(tool.run(callback));
  // Stopping at the first chance ends the run while the reference is being computed. The
  // unfinished mean must not be stored, or a later run would take it for complete.
  EXPECT_EQ(callback.statuses_.back(), "Calculating mean spectrum for Regions");
  EXPECT_TRUE(storage_->getNormalizations().empty());
  EXPECT_FALSE(storage_->getRootRegion()->hasMeanSpectrum(nullptr));
}

TEST_F(ToolNormalizationTest, AReferenceThatStaysMissingIsAnError) {
  // Has to be set up before the run, so that it acts on the reference mean the tool is about to
  // store. The error then names the root region, "Regions".
  test::dropMeanSpectraWhenStored(*storage_);
  ToolNormalization tool(storage_, kAllMethods, storage_->getSpectraGroups(), "");
  RecordingCallback callback;
  EXPECT_FALSE(tool.run(callback));
  EXPECT_THAT(callback.errors_, ElementsAre("Mean spectrum for region Regions cannot be calculated"));
  EXPECT_TRUE(tool.getCreatedObjects().empty());
  EXPECT_TRUE(storage_->getNormalizations().empty());
}

TEST_F(ToolNormalizationTest, ABlankNameFailsWhenStoring) {
  // Only an empty name falls back to the method names. A single space is used as given and is
  // rejected by an exception from run, not by a callback error.
  ToolNormalization tool(storage_, ToolNormalization::kTotalIonCount, storage_->getSpectraGroups(), " ");
  NoCallback callback;
  EXPECT_THAT([&] { tool.run(callback); },
              testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr("Invalid name (!name_.empty())")));
  EXPECT_TRUE(storage_->getNormalizations().empty());
}

}  // namespace
}  // namespace tavri::ms::tools
