/*
 * Checks how a wizard page copies chosen objects from a source project into a target project. The
 * page is given the target first, then lists the source in a tree; rows are checked there, and
 * validating the page does the copying. Objects that do not fit the target's mass axis or
 * normalisations are refused or, for plain lists, truncated after a question, so the tests queue
 * one answer for each expected box before they copy. The outcome is read from the target project,
 * from the recorded boxes and from whether the page lets the wizard go on.
 */
#include "Importer/Storage/SelectDataPage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QTreeView>
#include <boost/numeric/interval.hpp>
#include <boost/numeric/ublas/matrix.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "Storage/StorageObjectListWidget.h"
#include "tavri/ms/BinarySvmModel.h"
#include "tavri/ms/ComponentAnalysis.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/LdaModel.h"
#include "tavri/ms/MzRange.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/PCA.h"
#include "tavri/ms/PeakList.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/StorageMatrix.h"
#include "tavri/ms/SvmModel.h"
#include "tavri/ms/ThresholdMzRange.h"
#include "tavri/utils/tagging/StorageDictionary.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/ScriptedPrompts.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

using tavri::ms::MzRange;
using tavri::ms::ObjectName;
using tavri::ms::StorageMatrix;
using testing::ElementsAre;

std::vector<std::string> selectDataPageNames(const std::vector<std::shared_ptr<MzRange>>& ranges) {
  std::vector<std::string> names;
  for (const auto& range : ranges) names.push_back(range->getName().toString());
  return names;
}

/// A source project on the axis 100, 200, 300 and a target on 100 … 400, both with a "TIC"
/// normalisation; the source holds an LDA model with its PCA, an SVM model with three binary
/// models, plain lists, a peak list and threshold ranges.
class SelectDataPageTest : public testing::Test {
protected:
  SelectDataPageTest()
      : source_(tavri::test::buildProject(dir_.file("source.tvl"), {100, 200, 300}, {{1, 2, 3}, {3, 2, 1}})),
        target_(tavri::test::buildProject(dir_.file("target.tvl"), {100, 200, 300, 400}, {{1, 2, 3, 4}, {4, 3, 2, 1}})) {
    sourceTic_ = source_->addNormalization(ObjectName("TIC"), {1, 1}, 1);
    target_->addNormalization(ObjectName("TIC"), {2, 2}, 1);
    // The second normalisation of the same name makes a lookup by name ambiguous, which lets a
    // test pin down which of the two a copied model gets.
    target_->addNormalization(ObjectName("TIC"), {3, 3}, 1);
    page_.setTargetStorage(target_);
  }

  // Adds an LDA model that carries a PCA. Just "TIC" attaches a real normalisation object; another
  // name is written to the metadata alone, which is how the tests make models whose normalisation
  // cannot be matched in the target.
  std::shared_ptr<tavri::ms::LdaModel> addLda(const std::string& name, const MzRange::Range& intervals,
                                              const std::string& normalization) {
    auto positions = source_->addSamplePositions(ObjectName("axis"), {100, 200, 300});
    auto pca = source_->addPca(*positions, ObjectName(name + " PCA"), StorageMatrix(2, 2, 0.5), StorageMatrix(2, 2, 1.0),
                               intervals, {2, 1}, {0.5, 0.5}, {}, {}, {0, 1},
                               normalization == "TIC" ? sourceTic_ : nullptr, 0, 0);
    auto model = source_->addLdaModel(ObjectName(name), {1, 2}, StorageMatrix(2, 2, 0.25), StorageMatrix(), {}, {},
                                      intervals, 0, normalization == "TIC" ? sourceTic_ : nullptr, pca);
    // Removes the PCA as an object of its own once the model has been given it. The model must
    // keep its analysis all the same, since the copy is expected to have one.
    source_->removeObject(*pca);
    model->setMetaValue("Tool/Parameters/Normalization", normalization);
    // This ID belongs to the source project, so a copy has to replace it with the ID of the
    // target's normalisation.
    if (normalization == "TIC") model->setMetaValue("Tool/Input Data/NormalizationID", sourceTic_->getId());
    // Set so that a test can see that tags are not copied.
    model->setMetaValue("Tags", "1,2");
    return model;
  }
  // Adds an SVM model with three binary models in the groups 0, 1 and 2. Their beta is 0.25 times
  // the group, so 0, 0.25 and 0.5, which makes a swapped or repeated binary model show up in the
  // copy.
  std::shared_ptr<tavri::ms::SvmModel> addSvm(const std::string& name, const std::string& normalization) {
    auto model = source_->addSvmModel(ObjectName(name), {0, 1, 2}, StorageMatrix(2, 2, 0.0), StorageMatrix(), {}, {},
                                      {{150, 250}}, 1, nullptr);
    for (std::uint64_t group = 0; group < 3; ++group) {
      source_->addBinarySvmModel(*model, ObjectName("binary " + std::to_string(group)), {0.5, -0.5},
                                 StorageMatrix(2, 2, 1.0), 0.25 * group, 1.5, group);
    }
    if (!normalization.empty()) model->setMetaValue("Tool/Parameters/Normalization", normalization);
    return model;
  }

