/*
 * Checks how an import project becomes a storage, first on the parts (merging the sources' mass
 * axes, and the factories for baseline removal and rebinning) and then on whole runs of
 * ImportProjectRunner. The run tests share a fixture that owns a temporary folder and a recording
 * callback: a test writes imzML files there, builds a project based in that folder, runs it and
 * inspects the returned storage, the recorded errors or the files on disk. Names such as "A.imzML"
 * resolve because the base path is that same folder. A failed run is expected to return null and
 * to report through the callback.
 */
#include "tavri/ms/importproject/ImportProjectRunner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tavri/NoCallback.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/algorithms/BaselineRemovalConvolution.h"
#include "tavri/ms/algorithms/BaselineRemovalTopHat.h"
#include "tavri/ms/algorithms/InterpolatingRebinning.h"
#include "tavri/ms/algorithms/NearestRebinning.h"
#include "tavri/ms/algorithms/TicPreservingRebinning.h"
#include "tavri/ms/importproject/createSource.h"
#include "tavri/ms/importproject/createStorageBuilder.h"
#include "tavri/ms/importproject/mergeMassAxes.h"
#include "tavri/utils/StringUtils.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/importer/imzml/ImzMlFixture.h"
#include "tests/tavri/ms/importproject/AxisSource.h"
#include "tests/tavri/ms/importproject/ImportProjectFixture.h"

