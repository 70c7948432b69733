/*
 * Checks the item that picks peaks in one spectrum: it passes the intensities to the selection and
 * pushes the chosen bins as a set. One test covers the normal path including an empty result, the
 * other a selection that throws.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "tavri/ms/pipeline/findpeaks/PickOnSingle.h"
#include "tavri/ms/pipeline/setInputValue.h"
#include "tests/support/RecordingCallback.h"
#include "tests/tavri/ms/pipeline/PipelineTestItems.h"
#include "tests/tavri/ms/pipeline/findpeaks/FindPeaksTestSupport.h"

namespace tavri::ms::pipeline::findpeaks {
namespace {

using tavri::test::NonZeroSelection;
using tavri::test::RecordingCallback;
using tavri::test::Spectrum;

struct PickOnSingleCase {
  const char* name;
  std::vector<double> spectrum;
  std::set<std::uint64_t> expected;
};

class PickOnSingleSpectrum : public testing::TestWithParam<PickOnSingleCase> {};

TEST_P(PickOnSingleSpectrum, PushesTheSelectedBins) {
  const PickOnSingleCase& c = GetParam();
  PickOnSingle item;
  InputPort<std::set<std::uint64_t>> peaks;
  connectPorts(item.peaksOutput_, peaks);
  Spectrum spectrum(c.spectrum.size());
  std::copy(c.spectrum.begin(), c.spectrum.end(), spectrum.begin());
  setInputValue(spectrum, item.intensitiesInput_);
  setInputValue(std::shared_ptr<algorithms::IPeakSelection>(std::make_shared<NonZeroSelection>()),
                item.selectionInput_);
  RecordingCallback log;
  item.run(log);
  // Finding no peak still pushes a value, an empty set. A port without a value would mean that
  // picking did not complete.
  ASSERT_TRUE(peaks.hasValue());
  EXPECT_EQ(*peaks.get(), c.expected);
  EXPECT_EQ(log.events_, (std::vector<std::string>{"status 0/0 Finding peaks", "finished"}));
}

INSTANTIATE_TEST_SUITE_P(PickOnSingle, PickOnSingleSpectrum,
                         testing::Values(PickOnSingleCase{"twoPeaks", {0, 3, 0, 0, 1}, {1, 4}},
                                         PickOnSingleCase{"noPeakGivesAnEmptySet", {0, 0, 0}, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Here the exception reaches the caller of run, unlike in the multithreaded item, which reports
// the same failure through the callback.
TEST(PickOnSingle, AFailingSelectionPassesThroughAndPushesNothing) {
  PickOnSingle item;
  InputPort<std::set<std::uint64_t>> peaks;
  connectPorts(item.peaksOutput_, peaks);
  setInputValue(Spectrum(3, 1.0), item.intensitiesInput_);
  setInputValue(std::shared_ptr<algorithms::IPeakSelection>(std::make_shared<NonZeroSelection>(
                    [](const Spectrum&) { throw std::runtime_error("Picking failed"); })),
                item.selectionInput_);
  RecordingCallback log;
  EXPECT_THROW(item.run(log), std::runtime_error);
  // The output must stay without a value, so that the next item cannot mistake a failure for a
  // spectrum without peaks.
  EXPECT_FALSE(peaks.hasValue());
}

}  // namespace
}  // namespace tavri::ms::pipeline::findpeaks