  QTreeView& view() { return *page_.findChild<QTreeView*>("objectListView"); }
  /// Checks the object rows of these names, as a click on their boxes does.
  void check(const std::vector<std::string>& names) {
    // Taken from the view and not from the storage, so rows hidden by a filter are not reached.
    // The top level holds the groups and the objects sit one level below.
    auto* model = view().model();
    for (int group = 0; group < model->rowCount(); ++group) {
      const QModelIndex parent = model->index(group, 0);
      for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        // Names are compared in all groups, so two objects that share a name are both checked. A
        // name that is not listed is passed over silently.
        if (std::find(names.begin(), names.end(), index.data().toString().toStdString()) != names.end()) {
          // The check state travels in a QVariant as a plain int, hence the cast.
          model->setData(index, int(Qt::Checked), Qt::CheckStateRole);
        }
      }
    }
  }
  /// Lists the source, checks the named objects and presses Next.
  bool copy(const std::vector<std::string>& names) {
    // Listing must come first, because the rows to check exist only after it. The result is true
    // when at least one object was copied, even if others were refused, and false keeps the wizard
    // on the page.
    page_.setStorage(source_);
    check(names);
    return page_.validatePage();
  }

  // The folder is declared before the projects and the page after them, so the page is destroyed
  // first and the files' folder last.
  tavri::test::TempDir dir_;
  std::shared_ptr<tavri::ms::IStorage> source_;
  std::shared_ptr<tavri::ms::IStorage> target_;
  std::shared_ptr<tavri::ms::Normalization> sourceTic_;
  SelectDataPage page_;
};

