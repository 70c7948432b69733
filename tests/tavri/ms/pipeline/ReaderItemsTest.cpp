/*
 * Drives the pipeline items that read a spectra group, a normalization or a component analysis,
 * and the item that projects spectra, against a small project written to a temporary directory. A
 * test connects local input ports to the item's outputs, sets its inputs and calls run with a
 * recording callback. It then checks what arrived on the ports and which events were logged. Two
 * tests ask canExecute instead, to pin down which inputs an item waits for. The outputs are
 * connected before run, so that the pushed values have somewhere to land.
 */
#include <boost/numeric/interval.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tavri/ms/IStorage.h"
#include "tavri/ms/MzIntervals.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/PLSA.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/StorageMatrix.h"
#include "tavri/ms/pipeline/ComponentAnalysisReader.h"
#include "tavri/ms/pipeline/NormalizationReader.h"
#include "tavri/ms/pipeline/Projection.h"
#include "tavri/ms/pipeline/SpectraGroupReader.h"
#include "tavri/ms/pipeline/setInputValue.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/pipeline/PipelineTestItems.h"
#include "tests/tavri/ms/pipeline/findpeaks/FindPeaksTestSupport.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace tavri::ms::pipeline {
namespace {

using tavri::test::RecordingCallback;
using tavri::test::Spectrum;
using tavri::test::TempDir;
using tavri::test::VectorSpectraIterator;
using Spectra = std::vector<std::vector<double>>;
using Events = std::vector<std::string>;

// Takes the current spectrum before the first call to next, so the iterator must stand on a
// spectrum: an exhausted one would still give one row. The iterator is used up afterwards, which
// is why callers that check its position look at another one.
Spectra readAll(AbstractSpectraIterator& iterator) {
  Spectra read;
  do {
    read.emplace_back(iterator.currentSpectrum().begin(), iterator.currentSpectrum().end());
  } while (iterator.next());
  return read;
}

// Four spectra over four bins (m/z 100 to 103) and a normalization with the factors 2, 2, 1,
// 1 and the target value 10.
class ReaderItems : public testing::Test {
protected:
  // The four spectra are repeated in kReaderItemsRaw and the four factors are worked into the
  // expected values below, so a change here must be carried over to both.
  ReaderItems()
      : storage_(tavri::test::buildProject(dir_.file("readers.tvl"), {100, 101, 102, 103},
                                           {{1, 2, 3, 4}, {4, 3, 2, 1}, {2, 2, 2, 2}, {0, 1, 0, 1}})),
        normalization_(storage_->addNormalization(ObjectName("Factors"), {2, 2, 1, 1}, 10)) {}

  // A component analysis with one component over the four bins, its base vector all ones.
  std::shared_ptr<ms::ComponentAnalysis> plsa(std::int32_t intervalProcessingMode) {
    // One row per bin and one column per component. With all entries 1, projecting a spectrum onto
    // it gives the sum of its bins, for example 10 for (1, 2, 3, 4).
    StorageMatrix baseVectors(4, 1, 1.0);
    StorageMatrix coefficients(1, 4, 0.0);
    // The processing mode goes in as a plain integer, not as the enum, so that a case can store a
    // number the reader does not know, such as 5.
    return storage_->addPlsa(*storage_->getSpectraGroups()->getGlobalMassAxis(), ObjectName("Components"),
                             baseVectors, coefficients, {MzRange::Interval(100, 101)}, {}, {}, {0, 1, 2, 3},
                             normalization_, intervalProcessingMode, 0);
  }

