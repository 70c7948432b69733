/*
 * Checks that a trained LDA or SVM classifier survives a round trip through a project. write()
 * stores the math model with its scaling, intervals and component analysis, and read() rebuilds a
 * classifier from the stored object. The tests then compare scores, projection mode, interval
 * processing mode and target normalization with what went in. The fixture owns one temporary
 * project, so objects stored by one call stay available to later calls in the same test. Both
 * helpers append to logs that live as long as the fixture.
 */
#include <boost/numeric/interval.hpp>
#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tavri/math/classification/BinarySvmModel.h"
#include "tavri/math/classification/LDAClassifier.h"
#include "tavri/math/classification/LDAModel.h"
#include "tavri/math/classification/SvmClassifier.h"
#include "tavri/math/classification/SvmModel.h"
#include "tavri/math/scaling/AbstractScaling.h"
#include "tavri/ms/BinarySvmModel.h"
#include "tavri/ms/ComponentAnalysis.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/LDAComponentAnalysis.h"
#include "tavri/ms/Labels.h"
#include "tavri/ms/LdaModel.h"
#include "tavri/ms/NMF.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/PCA.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/StorageMatrix.h"
#include "tavri/ms/SvmModel.h"
#include "tavri/ms/pipeline/ModelReader.h"
#include "tavri/ms/pipeline/ModelWriter.h"
#include "tavri/ms/pipeline/connectPorts.h"
#include "tavri/ms/pipeline/setInputValue.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/pipeline/PipelineTestItems.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace tavri::ms::pipeline {
namespace {

using math::classification::AbstractClassificationModel;
using math::classification::IClassifier;
using math::scaling::AbstractScaling;
using math::scaling::IScaling;
using tavri::test::RecordingCallback;
using tavri::test::TempDir;
using Objects = std::vector<std::shared_ptr<StorageObject>>;
using ModelItemsSample = boost::numeric::ublas::vector<double>;

// The result gets its full size up front because std::copy writes through out.begin() and does not
// grow the vector.
ModelItemsSample modelItemsVec(const std::vector<double>& values) {
  ModelItemsSample out(values.size());
  std::copy(values.begin(), values.end(), out.begin());
  return out;
}

// Filling by element lets the literals be written row by row, whatever order the matrix uses
// inside. With 2 columns, element (1, 0) comes from rowMajor[2]. The list must hold at least rows
// * columns values, since the index is not checked.
StorageMatrix modelItemsMatrix(std::size_t rows, std::size_t columns, const std::vector<double>& rowMajor) {
  StorageMatrix out(rows, columns);
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < columns; ++c) out(r, c) = rowMajor[r * columns + c];
  }
  return out;
}

// Three spectra over three bins, a normalization with target 1000, and the component analysis
// a classifier writer would have made for a two-class model over two intervals.
class ClassifierModelItems : public testing::Test {
 protected:
  // Members are initialized in their order of declaration, not in the order of this list. The
  // directory must exist before the project file is made in it, and the storage before a
  // normalization is added to it, so keep the declarations in that order.
  ClassifierModelItems()
      : storage_(
            tavri::test::buildProject(dir_.file("models.tvl"), {100, 101, 102}, {{1, 2, 3}, {3, 2, 1}, {2, 2, 2}})),
        normalization_(storage_->addNormalization(ObjectName("TIC"), {1, 2, 3}, 1000)),
        scaling_(std::make_shared<AbstractScaling>(modelItemsVec({1, 2}), modelItemsVec({2, 4}))) {}

  std::shared_ptr<SamplePositions> axis() { return storage_->getSpectraGroups()->getGlobalMassAxis(); }

