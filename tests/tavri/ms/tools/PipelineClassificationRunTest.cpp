#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tavri/math/classification/LDATrainer.h"
#include "tavri/math/classification/RandomSeed.h"
#include "tavri/math/classification/SvmTrainer.h"
#include "tavri/math/scaling/UnitVarianceScaling.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/Labels.h"
#include "tavri/ms/LdaModel.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/Quantity.h"
#include "tavri/ms/StorageObject.h"
#include "tavri/ms/SvmModel.h"
#include "tavri/ms/tools/PipelineClassification.h"
#include "tests/support/RecordingCallback.h"
#include "tests/tavri/ms/pipeline/CompositeTestProject.h"
#include "tests/tavri/ms/pipeline/PipelineTestItems.h"

namespace tavri::ms::tools {
namespace {

using tavri::test::RecordingCallback;
using RunGroups = PipelineClassification::Groups;
using RunRegions = PipelineClassification::Regions;

struct PipelineClassificationSetup {
  RunGroups training;
  RunGroups validation;
  RunRegions classification;
  std::int32_t method = 2;
  MzRange::Range intervals = tavri::test::halvesPeakIntervals();
  std::shared_ptr<math::classification::ITrainer> trainer = std::make_shared<math::classification::LDATrainer>();
  std::shared_ptr<math::scaling::IScaling> scaling = std::make_shared<math::scaling::UnitVarianceScaling>();
};

// The two-halves project: Left is class 0, Right class 1; LDA with 5-fold cross-validation on
// the two peak intervals unless a test says otherwise.
class PipelineClassificationRun : public testing::Test {
protected:
  PipelineClassificationRun() {
    setup_.training = {{project_.left}, {project_.right}};
    setup_.validation = {{project_.left}, {project_.right}};
    setup_.classification = {project_.left, project_.right};
  }

  bool run(RecordingCallback& log) {
    tool_ = std::make_unique<PipelineClassification>(
        project_.storage, project_.normalization, setup_.method, setup_.intervals, setup_.training, setup_.validation,
        setup_.classification, setup_.trainer, 2, 5.0, Quantity(0.5, QuantityUnit::DALTON),
        pipeline::IntervalProcessingMode::MAXIMUM, 10, setup_.scaling, "Run");
    MetaInformation information;
    information.setValue("Tool/Name", "Classification pipeline");
    information.setValue("NameOfClass0", "Left");
    information.setValue("NameOfClass1", "Right");
    tool_->setMetaInformation(information);
    return tool_->run(log);
  }

  std::vector<std::string> createdNames() const {
    std::vector<std::string> names;
    for (const auto& object : tool_->getCreatedObjects()) names.push_back(object->getName().toString());
    return names;
  }

  std::shared_ptr<StorageObject> created(const std::string& name) const {
    for (const auto& object : tool_->getCreatedObjects()) {
      if (object->getName().toString() == name) return object;
    }
    return nullptr;
  }

  static std::vector<std::string> texts(const RecordingCallback& log, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& event : log.events_) {
      if (event.rfind(prefix, 0) == 0) found.push_back(event);
    }
    return found;
  }

