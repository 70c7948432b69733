/*
 * Drives the model that shows one component analysis, a PCA or an LDA, as a list of images and a
 * list of spectra. The fixture builds a small project on disk, hands its storage to the central
 * model and adds analyses to that same storage; a test then sets one on the analysis model and
 * reads back names, colours and values. Both lists run from the last component to the first, so
 * position 0 is the highest component. Colours and visibility travel by two routes: meta values on
 * the analysis when another one is shown, and a MetaInformation bookmark on save and restore.
 */
#include "src/Model/ComponentAnalysisModel.h"

#include <QSignalSpy>
#include <boost/numeric/interval.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "src/Model/TavriLabModel.h"
#include "tavri/ms/ComponentAnalysis.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/LDAComponentAnalysis.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/PCA.h"
#include "tavri/ms/SamplePositions.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/ScriptedPrompts.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"


namespace {

using tavri::ms::StorageMatrix;

// Three components over four bins and three spots; each entry is distinct.
StorageMatrix componentAnalysisTestMatrix(std::size_t rows, std::size_t columns, double first) {
  // Entries count up row by row from first. The 4 x 3 matrix from 1 has 3, 6, 9, 12 as its third
  // column, and the 3 x 3 matrix from -4 has 2, 3, 4 as its third row, so a mixed-up row or column
  // shows in the values.
  StorageMatrix matrix(rows, columns);
  for (std::size_t row = 0; row < rows; ++row) {
    for (std::size_t column = 0; column < columns; ++column) matrix(row, column) = first + row * columns + column;
  }
  return matrix;
}

// Each test gets its own project file and central model, so analyses stored by one test are not
// seen by another.
class ComponentAnalysisModelTest : public testing::Test {
protected:
  void SetUp() override {
    model_.setStorage(tavri::test::buildProject(folder_.file("p.tvl"), {100}, {{1}, {2}, {3}}));
    storage_ = model_.getStorage();
    positions_ = storage_->addSamplePositions(tavri::ms::ObjectName("Axis"), {100, 101, 102, 103});
  }
  // Base vectors are bins by components (4 x 3) and coefficients components by spots (3 x 3). The
  // first list is the latent values and the later {0, 1, 2} the spots. The name is a parameter so
  // that one project can hold two analyses.
  std::shared_ptr<tavri::ms::PCA> pca(const std::string& name = "PCA") {
    return storage_->addPca(*positions_, tavri::ms::ObjectName(name), componentAnalysisTestMatrix(4, 3, 1),
                            componentAnalysisTestMatrix(3, 3, -4), {}, {3, 2, 1}, {}, {}, {}, {0, 1, 2}, nullptr, 0,
                            0);
  }
  ComponentAnalysisModel& analysis() { return model_.getComponentAnalysisModel(); }
  std::vector<QString> spectrumNames() {
    std::vector<QString> names;
    for (std::size_t i = 0; i < analysis().getSpectrumModels().size(); ++i) {
      names.push_back(analysis().getSpectrumModels().at(static_cast<int>(i))->getName());
    }
    return names;
  }
  std::vector<QColor> spectrumColors() {
    std::vector<QColor> colors;
    for (std::size_t i = 0; i < analysis().getSpectrumModels().size(); ++i) {
      colors.push_back(analysis().getSpectrumModels().at(static_cast<int>(i))->getColor());
    }
    return colors;
  }
  // Colours as "#rrggbb" text. A QColor made from hue and saturation differs from one parsed from
  // text under ==, even for the same shade, so colours that went through the stored text are
  // compared this way.
  std::vector<QString> spectrumColorNames() {
    std::vector<QString> names;
    for (const QColor& color : spectrumColors()) names.push_back(color.name());
    return names;
  }

  // Declared first and so destroyed last: the folder outlives the model and the storage that use
  // the project file in it.
  tavri::test::TempDir folder_;
  TavriLabModel model_{"Model", nullptr};
  std::shared_ptr<tavri::ms::IStorage> storage_;
  std::shared_ptr<tavri::ms::SamplePositions> positions_;
};

TEST_F(ComponentAnalysisModelTest, PcaListsItsComponentsDescendingWithGoldenRatioHues) {
  QSignalSpy changed(&analysis(), &ComponentAnalysisModel::componentAnalysisChanged);
  QSignalSpy name(&analysis(), &ComponentAnalysisModel::nameChanged);
  auto shown = pca();
  analysis().setComponentAnalysis(shown);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(name.count(), 1);
  EXPECT_EQ(analysis().getName(), "PCA");
  EXPECT_EQ(analysis().getComponentCount(), 3u);
  EXPECT_THAT(spectrumNames(), testing::ElementsAre("Component 3", "Component 2", "Component 1"));
  EXPECT_EQ(analysis().getComponentNames(), QStringList({"Component 1", "Component 2", "Component 3"}));
  const std::vector<QColor> colors = spectrumColors();
  ASSERT_EQ(colors.size(), 3u);
  // Multiples of 0.618 with the whole part dropped: 0.618, then 1.236 gives 0.236, then 1.854
  // gives 0.854. The first hue goes to the first list entry, Component 3.
  const double hues[] = {0.618, 0.236, 0.854};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(colors[i].hsvHueF(), hues[i], 1e-3) << i;
    EXPECT_EQ(colors[i].hsvSaturationF(), 1);
    EXPECT_EQ(colors[i].valueF(), 1);
  }