  // As the classifier writer stores an LDA: the base vectors are the classes' coefficient rows of
  // ldaModel as columns (features x classes), the scores one row per class.
  std::shared_ptr<ms::ComponentAnalysis> scoresAnalysis(const std::shared_ptr<Normalization>& normalization,
                                                    std::int32_t mode) {
    // The first list is read by rows, so column 0 is (1, -1) and column 1 is (0.5, 2): the two
    // coefficient rows of ldaModel. The pairs {1, 2} and {2, 4} repeat the two vectors of
    // scaling_. Change these places together, or the analysis no longer describes the trained
    // model.
    return storage_->addLdaComponentAnalysis(*axis(), ObjectName("Scores"), modelItemsMatrix(2, 2, {1, 0.5, -1, 2}),
                                             modelItemsMatrix(2, 3, {1, 2, 3, 4, 5, 6}), intervals_, {1, 2}, {2, 4},
                                             {0, 1, 2}, normalization, mode, 0);
  }
  // Constant matrices are enough here and in nmf(), because the tests look at the kind of
  // projection and not at its numbers.
  std::shared_ptr<ms::ComponentAnalysis> pca() {
    return storage_->addPca(*axis(), ObjectName("PCA"), StorageMatrix(3, 1, 1.0), StorageMatrix(1, 3, 0.0), {}, {1},
                            {0, 0, 0}, {}, {}, {0, 1, 2}, nullptr, 0, 0);
  }
  std::shared_ptr<ms::ComponentAnalysis> nmf() {
    return storage_->addNmf(*axis(), ObjectName("NMF"), StorageMatrix(3, 1, 1.0), StorageMatrix(1, 3, 0.0), {}, {}, {},
                            {0, 1, 2}, nullptr, 0, 0);
  }

  static math::classification::LDAModel ldaModel(const std::shared_ptr<IScaling>& scaling) {
    // Two classes over two features: class 0 scores x0 - x1 + 0.5, class 1 0.5 x0 + 2 x1 - 1.
    return math::classification::LDAModel(modelItemsVec({0.5, -1}), modelItemsMatrix(2, 2, {1, -1, 0.5, 2}), scaling);
  }
  // The three binary models differ in their numbers, so a mix-up between groups can show in the
  // result. Group 2, for example, gets the vector (3, -0.5), the matrix rows (2, 1) and (0, 3),
  // and 0.5 + 2 = 2.5, which comes back as its gamma.
  static math::classification::SvmModel svmModel(const std::shared_ptr<IScaling>& scaling) {
    std::vector<math::classification::BinarySvmModel> binaries;
    for (std::uint64_t group = 0; group < 3; ++group) {
      const double g = static_cast<double>(group);
      binaries.emplace_back(modelItemsVec({1.0 + g, -0.5}), StorageMatrix(modelItemsMatrix(2, 2, {g, 1, 0, g + 1})),
                            0.1 * g, 0.5 + g, group);
    }
    return math::classification::SvmModel({0, 1, 2}, binaries, scaling);
  }

  // Runs a writer over the inputs; the stored model object, or null.
  std::shared_ptr<StorageObject> write(const std::shared_ptr<AbstractClassificationModel>& model,
                                       const std::shared_ptr<ms::ComponentAnalysis>& analysis,
                                       const std::shared_ptr<ms::ComponentAnalysis>& projection = nullptr) {
    // The outputs are connected before the run, so that what the writer delivers can be read from
    // the two local ports afterwards.
    ModelWriter writer;
    InputPort<Objects> created;
    InputPort<std::shared_ptr<StorageObject>> stored;
    connectPorts(writer.createdObjectsOutput_, created);
    connectPorts(writer.modelObjectOutput_, stored);
    setInputValue(std::string("Run"), writer.saveNameInput_);
    setInputValue(model, writer.modelInput_);
    setInputValue(std::shared_ptr<IScaling>(scaling_), writer.scalingInput_);
    setInputValue(intervals_, writer.intervalsInput_);
    setInputValue(analysis, writer.componentAnalysisInput_);
    // Without a projection the port stays unset instead of receiving a null pointer, so the writer
    // is also run with this input missing.
    if (projection) setInputValue(projection, writer.projectionInput_);
    setInputValue(storage_, writer.storageInput_);
    writer.run(writeLog_);
    // Returning here leaves created_ untouched, so after a write that delivers no model it still
    // holds the list of the previous one.
    if (!stored.hasValue()) return nullptr;
    created_ = *created.get();
    return *stored.get();
  }

