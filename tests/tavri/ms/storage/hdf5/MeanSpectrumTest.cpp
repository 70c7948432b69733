/*
 * Checks how regions calculate their mean spectra, variances and skylines and how the storage
 * keeps them. The fixture opens a small project whose intensities follow a formula, so a textbook
 * calculation in the test can predict each stored value. A calculation stores one result per
 * normalisation plus one without, and the tests fetch these again by normalisation. Large passes
 * are compared to the bit with sums added spot by spot on one thread. The remaining tests cover
 * empty regions, cancellation, changed spot lists, the links in the file and the loss of spectra
 * when an attribute value gains a region.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "tavri/InvalidParameterException.h"
#include "tavri/NoCallback.h"
#include "tavri/ms/AttributeRegion.h"
#include "tavri/ms/AttributeValueRegion.h"
#include "tavri/ms/MeanSpectrum.h"
#include "tavri/ms/MeanSpectrumSums.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/StoredResultsFixture.h"

namespace tavri::ms::storage::hdf5 {
namespace {

using testing::ElementsAre;

// The project of the fixture and the textbook vectors must agree on this number, since the
// textbook fills and compares exactly this many bins.
constexpr std::uint64_t kMeanSpectrumBins = 5;

using tavri::test::RecordingCallback;

// One entry per bin in each vector, in double precision; the rounding of the stored values is left
// to the comparison.
struct MeanSpectrumExpected {
  std::vector<double> mean;
  std::vector<double> variances;
  std::vector<double> skyline;
};

// Textbook: the intensity of spot s in bin b is 1000 s + b (the test project's), divided by the
// spot's factor; values that are not normal numbers count as zero; sample variance over n - 1.
MeanSpectrumExpected meanSpectrumTextbook(const std::vector<std::uint64_t>& spots, const std::vector<double>& factors) {
  // With spots 0 and 1 and factors 1 and 2, bin 0 holds 0 and 500: mean 250, squares 125000,
  // variance 125000 / 1 and skyline 500. At least one spot is required, because the mean divides
  // by n and the maximum is taken from a filled list.
  MeanSpectrumExpected expected{std::vector<double>(kMeanSpectrumBins), std::vector<double>(kMeanSpectrumBins),
                                std::vector<double>(kMeanSpectrumBins)};
  const double n = static_cast<double>(spots.size());
  for (std::uint64_t bin = 0; bin < kMeanSpectrumBins; ++bin) {
    std::vector<double> values;
    for (const auto spot : spots) {
      // The factor is looked up by spot number, not by position in the list, so the factors must
      // reach up to the highest spot used.
      const double x = static_cast<double>(1000 * spot + bin) / factors[spot];
      values.push_back(std::isnormal(x) ? x : 0.0);
    }
    double sum = 0.0;
    for (const double x : values) sum += x;
    const double mean = sum / n;
    double squares = 0.0;
    for (const double x : values) squares += (x - mean) * (x - mean);
    expected.mean[bin] = mean;
    // A single spot would give 0 / 0 here, so its variance is set to zero.
    expected.variances[bin] = n > 1 ? squares / (n - 1.0) : 0.0;
    expected.skyline[bin] = std::max(0.0, *std::max_element(values.begin(), values.end()));
  }
  return expected;
}

// A failed ASSERT leaves only this helper; the calling test goes on. The sizes are checked before
// the loop so that each index below is within all three vectors.
void expectMeanSpectrum(const std::shared_ptr<MeanSpectrum>& meanSpectrum, const MeanSpectrumExpected& expected) {
  ASSERT_TRUE(meanSpectrum);
  const auto mean = meanSpectrum->getIntensities();
  const auto variances = meanSpectrum->getVariances();
  const auto skyline = meanSpectrum->getSkyline();
  ASSERT_EQ(mean.size(), kMeanSpectrumBins);
  ASSERT_EQ(variances.size(), kMeanSpectrumBins);
  ASSERT_EQ(skyline.size(), kMeanSpectrumBins);
  for (std::size_t bin = 0; bin < kMeanSpectrumBins; ++bin) {
    // Stored as 32-bit floats.
    EXPECT_NEAR(mean[bin], expected.mean[bin], 1e-6 * std::abs(expected.mean[bin]) + 1e-9) << bin;
    // Variances get a wider tolerance because they grow with the square of the intensities. For
    // spots 0 to 3 without normalisation, bin 0 has the variance 5000000 / 3, about 1.67 million,
    // which allows a difference of about 17.
    EXPECT_NEAR(variances[bin], expected.variances[bin], 1e-5 * std::abs(expected.variances[bin]) + 1e-3) << bin;
    EXPECT_NEAR(skyline[bin], expected.skyline[bin], 1e-6 * std::abs(expected.skyline[bin]) + 1e-9) << bin;
  }
}

// Spots 4 and 5 of the six belong to none of the regions created here, so a pass that read too
// many spots would show up in the means.
class MeanSpectrumOfRegion : public test::StoredResultsFixture {
protected:
  void SetUp() override {
    // Region r holds spots 0 to 3 and its child c spots 0 and 1; region d the same four spots
    // without children; region e none.
    open(newProject()
             .spots(3, 2)
             .bins(kMeanSpectrumBins)
             .region("/Regions", "r", "R", {0, 1, 2, 3})
             .region("/Regions/r", "c", "C", {0, 1})
             .region("/Regions", "d", "D", {0, 1, 2, 3})
             .region("/Regions", "e", "E", {}));
    // Added after the project is open and before a test attaches its signal log, so this addition
    // does not appear among the logged entries.
    normalization_ = storage().addNormalization(ObjectName("TIC"), factors_, 1.0);
  }

  // Looks the region up by id on each call; the result is null if the object found is not a
  // region.
  std::shared_ptr<Region> region(const std::string& id) {
    return std::dynamic_pointer_cast<Region>(storage().getObject(id));
  }

  // One factor per spot of the 3 x 2 raster. They are powers of two, so the divisions in the
  // textbook are exact. Spot 3 is scaled up, 3000 / 0.5 = 6000, and therefore sets the normalised
  // skyline of r.
  std::vector<double> factors_ = {1, 2, 4, 0.5, 8, 16};
  std::shared_ptr<Normalization> normalization_;
};

TEST_F(MeanSpectrumOfRegion, ReusingSubRegionsGivesTheMeanOfAllSpots) {
  test::SignalLog signals(storage());
  RecordingCallback callback;
  region("r")->calculateMeanSpectrum(callback);
  // The child first, with its own status text, then the region; the normalisation before none.
  EXPECT_THAT(callback.statuses_, ElementsAre("Calculating mean spectrum for R", "Calculating mean spectrum for C"));
  EXPECT_EQ(callback.finished_, 1);  // the child's end is not passed on
  // Two spectra for the child and two for the region; those of the region come last, at positions
  // 2 and 3, the normalised one before the plain one.
  ASSERT_EQ(signals.entries().size(), 4u);
  const auto normalized = region("r")->getMeanSpectrum(normalization_);
  const auto plain = region("r")->getMeanSpectrum(nullptr);
  EXPECT_EQ(signals.entries()[2], "added MeanSpectrum " + normalized->getId());
  EXPECT_EQ(signals.entries()[3], "added MeanSpectrum " + plain->getId());
  EXPECT_EQ(normalized->getNormalizationId(), normalization_->getId());
  EXPECT_EQ(plain->getNormalizationId(), "");
  EXPECT_EQ(plain->getMassAxis(), storage().getSpectraGroups()->getGlobalMassAxis());
  expectMeanSpectrum(normalized, meanSpectrumTextbook({0, 1, 2, 3}, factors_));
  // Factors of 1 leave the intensities as they are, which is what a spectrum without normalisation
  // must show.
  expectMeanSpectrum(plain, meanSpectrumTextbook({0, 1, 2, 3}, std::vector<double>(6, 1.0)));
  expectMeanSpectrum(region("c")->getMeanSpectrum(normalization_), meanSpectrumTextbook({0, 1}, factors_));

  // Read from the spots directly, the same.
  NoCallback none;
  // Region d has no child to reuse, so its result comes from the same four spots by the other
  // route.
  region("d")->calculateMeanSpectrum(none);
  const auto direct = region("d")->getMeanSpectrum(normalization_)->getIntensities();
  const auto reused = normalized->getIntensities();
  // Near rather than equal, because combining the child's result and adding single spots may round
  // differently.
  for (std::size_t bin = 0; bin < kMeanSpectrumBins; ++bin) EXPECT_NEAR(direct[bin], reused[bin], 1e-6 * direct[bin]);

  // Nothing is missing any more: no read, no report.
  RecordingCallback again;
  // Both spectra exist by now, so a second call must find no work.
  region("r")->calculateMeanSpectrum(again);
  EXPECT_TRUE(again.statuses_.empty());
  EXPECT_EQ(again.progress_.size(), 0u);
}

// A large pass runs on threads: over the spectra each takes a range of bins; a long run of
// consecutive spots is read from the ion images, a block of bins at a time. Either way the stored
// values are those of every spot added in order on one thread, to the bit.
struct MeanSpectrumPassCase {
  // Names the test instance.
  const char* name;
  std::uint64_t columns;
  std::uint64_t rows;
  std::uint64_t bins;
  // The exact number of progress reports for the whole calculation, which also shows which way of
  // reading was taken: reports come per group of spots in one and per block of bins in the other.
  std::uint64_t progressReports;
};

class MeanSpectrumOfManySpots : public ::testing::TestWithParam<MeanSpectrumPassCase> {};

TEST_P(MeanSpectrumOfManySpots, AddedOnThreadsGivesTheBitsOfOneThread) {
  const auto& pass = GetParam();
  // Declared before the project, so that it is destroyed after the open storage.
  test::TempDir dir;
  test::TestProject project(dir.file("p.tvl"));
  project.spots(pass.columns, pass.rows).bins(pass.bins);
  const auto opened = test::openProject(project.write());
  HDF5Storage& storage = *opened.storage;
  const auto group = storage.getSpectraGroups();
  const std::uint64_t spots = group->getSpots().size();
  std::vector<double> factors(spots);
  // Factors run from 0.25 to 6.25 and are never zero. Many reciprocals, such as 1 / 2.25, are not
  // exact in binary, so a different order of adding or scaling can show in the last bits.
  for (std::uint64_t s = 0; s < spots; ++s) factors[s] = 0.25 + static_cast<double>(s % 7);
  const auto normalization = storage.addNormalization(ObjectName("TIC"), factors, 1.0);

  RecordingCallback callback;
  // This one call produces both the normalised and the plain spectrum; the loop below checks them
  // in turn.
  storage.getRootRegion()->calculateMeanSpectrum(callback);
  EXPECT_EQ(callback.progress_.size(), pass.progressReports);
  for (const bool normalized : {true, false}) {
    MeanSpectrumSums sums(pass.bins);
    for (std::uint64_t s = 0; s < spots; ++s) {
      const auto spectrum = group->getSpectrum(s);
      // The sums take the reciprocal as a multiplier. Dividing by the factor instead could round
      // differently and break the comparison to the bit.
      sums.add(spectrum.data(), spectrum.size(), 1.0 / (normalized ? factors[s] : 1.0));
    }
    std::vector<double> mean;
    std::vector<double> variances;
    sums.finish(spots, mean, variances);
    const auto stored = storage.getRootRegion()->getMeanSpectrum(normalized ? normalization : nullptr);
    ASSERT_TRUE(stored);
    // The file holds 32-bit floats, so the reference goes through the same rounding; without it,
    // exact equality would fail on the digits that storing drops.
    const auto asStored = [](std::vector<double> values) {
      for (double& value : values) value = static_cast<double>(static_cast<float>(value));
      return values;
    };
    EXPECT_EQ(stored->getIntensities(), asStored(mean)) << normalized;
    EXPECT_EQ(stored->getVariances(), asStored(variances)) << normalized;
    EXPECT_EQ(stored->getSkyline(), asStored(sums.getMaximum())) << normalized;
  }
}

// The first case has 64 x 33 = 2112 spots, which makes 2112 / 32 = 66 reports. The second has 600
// bins, four blocks of 128 and one of 88, which makes 5. A change to the block size or the
// reporting interval must be followed here.
INSTANTIATE_TEST_SUITE_P(
    Passes, MeanSpectrumOfManySpots,
    ::testing::Values(
        // Bins not a multiple of the threads' ranges; progress every 32 spots.
        MeanSpectrumPassCase{"OverSpectra", 64, 33, 4099, (64 * 33 + 31) / 32},
        // 16,480 spots in one run: blocks of 128 bins, the last one short; progress per block.
        MeanSpectrumPassCase{"OverIonImages", 160, 103, 600, 5}),
    [](const ::testing::TestParamInfo<MeanSpectrumPassCase>& info) { return std::string(info.param.name); });

// No spots would mean a division by zero. The calculation must still store a spectrum for each
// normalisation, with zeros rather than NaN, so that the region does not count as missing one.
TEST_F(MeanSpectrumOfRegion, AnEmptyRegionStoresZeros) {
  NoCallback none;
  region("e")->calculateMeanSpectrum(none);
  for (const auto& normalization : {normalization_, std::shared_ptr<Normalization>()}) {
    const auto meanSpectrum = region("e")->getMeanSpectrum(normalization);
    ASSERT_TRUE(meanSpectrum);
    EXPECT_EQ(meanSpectrum->getIntensities(), std::vector<double>(kMeanSpectrumBins, 0.0));
    EXPECT_EQ(meanSpectrum->getVariances(), std::vector<double>(kMeanSpectrumBins, 0.0));
    EXPECT_EQ(meanSpectrum->getSkyline(), std::vector<double>(kMeanSpectrumBins, 0.0));
  }
}

TEST_F(MeanSpectrumOfRegion, ACancelledCalculationStoresNothing) {
  test::SignalLog signals(storage());
  RecordingCallback cancelling;
  // The cancellation starts at the first report and stays, so neither the child's pass nor the
  // region's may store anything or report an end.
  cancelling.cancelFromProgress(1);
  region("r")->calculateMeanSpectrum(cancelling);
  EXPECT_TRUE(signals.entries().empty());
  EXPECT_EQ(cancelling.finished_, 0);
  EXPECT_FALSE(region("r")->hasMeanSpectrum(nullptr));
  EXPECT_FALSE(region("c")->hasMeanSpectrum(nullptr));
}

TEST_F(MeanSpectrumOfRegion, ASubRegionLeftWithoutMeanSpectraIsReadSpotBySpot) {
  // The child's own pass stops at its first progress report; the region's pass goes on.
  RecordingCallback stopsTheChild(RecordingCallback::atProgress(1));
  region("r")->calculateMeanSpectrum(stopsTheChild);
  EXPECT_FALSE(region("c")->hasMeanSpectrum(normalization_));
  // Only the region's pass reports its end; the stopped child adds none.
  EXPECT_EQ(stopsTheChild.finished_, 1);
  // The full result shows that spots 0 and 1 were still counted although the child had no spectra
  // to offer.
  expectMeanSpectrum(region("r")->getMeanSpectrum(normalization_), meanSpectrumTextbook({0, 1, 2, 3}, factors_));
  expectMeanSpectrum(region("r")->getMeanSpectrum(nullptr),
                     meanSpectrumTextbook({0, 1, 2, 3}, std::vector<double>(6, 1.0)));
}

TEST_F(MeanSpectrumOfRegion, StoresOnlyForTheSpotsTheRegionHasNow) {
  const auto r = region("r");
  const std::vector<double> zeros(kMeanSpectrumBins, 0.0);
  test::SignalLog signals(storage());
  // One list lacks a spot of the region and the other has one too many. In both cases the result
  // belongs to a different set of spots, so it is turned down with null and no signal instead of
  // an exception.
  for (const SpotList& other : {SpotList({0, 1, 2}), SpotList({0, 1, 2, 3, 4})}) {
    EXPECT_EQ(storage().addMeanSpectrum(*r, nullptr, zeros, zeros, zeros, ObjectName("MeanSpectrum"), other), nullptr);
  }
  EXPECT_TRUE(signals.entries().empty());
  EXPECT_FALSE(r->hasMeanSpectrum(nullptr));
  EXPECT_THAT(
      [&] {
        // The spots are the current ones here, so the wrong length is the only mismatch, and that
        // throws.
        storage().addMeanSpectrum(*r, nullptr, {1, 2}, zeros, zeros, ObjectName("MeanSpectrum"), r->getSpots());
      },
      testing::ThrowsMessage<InvalidParameterException>(
          testing::StrEq("Mean spectrum MeanSpectrum: 2 intensities, 5 variances and 5 skyline values for 5 bins")));
}

TEST_F(MeanSpectrumOfRegion, LinksEachRegionToOneMeanSpectrumPerNormalization) {
  const auto r = region("r");
  EXPECT_EQ(r->getMeanSpectrum(nullptr), nullptr);
  const std::vector<double> values = {1, 2, 3, 4, 5};
  const auto first = r->addMeanSpectrum(nullptr, values, values, values, "MeanSpectrum", r->getSpots());
  const auto normalized = r->addMeanSpectrum(normalization_, values, values, values, "MeanSpectrum", r->getSpots());
  // A second spectrum without normalisation takes over the link of the first. The first stays in
  // the storage as an object of its own and can still be found by id.
  const auto second = r->addMeanSpectrum(nullptr, values, values, values, "MeanSpectrum", r->getSpots());
  EXPECT_EQ(r->getMeanSpectrum(nullptr), second);
  EXPECT_EQ(r->getMeanSpectrum(normalization_), normalized);
  EXPECT_TRUE(storage().getObject(first->getId()));
  EXPECT_EQ(region("d")->getMeanSpectrum(normalization_), nullptr);
  // Reads the file with h5py, independently of the storage. Each region has a group of links,
  // named by normalisation id or "noNormalization", and each link holds the id of a mean spectrum.
  const std::string probe =
      "f = h5py.File(sys.argv[1], 'r')\n"
      "links = f['Regions/r/MeanSpectra']\n"
      "print(sorted(links.keys()) == sorted(['noNormalization', '" +
      normalization_->getId() + "']), links['noNormalization'][0].decode() == '" + second->getId() +
      "')\n"
      "g = f['MeanSpectra/" +
      normalized->getId() +
      "']\n"
      "print(sorted(g.keys()), g['Intensities'].dtype, g['RegionId'][0].decode(), "
      "g['NormalizationId'][0].decode() == '" +
      normalization_->getId() + "', '" + first->getId() + "' in f['MeanSpectra'])\n";
  EXPECT_EQ(h5py(probe),
            "True True\n['Intensities', 'NormalizationId', 'RegionId', 'Skyline', 'Variances'] float32 r "
            "True True\n");
}

TEST_F(MeanSpectrumOfRegion, AttributeSpectraGoWhenAValueGainsARegion) {
  const auto organ = storage().addAttributeRegion(ObjectName("Organ"), 0);
  const auto liver = storage().addAttributeValueRegion(*organ, ObjectName("Liver"));
  ASSERT_TRUE(liver->addRegion(region("c")));
  NoCallback callback;
  region("c")->calculateMeanSpectrum(callback);
  liver->calculateMeanSpectrum(callback);
  organ->calculateMeanSpectrum(callback);
  ASSERT_TRUE(liver->hasMeanSpectrum(nullptr));
  ASSERT_TRUE(liver->hasMeanSpectrum(normalization_));
  ASSERT_TRUE(organ->hasMeanSpectrum(normalization_));

  // Region e has no spots, so the set of spots stays the same; the change of membership alone must
  // drop the spectra, both of the value and of the attribute above it.
  ASSERT_TRUE(liver->addRegion(region("e")));  // membership changes: the spectra no longer fit
  EXPECT_FALSE(liver->hasMeanSpectrum(nullptr));
  EXPECT_FALSE(liver->hasMeanSpectrum(normalization_));
  EXPECT_FALSE(organ->hasMeanSpectrum(nullptr));
  EXPECT_FALSE(organ->hasMeanSpectrum(normalization_));
  EXPECT_TRUE(region("c")->hasMeanSpectrum(nullptr)) << "the regions keep theirs";
}

TEST_F(MeanSpectrumOfRegion, KeepsNormalizationsInTheSpectraGroup) {
  const auto normalizations = storage().getNormalizations();
  ASSERT_EQ(normalizations.size(), 1u);
  // Compares pointers: the storage hands out the same object that it returned when the
  // normalisation was added.
  EXPECT_EQ(normalizations.front(), normalization_);
  EXPECT_EQ(normalization_->getValues(), factors_);
  EXPECT_EQ(normalization_->getTargetValue(), 1.0);
  EXPECT_EQ(storage().findNormalization(ObjectName("TIC")), normalization_);
  // Names are matched with their case.
  EXPECT_EQ(storage().findNormalization(ObjectName("tic")), nullptr);
  EXPECT_THAT(
      [&] {
        storage().addNormalization(ObjectName("Short"), {1, 2}, 1.0);
      },
      testing::ThrowsMessage<InvalidParameterException>(testing::StrEq("Normalization Short: 2 values for 6 spots")));
  EXPECT_TRUE(
      file().hasElement(Hdf5Path("/SpectraGroups/InitialMeasurement/Normalizations").append(normalization_->getId())));
}

// Works without the fixture, whose set-up already adds a normalisation.
TEST(MeanSpectrumNormalizations, ANewProjectHasNone) {
  test::TempDir dir;
  auto project = test::openProject(test::TestProject(dir.file("p.tvl")).write());
  EXPECT_TRUE(project.storage->getNormalizations().empty());
}

}  // namespace
}  // namespace tavri::ms::storage::hdf5
