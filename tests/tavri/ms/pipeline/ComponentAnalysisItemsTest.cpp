/*
 * Runs the items of a component analysis one at a time and in a chain, pushing values into their
 * input ports and reading the results from ports connected to their outputs. The factory turns
 * numbers into a factorization and a scaling, the core factorizes a matrix of features by
 * observations with them, and the writer stores the result as an analysis with its mass axis. The
 * core hands on the very objects it was given, so a test can compare the stored matrices with the
 * factorization it still holds. The project tests work on a storage file in a temporary directory
 * and record the type of each object added to it. The PCA is also checked against numpy, which
 * needs a Python interpreter on the machine.
 */
#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>
#include <boost/signals2/connection.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "tavri/math/componentanalysis/AicPlsa.h"
#include "tavri/math/componentanalysis/NMF.h"
#include "tavri/math/componentanalysis/NMFKL.h"
#include "tavri/math/componentanalysis/Pca.h"
#include "tavri/math/componentanalysis/Plsa.h"
#include "tavri/math/componentanalysis/RandomSource.h"
#include "tavri/math/scaling/AbstractScaling.h"
#include "tavri/math/scaling/LevelScaling.h"
#include "tavri/math/scaling/MinMaxScaling.h"
#include "tavri/math/scaling/ParetoScaling.h"
#include "tavri/math/scaling/UnitVarianceScaling.h"
#include "tavri/ms/ComponentAnalysis.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/TransformMatrix.h"
#include "tavri/ms/pipeline/AssertPositive.h"
#include "tavri/ms/pipeline/ComponentAnalysisCore.h"
#include "tavri/ms/pipeline/ComponentAnalysisFactory.h"
#include "tavri/ms/pipeline/ComponentAnalysisWriter.h"
#include "tavri/ms/pipeline/connectPorts.h"
#include "tavri/ms/pipeline/setInputValue.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/pipeline/PipelineTestItems.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"
#include "tests/tavri/ms/storage/hdf5/Hdf5TestTools.h"