  // The outputs of a reader run.
  struct Read {
    // The outer pointer tells whether the port received a value, and the inner one is that value.
    // An LDA without a projection gives a set outer pointer around a null one, while an SVM
    // without a projection gives a null outer pointer.
    std::shared_ptr<std::shared_ptr<ms::ComponentAnalysis>> projection;
    std::shared_ptr<std::shared_ptr<IClassifier>> classifier;
    std::shared_ptr<MzRange::Range> intervals;
    std::shared_ptr<double> target;
    std::shared_ptr<std::shared_ptr<Normalization>> normalization;
    std::shared_ptr<ProjectionSpectraIteratorProxy::Mode> projectionMode;
    std::shared_ptr<IntervalProcessingMode> mode;
  };
  // Copies the value out, because the ports in read() are gone once it returns. An empty port
  // gives null and is not dereferenced.
  template <typename T>
  static std::shared_ptr<T> held(const InputPort<T>& port) {
    return port.hasValue() ? std::make_shared<T>(*port.get()) : nullptr;
  }
  // An exception from the reader passes through to the test, which the parsing test relies on. An
  // object that is no model throws nothing and leaves the ports empty, so the fields come back
  // null.
  Read read(const std::shared_ptr<StorageObject>& object) {
    ModelReader reader;
    InputPort<std::shared_ptr<ms::ComponentAnalysis>> projection;
    InputPort<std::shared_ptr<IClassifier>> classifier;
    InputPort<MzRange::Range> intervals;
    InputPort<double> target;
    InputPort<std::shared_ptr<Normalization>> normalization;
    InputPort<ProjectionSpectraIteratorProxy::Mode> projectionMode;
    InputPort<IntervalProcessingMode> mode;
    connectPorts(reader.projectionOutput_, projection);
    connectPorts(reader.classifierOutput_, classifier);
    connectPorts(reader.intervalsOutput_, intervals);
    connectPorts(reader.targetNormalizationOutput_, target);
    connectPorts(reader.normalizationOutput_, normalization);
    connectPorts(reader.projectionModeOutput_, projectionMode);
    connectPorts(reader.intervalProcessingModeOutput_, mode);
    setInputValue(object, reader.modelObjectInput_);
    reader.run(readLog_);
    // The values are matched to the fields of Read by position, so this list must follow the order
    // of the declarations there.
    return {held(projection),    held(classifier),     held(intervals), held(target),
            held(normalization), held(projectionMode), held(mode)};
  }

  // Declared first and so destroyed last, after the fixture has let go of the project whose file
  // lies in this directory.
  TempDir dir_;
  std::shared_ptr<IStorage> storage_;
  std::shared_ptr<Normalization> normalization_;
  std::shared_ptr<IScaling> scaling_;
  // Bins 100 and 102 fall into the two intervals and bin 101 into neither. Two intervals mean two
  // features, which is the width of the models and samples used here.
  MzRange::Range intervals_{{99.5, 100.5}, {101.5, 102.5}};
  Objects created_;
  RecordingCallback writeLog_;
  RecordingCallback readLog_;
};

// The round trip with the optional parts present: a normalization, a PCA projection and processing
// mode 1, which comes back as MEAN.
TEST_F(ClassifierModelItems, LdaModelClassifiesAfterReadingAsWhenTrained) {
  const auto trained = std::make_shared<math::classification::LDAModel>(ldaModel(scaling_));
  const auto stored = write(trained, scoresAnalysis(normalization_, 1), pca());
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->getName().toString(), "Run-Model");
  // The list names the model alone. The analysis and the projection were added by the test itself
  // before the writer ran, so they are not among the created objects.
  EXPECT_EQ(created_, Objects{stored});
  EXPECT_EQ(writeLog_.statuses_, (std::vector<std::string>{"Storing Model", "Storing LDA Model"}));
  EXPECT_EQ(writeLog_.finished_, 1);
  EXPECT_EQ(stored->getMetaValue("TargetNormValue"), "1000.000000");

  const Read out = read(stored);
  EXPECT_EQ(readLog_.statuses_,
            (std::vector<std::string>{"Reading model", "Identified LDA Model", "Model has PCA projection"}));
  EXPECT_EQ(readLog_.finished_, 1);
  // This check is fatal because the lines below dereference these pointers.
  ASSERT_TRUE(out.classifier && out.projection && out.intervals && out.target && out.normalization &&
              out.projectionMode && out.mode);
  EXPECT_EQ((*out.projection)->getType(), "PCA");
  EXPECT_EQ(*out.projectionMode, ProjectionSpectraIteratorProxy::Mode::SCALED);
  EXPECT_EQ(*out.mode, IntervalProcessingMode::MEAN);
  EXPECT_EQ(*out.target, 1000.0);
  EXPECT_EQ((*out.normalization)->getId(), normalization_->getId());
  EXPECT_EQ(out.intervals->size(), 2U);
  // The stored coefficients are the transposed base vectors of the analysis, which here equal the
  // model's own, and the scaling is the learnt one: the scores come back exactly.
  const math::classification::LDAClassifier original(*trained);
  // A cast to a reference throws std::bad_cast if the reader built another kind of classifier, so
  // a wrong type ends the test here instead of giving a null pointer.
  const auto& rebuilt = dynamic_cast<const math::classification::LDAClassifier&>(**out.classifier);
  for (const ModelItemsSample& sample : {modelItemsVec({3, 10}), modelItemsVec({-1, 0.25}), modelItemsVec({7, 2})}) {
    const ModelItemsSample expected = original.getScores(sample);
    const ModelItemsSample actual = rebuilt.getScores(sample);
    // Compared element by element with no tolerance, so even a rounding difference in a stored
    // coefficient that reaches a score fails the test.
    EXPECT_EQ(std::vector<double>(actual.begin(), actual.end()), std::vector<double>(expected.begin(), expected.end()));
  }
}