  tavri::test::HalvesProject project_;
  PipelineClassificationSetup setup_;
  std::unique_ptr<PipelineClassification> tool_;
};

struct PipelineClassificationCheckCase {
  const char* name;
  std::size_t trainingGroups;
  std::size_t validationGroups;
  bool scaling;
  const char* error;
};

class PipelineClassificationChecks : public PipelineClassificationRun,
                                     public testing::WithParamInterface<PipelineClassificationCheckCase> {};

TEST_P(PipelineClassificationChecks, RefuseInOrderBeforeAnything) {
  const PipelineClassificationCheckCase& c = GetParam();
  setup_.training.resize(c.trainingGroups, {project_.left});
  setup_.validation.resize(c.validationGroups, {project_.left});
  if (!c.scaling) setup_.scaling = nullptr;
  RecordingCallback log;
  EXPECT_FALSE(run(log));
  EXPECT_THAT(log.errors_, testing::ElementsAre(c.error));
  EXPECT_THAT(log.statuses_, testing::IsEmpty());
  EXPECT_EQ(project_.resultCount(), 0U);
  EXPECT_TRUE(tool_->getCreatedObjects().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PipelineClassificationChecks,
    testing::Values(
        PipelineClassificationCheckCase{"oneTrainingGroup", 1, 1, true, "Specify at least two training groups"},
        PipelineClassificationCheckCase{"allWrong", 1, 3, false, "Specify at least two training groups"},
        PipelineClassificationCheckCase{"fewerValidationGroups", 2, 1, true,
                                        "Specify for each trainig group one validation group"},
        PipelineClassificationCheckCase{"validationGroupsAndScaling", 3, 2, false,
                                        "Specify for each trainig group one validation group"},
        PipelineClassificationCheckCase{"noScaling", 2, 2, false, "Scaling is a nullptr"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PipelineClassificationRun, TrainsValidatesAndClassifiesTheHalves) {
  math::classification::RandomSeed::Fixed seed(11);
  RecordingCallback log;
  ASSERT_TRUE(run(log));
  EXPECT_THAT(log.errors_, testing::IsEmpty());
  EXPECT_EQ(log.events_.back(), "finished");
  EXPECT_EQ(log.finished_, 1);
  EXPECT_EQ(texts(log, "status 0/5 "), std::vector<std::string>{"status 0/5 Find Peaks"});
  EXPECT_THAT(log.events_, testing::IsSupersetOf({"status 1/5 Training...", "status 2/5 Validation...",
                                                  "status 3/5 Classification...", "status 2/5 Accuracy: 100.000000%"}));
  EXPECT_EQ(createdNames(),
            (std::vector<std::string>{"Run-Training-Labels", "Run-Training-Component Analysis", "Run-Training-Model",
                                      "Run-Validation-Labels", "Run-Validation-Component Analysis",
                                      "Run-Classification-Labels", "Run-Classification-Component Analysis"}));
  const auto model = created("Run-Training-Model");
  ASSERT_NE(std::dynamic_pointer_cast<LdaModel>(model), nullptr);
  EXPECT_EQ(model->getMetaValue("Tool/Parameters/Cross Validation Mode"), "5.000000-Fold");
  EXPECT_EQ(model->getMetaValue("Tool/Parameters/Cross Validation Accuracy"), "1.000000");
  for (const auto& object : tool_->getCreatedObjects()) {
    EXPECT_EQ(object->getMetaValue("Tool/Name"), "Classification pipeline") << object->getName().toString();
  }

  const auto labels = std::dynamic_pointer_cast<Labels>(created("Run-Classification-Labels"));
  ASSERT_NE(labels, nullptr);
  labels->load();
  for (std::uint64_t spot = 0; spot < tavri::test::kHalvesSpots; ++spot) {
    EXPECT_EQ(labels->getLabel(spot), tavri::test::isLeftHalf(spot) ? 0U : 1U) << "spot " << spot;
  }
  // Every result is in the project: seven objects, the mass axes aside.
  EXPECT_EQ(project_.resultCount(), 7U);
}

TEST_F(PipelineClassificationRun, DiscriminativeTrainingPeaksComeFirst) {
  math::classification::RandomSeed::Fixed seed(11);
  setup_.method = 1;
  setup_.intervals.clear();
  setup_.trainer = std::make_shared<math::classification::SvmTrainer>();
  RecordingCallback log;
  ASSERT_TRUE(run(log));
  EXPECT_THAT(log.errors_, testing::IsEmpty());
  EXPECT_EQ(createdNames(),
            (std::vector<std::string>{"Run-Training-Peaks discriminative [Left]", "Run-Training-Peaks",
                                      "Run-Training-Labels", "Run-Training-Component Analysis", "Run-Training-Model",
                                      "Run-Validation-Labels", "Run-Validation-Component Analysis",
                                      "Run-Classification-Labels", "Run-Classification-Component Analysis"}));
  // Left's mean spectrum peaks at m/z 102 only, where it is told from Right: one bin, widened
  // to the interval width.
  const auto model = std::dynamic_pointer_cast<SvmModel>(created("Run-Training-Model"));
  ASSERT_NE(model, nullptr);
  const MzRange::Range ranges = project_.storage->getRanges(*model);
  ASSERT_EQ(ranges.size(), 1U);
  EXPECT_DOUBLE_EQ(ranges[0].lower(), 101.75);
  EXPECT_DOUBLE_EQ(ranges[0].upper(), 102.25);
  EXPECT_THAT(log.statuses_, testing::Contains("Accuracy: 100.000000%"));
}

struct PipelineClassificationLdaSizeCase {
  const char* name;
  std::size_t intervals;
  bool refused;
};

class PipelineClassificationLdaSize : public PipelineClassificationRun,
                                      public testing::WithParamInterface<PipelineClassificationLdaSizeCase> {};

TEST_P(PipelineClassificationLdaSize, NeedsAsManyDistinctSpotsAsIntervals) {
  // Spot 8 lies in both groups: four distinct spots.
  setup_.training = {{project_.region("A", {0, 1, 8})}, {project_.region("B", {4, 8})}};
  setup_.intervals.clear();
  for (std::size_t i = 0; i < GetParam().intervals; ++i) {
    const double mz = 100.0 + static_cast<double>(i);
    setup_.intervals.emplace_back(mz - 0.1, mz + 0.1);
  }
  RecordingCallback log;
  const std::string text = "The LDA training needs more spectra (4 selected) than m/z intervals (5 selected)";
  if (GetParam().refused) {
    EXPECT_FALSE(run(log));
    EXPECT_THAT(log.errors_, testing::ElementsAre(text));
    EXPECT_THAT(log.statuses_, testing::ElementsAre("Find Peaks"));
    EXPECT_EQ(project_.resultCount(), 0U);
    return;
  }
  // Four observations of four features may be too few for the trainer itself; the size check
  // lets them through to the training.
  try {
    run(log);
  } catch (const std::exception&) {
  }
  EXPECT_THAT(log.errors_, testing::Not(testing::Contains(testing::HasSubstr("The LDA training needs"))));
  EXPECT_THAT(log.statuses_, testing::Contains("Training..."));
}

INSTANTIATE_TEST_SUITE_P(Cases, PipelineClassificationLdaSize,
                         testing::Values(PipelineClassificationLdaSizeCase{"asManyAsSpots", 4, false},
                                         PipelineClassificationLdaSizeCase{"oneMore", 5, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PipelineClassificationEmptyCase {
  const char* name;
  std::int32_t method;
  std::vector<std::string> errors;
};

class PipelineClassificationNoIntervals : public PipelineClassificationRun,
                                          public testing::WithParamInterface<PipelineClassificationEmptyCase> {};

TEST_P(PipelineClassificationNoIntervals, WarnThatThePeakListIsEmpty) {
  setup_.method = GetParam().method;
  setup_.intervals.clear();
  RecordingCallback log;
  EXPECT_FALSE(run(log));
  EXPECT_THAT(log.warnings_, testing::ElementsAre("The resulting peaklist for the training is empty"));
  EXPECT_EQ(log.errors_, GetParam().errors);
  EXPECT_THAT(log.statuses_, testing::ElementsAre("Find Peaks"));
  EXPECT_EQ(project_.resultCount(), 0U);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PipelineClassificationNoIntervals,
    testing::Values(PipelineClassificationEmptyCase{"noGivenIntervals", 2, {}},
                    PipelineClassificationEmptyCase{"unknownMethod", 3, {"Unknown Find-Peak method."}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PipelineClassificationRun, AnEmptyFirstValidationGroupSkipsValidation) {
  setup_.validation = {{}, {project_.right}};
  RecordingCallback log;
  ASSERT_TRUE(run(log));
  EXPECT_THAT(log.events_, testing::Contains("status 2/5 Skip validation"));
  EXPECT_THAT(log.statuses_, testing::Not(testing::Contains("Validation...")));
  EXPECT_EQ(created("Run-Validation-Labels"), nullptr);
  EXPECT_NE(created("Run-Classification-Labels"), nullptr);
}

TEST_F(PipelineClassificationRun, NoClassificationRegionsSkipClassification) {
  setup_.classification.clear();
  RecordingCallback log;
  ASSERT_TRUE(run(log));
  EXPECT_THAT(log.events_, testing::Contains("status 3/5 Skip classification... "));
  EXPECT_EQ(createdNames().back(), "Run-Validation-Component Analysis");
}

TEST_F(PipelineClassificationRun, AFailureAfterTrainingKeepsTheTrainingResults) {
  // A validation region without spots leaves nothing to classify.
  setup_.validation = {{project_.region("Empty", {})}, {}};
  RecordingCallback log;
  EXPECT_FALSE(run(log));
  EXPECT_THAT(log.errors_, testing::ElementsAre("There are no spectra to classify"));
  EXPECT_EQ(createdNames(),
            (std::vector<std::string>{"Run-Training-Labels", "Run-Training-Component Analysis", "Run-Training-Model"}));
  EXPECT_EQ(project_.resultCount(), 3U);
  EXPECT_EQ(log.finished_, 0);
}

TEST_F(PipelineClassificationRun, CancellingTheTrainingStoresNothing) {
  RecordingCallback log;
  log.cancelFromProgress(1);  // stops the run at its first progress report
  EXPECT_FALSE(run(log));
  EXPECT_THAT(log.errors_, testing::IsEmpty());
  EXPECT_TRUE(tool_->getCreatedObjects().empty());
  EXPECT_EQ(project_.resultCount(), 0U);
}

}  // namespace
}  // namespace tavri::ms::tools
