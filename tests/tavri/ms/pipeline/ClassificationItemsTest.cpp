/*
 * Runs the classification, classifier-writing and label-validation steps of the pipeline on small
 * hand-made data and checks what they push and report. Each Run struct does its work in its
 * constructor: it connects the outputs to ports of its own, sets the inputs, then runs the item,
 * so a test only reads the ports and the log afterwards. Batch results are held against the same
 * classifier applied to one spectrum at a time, with models simple enough to reckon by hand. The
 * writer and validation tests share a fixture that builds a small project in a temporary directory
 * and adds regions to it as needed.
 */
#include <boost/numeric/interval.hpp>
#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/matrix_proxy.hpp>
#include <boost/numeric/ublas/vector.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tavri/math/SampleMatrix.h"
#include "tavri/math/classification/BinarySvmModel.h"
#include "tavri/math/classification/IClassifier.h"
#include "tavri/math/classification/LDAClassifier.h"
#include "tavri/math/classification/LDAModel.h"
#include "tavri/math/classification/SvmClassifier.h"
#include "tavri/math/classification/SvmModel.h"
#include "tavri/math/scaling/AbstractScaling.h"
#include "tavri/ms/ComponentAnalysis.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Labels.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/pipeline/ClassificationCore.h"
#include "tavri/ms/pipeline/ClassifierWriter.h"
#include "tavri/ms/pipeline/ObservationsIterator.h"
#include "tavri/ms/pipeline/ValidationCore.h"
#include "tavri/ms/pipeline/connectPorts.h"
#include "tavri/ms/pipeline/setInputValue.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/pipeline/PipelineTestItems.h"
#include "tests/tavri/ms/pipeline/findpeaks/FindPeaksTestSupport.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace tavri::ms::pipeline {
namespace {

using math::classification::IClassifier;
using tavri::test::RecordingCallback;
using tavri::test::Spectrum;
using tavri::test::TempDir;
using tavri::test::VectorSpectraIterator;
using Indices = std::vector<unsigned long long>;
using ClassificationScores = boost::numeric::ublas::matrix<double>;
using Objects = std::vector<std::shared_ptr<StorageObject>>;
using Regions = std::vector<std::shared_ptr<AbstractRegion>>;

// The vector gets its full size first because std::copy writes into existing elements and does not
// grow the target.
Spectrum classificationItemsVec(const std::vector<double>& values) {
  Spectrum out(values.size());
  std::copy(values.begin(), values.end(), out.begin());
  return out;
}

// Row count, column count, then the cells row by row.
std::vector<double> classificationItemsCells(const ClassificationScores& matrix) {
  // With the shape in front, a 2 by 3 and a 3 by 2 matrix holding the same cells in the same order
  // compare unequal, and an empty matrix still yields its two sizes.
  std::vector<double> cells{static_cast<double>(matrix.size1()), static_cast<double>(matrix.size2())};
  for (std::size_t r = 0; r < matrix.size1(); ++r) {
    for (std::size_t c = 0; c < matrix.size2(); ++c) cells.push_back(matrix(r, c));
  }
  return cells;
}

// Three classes over two features, scaled by (x - 1) / 2: class k scores c_k · s + k.
std::shared_ptr<math::classification::LDAClassifier> classificationItemsLda() {
  // One row per class, one column per feature. The rows are (1, 0), (0, 1) and (-1, -1), so each
  // class favours a different direction and small whole inputs give exact scores.
  ClassificationScores coefficients(3, 2);
  coefficients(0, 0) = 1;
  coefficients(0, 1) = 0;
  coefficients(1, 0) = 0;
  coefficients(1, 1) = 1;
  coefficients(2, 0) = -1;
  coefficients(2, 1) = -1;
  // Offset first, quotient second: the spectrum (3, 1) becomes ((3 - 1) / 2, (1 - 1) / 2) = (1,
  // 0).
  const auto scaling =
      std::make_shared<math::scaling::AbstractScaling>(classificationItemsVec({1, 1}), classificationItemsVec({2, 2}));
  return std::make_shared<math::classification::LDAClassifier>(
      math::classification::LDAModel(classificationItemsVec({0, 1, 2}), coefficients, scaling));
}

// Three binary models, one per group, each with a single basis row: (0, 1), (1, 1) and (2, 1).
// They differ only in the first feature and in the group number, and no scaling is passed to the
// model.
std::shared_ptr<math::classification::SvmClassifier> classificationItemsSvm() {
  std::vector<math::classification::BinarySvmModel> binaries;
  for (std::uint64_t group = 0; group < 3; ++group) {
    ClassificationScores basis(1, 2);
    basis(0, 0) = static_cast<double>(group);
    basis(0, 1) = 1.0;
    binaries.emplace_back(classificationItemsVec({1.0}), basis, 0.0, 0.5, group);
  }
  return std::make_shared<math::classification::SvmClassifier>(
      math::classification::SvmModel({0, 1, 2}, binaries, nullptr));
}

// A classifier with neither scores nor projection: every spectrum is class 1.
class ClassificationItemsClassOne : public IClassifier {
 public:
  ClassificationItemsClassOne() : IClassifier(nullptr) {}
  // Samples lie in columns, one spectrum each, so the number of labels is size2 and not size1. A
  // matrix without columns gives an empty result.
  std::vector<std::uint64_t> classify(const math::SampleMatrix& samples) const override {
    return std::vector<std::uint64_t>(samples.size2(), 1);
  }
  std::uint64_t classify(const Spectrum&) const override { return 1; }
};

// The features cycle through 0 to 4 and 0 to 2, so the pairs repeat after 15 spectra. Spectrum 15
// equals spectrum 0, and spectrum 7 is (2, 1).
std::vector<Spectrum> classificationItemsSpectra(std::size_t count) {
  std::vector<Spectrum> spectra;
  for (std::size_t i = 0; i < count; ++i)
    spectra.push_back(classificationItemsVec({static_cast<double>(i % 5), static_cast<double>(i % 3)}));
  return spectra;
}

// Wires a ClassificationCore and runs it on construction. An exception thrown by the item leaves
// the constructor, so no object exists then; a cancelled or refused run still leaves an object
// whose ports are empty.
struct ClassificationCoreRun {
  // Wraps ready-made spectra in an iterator and hands over to the other constructor. The cancel
  // function gets the running number of the query, counted from 0; the default never cancels.
  ClassificationCoreRun(
      const std::shared_ptr<IClassifier>& classifier, std::vector<Spectrum> spectra,
      std::function<bool(int)> cancel = [](int) { return false; })
      : ClassificationCoreRun(classifier, std::make_unique<VectorSpectraIterator>(std::move(spectra)),
                              std::move(cancel)) {}
  // Takes any spectra source, so that a test can choose the iterator the item reads from. It owns
  // the iterator until it is pushed into the item.
  ClassificationCoreRun(
      const std::shared_ptr<IClassifier>& classifier, std::unique_ptr<AbstractSpectraIterator> spectra,
      std::function<bool(int)> cancel = [](int) { return false; })
      : log(std::move(cancel)) {
    // The outputs are connected before the run so that whatever the item pushes arrives in these
    // ports; the tests read an unset port as "no output".
    connectPorts(item.labelsOutput_, labels);
    connectPorts(item.scoresOutput_, scores);
    setInputValue(classifier, item.classifierInput_);
    // The iterator is held by a unique_ptr and cannot be copied, so it is moved into a shared
    // holder and pushed through a port. This local port lives until the constructor ends, hence
    // past the run.
    OutputPort<std::unique_ptr<AbstractSpectraIterator>> source;
    connectPorts(source, item.spectraInput_);
    source.push(std::make_shared<std::unique_ptr<AbstractSpectraIterator>>(std::move(spectra)));
    item.run(log);
  }
  ClassificationCore item;
  InputPort<Indices> labels;
  InputPort<ClassificationScores> scores;
  RecordingCallback log;
};

// One kind of classifier and the number of score rows expected of it: three for the models with
// three classes, none for a classifier without scores.
struct ClassificationCoreCase {
  const char* name;
  // A factory rather than an instance: parameters are built when the tests are registered, while
  // the classifier is only made once its test runs.
  std::function<std::shared_ptr<IClassifier>()> classifier;
  std::size_t scoreRows;
};

class ClassificationCoreCases : public testing::TestWithParam<ClassificationCoreCase> {};

// The classifier applied to one spectrum at a time is the reference for the batch run. The length
// 17 is one more than the progress step of 16, so a second report is due at the last spectrum.
TEST_P(ClassificationCoreCases, ClassifyEverySpectrumWithItsScores) {
  const auto classifier = GetParam().classifier();
  const auto spectra = classificationItemsSpectra(17);
  ClassificationCoreRun run(classifier, spectra);
  // Both ports must hold a value even for the classifier without scores, which pushes a matrix of
  // 0 by 0. The assertion also guards the dereferences below.
  ASSERT_TRUE(run.labels.hasValue() && run.scores.hasValue());
  const Indices& labels = *run.labels.get();
  const ClassificationScores& scores = *run.scores.get();
  ASSERT_EQ(labels.size(), 17U);
  ASSERT_EQ(scores.size1(), GetParam().scoreRows);
  ASSERT_EQ(scores.size2(), GetParam().scoreRows == 0 ? 0U : 17U);
  for (std::size_t i = 0; i < 17; ++i) {
    EXPECT_EQ(labels[i], classifier->classify(spectra[i]));
    // The casts pick the check by the actual type. The classifier that is neither LDA nor SVM
    // skips both branches and is checked by its labels alone.
    if (const auto lda = std::dynamic_pointer_cast<math::classification::LDAClassifier>(classifier)) {
      const Spectrum column = boost::numeric::ublas::column(scores, i);
      const Spectrum expected = lda->getScores(spectra[i]);
      EXPECT_EQ(std::vector<double>(column.begin(), column.end()),
                std::vector<double>(expected.begin(), expected.end()));
    }
    // The SVM scores are compared without conversion, as getScores already gives a standard vector
    // here, unlike the LDA one.
    if (const auto svm = std::dynamic_pointer_cast<math::classification::SvmClassifier>(classifier)) {
      const Spectrum column = boost::numeric::ublas::column(scores, i);
      EXPECT_EQ(std::vector<double>(column.begin(), column.end()), svm->getScores(spectra[i]));
    }
  }
  // Progress every 16 spectra: at 0 and at 16.
  EXPECT_EQ(run.log.progress_, (std::vector<double>{0.0, 16.0 * 100.0 / 17.0}));
  // Progress values are kept apart from the events, so only the status and the end show up here.
  EXPECT_EQ(run.log.events_, (std::vector<std::string>{"status 0/0 Running classification", "finished"}));
}

INSTANTIATE_TEST_SUITE_P(
    Classifiers, ClassificationCoreCases,
    testing::Values(ClassificationCoreCase{"lda", [] { return classificationItemsLda(); }, 3},
                    ClassificationCoreCase{"svm", [] { return classificationItemsSvm(); }, 3},
                    ClassificationCoreCase{"other", [] { return std::make_shared<ClassificationItemsClassOne>(); }, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Pins the layout of the scores, classes in rows and spectra in columns; with three classes and
// five spectra a swap of the two would change the shape.
TEST(ClassificationCore, FiveSpectraOfThreeClassesGiveAThreeByFiveMatrix) {
  // By hand, (1, 1) scales to (0, 0) and scores 0, 1, 2; (1, 3) scales to (0, 1) and scores 0, 2,
  // 1; (3, 3) scales to (1, 1) and scores 1, 2, 0.
  ClassificationCoreRun run(classificationItemsLda(), {classificationItemsVec({1, 1}), classificationItemsVec({3, 1}),
                                                       classificationItemsVec({1, 3}), classificationItemsVec({-1, -1}),
                                                       classificationItemsVec({3, 3})});
  const ClassificationScores& scores = *run.scores.get();
  ASSERT_EQ(scores.size1(), 3U);
  ASSERT_EQ(scores.size2(), 5U);
  // Spectrum 1 scales to (1, 0): scores 1 + 0, 0 + 1, -1 + 2.
  EXPECT_EQ(scores(0, 1), 1.0);
  EXPECT_EQ(scores(1, 1), 1.0);
  EXPECT_EQ(scores(2, 1), 1.0);
  // Spectrum 3 scales to (-1, -1): -1, 0, 4: class 2.
  EXPECT_EQ(scores(2, 3), 4.0);
  EXPECT_EQ((*run.labels.get())[3], 2U);
}

TEST(ClassificationCore, StopsWithoutOutputWhenCancelledOrEmpty) {
  // Twenty spectra bring reports at 0 and 16. Query 1 belongs to the second, so the stop falls on
  // spectrum 16 and both reports are already in the log.
  ClassificationCoreRun cancelled(classificationItemsLda(), classificationItemsSpectra(20),
                                  [](int query) { return query == 1; });
  EXPECT_FALSE(cancelled.labels.hasValue() || cancelled.scores.hasValue());
  EXPECT_EQ(cancelled.log.finished_, 0);
  EXPECT_EQ(cancelled.log.progress_.size(), 2U);

  // The vector type is spelled out because a bare pair of braces could equally mean an empty
  // iterator pointer, and the two constructors would be ambiguous.
  ClassificationCoreRun empty(classificationItemsLda(), std::vector<Spectrum>{});
  EXPECT_FALSE(empty.labels.hasValue() || empty.scores.hasValue());
  // The error takes the place of "finished": having nothing to classify counts as a failure, not
  // as an empty success.
  EXPECT_EQ(empty.log.events_,
            (std::vector<std::string>{"status 0/0 Running classification", "error There are no spectra to classify"}));
}

// Spectra are scored in blocks of 256: 600 end in a partial block, and every label and score is
// the one of the spectrum classified alone, ties and all.
TEST(ClassificationCore, ManyLdaSpectraGiveTheScoresOfEachAlone) {
  const auto lda = classificationItemsLda();
  std::vector<Spectrum> spectra;
  // 600 is 256 + 256 + 88. Every seventh spectrum is fixed at a tie, while the others swing over
  // -3 to 3 and -2 to 2 so that labels vary within a block.
  for (std::size_t i = 0; i < 600; ++i) {
    const double x = i % 7 == 0 ? 3.0 : 3.0 * std::sin(0.37 * static_cast<double>(i));
    spectra.push_back(classificationItemsVec({x, i % 7 == 0 ? 1.0 : 2.0 * std::cos(0.11 * static_cast<double>(i))}));
  }
  ClassificationCoreRun run(lda, spectra);
  ASSERT_TRUE(run.labels.hasValue() && run.scores.hasValue());
  const Indices& labels = *run.labels.get();
  const ClassificationScores& scores = *run.scores.get();
  ASSERT_EQ(labels.size(), 600U);
  ASSERT_EQ(scores.size1(), 3U);
  ASSERT_EQ(scores.size2(), 600U);
  std::vector<std::size_t> perClass(3, 0);
  for (std::size_t i = 0; i < 600; ++i) {
    ASSERT_EQ(labels[i], lda->classify(spectra[i])) << "spectrum " << i;
    const Spectrum expected = lda->getScores(spectra[i]);
    // Exact equality on purpose: scoring in blocks may not differ from scoring one by one even in
    // the last bit, since a tiny difference could turn a tie into another label.
    for (std::size_t k = 0; k < 3; ++k) ASSERT_EQ(scores(k, i), expected[k]) << "spectrum " << i << ", class " << k;
    // The checked access throws if a label lies outside 0 to 2.
    ++perClass.at(labels[i]);
  }
  // Every seventh spectrum, (3, 1), scales to (1, 0): all three classes score 1, the first wins.
  EXPECT_EQ(labels[595], 0U);
  // Each class must occur at least once, or the comparison above would say little about the
  // missing one.
  EXPECT_GT(perClass[0], 0U);
  EXPECT_GT(perClass[1], 0U);
  EXPECT_GT(perClass[2], 0U);
  std::vector<double> progress;
  // Same order of operations as expected of the item, i * 100 / count, because the doubles are
  // compared exactly. The last report is at spectrum 592, about 98.7, so 100 is not among them.
  for (std::size_t i = 0; i < 600; i += 16) progress.push_back(static_cast<double>(i) * 100.0 / 600.0);
  EXPECT_EQ(run.log.progress_, progress);
  EXPECT_EQ(run.log.finished_, 1);
}

// The training's own spectra come back from its observation matrix, long enough to be scored
// in parts on several threads where there are the cores for it: every label and score is still
// the one of the spectrum alone, and a stop still leaves no output.
TEST(ClassificationCore, LdaScoresOfObservationsInPartsAreThoseOfEachAlone) {
  const auto lda = classificationItemsLda();
  constexpr std::size_t kCount = 5000;
  // Features in rows, observations in columns. The matrix is filled once and serves the three
  // stopped runs and the full one.
  math::SampleMatrix observations(2, kCount);
  for (std::size_t i = 0; i < kCount; ++i) {
    observations(0, i) = i % 7 == 0 ? 3.0 : 3.0 * std::sin(0.37 * static_cast<double>(i));
    observations(1, i) = i % 7 == 0 ? 1.0 : 2.0 * std::cos(0.11 * static_cast<double>(i));
  }
  // The stops fall at spectra 0, 32 and 4992, that is 16 times the query number. The last is the
  // final report of the run, with only eight spectra left, and still nothing may be pushed.
  for (const int stopAt : {0, 2, 312}) {
    ClassificationCoreRun stopped(lda, std::make_unique<ObservationsIterator>(observations),
                                  [stopAt](int query) { return query == stopAt; });
    EXPECT_FALSE(stopped.labels.hasValue() || stopped.scores.hasValue()) << "stopped at report " << stopAt;
    EXPECT_EQ(stopped.log.finished_, 0);
    // Queries count from 0 and each follows its report, so a stop at query 2 leaves three reports
    // in the log.
    EXPECT_EQ(stopped.log.progress_.size(), static_cast<std::size_t>(stopAt + 1));
  }
  ClassificationCoreRun run(lda, std::make_unique<ObservationsIterator>(observations));
  ASSERT_TRUE(run.labels.hasValue() && run.scores.hasValue());
  const Indices& labels = *run.labels.get();
  const ClassificationScores& scores = *run.scores.get();
  ASSERT_EQ(labels.size(), kCount);
  ASSERT_EQ(scores.size2(), kCount);
  for (std::size_t i = 0; i < kCount; ++i) {
    const Spectrum spectrum = boost::numeric::ublas::column(observations, i);
    ASSERT_EQ(labels[i], lda->classify(spectrum)) << "spectrum " << i;
    const Spectrum expected = lda->getScores(spectrum);
    for (std::size_t k = 0; k < 3; ++k) ASSERT_EQ(scores(k, i), expected[k]) << "spectrum " << i << ", class " << k;
  }
  EXPECT_EQ(run.log.finished_, 1);
  std::vector<double> progress;
  // Even when parts are scored on several threads, the reports must come in ascending order and
  // without gaps: 313 of them, from 0 to 4992.
  for (std::size_t i = 0; i < kCount; i += 16) progress.push_back(static_cast<double>(i) * 100.0 / kCount);
  EXPECT_EQ(run.log.progress_, progress);
}

TEST(ClassificationCore, LdaStopsInALaterBlockWithoutOutput) {
  // Cancelled at spectrum 400, in the second block, after the first was scored.
  ClassificationCoreRun cancelled(classificationItemsLda(), classificationItemsSpectra(600),
                                  [](int query) { return query == 25; });
  // Stopping at query 25 means spectrum 25 * 16 = 400. The 256 results finished before that must
  // be dropped, not pushed as a partial output.
  EXPECT_FALSE(cancelled.labels.hasValue() || cancelled.scores.hasValue());
  EXPECT_EQ(cancelled.log.finished_, 0);
  EXPECT_EQ(cancelled.log.progress_.size(), 26U);

  // A spectrum of three values among those of two: the classifier's error, nothing pushed.
  std::vector<Spectrum> spectra = classificationItemsSpectra(300);
  // Index 270 lies past the first 256 spectra, so the mismatch only turns up after a full block of
  // good ones.
  spectra[270] = classificationItemsVec({1, 2, 3});
  // The item runs inside the constructor, so building the object is what throws. The message is
  // matched in full, not just in part.
  EXPECT_THAT([&] { ClassificationCoreRun run(classificationItemsLda(), spectra); },
              testing::ThrowsMessage<std::invalid_argument>(
                  testing::StrEq("Number of features does not match the model")));
}

// Six spots over two bins (m/z 100 and 101) with regions made on demand.
class ClassificationStoringItems : public testing::Test {
 protected:
  ClassificationStoringItems()
      : storage_(tavri::test::buildProject(dir_.file("classes.tvl"), {100, 101},
                                           std::vector<std::vector<float>>(6, {1, 2}))) {}

  // Adds a region under the root with the given spots and an empty polygon set. The counter gives
  // each one its own name, R1, R2 and so on, within a test.
  std::shared_ptr<Region> region(const std::vector<std::uint64_t>& spots) {
    return storage_->addRegion(*storage_->getRootRegion(), ObjectName("R" + std::to_string(++regions_)), spots,
                               PolygonSet());
  }

  // Declared before the storage because the project file is placed in it during construction;
  // members are destroyed in reverse, so the fixture lets go of the storage before the directory.
  TempDir dir_;
  std::shared_ptr<IStorage> storage_;
  int regions_ = 0;
};

// Feeds a ClassifierWriter with fixed results instead of running a classification first. Labels
// and scores are therefore free inputs and need not agree with each other or with the classifier.
struct ClassifierWriterRun {
  ClassifierWriterRun(const std::shared_ptr<IStorage>& storage, const std::shared_ptr<IClassifier>& classifier,
                      const Regions& regions) {
    connectPorts(item.componentAnalysisOutput_, analysis);
    connectPorts(item.labelsObjectOutput_, labels);
    connectPorts(item.createdObjectsOutput_, created);
    // Three classes by four spots. Only the cell of class 2 and the last spot differs from 0.5,
    // which makes a swapped or shifted matrix visible when it is read back.
    ClassificationScores scores(3, 4, 0.5);
    scores(2, 3) = 7;
    setInputValue(classifier, item.classifierInput_);
    setInputValue(std::string("Run"), item.saveNameInput_);
    // Spots and labels go together by position: spot 1 gets label 2, spot 2 label 0, spots 4 and 5
    // label 1. Spots 0 and 3 are left out.
    setInputValue(SpotList({1, 2, 4, 5}), item.spotsInput_);
    setInputValue(Indices{2, 0, 1, 1}, item.labelsInput_);
    // The positions are the centres of the two intervals set below: (100 + 100.5) / 2 = 100.25 and
    // (101 + 101.5) / 2 = 101.25.
    setInputValue(classificationItemsVec({100.25, 101.25}), item.massPositionsInput_);
    setInputValue(scores, item.scoresInput_);
    setInputValue(MzRange::Range{{100, 100.5}, {101, 101.5}}, item.intervalsInput_);
    setInputValue(storage, item.storageInput_);
    setInputValue(regions, item.regionsInput_);
    setInputValue(std::shared_ptr<Normalization>(), item.normalizationInput_);
    setInputValue(IntervalProcessingMode::MEAN, item.intervalProcessingModeInput_);
    item.run(log);
  }
  ClassifierWriter item;
  InputPort<std::shared_ptr<ms::ComponentAnalysis>> analysis;
  InputPort<std::shared_ptr<Labels>> labels;
  InputPort<Objects> created;
  RecordingCallback log;
};

TEST_F(ClassificationStoringItems, WriterStoresLabelsAndTheProjection) {
  // The braces evaluate their calls from left to right, so the regions are created in list order.
  const Regions regions{region({1, 2}), region({4}), region({5})};
  const auto lda = classificationItemsLda();
  ClassifierWriterRun run(storage_, lda, regions);
  ASSERT_TRUE(run.labels.hasValue() && run.analysis.hasValue() && run.created.hasValue());
  const auto labels = *run.labels.get();
  const auto analysis = *run.analysis.get();
  // The order counts: labels first, then the analysis.
  EXPECT_EQ(*run.created.get(), (Objects{labels, analysis}));
  EXPECT_EQ(labels->getName().toString(), "Run-Labels");
  // The labels are loaded before single spots are queried.
  labels->load();
  EXPECT_EQ(labels->getLabel(1), 2U);
  EXPECT_EQ(labels->getLabel(5), 1U);
  // Spot 0 was not among the classified spots, so it must read as unlabelled and not as class 0.
  EXPECT_EQ(labels->getLabel(0), Labels::kNoLabel);
  EXPECT_EQ(analysis->getName().toString(), "Run-Component Analysis");
  EXPECT_EQ(analysis->getType(), "LDA");
  for (const auto& object : std::vector<std::shared_ptr<StorageObject>>{labels, analysis}) {
    // Each stored object refers to the output regions by id, numbered by their position in the
    // input list.
    EXPECT_EQ(object->getMetaValue("Output/0"), regions[0]->getId());
    EXPECT_EQ(object->getMetaValue("Output/1"), regions[1]->getId());
    EXPECT_EQ(object->getMetaValue("Output/2"), regions[2]->getId());
  }
  // Mind the names: the base vectors of the analysis are the coefficients of the classifier, while
  // its own coefficients are the scores handed to the writer.
  EXPECT_EQ(classificationItemsCells(analysis->getBaseVectors()), classificationItemsCells(lda->getCoefficients()));
  EXPECT_EQ(analysis->getCoefficients()(2, 3), 7.0);
  EXPECT_EQ(analysis->getScalingOffset(), (std::vector<double>{1, 1}));
  EXPECT_EQ(analysis->getScalingQuotient(), (std::vector<double>{2, 2}));
  // The mode MEAN that was set on the input is expected back as the number 1.
  EXPECT_EQ(analysis->getIntervalProcessingMode(), 1);
  EXPECT_EQ(analysis->getSpots(), SpotList({1, 2, 4, 5}));
  EXPECT_EQ(analysis->getRanges().size(), 2U);
  std::vector<double> positions;
  analysis->getSamplePositions()->getPositions(positions);
  EXPECT_EQ(positions, (std::vector<double>{100.25, 101.25}));
  EXPECT_EQ(analysis->getSamplePositions()->getName().toString(), "SamplePositions of Run");
  EXPECT_EQ(run.log.events_, (std::vector<std::string>{"status 0/0 Storing Labels", "finished"}));
}

// An SVM also gets a component analysis, under its own type. Only the classifier that is neither
// LDA nor SVM leaves the labels as the single created object.
TEST_F(ClassificationStoringItems, WriterStoresOnlyLabelsForOtherClassifiers) {
  ClassifierWriterRun svm(storage_, classificationItemsSvm(), {region({1})});
  ASSERT_TRUE(svm.analysis.hasValue());
  EXPECT_EQ((*svm.analysis.get())->getType(), "SVM");

  // This run uses the same storage and the same save name as the one before, and must still
  // deliver its labels.
  ClassifierWriterRun other(storage_, std::make_shared<ClassificationItemsClassOne>(), {region({2})});
  EXPECT_FALSE(other.analysis.hasValue());
  ASSERT_TRUE(other.created.hasValue());
  EXPECT_EQ(*other.created.get(), Objects{*other.labels.get()});
}

// Wires a ValidationCore and runs it on construction. The position of a group in the outer list is
// the label its spots are expected to have.
struct ValidationCoreRun {
  ValidationCoreRun(const std::shared_ptr<Labels>& labels, const std::vector<Regions>& groups) {
    connectPorts(item.testedOutput_, tested);
    connectPorts(item.correctOutput_, correct);
    setInputValue(labels, item.labelsInput_);
    setInputValue(groups, item.validationSetInput_);
    item.run(log);
  }
  ValidationCore item;
  InputPort<unsigned long long> tested;
  InputPort<unsigned long long> correct;
  RecordingCallback log;
};

TEST_F(ClassificationStoringItems, ValidationCountsTestedAndCorrectSpots) {
  // Spots 0 to 4 are labelled 0, 0, 0, 1, 1; spot 5 has no label: tested and wrong.
  const auto labels = storage_->addLabels(ObjectName("L"), {0, 0, 0, 1, 1}, {0, 1, 2, 3, 4});
  // Group 0 covers spots 0 to 3 and gets three of four right, as spot 3 is labelled 1. Group 1
  // covers spots 3 and 5 and gets one of two. Spot 3 counts in both groups, giving 6 tested and 4
  // correct.
  ValidationCoreRun run(labels, {{region({0, 1}), region({2, 3})}, {region({3, 5})}});
  EXPECT_EQ(*run.tested.get(), 6U);
  EXPECT_EQ(*run.correct.get(), 4U);

  // Group 0 holds four spots, three labelled 0; group 1 three (spot 4 in two regions), all 1.

  ValidationCoreRun seven(labels, {{region({0, 1, 2, 3})}, {region({3, 4}), region({4})}});
  EXPECT_EQ(*seven.tested.get(), 7U);
  EXPECT_EQ(*seven.correct.get(), 6U);
  // The accuracy is 6 / 7 in percent with six decimals. The results arrive as status lines between
  // the start and the end.
  EXPECT_EQ(seven.log.events_,
            (std::vector<std::string>{"status 0/0 Running validation", "status 2/2 Validation results",
                                      "status 2/2 Tested: 7 Spectra", "status 2/2 Correctly classified: 6 Spectra",
                                      "status 2/2 Accuracy: 85.714286%", "finished"}));
}

TEST_F(ClassificationStoringItems, ValidationWithoutSpotsIsRefused) {
  const auto labels = storage_->addLabels(ObjectName("L"), {0}, {0});
  // There are two groups but no region in either, so no spot is tested and an accuracy would mean
  // dividing by zero. An error is expected instead of counts of 0.
  ValidationCoreRun run(labels, std::vector<Regions>{Regions(), Regions()});
  EXPECT_FALSE(run.tested.hasValue() || run.correct.hasValue());
  EXPECT_EQ(run.log.errors_, std::vector<std::string>{"The validation regions contain no spectra"});
  EXPECT_EQ(run.log.finished_, 0);
}

}  // namespace
}  // namespace tavri::ms::pipeline