// NMF gives UNSCALED and a missing projection gives NONE; SCALED for PCA is covered by the test
// above. Processing mode 0 comes back as MAXIMUM.
TEST_F(ClassifierModelItems, ProjectionKindGivesTheProjectionMode) {
  const auto trained = std::make_shared<math::classification::LDAModel>(ldaModel(scaling_));
  const Read withNmf = read(write(trained, scoresAnalysis(nullptr, 0), nmf()));
  ASSERT_TRUE(withNmf.projectionMode && withNmf.mode && withNmf.target);
  EXPECT_EQ(*withNmf.projectionMode, ProjectionSpectraIteratorProxy::Mode::UNSCALED);
  EXPECT_EQ(*withNmf.mode, IntervalProcessingMode::MAXIMUM);
  // Trained without normalization: no target entry, read as exactly 1.
  EXPECT_EQ(*withNmf.target, 1.0);
  EXPECT_EQ(readLog_.statuses_.back(), "Model has PCA projection");

  const auto plain = write(trained, scoresAnalysis(nullptr, 0));
  // The entry is absent, not written as 1, so the default of 1 comes from reading.
  EXPECT_FALSE(plain->hasMetaValue("TargetNormValue"));
  const Read without = read(plain);
  ASSERT_TRUE(without.projection && without.projectionMode && without.normalization);
  // The outer pointer was checked just above, so this says that the port was filled with a null
  // pointer, not that it stayed empty.
  EXPECT_EQ(*without.projection, nullptr);
  EXPECT_EQ(*without.normalization, nullptr);
  EXPECT_EQ(*without.projectionMode, ProjectionSpectraIteratorProxy::Mode::NONE);
  // The log still holds the statuses of the first read, so the last entry is the one that belongs
  // to this read.
  EXPECT_EQ(readLog_.statuses_.back(), "Model has no projection");
}

// An SVM is stored as one model object with a binary model for each of its three groups. The
// created list names the parent alone.
TEST_F(ClassifierModelItems, SvmModelKeepsItsBinaryModelsInOrder) {
  const auto trained = std::make_shared<math::classification::SvmModel>(svmModel(scaling_));
  const auto stored = write(trained, scoresAnalysis(normalization_, 0));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(writeLog_.statuses_, (std::vector<std::string>{"Storing Model", "Storing SVM Model"}));
  EXPECT_EQ(created_, Objects{stored});
  // The project lists the children in an order of its own.
  std::map<std::uint64_t, double> gammas;
  for (const auto& binary : std::dynamic_pointer_cast<SvmModel>(stored)->getBinarySvmModels()) {
    EXPECT_EQ(binary->getName().toString(), "Run-Model");
    // Keying by group makes the comparison independent of the order of the list. Two children with
    // the same group would share one entry, leaving fewer than three, and the comparison below
    // would fail.
    gammas[binary->getGroup()] = binary->getGamma();
  }
  EXPECT_EQ(gammas, (std::map<std::uint64_t, double>{{0, 0.5}, {1, 1.5}, {2, 2.5}}));

  const Read out = read(stored);
  EXPECT_EQ(readLog_.statuses_,
            (std::vector<std::string>{"Reading model", "Identified SVM Model", "Model has no projection"}));
  ASSERT_TRUE(out.classifier && out.projectionMode && out.target);
  // Here the port stays empty without a projection, whereas an LDA delivers a null pointer. The
  // projection mode is delivered as NONE in both cases.
  EXPECT_FALSE(out.projection);
  EXPECT_EQ(*out.projectionMode, ProjectionSpectraIteratorProxy::Mode::NONE);
  EXPECT_EQ(*out.target, 1000.0);
  const math::classification::SvmClassifier original(*trained);
  const auto& rebuilt = dynamic_cast<const math::classification::SvmClassifier&>(**out.classifier);
  for (const ModelItemsSample& sample : {modelItemsVec({3, 10}), modelItemsVec({-1, 0.25}), modelItemsVec({0, 1})}) {
    EXPECT_EQ(rebuilt.getScores(sample), original.getScores(sample));
  }
  // The binary models in training order: the k-th weight column belongs to the k-th group.
  const auto originalWeights = original.getWeights();
  const auto rebuiltWeights = rebuilt.getWeights();
  // Fatal, because the loop below reads columns 0 to 2.
  ASSERT_EQ(rebuiltWeights.size2(), 3U);
  for (std::size_t r = 0; r < originalWeights.size1(); ++r) {
    for (std::size_t c = 0; c < 3; ++c) EXPECT_EQ(rebuiltWeights(r, c), originalWeights(r, c));
  }
}