TEST_F(SelectDataPageTest, ListsModelsAndRangesAndNeedsACheck) {
  addLda("lda", {{150, 250}}, "TIC");
  addSvm("svm", "none");
  source_->addMzRange({{150, 160}}, ObjectName("plain"));
  page_.setStorage(source_);
  // Watches the model for as long as it lives and aborts the run on an inconsistent index or
  // signal, so the check made below is covered too.
  QAbstractItemModelTester tester(view().model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_FALSE(page_.isComplete());
  check({"plain"});
  EXPECT_TRUE(page_.isComplete());
  auto* filter = page_.findChild<QComboBox*>("filterComboBox");
  // The source has no tags or rules, which leaves the entry for no filter.
  ASSERT_EQ(filter->count(), 1);
  EXPECT_EQ(filter->currentText(), "< No Filter >");
}

TEST_F(SelectDataPageTest, AnLdaModelKeepsItsAnalysisOnlyBelowItself) {
  const auto source = addLda("lda", {{150, 250}}, "TIC");
  tavri::test::ScriptedPrompts prompts;
  ASSERT_TRUE(copy({"lda"}));
  // No answer was queued: a model that fits the target is copied without a question.
  EXPECT_TRUE(prompts.boxes().empty());
  ASSERT_EQ(target_->getLdaModels().size(), 1u);
  const auto copied = target_->getLdaModels().front();
  EXPECT_EQ(copied->getName().toString(), "lda");
  EXPECT_THAT(copied->getCoefficients(), ElementsAre(1, 2));
  // The first of the target's two "TIC" normalisations in the project's order.
  const std::string firstTic = target_->getNormalizations().front()->getId();
  // The copy points at the target's own normalisation, not at the source ID that addLda stored.
  EXPECT_EQ(copied->getMetaValue("Tool/Input Data/NormalizationID"), firstTic);
  EXPECT_EQ(copied->getMetaValue("Tool/Parameters/Normalization"), "TIC");
  EXPECT_EQ(copied->getMetaValue("Copied from storage"), source_->getFileName());
  EXPECT_EQ(copied->getMetaValue("Copied from ID"), source->getId());
  // The date stays that of the original model and is not set to the time of copying.
  EXPECT_EQ(copied->getMetaValue("Date"), source->getMetaValue("Date"));
  EXPECT_FALSE(copied->hasMetaValue("Tags"));
  // The analysis is reachable through the copied model but must not appear among the target's own
  // analyses, just as it was removed from the source's list.
  EXPECT_TRUE(target_->getComponentAnalyses().empty());
  const auto analysis = copied->getComponentAnalysis();
  ASSERT_TRUE(analysis);
  EXPECT_EQ(analysis->getType(), "PCA");
  EXPECT_THAT(analysis->getLatent(), ElementsAre(2, 1));
  ASSERT_TRUE(analysis->getNormalization());
  EXPECT_EQ(analysis->getNormalization()->getId(), firstTic);
}

// Three models, each refused for another reason. In the first, 150 to 250 contains the axis point
// 200, but 500 to 600 lies beyond the last point 400, and for a model one interval without data is
// enough to refuse it. It is not truncated as a plain list would be, since its coefficients belong
// to the full set of intervals.
TEST_F(SelectDataPageTest, RefusedModelsLeaveNothingBehind) {
  addLda("off the axis", {{150, 250}, {500, 600}}, "TIC");
  addLda("unnamed normalisation", {{150, 250}}, "");
  addLda("unknown normalisation", {{150, 250}}, "PQN");
  tavri::test::ScriptedPrompts prompts;
  prompts.answer(QMessageBox::Ok);
  prompts.answer(QMessageBox::Ok);
  prompts.answer(QMessageBox::Ok);
  // False because none of the three was copied.
  EXPECT_FALSE(copy({"off the axis", "unnamed normalisation", "unknown normalisation"}));
  ASSERT_EQ(prompts.boxes().size(), 3u);
  std::vector<QString> texts;
  for (const auto& box : prompts.boxes()) texts.push_back(box.text);
  // Compared without order, because the boxes follow the order of the list and not that of the
  // names passed to copy.
  EXPECT_THAT(texts, testing::UnorderedElementsAre(
                         "The m/z intervals of the classification model off the axis is not compatible with the mass "
                         "axis of this data set. This means that for at least one m/z interval no data is present.",
                         "The normalization of the classification model unnamed normalisation does not exists.",
                         "The normalization of the classification model unknown normalisation is not compatible with "
                         "this data set."));
  EXPECT_TRUE(target_->getLdaModels().empty());
  // The analyses are checked as well, so a refused model may not leave its PCA in the target.
  EXPECT_TRUE(target_->getComponentAnalyses().empty());
}

// The model itself says "none" and would pass, but its PCA was computed with "PQN", which the
// target does not have. The normalisation of the analysis therefore has to be checked too, and
// before anything is written, or half a model would stay behind.
TEST_F(SelectDataPageTest, AnAnalysisWhoseNormalisationTheTargetLacksSkipsTheModel) {
  auto pqn = source_->addNormalization(ObjectName("PQN"), {1, 1}, 1);
  auto positions = source_->addSamplePositions(ObjectName("axis"), {100, 200, 300});
  auto pca = source_->addPca(*positions, ObjectName("pca"), StorageMatrix(2, 2, 0.5), StorageMatrix(2, 2, 1.0),
                             {{150, 250}}, {2, 1}, {0.5, 0.5}, {}, {}, {0, 1}, pqn, 0, 0);
  auto model = source_->addLdaModel(ObjectName("lda"), {1, 2}, StorageMatrix(2, 2, 0.25), StorageMatrix(), {}, {},
                                    {{150, 250}}, 0, nullptr, pca);
  model->setMetaValue("Tool/Parameters/Normalization", "none");
  tavri::test::ScriptedPrompts prompts;
  prompts.answer(QMessageBox::Ok);
  EXPECT_FALSE(copy({"lda"}));
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].text,
            "The normalization of the classification model lda is not compatible with this data set.");
  EXPECT_TRUE(target_->getLdaModels().empty());
  EXPECT_TRUE(target_->getComponentAnalyses().empty());
}

