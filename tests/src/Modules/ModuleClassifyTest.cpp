/*
 * Checks the dialog that applies a stored model to regions, from the models it offers to the
 * labels it writes. The fixture builds the dialog on first use, after the test has stored its
 * models. The short tests cover the chooser, the red frames for missing inputs and the refusal of
 * structural SVM models. The parameterised test runs a whole classification with and without a
 * normalisation in the model, reopens the project and compares the stored labels, component
 * analysis and metadata with what the model recorded.
 */
#include "src/Modules/ModuleClassify.h"

#include <QAbstractItemView>
#include <QMessageBox>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Storage/RegionTree/RegionTreeWidget.h"
#include "Storage/StorageObjectComboBox.h"
#include "Storage/StorageObjectListWidget.h"
#include "src/Model/LabelsModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Modules/ModuleTask.h"
#include "tavri/ms/ComponentAnalysis.h"
#include "tavri/ms/Labels.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/SamplePositions.h"
#include "tavri/ms/StructuralSvmModel.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tests/src/Modules/ClassModuleTestProject.h"
#include "tests/tavri/ms/storage/hdf5/OpenedProject.h"

namespace tavri::test {
namespace {

using testing::IsEmpty;

class ModuleClassifyTest : public ClassModuleTestProject {
protected:
  ModuleClassify& dialog() {
    // Created late so that the models a test stores first are already in the project when the
    // dialog opens.
    if (!dialog_) dialog_ = std::make_unique<ModuleClassify>(&model_, nullptr);
    return *dialog_;
  }
  StorageObjectComboBox& models() { return child<StorageObjectComboBox>(dialog(), "modelBox"); }
  RegionTreeWidget& tree() { return child<RegionTreeWidget>(dialog(), "regionTree"); }
  std::shared_ptr<ms::StructuralSvmModel> addStructural(const std::string& name) {
    auto* hdf5 = dynamic_cast<ms::storage::hdf5::HDF5Storage*>(storage_.get());
    EXPECT_NE(hdf5, nullptr);
    return ms::storage::hdf5::HDF5StorageTestAccess::addStructuralSvmModel(*hdf5, name, {0.125, 0.25}, {1.1, 2.2},
                                                                           {{149, 151}});
  }
  /// The names of the chooser's rows, top to bottom, as its list shows them.
  QStringList offeredModels() {
    // The rows are read from the popup's own view, so the popup has to be opened first; it is
    // hidden again before returning.
    models().showPopup();
    StorageObjectListWidget& popup = *models().getPopup();
    auto* view = popup.findChild<QAbstractItemView*>("objectListView");
    QStringList names;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
      const auto object = popup.getObject(view->model()->index(row, 0));
      // A row without an object gives an empty name instead of being skipped, so it still counts
      // in the size of the list.
      names << (object ? QString::fromStdString(object->getName().toString()) : QString());
    }
    popup.hide();
    return names;
  }