namespace tavri::ms::importproject {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// One row of the merge test: the axis each source reports and the single text that a merged axis
// and an error are both compared with.
struct MergeCase {
  const char* name;
  std::vector<importer::SourceMassAxis> axes;
  std::string expected;  // "<min> <max> <points> <type>" or the error text
};

class MergeMassAxes : public testing::TestWithParam<MergeCase> {};

TEST_P(MergeMassAxes, IntersectsTheRangesAndCountsTheCommonValues) {
  importer::Importer importer;
  // Each source holds just the two end points as m/z values, so a merged count such as 401 has to
  // come from the axis definition and not from counting values.
  for (const auto& axis : GetParam().axes) {
    importer.addSource(std::make_unique<test::AxisSource>(std::vector<double>{axis.minMz, axis.maxMz}, true, axis));
  }
  // Result and error text share one string. A case that expects an error thus fails when the merge
  // succeeds, and a case that expects an axis shows the exception's text in its mismatch.
  std::string merged;
  try {
    const auto axis = mergeMassAxes(importer);
    merged = doubleText(axis.getMinMz()) + " " + doubleText(axis.getMaxMz()) + " " +
             std::to_string(axis.getDataPoints()) + " " + massAxisTypeText(axis.getType());
  } catch (const std::exception& e) {
    merged = e.what();
  }
  EXPECT_EQ(merged, GetParam().expected);
}

// The merged axis takes the larger minimum, the smaller maximum and the smaller of the counts:
// equal ranges with 101 and 51 points give 51. CONSTANT with LINEAR counts as CONSTANT, while
// SQUARE with LINEAR is refused. No sources at all is no error but gives the zero axis.
INSTANTIATE_TEST_SUITE_P(
    Sources, MergeMassAxes,
    testing::Values(
        // 100..1000 in steps of 1 holds 801 values from 200 on; 200..3000 in steps of 2 holds 401 up to 1000.
        MergeCase{"overlap",
                  {test::axisDefinition(100, 1000, 901, algorithms::CONSTANT),
                   test::axisDefinition(200, 3000, 1401, algorithms::CONSTANT)},
                  "200 1000 401 CONSTANT"},
        MergeCase{"constantWithLinear",
                  {test::axisDefinition(100, 200, 101, algorithms::CONSTANT),
                   test::axisDefinition(100, 200, 51, algorithms::LINEAR)},
                  "100 200 51 CONSTANT"},
        MergeCase{"squareWithLinear",
                  {test::axisDefinition(100, 200, 101, algorithms::SQUARE),
                   test::axisDefinition(100, 200, 51, algorithms::LINEAR)},
                  "Mixing of mass axis of type 'square' isn't supported."},
        MergeCase{"disjoint",
                  {test::axisDefinition(100, 200, 101, algorithms::CONSTANT),
                   test::axisDefinition(300, 400, 101, algorithms::CONSTANT)},
                  "Disjoint mass axes detected"},
        MergeCase{"noSources", {}, "0 0 0 CONSTANT"}),
    [](const auto& info) { return std::string(info.param.name); });

// A spectrum whose baseline a small change of the parameters changes.
boost::numeric::ublas::vector<double> runnerBaselineSpectrum() {
  boost::numeric::ublas::vector<double> spectrum(1000);
  for (std::size_t k = 0; k < spectrum.size(); ++k) {
    // The sine has a period of about 232 samples (2 pi * 37); the last term jumps between 0 and
    // 100, starting 0, 37, 74, 10, and repeats after 101 samples. Nothing is random, so two
    // removals with equal parameters can be compared exactly.
    spectrum(k) = 100.0 + 50.0 * std::sin(static_cast<double>(k) / 37.0) + static_cast<double>((k * 37) % 101);
  }
  return spectrum;
}

// Builds the spectrum anew for each call, so no result depends on an earlier one. The copy into a
// std::vector lets EXPECT_EQ compare and print the values.
std::vector<double> runnerCorrected(algorithms::IBaselineRemoval& removal) {
  const auto corrected = removal.removeBaseline(runnerBaselineSpectrum());
  return std::vector<double>(corrected.begin(), corrected.end());
}

// The factories return interfaces that don't show their parameters, so the test infers them: the
// output has to equal that of a removal built with the expected values and differ from that of one
// built with others. Without the EXPECT_NE lines a spectrum that ignores the parameter would pass
// too.
TEST(ImportProjectFactories, TakeTheirParametersOrTheDefaults) {
  ParameterMap none;
  auto topHat = createBaselineRemoval(none, BaselineRemovalType::TopHat);
  algorithms::BaselineRemovalTopHat filter200(200);
  algorithms::BaselineRemovalTopHat filter150(150);
  EXPECT_EQ(runnerCorrected(*topHat), runnerCorrected(filter200));
  EXPECT_NE(runnerCorrected(*topHat), runnerCorrected(filter150));

  ParameterMap sigma;
  sigma.set("sigma", 5.0);
  // An entry the convolution doesn't use: the result still matches sigma 5 with 20 iterations, the
  // default for the absent "iterations".
  sigma.set("filtersize", std::int32_t{3});
  auto convolution = createBaselineRemoval(sigma, BaselineRemovalType::Convolution);
  algorithms::BaselineRemovalConvolution expected(5.0, 20);
  algorithms::BaselineRemovalConvolution fewer(5.0, 19);
  EXPECT_EQ(runnerCorrected(*convolution), runnerCorrected(expected));
  EXPECT_NE(runnerCorrected(*convolution), runnerCorrected(fewer));

  // A sigma of the wrong kind counts as absent: 20.
  ParameterMap wrongKind;
  // The explicit int32_t matters, since 5.0 would be stored as a Double and be used. The map's
  // getters don't convert between kinds.
  wrongKind.set("sigma", std::int32_t{5});
  auto defaults = createBaselineRemoval(wrongKind, BaselineRemovalType::Convolution);
  algorithms::BaselineRemovalConvolution sigma20(20.0, 20);
  EXPECT_EQ(runnerCorrected(*defaults), runnerCorrected(sigma20));

  // No removal is a null pointer and not an object that passes data through, so a caller has to
  // check before using it.
  EXPECT_EQ(createBaselineRemoval(sigma, BaselineRemovalType::None), nullptr);
  ParameterMap negative;
  // A bad value is refused when the object is created, before any spectrum is processed, with key
  // and value in the message.
  negative.set("iterations", std::int32_t{-3});
  EXPECT_THAT([&] { createBaselineRemoval(negative, BaselineRemovalType::Convolution); },
              testing::ThrowsMessage<std::runtime_error>(
                  testing::StrEq("Invalid baseline removal parameter 'iterations': -3.")));

  // The returned smart pointer is a temporary that lives to the end of the comparison, so the raw
  // pointer is good for the null check but must not be kept.
  EXPECT_NE(dynamic_cast<algorithms::TicPreservingRebinning*>(createRebinning(RebinningType::TicPreserving).get()), nullptr);
  EXPECT_NE(dynamic_cast<algorithms::InterpolatingRebinning*>(createRebinning(RebinningType::Interpolation).get()), nullptr);
  EXPECT_NE(dynamic_cast<algorithms::NearestRebinning*>(createRebinning(RebinningType::Nearest).get()), nullptr);
  EXPECT_EQ(createRebinning(RebinningType::None), nullptr);
  // Auto gives null just as None does, so the result can't tell them apart: the choice behind Auto
  // has to be made before this factory is asked.
  EXPECT_EQ(createRebinning(RebinningType::Auto), nullptr);
}

// GoogleTest builds a new fixture object for each test, so each starts with its own folder and an
// empty error list.
class ImportProjectRun : public testing::Test {
protected:
  std::filesystem::path target() const { return dir_.path() / "p.tvl"; }
  // Fixture A as "A" in the folder, with m/z values of its own when given.
  std::string writeFixture(const std::string& stem, const std::vector<double>& mz = {}) {
    tavri::test::ImzMlFixture fixture(dir_.path().string(), stem);
    if (!mz.empty()) {
      // Only the m/z values are replaced. The intensities stay, so mz has to hold as many values
      // as they do, five in fixture A.
      for (auto& spectrum : fixture.spectra()) spectrum.mz = mz;
    }
    return fixture.write();
  }
  // The runner is new for each call but the callback is the fixture's, so the errors of several
  // runs in one test add up.
  std::shared_ptr<IStorage> run(const ImportProject& project) {
    ImportProjectRunner runner;
    return runner.run(project, callback_);
  }
  // The case tables are built before a test's folder exists, so their texts carry a placeholder
  // that is filled in here.
  std::string withFolder(const std::string& text) const {
    return utils::replaceAll(text, "{dir}", dir_.path().string());
  }