TEST_F(SelectDataPageTest, AnSvmModelTrainedWithoutNormalisationKeepsItsThreeBinaries) {
  const auto source = addSvm("svm", "none");
  // A left-over ID that contradicts "none". The name decides, so the copy must drop the ID instead
  // of carrying it along.
  source->setMetaValue("Tool/Input Data/NormalizationID", "stale");
  tavri::test::ScriptedPrompts prompts;
  ASSERT_TRUE(copy({"svm"}));
  ASSERT_EQ(target_->getSvmModels().size(), 1u);
  const auto copied = target_->getSvmModels().front();
  EXPECT_FALSE(copied->hasMetaValue("Tool/Input Data/NormalizationID"));
  EXPECT_EQ(copied->getMetaValue("Tool/Parameters/Normalization"), "none");
  EXPECT_FALSE(copied->getNormalization());
  auto binaries = copied->getBinarySvmModels();
  ASSERT_EQ(binaries.size(), 3u);
  // Sorted by group first, so the test does not depend on the order in which the project returns
  // them.
  std::sort(binaries.begin(), binaries.end(), [](const auto& a, const auto& b) { return a->getGroup() < b->getGroup(); });
  for (std::uint64_t k = 0; k < 3; ++k) {
    // The copied binary models take the name of their model; in the source they were called
    // "binary 0" to "binary 2".
    EXPECT_EQ(binaries[k]->getName().toString(), "svm");
    EXPECT_EQ(binaries[k]->getGroup(), k);
    // Multiples of 0.25 are exact in binary floating point, so comparing for equality is sound
    // here.
    EXPECT_EQ(binaries[k]->getBeta(), 0.25 * k);
  }
}

TEST_F(SelectDataPageTest, PlainListsAndPeakListsBecomePlainLists) {
  // The second interval runs past the axis end at 400 but overlaps it, and the list is expected to
  // pass without a box.
  const auto plain = source_->addMzRange({{150, 160}, {390, 450}}, ObjectName("plain"));
  plain->setMetaValue("Tags", "3");
  auto positions = source_->addSamplePositions(ObjectName("peak axis"), {100, 300, 900});
  // The numbers 0 and 2 are indices into the positions above and pick 100 and 900. Of these 900 is
  // off the target's axis, so the question about truncating appears and Ok leaves 100.
  source_->addPeakList(*positions, {0, 2}, ObjectName("peaks"));
  source_->addMzRange({{900, 950}}, ObjectName("beyond"));
  tavri::test::ScriptedPrompts prompts;
  // One answer is for the truncation of "peaks", the other closes the refusal of "beyond". Both
  // are Ok, so it does not matter which box comes first.
  prompts.answer(QMessageBox::Ok);
  prompts.answer(QMessageBox::Ok);
  ASSERT_TRUE(copy({"plain", "peaks", "beyond"}));
  ASSERT_EQ(prompts.boxes().size(), 2u);
  EXPECT_THAT((std::vector<std::string>{prompts.boxes()[0].text.toStdString(), prompts.boxes()[1].text.toStdString()}),
              testing::UnorderedElementsAre(
                  "The m/z intervals peaks are not compatible with the mass axis of this data set, but can be "
                  "truncated to be compatible. Truncate m/z intervals?",
                  "The m/z intervals beyond are not compatible with the mass axis of this data set. This means no "
                  "m/z interval is in the range of the mass axis."));
  const auto ranges = target_->getMzRanges();
  EXPECT_THAT(selectDataPageNames(ranges), testing::UnorderedElementsAre("plain", "peaks"));
  for (const auto& range : ranges) {
    // A peak list loses its own type and arrives as a plain range.
    EXPECT_EQ(range->getType(), "MzRange");
    EXPECT_FALSE(range->hasMetaValue("Tags"));
    EXPECT_FALSE(range->getMetaValue("Copied from ID").empty());
    if (range->getName().toString() == "peaks") {
      ASSERT_EQ(range->getIntervals().size(), 1u);
      EXPECT_EQ(range->getIntervals()[0].lower(), 100.0);
    }
  }
}