  // Component 3 comes first: its coefficients, its base vector column, the analysis' axis.
  ASSERT_EQ(analysis().getImageModels().size(), 3u);
  const ComponentAnalysisImageModel* image = analysis().getImageModels().at(0);
  EXPECT_THAT(std::vector<double>(image->getIntensities().begin(), image->getIntensities().end()),
              testing::ElementsAre(2, 3, 4));
  const SpectrumModel* spectrum = analysis().getSpectrumModels().at(0);
  EXPECT_THAT(std::vector<double>(spectrum->getIntensities().begin(), spectrum->getIntensities().end()),
              testing::ElementsAre(3, 6, 9, 12));
  EXPECT_THAT(std::vector<double>(spectrum->getMzValues().begin(), spectrum->getMzValues().end()),
              testing::ElementsAre(100, 101, 102, 103));
  EXPECT_THAT(analysis().getLatent(), testing::ElementsAre(3, 2, 1));
  EXPECT_THAT(analysis().getSpotList(), testing::ElementsAre(0u, 1u, 2u));

  // The same analysis again.
  analysis().setComponentAnalysis(std::dynamic_pointer_cast<tavri::ms::ComponentAnalysis>(
      storage_->getObject(shown->getId())));
  // No second signal, and the image model is the same object as before, so setting the shown
  // analysis again does not rebuild the lists.
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(analysis().getImageModels().at(0), image);
}

TEST_F(ComponentAnalysisModelTest, ClassNamesAndClassColoursOfAClassifier) {
  auto lda = storage_->addLdaComponentAnalysis(*positions_, tavri::ms::ObjectName("LDA"),
                                               componentAnalysisTestMatrix(4, 2, 1), componentAnalysisTestMatrix(2, 3, 0),
                                               {}, {}, {}, {0, 1, 2}, nullptr, 0, 0);
  // Class numbers in the meta values start at 0 while component names start at 1, so class 0 names
  // and colours the first component, which is last in the list. Both are stored before the
  // analysis is shown.
  lda->setMetaValue("NameOfClass0", "tumour");
  lda->setMetaValue("ColorOfClass0", "#ff0000");
  analysis().setComponentAnalysis(lda);
  EXPECT_EQ(analysis().getComponentNames(), QStringList({"tumour", "Component 2"}));
  EXPECT_THAT(spectrumNames(), testing::ElementsAre("Component 2", "tumour"));
  const std::vector<QColor> colors = spectrumColors();
  EXPECT_EQ(colors[1], QColor(255, 0, 0));
  // The only generated colour takes the first hue.
  EXPECT_NEAR(colors[0].hsvHueF(), 0.618, 1e-3);
  EXPECT_TRUE(analysis().getLatent().empty());
}

TEST_F(ComponentAnalysisModelTest, SwitchingAwayKeepsTheColoursInTheAnalysis) {
  auto first = pca("A");
  auto second = pca("B");
  analysis().setComponentAnalysis(first);
  // The list is descending, so position 2 of three holds component 1.
  analysis().getSpectrumModels().at(2)->setColor(QColor(1, 2, 3));  // component 1
  const std::vector<QString> colors = spectrumColorNames();
  // The count is checked right after the switch, without running an event loop, so the old
  // spectrum models have to be destroyed during the call itself.
  QSignalSpy removed(analysis().getSpectrumModels().at(0), &QObject::destroyed);
  analysis().setComponentAnalysis(second);
  EXPECT_EQ(removed.count(), 1);
  EXPECT_EQ(first->getMetaValue("Spectrum 1 Color"), "#010203");
  // Meta keys count components from 1 while the list descends: component 1 is at index 3 - 1 = 2
  // and component 3 at index 0.
  for (std::size_t component = 1; component <= 3; ++component) {
    EXPECT_EQ(first->getMetaValue("Spectrum " + std::to_string(component) + " Color"),
              colors[3 - component].toStdString());
  }
  // B's own colours start again at the first hue.
  EXPECT_NEAR(spectrumColors()[0].hsvHueF(), 0.618, 1e-3);

  // Coming back reads the stored colours instead of generating new ones; otherwise component 1
  // would lose its #010203.
  analysis().setComponentAnalysis(first);
  EXPECT_EQ(spectrumColorNames(), colors);
}