  // Members are built in this order and destroyed in reverse: the directory has to exist before
  // the project file is written into it, and the storage has to be there before a normalization
  // can be added to it.
  TempDir dir_;
  std::shared_ptr<IStorage> storage_;
  std::shared_ptr<Normalization> normalization_;
};

// An empty optional leaves the matching input port unset, which is not the same as setting an
// empty value: no interval list gives whole spectra, an empty list gives spectra of length zero.
struct SpectraGroupReaderCase {
  const char* name;
  bool normalized;
  std::optional<MzRange::Range> intervals;
  std::optional<IntervalProcessingMode> mode;
  std::optional<SpotList> spots;
  std::optional<double> target;
  Spectra expected;
};

class SpectraGroupReaderSpectra : public ReaderItems, public testing::WithParamInterface<SpectraGroupReaderCase> {};

// One body serves all the cases: it sets only the inputs the case names, runs the item once and
// checks the four outputs together. Only the spectra differ between the cases; the mass values,
// the storage and the events must come out the same.
TEST_P(SpectraGroupReaderSpectra, AsSetWithTheWholeMassAxis) {
  const SpectraGroupReaderCase& c = GetParam();
  SpectraGroupReader item;
  InputPort<Spectrum> massValues;
  InputPort<std::unique_ptr<AbstractSpectraIterator>> spectra;
  InputPort<std::shared_ptr<SamplePositions>> massAxis;
  InputPort<std::shared_ptr<IStorage>> storage;
  connectPorts(item.massValuesOutput_, massValues);
  connectPorts(item.spectraOutput_, spectra);
  connectPorts(item.massAxisOutput_, massAxis);
  connectPorts(item.storageOutput_, storage);
  setInputValue(storage_->getSpectraGroups(), item.spectraGroupInput_);
  // The port gets a value in both branches. A null pointer is the explicit way to say that no
  // normalization is wanted.
  setInputValue(c.normalized ? normalization_ : std::shared_ptr<Normalization>(), item.normalizationInput_);
  if (c.intervals) setInputValue(*c.intervals, item.intervalsInput_);
  if (c.mode) setInputValue(*c.mode, item.intervalProcessingModeInput_);
  if (c.spots) setInputValue(*c.spots, item.spotsInput_);
  if (c.target) setInputValue(*c.target, item.targetNormalizationInput_);
  RecordingCallback log;
  item.run(log);
  // Stops the test here if an output is missing, since the lines below dereference all four ports.
  ASSERT_TRUE(spectra.hasValue() && massValues.hasValue() && massAxis.hasValue() && storage.hasValue());
  EXPECT_EQ(readAll(**spectra.get()), c.expected);
  // The mass values stay the full axis of four bins even where intervals reduce each spectrum to
  // one value, so their length need not match that of the spectra.
  EXPECT_EQ(std::vector<double>(massValues.get()->begin(), massValues.get()->end()),
            (std::vector<double>{100, 101, 102, 103}));
  // Compares the pointers: the item must pass on the very storage object the spectra group came
  // from, not a second one opened on the same file.
  EXPECT_EQ(*storage.get(), storage_);
  EXPECT_EQ(log.events_, (Events{"status 0/0 Reading spectra group", "finished"}));
}

// Must stay equal to the spectra the fixture builds its project from.
const Spectra kReaderItemsRaw{{1, 2, 3, 4}, {4, 3, 2, 1}, {2, 2, 2, 2}, {0, 1, 0, 1}};

// The interval 100.5 to 102.5 covers the bins at 101 and 102, so (1, 2, 3, 4) gives max(2, 3) = 3
// and (0, 1, 0, 1) gives 1. With target 20, spot 0 is scaled by 20 ÷ 10 ÷ 2 = 1 and stays as it
// is, while spot 2 is scaled by 20 ÷ 10 ÷ 1 = 2 and turns from 2s into 4s. Spots are picked by
// index and keep the order of the list.
INSTANTIATE_TEST_SUITE_P(
    SpectraGroupReader, SpectraGroupReaderSpectra,
    testing::Values(
        SpectraGroupReaderCase{"plain", false, {}, {}, {}, {}, kReaderItemsRaw},
        // Bins 1 and 2.
        SpectraGroupReaderCase{"maximumOfAnInterval",
                               false,
                               MzRange::Range{MzRange::Interval(100.5, 102.5)},
                               IntervalProcessingMode::MAXIMUM,
                               {},
                               {},
                               {{3}, {3}, {2}, {1}}},
        SpectraGroupReaderCase{"emptyIntervalListPasses", false, MzRange::Range{}, IntervalProcessingMode::MEAN,
                               {}, {}, {{}, {}, {}, {}}},
        SpectraGroupReaderCase{"spots", false, {}, {}, SpotList{1, 3}, {}, {{4, 3, 2, 1}, {0, 1, 0, 1}}},
        SpectraGroupReaderCase{"targetWithoutNormalizationChangesNothing", false, {}, {}, {}, 20.0, kReaderItemsRaw},
        // Spectrum × 20 ÷ 10 ÷ its factor.
        SpectraGroupReaderCase{"normalizedToTheTarget",
                               true,
                               {},
                               {},
                               SpotList{0, 2},
                               20.0,
                               {{1, 2, 3, 4}, {4, 4, 4, 4}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Setting the intervals makes the processing mode a required input. The item must hold back until
// it arrives, because without it there is no telling whether a bin range is reduced to its maximum
// or its mean.
TEST_F(ReaderItems, SpectraGroupReaderWaitsForTheProcessingModeOfItsIntervals) {
  SpectraGroupReader item;
  setInputValue(storage_->getSpectraGroups(), item.spectraGroupInput_);
  setInputValue(std::shared_ptr<Normalization>(), item.normalizationInput_);
  setInputValue(MzRange::Range{MzRange::Interval(100, 101)}, item.intervalsInput_);
  RecordingCallback log;
  EXPECT_FALSE(item.canExecute(log));
  setInputValue(IntervalProcessingMode::MEAN, item.intervalProcessingModeInput_);
  EXPECT_TRUE(item.canExecute(log));
}

// The first interval has data, the second lies wholly above the axis, and that one is enough to
// refuse the whole request. The run ends with the error and without a finished event, and neither
// connected output gets a value, so the intervals have to be checked before anything is pushed.
TEST_F(ReaderItems, SpectraGroupReaderRefusesAnIntervalOutsideTheMassAxis) {
  SpectraGroupReader item;
  InputPort<std::unique_ptr<AbstractSpectraIterator>> spectra;
  InputPort<Spectrum> massValues;
  connectPorts(item.spectraOutput_, spectra);
  connectPorts(item.massValuesOutput_, massValues);
  setInputValue(storage_->getSpectraGroups(), item.spectraGroupInput_);
  setInputValue(std::shared_ptr<Normalization>(), item.normalizationInput_);
  setInputValue(MzRange::Range{MzRange::Interval(100, 101), MzRange::Interval(200, 300)}, item.intervalsInput_);
  setInputValue(IntervalProcessingMode::MAXIMUM, item.intervalProcessingModeInput_);
  RecordingCallback log;
  item.run(log);
  EXPECT_EQ(log.events_,
            (Events{"status 0/0 Reading spectra group", "error No data for some of the intervals"}));
  EXPECT_FALSE(spectra.hasValue());
  EXPECT_FALSE(massValues.hasValue());
}

// A null normalization stands for the neutral target 1. A real one gives the target it was stored
// with, here 10.
TEST_F(ReaderItems, NormalizationReaderPushesTheTargetValue) {
  for (const auto& [normalization, expected] :
       std::vector<std::pair<std::shared_ptr<Normalization>, double>>{{nullptr, 1.0}, {normalization_, 10.0}}) {
    // The item and the port are made anew in each pass, so a value left from the first pass cannot
    // satisfy the check in the second.
    NormalizationReader item;
    InputPort<double> target;
    connectPorts(item.targetValueOutput_, target);
    setInputValue(normalization, item.normalizationInput_);
    RecordingCallback log;
    item.run(log);
    ASSERT_TRUE(target.hasValue());
    EXPECT_EQ(*target.get(), expected);
    EXPECT_EQ(log.finished_, 1);
  }
}

// The field stored is the raw number written into the project. An empty expected mode means that
// the mode output must stay without a value.
struct ComponentAnalysisReaderCase {
  const char* name;
  std::int32_t stored;
  std::optional<IntervalProcessingMode> expected;
  Events events;
};

class ComponentAnalysisReaderModes : public ReaderItems,
                                     public testing::WithParamInterface<ComponentAnalysisReaderCase> {};

// Stores an analysis made with the fixture's normalization and one interval, then checks that the
// reader hands on those same settings, so that later items can treat new spectra the way the
// analysis treated its own.
TEST_P(ComponentAnalysisReaderModes, HandsOnHowTheAnalysisWasMade) {
  const ComponentAnalysisReaderCase& c = GetParam();
  ComponentAnalysisReader item;
  InputPort<MzRange::Range> intervals;
  InputPort<IntervalProcessingMode> mode;
  InputPort<std::shared_ptr<Normalization>> normalization;
  connectPorts(item.intervalsOutput_, intervals);
  connectPorts(item.intervalProcessingModeOutput_, mode);
  connectPorts(item.normalizationOutput_, normalization);
  setInputValue(plsa(c.stored), item.componentAnalysisInput_);
  RecordingCallback log;
  item.run(log);
  ASSERT_TRUE(intervals.hasValue() && normalization.hasValue());
  EXPECT_TRUE(intervalsEqual(*intervals.get(), MzRange::Range{MzRange::Interval(100, 101)}));
  ASSERT_TRUE(*normalization.get());
  // Compared by id because what matters is that it is the same stored normalization; the reader
  // may hand on another object for it.
  EXPECT_EQ((*normalization.get())->getId(), normalization_->getId());
  EXPECT_EQ(mode.hasValue(), c.expected.has_value());
  if (c.expected) {
    EXPECT_EQ(*mode.get(), *c.expected);
  }
  EXPECT_EQ(log.events_, c.events);
}

// The stored 0 means maximum and 1 means mean. For 5 the reader logs an error and leaves the mode
// output empty, yet it still delivers the intervals and the normalization and still finishes,
// unlike the group reader, which stops on its error.
INSTANTIATE_TEST_SUITE_P(
    ComponentAnalysisReader, ComponentAnalysisReaderModes,
    testing::Values(ComponentAnalysisReaderCase{"maximum", 0, IntervalProcessingMode::MAXIMUM,
                                                {"status 0/0 Reading component analysis", "finished"}},
                    ComponentAnalysisReaderCase{"mean", 1, IntervalProcessingMode::MEAN,
                                                {"status 0/0 Reading component analysis", "finished"}},
                    ComponentAnalysisReaderCase{"unknown",
                                                5,
                                                {},
                                                {"status 0/0 Reading component analysis",
                                                 "error Unknown interval processing mode", "finished"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The component analysis input is left unset throughout. Mode NONE must be ready without it, while
// both projecting modes must wait.
TEST_F(ReaderItems, ProjectionWaitsForTheComponentsOnlyWhenItProjects) {
  using Mode = ProjectionSpectraIteratorProxy::Mode;
  for (const Mode mode : {Mode::NONE, Mode::SCALED, Mode::UNSCALED}) {
    Projection item;
    OutputPort<std::unique_ptr<AbstractSpectraIterator>> source;
    connectPorts(source, item.spectraInput_);
    // The port's value is a unique_ptr, which cannot be copied, so the iterator is pushed through
    // a connected output port inside a shared_ptr.
    source.push(std::make_shared<std::unique_ptr<AbstractSpectraIterator>>(
        std::make_unique<VectorSpectraIterator>(std::vector<Spectrum>{Spectrum(4, 1.0)})));
    setInputValue(mode, item.modeInput_);
    RecordingCallback log;
    EXPECT_EQ(item.canExecute(log), mode == Mode::NONE) << static_cast<int>(mode);
  }
}

struct ProjectionCase {
  const char* name;
  ProjectionSpectraIteratorProxy::Mode mode;
  Spectra expected;
};

class ProjectionSpectra : public ReaderItems, public testing::WithParamInterface<ProjectionCase> {};

// The item has to work on a clone: reading all projected spectra to the end must leave the
// iterator that was handed in at index 0, because other items may be connected to the same one.
TEST_P(ProjectionSpectra, LeavesTheInputIteratorWhereItWas) {
  const ProjectionCase& c = GetParam();
  Projection item;
  InputPort<std::unique_ptr<AbstractSpectraIterator>> projected;
  connectPorts(item.projectedSpectraOutput_, projected);
  std::vector<Spectrum> input;
  for (const auto& values : std::vector<std::vector<double>>{{1, 2, 3, 4}, {0, 1, 0, 1}}) {
    input.emplace_back(4);
    std::copy(values.begin(), values.end(), input.back().begin());
  }
  // The test keeps its own share of the pushed iterator so that it can ask for its position after
  // the run.
  auto spectra = std::make_shared<std::unique_ptr<AbstractSpectraIterator>>(
      std::make_unique<VectorSpectraIterator>(input));
  OutputPort<std::unique_ptr<AbstractSpectraIterator>> source;
  connectPorts(source, item.spectraInput_);
  source.push(spectra);
  setInputValue(c.mode, item.modeInput_);
  // Set for NONE as well, to show that the mode decides and not the mere presence of an analysis.
  setInputValue(plsa(0), item.componentAnalysisInput_);
  RecordingCallback log;
  item.run(log);
  ASSERT_TRUE(projected.hasValue());
  EXPECT_EQ(readAll(**projected.get()), c.expected);
  EXPECT_EQ((*spectra)->currentIndex(), 0U);
  EXPECT_EQ(log.events_, (Events{"status 0/0 Projecting", "finished"}));
}

// NONE keeps all four bins. UNSCALED gives one value per component, so with a single component (1,
// 2, 3, 4) becomes (10) and (0, 1, 0, 1) becomes (2).
INSTANTIATE_TEST_SUITE_P(
    Projection, ProjectionSpectra,
    testing::Values(ProjectionCase{"noneIgnoresTheComponents", ProjectionSpectraIteratorProxy::Mode::NONE,
                                   {{1, 2, 3, 4}, {0, 1, 0, 1}}},
                    // The one base vector is all ones: each spectrum becomes its sum.
                    ProjectionCase{"unscaled", ProjectionSpectraIteratorProxy::Mode::UNSCALED, {{10}, {2}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavri::ms::pipeline