// The target's axis is 100, 200, 300, 400. The first range's axis equals its first three points
// and is accepted although it is shorter; the second has 301 in place of 300 and is refused. Such
// a range depends on the axis point by point, so overlapping is not enough.
TEST_F(SelectDataPageTest, ThresholdRangesNeedAnAxisThatStartsTheTargets) {
  auto prefix = source_->addSamplePositions(ObjectName("prefix"), {100, 200, 300});
  auto differing = source_->addSamplePositions(ObjectName("differing"), {100, 200, 301});
  source_->addThresholdMzRange(*prefix, {1, 5, 1}, ObjectName("prefix range"), 2);
  source_->addThresholdMzRange(*differing, {1, 5, 1}, ObjectName("differing range"), 2);
  tavri::test::ScriptedPrompts prompts;
  prompts.answer(QMessageBox::Ok);
  ASSERT_TRUE(copy({"prefix range", "differing range"}));
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].text, "The m/z intervals differing range are not compatible with this data set.");
  const auto ranges = target_->getMzRanges();
  ASSERT_EQ(ranges.size(), 1u);
  // Unlike a peak list, a threshold range keeps its type.
  EXPECT_EQ(ranges[0]->getType(), "ThresholdMzRange");
  EXPECT_EQ(ranges[0]->getName().toString(), "prefix range");
}

TEST_F(SelectDataPageTest, NothingCopiedKeepsThePageAndALaterEmptyProjectEmptiesTheList) {
  source_->addMzRange({{900, 950}}, ObjectName("beyond"));
  {
    tavri::test::ScriptedPrompts prompts;
    prompts.answer(QMessageBox::Ok);
    // The one checked object is refused, so nothing was copied and the page stays. Its row is
    // still checked when the next project is set, which is the state the rest of the test starts
    // from.
    EXPECT_FALSE(copy({"beyond"}));
  }
  const auto empty = tavri::test::buildProject(dir_.file("empty.tvl"), {100, 200}, {{1, 2}});
  page_.setStorage(empty);
  // The check on "beyond" must go with the old project, or the page would count as complete with
  // an object that is no longer listed.
  EXPECT_TRUE(page_.getObjectList()->getCheckedObjects().empty());
  EXPECT_FALSE(page_.isComplete());
  EXPECT_EQ(view().model()->rowCount(), 0);
}

TEST_F(SelectDataPageTest, TheFilterBoxListsTagsAndRulesByNameAndFiltersTheList) {
  StorageDictionary dictionary(source_);
  // The ID is kept because setTags takes tag IDs, not names.
  const int tumour = dictionary.addTag("tumour").getId();
  dictionary.addTag("Control");
  dictionary.addRuleFilter("both");
  // Saved before the page is given the source, so that the filter box can read the entries from
  // the project.
  dictionary.save();
  const auto tagged = source_->addMzRange({{150, 160}}, ObjectName("tagged"));
  dictionary.setTags(*tagged, {tumour});
  source_->addMzRange({{150, 160}}, ObjectName("plain"));
  page_.setStorage(source_);
  auto* filter = page_.findChild<QComboBox*>("filterComboBox");
  QStringList entries;
  for (int row = 0; row < filter->count(); ++row) entries << filter->itemText(row);
  // Sorted without regard to case: by character code "Control" would come before "both". The entry
  // for no filter stands last but is the one selected at first.
  EXPECT_EQ(entries, QStringList({"both", "Control", "tumour", "< No Filter >"}));
  EXPECT_EQ(filter->currentText(), "< No Filter >");

  // Changing the index filters the list at once, so the model is read after this line.
  filter->setCurrentIndex(filter->findText("tumour"));
  std::vector<std::string> shown;
  const auto* model = view().model();
  for (int group = 0; group < model->rowCount(); ++group) {
    const QModelIndex parent = model->index(group, 0);
    for (int row = 0; row < model->rowCount(parent); ++row) {
      shown.push_back(model->index(row, 0, parent).data().toString().toStdString());
    }
  }
  // The untagged "plain" range is filtered out, though it has the same interval.
  EXPECT_THAT(shown, ElementsAre("tagged"));
  // A new source keeps the chosen filter when its dictionary has it.
  page_.setStorage(source_);
  EXPECT_EQ(filter->currentText(), "tumour");
}

}  // namespace