TEST_F(ComponentAnalysisModelTest, AnalysisRemovedFromTheProjectClearsWithoutWriting) {
  auto shown = pca();
  analysis().setComponentAnalysis(shown);
  EXPECT_TRUE(analysis().update());
  // On a worker the removal waits in the queue: the central model's refresh has not run yet.
  std::thread worker([&] { storage_->removeObject(*shown); });
  worker.join();
  // update returns false on the call that finds the analysis gone and clears the model. With
  // nothing shown there is nothing to lose, so the next call returns true and emits no name
  // signal.
  EXPECT_FALSE(analysis().update());
  EXPECT_FALSE(analysis().getComponentAnalysis());
  EXPECT_EQ(analysis().getImageModels().size(), 0u);
  EXPECT_EQ(analysis().getSpectrumModels().size(), 0u);
  EXPECT_EQ(analysis().getComponentCount(), 0u);
  QSignalSpy name(&analysis(), &ComponentAnalysisModel::nameChanged);
  EXPECT_TRUE(analysis().update());
  EXPECT_EQ(name.count(), 0);
}

TEST_F(ComponentAnalysisModelTest, BookmarkRestoresIntoTheAnalysisModels) {
  auto shown = pca();
  analysis().setComponentAnalysis(shown);
  // Position 1 is the middle entry; the bookmark keys use that list position, padded to five
  // digits, and not the component number.
  analysis().getSpectrumModels().at(1)->setVisible(false);
  analysis().getImageModels().at(1)->getTransparencyModel()->setVisible(false);
  tavri::ms::MetaInformation state;
  analysis().saveState(state);
  EXPECT_EQ(state.getValue("ComponentAnalysis/ID"), shown->getId());
  EXPECT_EQ(state.getValue("ComponentAnalysis/Spectra/00001/Visible"), "false");
  EXPECT_EQ(state.getValue("ComponentAnalysis/Images/00001/Transparency/IsVisible"), "false");
  EXPECT_FALSE(state.getValue("ComponentAnalysis/Images/00002/ColorMap/ColorMap").empty());

  // Clearing first means the restore has to find the analysis by its stored ID and build the lists
  // before it can apply the visibility to them.
  analysis().clear();
  analysis().restoreState(state);
  ASSERT_EQ(analysis().getSpectrumModels().size(), 3u);
  EXPECT_FALSE(analysis().getSpectrumModels().at(1)->isVisible());
  EXPECT_TRUE(analysis().getSpectrumModels().at(0)->isVisible());
  // Hidden is not empty: the restored spectrum keeps its data.
  EXPECT_FALSE(analysis().getSpectrumModels().at(1)->isNull());
  EXPECT_FALSE(analysis().getImageModels().at(1)->getTransparencyModel()->isVisible());
}

TEST_F(ComponentAnalysisModelTest, BookmarkOfAVanishedAnalysisWarnsAndShowsNone) {
  analysis().setComponentAnalysis(pca());
  tavri::ms::MetaInformation state;
  state.setValue("ComponentAnalysis/ID", "gone");
  state.setValue("ComponentAnalysis/Spectra/00000/Visible", "false");
  tavri::test::ScriptedPrompts prompts;
  // The answer is queued before the restore because the message box opens during that call.
  prompts.answer(QMessageBox::Ok);
  analysis().restoreState(state);
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, "Error");
  EXPECT_EQ(prompts.boxes()[0].text, "Failed to load ComponentAnalysis gone");
  // The analysis shown before the failed restore is dropped as well, and the stored spectrum state
  // finds no list to go to.
  EXPECT_FALSE(analysis().getComponentAnalysis());
  EXPECT_EQ(analysis().getSpectrumModels().size(), 0u);
}

TEST(ComponentAnalysisImageModelTest, IntensitiesGiveTheirRange) {
  ComponentAnalysisImageModel image("Image", nullptr);
  ComponentAnalysisImageModel::Vector values(3);
  values[0] = -2;
  values[1] = 5;
  values[2] = 3;
  image.setIntensities(values);
  EXPECT_EQ(image.getMinimum(), -2);
  EXPECT_EQ(image.getMaximum(), 5);
  // An emptied image reports the range 0 to 0 rather than keeping the old -2 to 5.
  image.clear();
  EXPECT_EQ(image.getMinimum(), 0);
  EXPECT_EQ(image.getMaximum(), 0);
  EXPECT_TRUE(image.getIntensities().empty());
}

}  // namespace