  // Destroyed before the inherited model_, which the dialog holds a pointer to.
  std::unique_ptr<ModuleClassify> dialog_;
};

TEST_F(ModuleClassifyTest, OffersLdaThenStructuralThenSvmModelsAndChoosesTheFirst) {
  // The LDA model is stored last and still has to be the current one, so the choice cannot follow
  // the order of storing.
  storeModel("Svm", true, trainingRecord());
  addStructural("Structural");
  storeModel("Lda", false, trainingRecord());
  show(dialog());
  EXPECT_EQ(dialog().windowTitle(), "Classification");
  EXPECT_FALSE(child<QWidget>(dialog(), "normalizationBox").isVisible());
  EXPECT_FALSE(child<QWidget>(dialog(), "intervalWidthBox").isVisible());
  EXPECT_FALSE(child<QWidget>(dialog(), "parametersGroupBox").isVisible());
  EXPECT_TRUE(tree().isVisible() && tree().height() > 50);
  ASSERT_NE(models().getCurrentObject(), nullptr);
  EXPECT_EQ(models().getCurrentObject()->getName().toString(), "Lda-Model");
  // The rows are checked for number and content; only the current object above says which model
  // comes first.
  const QStringList offered = offeredModels();
  EXPECT_EQ(offered.size(), 3);
  EXPECT_TRUE(offered.contains("Lda-Model") && offered.contains("Structural") && offered.contains("Svm-Model"))
      << offered.join(",").toStdString();
}

TEST_F(ModuleClassifyTest, MissingInputsAreFramed) {
  show(dialog());
  typeResultName(dialog(), "classes");
  // Nothing is checked and no model exists, but the region tree is the input looked at here. Once
  // it has a region, the second press must clear its frame and mark the model box.
  pressOk(dialog());
  EXPECT_EQ(tree().styleSheet(), redFrame("regionTree"));
  checkRegion(tree(), "L2");
  pressOk(dialog());
  EXPECT_EQ(tree().styleSheet(), QString());
  EXPECT_EQ(models().styleSheet(), redFrame("modelBox"));
  EXPECT_THAT(prompts_.asked(), IsEmpty());
  EXPECT_THAT(tasks_.scheduled(), IsEmpty());
}

TEST_F(ModuleClassifyTest, StructuralSvmModelsAreRefused) {
  // As the only model in the project it becomes the current one without being chosen.
  addStructural("Structural");
  show(dialog());
  typeResultName(dialog(), "classes");
  checkRegion(tree(), "L2");
  expectRefusal(dialog(), "Structural SVM models cannot be applied");
}

// With the model's normalisation and without one.
class ModuleClassifyRun : public ModuleClassifyTest, public testing::WithParamInterface<bool> {};

TEST_P(ModuleClassifyRun, LabelsTheSpectraWithTheModelsClasses) {
  // True stores the model with the TIC normalisation, false with none.
  const bool normalized = GetParam();
  auto record = trainingRecord();
  record.setValue("Comments", "not passed on");
  // Only class keys at the top level count: NameOfClass0 must still read "Left" in the labels,
  // whatever this one under "Tool/" says.
  record.setValue("Tool/NameOfClass0", "not passed on");
  const auto model = storeModel("Two", false, record, normalized ? tic_ : nullptr);
  ASSERT_NE(model, nullptr);
  // The main window is set to a normalisation that the model does not have in either case. If it
  // leaked into the run, the record below would show neither "TIC" nor "none".
  model_.getSpectraGroupModel().setNormalization(rms_);
  show(dialog());
  typeResultName(dialog(), "classes");
  checkRegion(tree(), "L2");
  checkRegion(tree(), "R2");
  {
    // The block drops the test's hold on the task before the project is reopened.
    const auto task = run(dialog());
    ASSERT_NE(task, nullptr);
    ASSERT_FALSE(task->callback.hasError());
  }
  reopenAfterTasks();
  const auto found = objectsNamed("classes-Labels");
  ASSERT_EQ(found.size(), 1u);
  const auto labels = std::dynamic_pointer_cast<ms::Labels>(found[0]);
  ASSERT_NE(labels, nullptr);
  const auto analyses = objectsNamed("classes-Component Analysis");
  ASSERT_EQ(analyses.size(), 1u);
  const auto analysis = std::dynamic_pointer_cast<ms::ComponentAnalysis>(analyses[0]);
  ASSERT_TRUE(analysis && analysis->getSamplePositions());
  EXPECT_EQ(analysis->getSamplePositions()->getName().toString(), "SamplePositions of classes");

  const auto meta = labels->getMetaInformation();
  // Ids are compared with objects fetched from the reopened project, here and for the
  // normalisation further down.
  const std::string modelId = storage_->getLdaModels().at(0)->getId();
  EXPECT_EQ(meta.getValue("Tool/Input Data/1"), modelId);
  std::vector<std::string> regions = {storage_->getObject(meta.getValue("Tool/Input Data/2"))->getName().toString(),
                                      storage_->getObject(meta.getValue("Tool/Input Data/3"))->getName().toString()};
  // The model is always input 1, but the test does not rely on which region is 2 and which is 3,
  // so the names are sorted before comparing.
  std::sort(regions.begin(), regions.end());
  EXPECT_EQ(regions, (std::vector<std::string>{"L2", "R2"}));
  EXPECT_EQ(meta.getValue("NameOfClass0"), "Left");
  EXPECT_EQ(meta.getValue("ColorOfClass1"), "#0000aa");
  EXPECT_EQ(meta.getValue("Comments"), "");
  EXPECT_EQ(meta.getValue("Tool/Parameters/Interval processing mode"), "");
  EXPECT_EQ(meta.getValue("Tool/Auto Parameters/Interval processing mode"), "Maximum");
  EXPECT_EQ(meta.getValue("Tool/Auto Parameters/Normalization"), normalized ? "TIC" : "none");
  EXPECT_EQ(meta.getValue("Tool/Auto Input Data/NormalizationID"),
            normalized ? objectsNamed("TIC").at(0)->getId() : std::string());
  // The normalisation comes with the model and is listed under "Auto Input Data", not among the
  // inputs the user picked.
  EXPECT_FALSE(meta.hasValue("Tool/Input Data/Normalization"));

  // Left spots are class 0, right ones class 1; the labels model shows the model's classes.
  labels->load();
  // With ten spots to a row, spot 50 is row 5, column 0 and spot 59 is row 5, column 9, one on
  // each side of the middle.
  EXPECT_EQ(labels->getLabel(50), 0u);  // lower left
  EXPECT_EQ(labels->getLabel(59), 1u);  // lower right
  // Goes one step further than the metadata: the model behind the display must find the same names
  // and colours in the labels.
  LabelsModel& shown = model_.getLabelsModel();
  shown.setLabels(labels);
  EXPECT_EQ(shown.getClassName(0), "Left");
  EXPECT_EQ(shown.getClassName(1), "Right");
  EXPECT_EQ(shown.getClassColor(0), QColor("#aa0000"));
  EXPECT_EQ(shown.getClassColor(1), QColor("#0000aa"));
}

INSTANTIATE_TEST_SUITE_P(Modules, ModuleClassifyRun, testing::Values(true, false),
                         [](const auto& info) { return info.param ? "ModelNormalization" : "NoNormalization"; });

}  // namespace
}  // namespace tavri::test