// The name becomes the suffix of the test's name, so it must be unique and made of letters, digits
// or underscores.
struct ModelItemsTargetCase {
  const char* name;
  double target;
  const char* text;
};

// Adding the parameter interface to the fixture lets these cases reuse write(), read() and the
// project.
class TargetNormValueText : public ClassifierModelItems, public testing::WithParamInterface<ModelItemsTargetCase> {};

// Checks both the stored text and the number read from it. Six decimals hold 0.25 exactly, but 1/3
// would become 0.333333 and read back as another double, so it is written with 17 digits as well.
TEST_P(TargetNormValueText, ReadsBackTheTargetExactly) {
  const auto normalization = storage_->addNormalization(ObjectName("N"), {1, 1, 1}, GetParam().target);
  const auto stored =
      write(std::make_shared<math::classification::LDAModel>(ldaModel(scaling_)), scoresAnalysis(normalization, 0));
  EXPECT_EQ(stored->getMetaValue("TargetNormValue"), GetParam().text);
  const Read out = read(stored);
  ASSERT_TRUE(out.target);
  EXPECT_EQ(*out.target, GetParam().target);
}

// Six decimals where they hold the value; a target they would turn into 0 keeps 17 digits.
INSTANTIATE_TEST_SUITE_P(Targets, TargetNormValueText,
                         testing::Values(ModelItemsTargetCase{"thousand", 1000, "1000.000000"},
                                         ModelItemsTargetCase{"quarter", 0.25, "0.250000"},
                                         ModelItemsTargetCase{"tiny", 0.0000004, "3.9999999999999998e-07"},
                                         ModelItemsTargetCase{"third", 1.0 / 3.0, "0.33333333333333331"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The entry is overwritten in the stored object to see what the reader accepts. Leading blanks are
// skipped and parsing stops at the first character that cannot continue the number, so this text
// gives 12.5.
TEST_F(ClassifierModelItems, TargetTextIsParsedAsADecimalNumber) {
  const auto stored =
      write(std::make_shared<math::classification::LDAModel>(ldaModel(scaling_)), scoresAnalysis(normalization_, 0));
  stored->setMetaValue("TargetNormValue", "  12.5 units");
  const Read out = read(stored);
  ASSERT_TRUE(out.target);
  EXPECT_EQ(*out.target, 12.5);

  // Text that starts with no number is an error. It does not fall back to the 1 that a missing
  // entry gives.
  stored->setMetaValue("TargetNormValue", "abc");
  EXPECT_THAT([&] { read(stored); },
              testing::ThrowsMessage<std::invalid_argument>(testing::StrEq("invalid stod argument")));
  // The largest double is about 1.8e308, so this value is a range error and is not read as
  // infinity.
  stored->setMetaValue("TargetNormValue", "1e999");
  EXPECT_THAT([&] { read(stored); },
              testing::ThrowsMessage<std::out_of_range>(testing::StrEq("stod argument out of range")));
}

// An unsupported object is reported through the callback, not thrown, and the run still ends with
// "finished". Comparing the whole event list also fixes the order of these reports.
TEST_F(ClassifierModelItems, OtherObjectsAreNoModels) {
  const auto labels = storage_->addLabels(ObjectName("Labels"), {0, 1, 0}, {0, 1, 2});
  const Read out = read(labels);
  EXPECT_EQ(readLog_.events_,
            (std::vector<std::string>{"status 0/0 Reading model", "error Unsupported Model", "finished"}));
  // One filled port is enough to fail this check, so the reader must not deliver part of a model.
  EXPECT_FALSE(out.classifier || out.projection || out.intervals || out.target || out.normalization ||
               out.projectionMode || out.mode);
}

}  // namespace
}  // namespace tavri::ms::pipeline