  tavri::test::TempDir dir_;
  tavri::test::RecordingCallback callback_;
};

TEST_F(ImportProjectRun, RelativeFilesResolveAgainstTheBasePathAndTheProjectTypeSetsTheNormalizations) {
  // The data lies one level below the base path, so "data/run1.imzML" has to be joined with that
  // path to be found.
  std::filesystem::create_directories(dir_.path() / "data");
  tavri::test::ImzMlFixture fixture((dir_.path() / "data").string(), "run1");
  fixture.write();
  for (const auto type : {ProjectType::TOF_PROJECT, ProjectType::FT_PROJECT}) {
    // Each type gets a target of its own, as a run refuses a file that already exists.
    const auto file = dir_.path() / (type == ProjectType::TOF_PROJECT ? "tof.tvl" : "ft.tvl");
    auto project = test::importProjectInto(dir_.path(), file);
    project.setType(type);
    project.addSource("k", test::imzmlSourceDescription("first", "data/run1.imzML"));
    NoCallback quiet;
    // Opened directly to see the resolved path and the name, which is the description's "first"
    // and not the file's stem "run1". The separate callback keeps messages of this call out of
    // callback_, which is checked at the end.
    const auto source = createSource(project.getSource("k"), dir_.path(), quiet);
    EXPECT_EQ(source->getFileName(), (dir_.path() / "data/run1.imzML").string());
    EXPECT_EQ(source->getName(), "first");
    const auto storage = run(project);
    ASSERT_NE(storage, nullptr);
    std::vector<std::string> names;
    for (const auto& normalization : storage->getNormalizations()) names.push_back(normalization->getName().toString());
    // Sorted so that the check doesn't depend on the order in which the storage lists its
    // normalizations.
    std::sort(names.begin(), names.end());
    if (type == ProjectType::TOF_PROJECT) {
      EXPECT_THAT(names, ElementsAre("Median", "Root Mean Square", "Total Ion Count"));
    } else {
      EXPECT_THAT(names, ElementsAre("Root Mean Square", "Total Ion Count"));
    }
  }
  EXPECT_THAT(callback_.errors_, testing::IsEmpty());
}

struct RunFailureCase {
  const char* name;
  // Gets the project with its target already set, and the target path itself for a case that puts
  // a file there first.
  std::function<void(ImportProject&, const std::filesystem::path&)> setUp;
  std::vector<std::string> errors;  // "{dir}" stands for the test's folder
};

// ImportProjectRun already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ImportProjectRunFailure : public ImportProjectRun, public testing::WithParamInterface<RunFailureCase> {};

// Fixture A, and B with the m/z values 100, 130, 150, 175, 200, or C with 300 .. 400.
TEST_P(ImportProjectRunFailure, ReportsAndLeavesNoProject) {
  writeFixture("A");
  writeFixture("B", {100, 130, 150, 175, 200});
  writeFixture("C", {300, 325, 350, 375, 400});
  auto project = test::importProjectInto(dir_.path(), target());
  GetParam().setUp(project, target());
  // Taken after setUp and before the run, because one case creates the target itself. The rule
  // checked is that the run leaves the target's existence unchanged.
  const bool existed = std::filesystem::exists(target());
  EXPECT_EQ(run(project), nullptr);
  std::vector<std::string> expected;
  for (const auto& error : GetParam().errors) expected.push_back(withFolder(error));
  // Compares the whole list in order, so an additional or repeated report fails the case as well.
  EXPECT_EQ(callback_.errors_, expected);
  EXPECT_EQ(std::filesystem::exists(target()), existed);
  EXPECT_FALSE(std::filesystem::exists(target().string() + ".tmp"));
}

INSTANTIATE_TEST_SUITE_P(
    Projects, ImportProjectRunFailure,
    testing::Values(
        RunFailureCase{"everySourceIsTried",
                       [](ImportProject& p, const std::filesystem::path&) {
                         // The sources are tried in key order and a failure doesn't stop the loop:
                         // "0" and "2" are both reported, and "1" between them opens without an
                         // error.
                         p.addSource("0", SourceDescription("m", SourceType::MATLAB));
                         p.getSource("0").setFile("m.mat");
                         p.addSource("1", test::imzmlSourceDescription("a", "A.imzML"));
                         p.addSource("2", SourceDescription("u", SourceType::UNKNOWN));
                         // A quote inside the file name comes out as &" in the message, which sets
                         // the name itself in plain quotes.
                         p.getSource("2").setFile("u \"1\".x");
                       },
                       {"Unable to open \"m.mat\"", "Unable to open \"u &\"1&\".x\""}},
        RunFailureCase{"differentAxesWithoutRebinning",
                       [](ImportProject& p, const std::filesystem::path&) {
                         p.addSource("0", test::imzmlSourceDescription("a", "A.imzML"));
                         p.addSource("1", test::imzmlSourceDescription("b", "B.imzML"));
                         p.getStorage().setRebinningType(RebinningType::None);
                       },
                       {"Sources have non uniform mass axis but no rebinning was specified"}},
        RunFailureCase{"disjointAxes",
                       [](ImportProject& p, const std::filesystem::path&) {
                         p.addSource("0", test::imzmlSourceDescription("a", "A.imzML"));
                         p.addSource("1", test::imzmlSourceDescription("c", "C.imzML"));
                         // With a rebinning chosen, differing axes are allowed and the run gets as
                         // far as merging them, where 100 to 200 and 300 to 400 have nothing in
                         // common.
                         p.getStorage().setRebinningType(RebinningType::Interpolation);
                       },
                       {"Unable to build mass axis: Disjoint mass axes detected"}},
        RunFailureCase{"givenAxisWithoutValues",
                       [](ImportProject& p, const std::filesystem::path&) {
                         p.addSource("0", test::imzmlSourceDescription("a", "A.imzML"));
                         p.getStorage().setRebinningType(RebinningType::Interpolation);
                         algorithms::MassAxisDefinition axis;
                         // A minimum above the maximum yields no positions, whatever the point
                         // count. Source A alone would give a usable axis, so the error also shows
                         // that the project's own axis takes precedence.
                         axis.setMinMz(300);
                         axis.setMaxMz(200);
                         axis.setDataPoints(5);
                         p.setMassAxis(axis);
                       },
                       {"The generated m/z axis has no entries."}},
        RunFailureCase{"unknownStorageType",
                       [](ImportProject& p, const std::filesystem::path&) {
                         p.addSource("0", test::imzmlSourceDescription("a", "A.imzML"));
                         p.getStorage().setType(StorageBuilderType::UNKNOWN);
                       },
                       {"Invalid storage builder properties unknown type?"}},
        // The builder would replace it, and a failed run would remove it.
        RunFailureCase{"existingTarget",
                       [](ImportProject& p, const std::filesystem::path& target) {
                         p.addSource("0", test::imzmlSourceDescription("a", "A.imzML"));
                         // The stream is a temporary, so the text is flushed and the file closed
                         // before the run starts.
                         std::ofstream(target) << "kept";
                       },
                       {"Error importing p. Does the file already exist or is the disk full? Detailed error: "
                        "The file \"{dir}/p.tvl\" already exists."}}),
    [](const auto& info) { return std::string(info.param.name); });

// Complements the existingTarget case, which sees only that a file is still there and not whether
// it was rewritten.
TEST_F(ImportProjectRun, AnExistingTargetKeepsItsContent) {
  writeFixture("A");
  auto project = test::importProjectInto(dir_.path(), target());
  project.addSource("0", test::imzmlSourceDescription("a", "A.imzML"));
  std::ofstream(target()) << "kept";
  EXPECT_EQ(run(project), nullptr);
  std::ifstream in(target());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
}

}  // namespace
}  // namespace tavri::ms::importproject