namespace tavri::ms::pipeline {
namespace {

namespace ca = math::componentanalysis;
namespace sc = math::scaling;
using Algorithm = ComponentAnalysisFactory::Algorithm;
using Scaling = ComponentAnalysisFactory::Scaling;
using tavri::test::RecordingCallback;
using tavri::test::TempDir;
using FactorizationPtr = std::shared_ptr<ca::IMatrixFactorization>;
using ScalingPtr = std::shared_ptr<sc::IScaling>;

// A null pointer in either field means that the factory pushed nothing to that output.
struct FactoryOutput {
  FactorizationPtr factorization;
  ScalingPtr scaling;
};

// The kinds come in as plain integers so that a test can also ask for a number beyond the known
// ones, such as 5. The expectations on the status and on the single finish apply to those calls
// too: an unknown kind still finishes normally and shows only as a null result.
FactoryOutput runFactory(int algorithm, int scaling, ca::InitializationMode mode, std::size_t components) {
  ComponentAnalysisFactory factory;
  InputPort<FactorizationPtr> factorization;
  InputPort<ScalingPtr> scalingResult;
  // The connections must exist before the run, because the results are read from these two ports
  // afterwards.
  connectPorts(factory.factorizationOutput_, factorization);
  connectPorts(factory.scalingOutput_, scalingResult);
  setInputValue(static_cast<Algorithm>(algorithm), factory.algorithmInput_);
  setInputValue(static_cast<Scaling>(scaling), factory.scalingInput_);
  setInputValue(mode, factory.initializationInput_);
  setInputValue(static_cast<unsigned long long>(components), factory.componentsInput_);
  RecordingCallback log;
  factory.run(log);
  EXPECT_THAT(log.statuses_, testing::ElementsAre("Building algorithm"));
  EXPECT_EQ(log.finished_, 1);
  // The shared pointers are copied out here, so the built objects outlive the factory and the
  // local ports.
  return {factorization.hasValue() ? *factorization.get() : nullptr,
          scalingResult.hasValue() ? *scalingResult.get() : nullptr};
}

// 6 features × n spots: a · p1 + b · p2 + noise, a and b drawn per spot, all positive.
math::SampleMatrix twoSourceObservations(std::size_t n, double noise) {
  // The first source is strong in the leading features and the second in the trailing ones, so two
  // components describe the data apart from the noise.
  const std::vector<double> p1{5, 3, 1, 0.5, 0.2, 0.1};
  const std::vector<double> p2{0.1, 0.4, 1, 2, 4, 3};
  // The constant seed gives the same matrix on each run with the same standard library, and two
  // calls with equal arguments return equal data.
  std::mt19937 engine(7);
  std::uniform_real_distribution<double> weight(0.5, 3.0);
  std::normal_distribution<double> error(0.0, noise);
  math::SampleMatrix observations(p1.size(), n);
  for (std::size_t j = 0; j < n; ++j) {
    const double a = weight(engine);
    const double b = weight(engine);
    // The offset keeps the entries well above zero. The lowest noise-free value is that of the
    // third feature with both weights at 0.5: 0.5 · 1 + 0.5 · 1 + 0.5 = 1.5, which is 15 standard
    // deviations of a noise of 0.1.
    for (std::size_t i = 0; i < p1.size(); ++i) observations(i, j) = a * p1[i] + b * p2[i] + 0.5 + error(engine);
  }
  return observations;
}

// A row-per-feature observation matrix, hand-written.
math::SampleMatrix observationRows(const std::vector<std::vector<double>>& rows) {
  // The width is taken from the first row, so there must be at least one row and no later row may
  // be longer. {{1, 2}, {4, 5}, {3, 2}} becomes three features by two observations.
  math::SampleMatrix matrix(rows.size(), rows.front().size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) matrix(r, c) = rows[r][c];
  }
  return matrix;
}

// The project keeps the matrices of an analysis in single precision.
double componentAnalysisStored(double value) { return static_cast<double>(static_cast<float>(value)); }

// ---- Factory -------------------------------------------------------------------------------

struct FactoryCase {
  // Becomes the suffix of the test's name, so it must be unique in the suite and consist of
  // letters, digits or underscores.
  const char* name;
  // Serves both as the number given to the factory and as the index into the list of directly
  // built factorizations.
  int algorithm;
  // Held by pointer because a type_info cannot be copied. The object behind typeid lives until the
  // program ends, so the pointer stays valid.
  const std::type_info* type;
};

class FactoryAlgorithms : public testing::TestWithParam<FactoryCase> {};

// Every algorithm with every scaling; the scalings are of their exact classes, NONE an empty
// identity; an out-of-range scaling pushes no scaling.
TEST_P(FactoryAlgorithms, BuildTheirObjectsWithEveryScaling) {
  // The position in this list is the scaling's number, so the order has to follow the enumeration
  // from 0 to 4.
  const std::vector<const std::type_info*> scalings{&typeid(sc::AbstractScaling), &typeid(sc::UnitVarianceScaling),
                                                    &typeid(sc::LevelScaling), &typeid(sc::ParetoScaling),
                                                    &typeid(sc::MinMaxScaling)};
  for (int scaling = 0; scaling < 5; ++scaling) {
    const FactoryOutput built = runFactory(GetParam().algorithm, scaling, ca::SVD_INITIALIZATION, 2);
    // Has to stop the test on a null pointer, since typeid applied to a dereferenced null pointer
    // of a polymorphic type throws std::bad_typeid.
    ASSERT_TRUE(built.factorization && built.scaling);
    // typeid of the dereferenced pointer yields the class of the object itself rather than the
    // interface, so a derived or sibling class would be noticed.
    EXPECT_EQ(std::string(typeid(*built.factorization).name()), GetParam().type->name());
    EXPECT_EQ(std::string(typeid(*built.scaling).name()), scalings[static_cast<std::size_t>(scaling)]->name());
  }
  const FactoryOutput none = runFactory(GetParam().algorithm, 0, ca::SVD_INITIALIZATION, 2);
  EXPECT_EQ(none.scaling->getOffset().size(), 0U);
  EXPECT_EQ(none.scaling->getQuotient().size(), 0U);
  // 5 is one past the last scaling. The algorithm is still a valid one here, so only the scaling
  // is expected to be missing.
  EXPECT_FALSE(runFactory(GetParam().algorithm, 5, ca::SVD_INITIALIZATION, 2).scaling);
}

// The factory's objects factorise exactly as objects made with the documented settings: pLSA
// and NMF tolerance 1e-4 and 500 iterations, NMF-KL the constant 1.4917e-154 and 100
// iterations; both runs draw from the same seed.
TEST_P(FactoryAlgorithms, FactoriseLikeTheDocumentedSettings) {
  const math::SampleMatrix data = twoSourceObservations(12, 0.05);
  // Ordered by algorithm number, because the parameter indexes this list. Pca and AicPlsa take no
  // initialization mode, so the mode given to the factory has no counterpart in their
  // constructors.
  const std::vector<FactorizationPtr> direct{
      std::make_shared<ca::Plsa>(2, 1e-4, 500, ca::RANDOM_INITIALIZATION), std::make_shared<ca::Pca>(2),
      std::make_shared<ca::NMF>(2, 1e-4, 500, ca::RANDOM_INITIALIZATION), std::make_shared<ca::AicPlsa>(2, 1e-4, 500),
      std::make_shared<ca::NMFKL>(2, ca::RANDOM_INITIALIZATION, 1.4917e-154, 100)};
  const FactorizationPtr built = runFactory(GetParam().algorithm, 0, ca::RANDOM_INITIALIZATION, 2).factorization;
  ASSERT_TRUE(built);
  RecordingCallback log;
  // The random source is static and shared by both factorizations. Without seeding it again before
  // the second one, that run would continue the sequence where the first stopped and start from
  // other values.
  ca::RandomSource::seed(3);
  ASSERT_TRUE(built->factorize(data, log));
  ca::RandomSource::seed(3);
  ASSERT_TRUE(direct[static_cast<std::size_t>(GetParam().algorithm)]->factorize(data, log));
  const auto& expected = direct[static_cast<std::size_t>(GetParam().algorithm)]->getLoadings();
  // Both sizes are asserted first because the three-iterator form of std::equal reads as many
  // elements from the second range as the first one has.
  ASSERT_EQ(built->getLoadings().size1(), expected.size1());
  ASSERT_EQ(built->getLoadings().size2(), expected.size2());
  // The comparison is exact, without a tolerance: equal settings and equal random numbers must
  // lead to bit-equal arithmetic, so a differing tolerance or iteration limit that alters the
  // result shows up.
  EXPECT_TRUE(std::equal(expected.data().begin(), expected.data().end(), built->getLoadings().data().begin()));
  ca::RandomSource::useRuntime();
}

// Each case runs both tests of the suite. The numbers must agree with the order of the direct list
// and with the factory's enumeration.
INSTANTIATE_TEST_SUITE_P(ComponentAnalysisItems, FactoryAlgorithms,
                         testing::Values(FactoryCase{"plsa", 0, &typeid(ca::Plsa)},
                                         FactoryCase{"pca", 1, &typeid(ca::Pca)},
                                         FactoryCase{"nmf", 2, &typeid(ca::NMF)},
                                         FactoryCase{"aicPlsa", 3, &typeid(ca::AicPlsa)},
                                         FactoryCase{"nmfKl", 4, &typeid(ca::NMFKL)}),
                         [](const auto& info) { return std::string(info.param.name); });

// The two outputs are independent: an algorithm number one past the last known one leaves the
// factorization port empty, while the valid scaling is still pushed.
TEST(ComponentAnalysisItems, FactoryPushesNoFactorizationForAnUnknownAlgorithm) {
  const FactoryOutput built = runFactory(5, 1, ca::SVD_INITIALIZATION, 2);
  EXPECT_FALSE(built.factorization);
  EXPECT_TRUE(built.scaling);
}

// ---- AssertPositive --------------------------------------------------------------------------

struct PositiveCase {
  const char* name;
  // Entries of a matrix with two rows, so their number must be even.
  std::vector<double> in;
  // Expected entries in the same order as the input. A NaN here means that a NaN is expected at
  // that place.
  std::vector<double> out;
  // The number of warnings, not of negative entries: four negative values in one matrix still give
  // a single warning.
  int warnings;
};

class AssertPositiveEntries : public testing::TestWithParam<PositiveCase> {};

TEST_P(AssertPositiveEntries, BecomeZeroWithOneWarning) {
  AssertPositive item;
  InputPort<math::SampleMatrix> result;
  connectPorts(item.observationsOutput_, result);
  // Six entries make a matrix of 2 × 3. Input and output are both accessed through their flat
  // data, so the comparison does not depend on whether rows or columns are stored first.
  math::SampleMatrix in(2, GetParam().in.size() / 2);
  std::copy(GetParam().in.begin(), GetParam().in.end(), in.data().begin());
  setInputValue(in, item.observationsInput_);
  RecordingCallback log;
  item.run(log);
  ASSERT_TRUE(result.hasValue());
  const auto& out = result.get()->data();
  // The loop below indexes both sequences with the same k, so a difference in length has to end
  // the test here.
  ASSERT_EQ(out.size(), GetParam().out.size());
  for (std::size_t k = 0; k < out.size(); ++k) {
    // A NaN is unequal even to itself, so an equality check could not confirm that it was passed
    // through.
    if (std::isnan(GetParam().out[k])) {
      EXPECT_TRUE(std::isnan(out[k]));
    } else {
      EXPECT_EQ(out[k], GetParam().out[k]);
      // 0.0 and -0.0 compare equal, so the sign bit is checked as well. It tells a replaced -1,
      // which must become positive zero, from an input of -0.0, which must keep its sign.
      EXPECT_EQ(std::signbit(out[k]), std::signbit(GetParam().out[k])) << k;
    }
  }
  // Builds the expected list as that many copies of the message, so a count of 0 demands an empty
  // list of warnings.
  EXPECT_EQ(log.warnings_,
            std::vector<std::string>(GetParam().warnings, "Input data has negative entries. Treating them as zero"));
  EXPECT_EQ(log.finished_, 1);
}

constexpr double kAssertPositiveNaN = std::numeric_limits<double>::quiet_NaN();

// The entry -1e-300 shows that there is no threshold: the tiniest negative value is replaced like
// any other. Negative zero is not less than zero and a NaN compares false with everything, so
// neither counts as negative and neither causes a warning.
INSTANTIATE_TEST_SUITE_P(
    ComponentAnalysisItems, AssertPositiveEntries,
    testing::Values(
        PositiveCase{"allPositive", {1, 2, 3, 4}, {1, 2, 3, 4}, 0},
        PositiveCase{"manyNegative", {-1, 2, -3, -4, 5, -1e-300}, {0, 2, 0, 0, 5, 0}, 1},
        PositiveCase{"negativeZeroAndNaNStay", {-0.0, kAssertPositiveNaN, 1, 2}, {-0.0, kAssertPositiveNaN, 1, 2}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Core and writer on a project --------------------------------------------------------------

// A project of n spots on a row, 50 apart, with spots of 50 × 50.
class ComponentAnalysisProject : public testing::Test {
protected:
  // Each spot holds the same two intensities, 1 and 2. The analyses do not depend on them, because
  // the tests hand their observations to the core directly.
  explicit ComponentAnalysisProject(std::uint64_t spots = 100) {
    std::vector<tavri::test::SpotPlace> places;
    for (std::uint64_t k = 0; k < spots; ++k) places.push_back({0, k, 0});
    TransformMatrix pitch;
    pitch(0, 0) = 50;
    pitch(1, 1) = 50;
    storage_ = tavri::test::buildProjectAt(dir_.file("ca.tvl"), {100, 101},
                                           std::vector<std::vector<float>>(spots, {1, 2}), places, {pitch});
    // Connected only after the project has been built, so what the building itself added is not
    // recorded and the list starts out empty.
    added_ = storage_->objectAdded.connect(
        [this](const std::string&, const std::string& type) { addedTypes_.push_back(type); });
  }

  // The spots 0 to n − 1, so column j of an observation matrix belongs to spot j.
  static SpotList firstSpots(std::uint64_t n) {
    std::vector<std::uint64_t> spots;
    for (std::uint64_t k = 0; k < n; ++k) spots.push_back(k);
    return SpotList(spots);
  }

  // Runs the core; the factorisation when it was pushed.
  FactorizationPtr runCore(const FactorizationPtr& factorization, const ScalingPtr& scaling,
                           const math::SampleMatrix& observations, const SpotList& spots, RecordingCallback& log) {
    // A fresh core and fresh ports for each call keep a result of an earlier run from being taken
    // for one of this run.
    ComponentAnalysisCore core;
    InputPort<FactorizationPtr> factorized;
    InputPort<ScalingPtr> fitted;
    connectPorts(core.factorizationOutput_, factorized);
    connectPorts(core.scalingOutput_, fitted);
    setInputValue(factorization, core.factorizationInput_);
    setInputValue(scaling, core.scalingInput_);
    setInputValue(observations, core.observationsInput_);
    setInputValue(spots, core.spotsInput_);
    setInputValue(storage_, core.storageInput_);
    core.run(log);
    // Compares pointers, not contents: the core must factorize the caller's object in place and
    // pass on that same object. The check is skipped when the core refused its input and pushed
    // nothing.
    if (factorized.hasValue()) {
      EXPECT_EQ(*factorized.get(), factorization);
    }
    if (fitted.hasValue()) {
      EXPECT_EQ(*fitted.get(), scaling);
    }
    // Null tells the caller that the core refused; the reason is then in the errors of the log.
    return factorized.hasValue() ? *factorized.get() : nullptr;
  }

  // The factorization must not be null and must already have its loadings, since the mass axis is
  // sized by their rows. The mode and smoothing strength set here are fixed, and the test of the
  // stored kinds reads them back.
  std::vector<std::shared_ptr<StorageObject>> runWriter(const FactorizationPtr& factorization,
                                                        const ScalingPtr& scaling, const SpotList& spots,
                                                        const std::vector<std::shared_ptr<AbstractRegion>>& regions,
                                                        const std::string& name, RecordingCallback& log) {
    ComponentAnalysisWriter writer;
    InputPort<std::vector<std::shared_ptr<StorageObject>>> created;
    connectPorts(writer.createdObjectsOutput_, created);
    boost::numeric::ublas::vector<double> axis(factorization->getLoadings().size1());
    // One position per feature, counted up from 500: six features give 500 to 505.
    for (std::size_t k = 0; k < axis.size(); ++k) axis[k] = 500.0 + static_cast<double>(k);
    MetaInformation meta;
    meta.setValue("Tool/Name", "Component analysis");
    setInputValue(factorization, writer.factorizationInput_);
    setInputValue(scaling, writer.scalingInput_);
    setInputValue(storage_, writer.storageInput_);
    setInputValue(axis, writer.samplePositionsInput_);
    setInputValue(name, writer.saveNameInput_);
    setInputValue(spots, writer.spotsInput_);
    setInputValue(regions, writer.regionsInput_);
    setInputValue(MzRange::Range{MzRange::Interval(499.5, 500.5)}, writer.intervalsInput_);
    setInputValue(meta, writer.metaInformationInput_);
    // A null pointer is pushed on purpose: the port then holds a value that says there is no
    // normalization, which differs from a port that was never fed.
    setInputValue(std::shared_ptr<Normalization>(), writer.normalizationInput_);
    setInputValue(IntervalProcessingMode::MEAN, writer.intervalProcessingModeInput_);
    setInputValue(SmoothingStrength::STRONG, writer.smoothingStrengthInput_);
    writer.run(log);
    // Holds for the refused analyses too. The writer reports their error and still pushes a list,
    // which is then empty. Only an exception, as for a blank name, leaves this function earlier.
    EXPECT_TRUE(created.hasValue());
    return created.hasValue() ? *created.get() : std::vector<std::shared_ptr<StorageObject>>();
  }

  // Members are destroyed in reverse order, so the directory has to come before the storage whose
  // file lies in it.
  TempDir dir_;
  std::shared_ptr<IStorage> storage_;
  // The types in the order in which the objects were added, which lets a test check the sequence
  // as well as the set.
  std::vector<std::string> addedTypes_;
  // Disconnects when it is destroyed. The connected lambda writes to the list of types through
  // this, so the connection is declared last and goes before that list does.
  boost::signals2::scoped_connection added_;
};

// The matrix has two features but a single column, hence one observation. The refusal is an error
// without a finish, unlike the writer's, which reports its error and finishes.
TEST_F(ComponentAnalysisProject, CoreRefusesASingleObservation) {
  RecordingCallback log;
  EXPECT_FALSE(runCore(std::make_shared<ca::Pca>(1), std::make_shared<sc::UnitVarianceScaling>(),
                       observationRows({{1}, {2}}), firstSpots(1), log));
  EXPECT_THAT(log.errors_, testing::ElementsAre("scaling needs more than 1 Spectrum"));
  EXPECT_EQ(log.finished_, 0);
}

// Two neighbouring spots (50 apart, within 1.5 × 50) whose every feature differs by 1: each
// value lies 0.5 from the mean of itself and its neighbour, so the median squared difference is
// 0.25.
TEST_F(ComponentAnalysisProject, CoreReportsTheNoiseVarianceOfTheAicPlsa) {
  RecordingCallback log;
  // In the first feature the values 1 and 2 have the mean 1.5, and both lie 0.5 from it, so each
  // squared difference is 0.25. The third feature falls from 3 to 2 instead of rising, which makes
  // no difference once squared.
  const auto factorized = runCore(std::make_shared<ca::AicPlsa>(1, 1e-4, 500), std::make_shared<sc::AbstractScaling>(),
                                  observationRows({{1, 2}, {4, 5}, {3, 2}}), firstSpots(2), log);
  EXPECT_TRUE(factorized);
  // Only the presence of these two reports is required; others may come before, between or after
  // them.
  EXPECT_THAT(log.events_, testing::IsSupersetOf(
                               {"status 0/0 Estimating the noise", "status 1/8 Estimated noise variance: 0.250000"}));
  EXPECT_EQ(log.statuses_.at(0), "Calculating component analysis");
  EXPECT_TRUE(log.errors_.empty());
}

// The noise estimate relates each column to its spot's neighbours, so the number of columns must
// equal the number of spots. Here three columns meet two spots.
TEST_F(ComponentAnalysisProject, CoreRefusesObservationsThatDoNotFitTheSpotsForTheNoiseEstimate) {
  RecordingCallback log;
  EXPECT_FALSE(runCore(std::make_shared<ca::AicPlsa>(1, 1e-4, 500), std::make_shared<sc::AbstractScaling>(),
                       observationRows({{1, 2, 3}}), firstSpots(2), log));
  EXPECT_THAT(log.errors_, testing::ElementsAre("The observations have 3 columns but the spot list holds 2 spots"));
}

struct StoredKindCase {
  const char* name;
  int algorithm;
  // The name under which the storage keeps the analysis. Two algorithms may share one, so it does
  // not tell which algorithm was run.
  const char* type;
};

// The base fixture is already a testing::Test, so the parameter is mixed in through
// WithParamInterface instead of TestWithParam.
class ComponentAnalysisKinds : public ComponentAnalysisProject, public testing::WithParamInterface<StoredKindCase> {};

// Through factory, core and writer: the stored kind, its mass axis and nothing else. AIC-pLSA
// keeps pLSA factors and is stored as a PLSA; both NMF kinds as an NMF, loadings one row per
// feature as for every kind.
TEST_P(ComponentAnalysisKinds, AreStoredWithTheirMassAxis) {
  const auto built = runFactory(GetParam().algorithm, 0, ca::SVD_INITIALIZATION, 2);
  // One log serves the core and the writer, so the check for errors after the writing covers both.
  RecordingCallback log;
  const auto factorized =
      runCore(built.factorization, built.scaling, twoSourceObservations(30, 0.05), firstSpots(30), log);
  ASSERT_TRUE(factorized) << testing::PrintToString(log.errors_);
  const auto created = runWriter(factorized, built.scaling, firstSpots(30), {}, "Scan", log);
  EXPECT_TRUE(log.errors_.empty()) << testing::PrintToString(log.errors_);
  ASSERT_EQ(created.size(), 1U);
  EXPECT_EQ(created[0]->getType(), GetParam().type);
  EXPECT_EQ(created[0]->getName().toString(), "Scan");
  EXPECT_EQ(created[0]->getMetaValue("Tool/Name"), "Component analysis");
  // The order counts: the mass axis is added first and the analysis that refers to it second. A
  // third object would fail the check.
  EXPECT_THAT(addedTypes_, testing::ElementsAre("SamplePositions", GetParam().type));
  const auto analysis = std::dynamic_pointer_cast<ms::ComponentAnalysis>(created[0]);
  ASSERT_TRUE(analysis);
  EXPECT_EQ(analysis->getSamplePositions()->getName().toString(), "SamplePositions of Scan");
  std::vector<double> axis;
  analysis->getSamplePositions()->getPositions(axis);
  EXPECT_THAT(axis, testing::ElementsAre(500, 501, 502, 503, 504, 505));
  const StorageMatrix loadings = analysis->getBaseVectors();
  // The sizes are asserted before the loop reads both matrices with the same indices.
  ASSERT_EQ(loadings.size1(), 6U);
  const auto& expected = factorized->getLoadings();
  ASSERT_EQ(loadings.size2(), expected.size2());
  for (std::size_t r = 0; r < loadings.size1(); ++r) {
    // The equality is exact, so the expected value has to take the same way through single
    // precision: 0.1 comes back as about 0.10000000149.
    for (std::size_t c = 0; c < loadings.size2(); ++c)
      EXPECT_EQ(loadings(r, c), componentAnalysisStored(expected(r, c)));
  }
  // One column of scores per spot, in contrast to the loadings, which have one row per feature.
  EXPECT_EQ(analysis->getCoefficients().size2(), 30U);
  EXPECT_TRUE(analysis->getScalingOffset().empty());
  EXPECT_TRUE(analysis->getScalingQuotient().empty());
  // The numbers stored for the MEAN mode and the STRONG smoothing that runWriter sets.
  EXPECT_EQ(analysis->getIntervalProcessingMode(), 1);
  EXPECT_EQ(analysis->getSmoothingStrength(), 3);
  EXPECT_EQ(analysis->getSpots(), firstSpots(30));
}

INSTANTIATE_TEST_SUITE_P(ComponentAnalysisItems, ComponentAnalysisKinds,
                         testing::Values(StoredKindCase{"plsa", 0, "PLSA"}, StoredKindCase{"pca", 1, "PCA"},
                                         StoredKindCase{"nmf", 2, "NMF"}, StoredKindCase{"aicPlsa", 3, "PLSA"},
                                         StoredKindCase{"nmfKl", 4, "NMF"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A factorisation the writer has no stored kind for.
class ComponentAnalysisOddFactorization : public ca::IMatrixFactorization {
public:
  // Two features by one component, and one component by three observations. The sizes fit the
  // three spots it is written with, so only its class can be the reason for a refusal.
  ComponentAnalysisOddFactorization() : loadings_(2, 1, 1.0), scores_(1, 3, 1.0) {}
  bool factorize(const math::SampleMatrix&, Callback&) override { return true; }
  // The getters return references to members, which stay valid only as long as this object lives.
  const math::SampleMatrix& getLoadings() const override { return loadings_; }
  const math::SampleMatrix& getScores() const override { return scores_; }

private:
  math::SampleMatrix loadings_;
  math::SampleMatrix scores_;
};

// No failure of the writer leaves a mass axis behind.
TEST_F(ComponentAnalysisProject, WriterStoresNothingWhenItCannotStoreTheAnalysis) {
  // An unknown kind counts as a finished run with one error and an empty list of created objects.
  RecordingCallback unknown;
  EXPECT_TRUE(runWriter(std::make_shared<ComponentAnalysisOddFactorization>(), std::make_shared<sc::AbstractScaling>(),
                        firstSpots(3), {}, "Odd", unknown)
                  .empty());
  EXPECT_THAT(unknown.errors_,
              testing::ElementsAre("Unknown component analysis used, no matching storage object found"));
  EXPECT_EQ(unknown.finished_, 1);

  // A valid factorization with three score columns, used by both of the following failures so that
  // each has exactly one cause.
  const auto plsa = std::make_shared<ca::Plsa>(1, 1e-4, 500, ca::SVD_INITIALIZATION);
  RecordingCallback log;
  ASSERT_TRUE(plsa->factorize(observationRows({{1, 2, 3}, {3, 2, 1}}), log));
  RecordingCallback misfit;
  // Four spots and no regions: the three score columns match neither number, so they cannot be
  // assigned.
  EXPECT_TRUE(runWriter(plsa, std::make_shared<sc::AbstractScaling>(), firstSpots(4), {}, "Misfit", misfit).empty());
  EXPECT_THAT(misfit.errors_,
              testing::ElementsAre("The component analysis has 3 score columns for 4 spots and 0 regions"));

  RecordingCallback blank;
  // The sizes fit this time and only the name is blank. This failure leaves the writer as an
  // exception instead of an error in the log.
  EXPECT_THAT([&] { runWriter(plsa, std::make_shared<sc::AbstractScaling>(), firstSpots(3), {}, "  ", blank); },
              testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr("Invalid name")));
  // Covers all three attempts. The list records additions and never loses an entry, so the axis
  // must not even have been stored for a moment and removed again.
  EXPECT_TRUE(addedTypes_.empty());
}

// Mean spectra of three regions covering 100 spots: every spot gets its region's column.
TEST_F(ComponentAnalysisProject, WriterSpreadsRegionScoresToTheirSpots) {
  std::vector<std::shared_ptr<AbstractRegion>> regions;
  // Half-open ranges of spots: 30, 45 and 25 of them, together the 100 of the project without gap
  // or overlap.
  const std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges{{0, 30}, {30, 75}, {75, 100}};
  for (const auto& [first, end] : ranges) {
    std::vector<std::uint64_t> spots;
    for (std::uint64_t k = first; k < end; ++k) spots.push_back(k);
    regions.push_back(
        storage_->addRegion(*storage_->getRootRegion(), ObjectName("R" + std::to_string(first)), spots, PolygonSet()));
  }
  addedTypes_.clear();
  const auto plsa = std::make_shared<ca::Plsa>(2, 1e-4, 500, ca::SVD_INITIALIZATION);
  RecordingCallback log;
  // Four features by three observations, one observation per region in the order of the ranges.
  ASSERT_TRUE(plsa->factorize(observationRows({{1, 2, 8}, {3, 2, 1}, {5, 1, 1}, {0.5, 4, 2}}), log));
  // There are three score columns for 100 spots here. The regions resolve the difference, where
  // without them the writer would refuse as in the misfit above.
  const auto created = runWriter(plsa, std::make_shared<sc::AbstractScaling>(), firstSpots(100), regions, "Means", log);
  ASSERT_EQ(created.size(), 1U);
  const StorageMatrix coefficients = std::dynamic_pointer_cast<ms::ComponentAnalysis>(created[0])->getCoefficients();
  ASSERT_EQ(coefficients.size1(), 2U);
  ASSERT_EQ(coefficients.size2(), 100U);
  for (std::size_t j = 0; j < 100; ++j) {
    // The limits repeat the ranges: spot 29 belongs to column 0, spots 30 and 74 to column 1 and
    // spot 75 to column 2.
    const std::size_t region = j < 30 ? 0 : j < 75 ? 1 : 2;
    for (std::size_t c = 0; c < 2; ++c)
      EXPECT_EQ(coefficients(c, j), componentAnalysisStored(plsa->getScores()(c, region))) << j;
  }
}

// PCA of a · p1 + b · p2 + noise through the items against numpy's SVD of the centred data:
// latent values σ² / (n − 1), all min(m, n) of them; loadings up to their sign.
TEST_F(ComponentAnalysisProject, PcaAgreesWithNumpy) {
  const math::SampleMatrix observations = twoSourceObservations(80, 0.1);
  const auto built = runFactory(1, 0, ca::SVD_INITIALIZATION, 2);
  RecordingCallback log;
  const auto factorized = runCore(built.factorization, built.scaling, observations, firstSpots(80), log);
  ASSERT_TRUE(factorized);
  const auto created = runWriter(factorized, built.scaling, firstSpots(80), {}, "Pca", log);
  ASSERT_EQ(created.size(), 1U);
  const auto pca = std::dynamic_pointer_cast<ms::ComponentAnalysis>(created[0]);

  const std::string data = dir_.file("observations.txt");
  {
    // The inner block closes the file before the script reads it; otherwise the last lines could
    // still be in the stream's buffer.
    std::ofstream out(data);
    // 17 significant digits are enough for a double to be read back unchanged.
    out.precision(17);
    // Written transposed, one line per spot, because the script takes rows as observations and
    // centres each column.
    for (std::size_t j = 0; j < observations.size2(); ++j) {
      for (std::size_t i = 0; i < observations.size1(); ++i) out << observations(i, j) << (i + 1 < 6 ? " " : "\n");
    }
  }
  const std::string script = dir_.file("pca.py");
  // The stream is a temporary that closes at the end of the statement. The script prints the six
  // latent values first and then the loadings feature by feature, both components of a feature
  // together, and the reading below relies on that order.
  std::ofstream(script) << "import sys\nimport numpy as np\n"
                           "x = np.loadtxt(sys.argv[1])\n"
                           "u, s, vt = np.linalg.svd(x - x.mean(axis=0), full_matrices=True)\n"
                           "for v in s ** 2 / (x.shape[0] - 1): print(repr(float(v)))\n"
                           "for v in vt[:2].T.flatten(): print(repr(float(v)))\n";
  int status = 0;
  const std::string output = tavri::test::commandOutput("/usr/bin/python3 '" + script + "' '" + data + "'", status);
  ASSERT_EQ(status, 0) << output;
  std::istringstream numbers(output);
  const std::vector<double> latent = pca->getLatent();
  ASSERT_EQ(latent.size(), 6U);
  for (const double stored : latent) {
    double expected = 0;
    numbers >> expected;
    // The tolerance is relative, with a small absolute part that still leaves room when the
    // expected value is close to zero.
    EXPECT_NEAR(stored, expected, 1e-6 * std::abs(expected) + 1e-12);
  }
  const StorageMatrix loadings = pca->getBaseVectors();
  std::vector<double> expected(12);
  // Continues in the same stream after the six latent values. The loading of feature r in
  // component c lands at r · 2 + c, so feature 3 in component 1 is entry 7.
  for (double& v : expected) numbers >> v;
  for (std::size_t c = 0; c < 2; ++c) {
    // A singular vector is determined only up to its sign. A negative dot product means that the
    // two point in opposite directions, and the whole expected column is then flipped, so single
    // entries with a wrong sign still fail.
    double dot = 0;
    for (std::size_t r = 0; r < 6; ++r) dot += loadings(r, c) * expected[r * 2 + c];
    const double sign = dot < 0 ? -1.0 : 1.0;
    for (std::size_t r = 0; r < 6; ++r) EXPECT_NEAR(loadings(r, c), sign * expected[r * 2 + c], 1e-6) << r << "," << c;
  }
}

}  // namespace
}  // namespace tavri::ms::pipeline
