/*
 * Checks two decisions made from in-memory sources: whether to compress, judged by the share of
 * zero intensities, and which rebinning a set of mass axes needs. Both are table driven: a case
 * describes its sources as plain data, the test body builds them, and the result is compared with
 * the expected enum value. The compression tests pass raw pointers to a calculator and keep
 * ownership themselves, while the mass axis tests move their sources into an importer. A separate
 * test covers what the tables can't express: spectrum read counts, the logged warning and the
 * exception for a null source.
 */
#include "tavri/ms/importproject/CalculateCompressionMode.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tavri/ms/importer/Importer.h"
#include "tests/support/LogCapture.h"
#include "tests/tavri/ms/importer/MemorySource.h"
#include "tests/tavri/ms/importproject/AxisSource.h"

namespace tavri::ms::importproject {
namespace {

using importer::ImportedSpectrum;
using importer::test::MemorySource;

// One source: 0 peak lists, 1 line spectra; its only spectrum's intensities (none: empty).
struct CompressionSource {
  int spectraType;
  std::vector<float> intensities;
};

// The zeros come first and the rest are ones, so zeros / count is the exact ratio. zeros must not
// exceed count, or the fill would write past the end of the vector.
std::vector<float> compressionValues(std::size_t count, std::size_t zeros) {
  std::vector<float> values(count, 1.0F);
  std::fill(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(zeros), 0.0F);
  return values;
}

// The m/z values are just 100, 101, 102 and so on, one per intensity, as only the intensities and
// the spectra type matter here. Empty intensities give a spectrum without values.
std::unique_ptr<MemorySource> compressionSource(const CompressionSource& description) {
  std::vector<double> mz(description.intensities.size());
  for (std::size_t k = 0; k < mz.size(); ++k) mz[k] = 100.0 + static_cast<double>(k);
  auto source = std::make_unique<MemorySource>(
      std::map<importer::SpotId, ImportedSpectrum>{{0, ImportedSpectrum(mz, description.intensities, "Spectrum", 0, 0, 0)}});
  source->withRegionOfAll().withSpectraType(description.spectraType);
  return source;
}

struct CompressionCase {
  const char* name;
  std::vector<CompressionSource> sources;
  CompressionMode expected;
};

class CompressionDecision : public testing::TestWithParam<CompressionCase> {};

TEST_P(CompressionDecision, CountsZerosOverAllExaminedValues) {
  // Owns the sources, since the calculator is given only raw pointers. Declared before the
  // calculator, it is also destroyed after it.
  std::vector<std::unique_ptr<MemorySource>> sources;
  CalculateCompressionMode calculate;
  for (const auto& description : GetParam().sources) {
    sources.push_back(compressionSource(description));
    calculate.addSource(sources.back().get());
  }
  EXPECT_EQ(calculate.getMode(), GetParam().expected);
}

// NaN compares unequal to everything, zero included, so a spectrum full of it must count no zeros.
const float kCompressionNaN = std::numeric_limits<float>::quiet_NaN();

// The limit is inclusive: 100 of 1000 is 0.1 and gives ON, 99 of 1000 is 0.099 and gives OFF. One
// peak list source gives ON even with no zeros at all, and sources without any values give OFF
// although there is no ratio to form.
INSTANTIATE_TEST_SUITE_P(
    Sources, CompressionDecision,
    testing::Values(
        CompressionCase{"aTenthZeros", {{1, compressionValues(1000, 100)}}, CompressionMode::ON},
        CompressionCase{"justBelowATenth", {{1, compressionValues(1000, 99)}}, CompressionMode::OFF},
        // 50 / 1000 overall, although the first source alone has half zeros.
        CompressionCase{"ratioOverAllSources", {{1, compressionValues(100, 50)}, {1, compressionValues(900, 0)}},
                        CompressionMode::OFF},
        CompressionCase{"peakListsLast", {{1, compressionValues(1000, 0)}, {0, compressionValues(10, 0)}},
                        CompressionMode::ON},
        CompressionCase{"allEmpty", {{1, {}}, {1, {}}}, CompressionMode::OFF},
        CompressionCase{"negativeZeroIsZero", {{1, {-0.0F, 1, 1, 1, 1, 1, 1, 1, 1, 1}}}, CompressionMode::ON},
        CompressionCase{"nanIsNoZero", {{1, std::vector<float>(10, kCompressionNaN)}}, CompressionMode::OFF}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CompressionDecisionReads, NoSpectrumAfterAPeakListSourceAndAWarningWithoutSources) {
  auto peaks = compressionSource({0, compressionValues(10, 0)});
  auto lines = compressionSource({1, compressionValues(10, 0)});
  CalculateCompressionMode calculate;
  // The peak list source has to go first: it settles the answer, so the line source added after it
  // need not be read either.
  calculate.addSource(peaks.get());
  calculate.addSource(lines.get());
  EXPECT_TRUE(calculate.shouldCompress());
  EXPECT_EQ(peaks->spectrumReads + lines->spectrumReads, 0);

  // The capture must exist before the call that logs. A fresh calculator is used below because the
  // one above already has sources.
  tavri::test::LogCapture log;
  EXPECT_EQ(CalculateCompressionMode().getMode(), CompressionMode::OFF);
  EXPECT_THAT(log.messages("CompressionModeDetector"),
              testing::ElementsAre("There are no sources configured. Skipping compression"));

  EXPECT_THAT([&] { calculate.addSource(nullptr); },
              testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr(": Object source is null.-- Tavri lib backtrace:")));
}

struct MassAxisModeCase {
  const char* name;
  // m/z values, common axis, axis type, spectra type per source
  std::vector<std::tuple<std::vector<double>, bool, int, int>> sources;
  // Expected results when the second argument of determineMassAxisMode is true and false,
  // respectively.
  RebinningType allowed;
  RebinningType notAllowed;
};

class MassAxisMode : public testing::TestWithParam<MassAxisModeCase> {};

TEST_P(MassAxisMode, ChoosesTheRebinningTheSourcesNeed) {
  importer::Importer importer;
  for (const auto& [mz, common, axisType, spectraType] : GetParam().sources) {
    // The axis limits and number of values come from the m/z list, which therefore must not be
    // empty; only the type is chosen freely by the case.
    auto source = std::make_unique<test::AxisSource>(mz, common, test::axisDefinition(mz.front(), mz.back(), mz.size(), axisType));
    source->withSpectraType(spectraType);
    importer.addSource(std::move(source));
  }
  EXPECT_EQ(determineMassAxisMode(importer, true), GetParam().allowed);
  EXPECT_EQ(determineMassAxisMode(importer, false), GetParam().notAllowed);
}

// Only identical common axes make the flag matter: None if it is true, TicPreserving if not. The
// last case differs in both upper limit (200 and 300) and axis type, so it doesn't show which of
// the two leads to Interpolation.
INSTANTIATE_TEST_SUITE_P(
    Importers, MassAxisMode,
    testing::Values(
        MassAxisModeCase{"noSources", {}, RebinningType::TicPreserving, RebinningType::TicPreserving},
        MassAxisModeCase{"identicalAxes",
                         {{{100, 200}, true, algorithms::CONSTANT, 1}, {{100, 200}, true, algorithms::CONSTANT, 1}},
                         RebinningType::None, RebinningType::TicPreserving},
        MassAxisModeCase{"peakLists", {{{100, 200}, false, algorithms::CONSTANT, 0}}, RebinningType::Nearest,
                         RebinningType::Nearest},
        MassAxisModeCase{"axesOfTwoKinds",
                         {{{100, 200}, true, algorithms::CONSTANT, 1}, {{100, 300}, true, algorithms::LINEAR, 1}},
                         RebinningType::Interpolation, RebinningType::Interpolation}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavri::ms::importproject
