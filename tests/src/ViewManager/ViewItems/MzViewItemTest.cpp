#include "src/ViewManager/ViewItems/MzViewItem.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QAction>
#include <QVBoxLayout>
#include <QVTKOpenGLNativeWidget.h>
#include <boost/numeric/interval.hpp>
#include <vtkColorTransferFunction.h>
#include <vtkImageActor.h>
#include <vtkImageData.h>
#include <vtkLookupTable.h>
#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkNew.h>
#include <vtkPlane.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkRendererCollection.h>
#include <vtkSmartPointer.h>
#include <vtkTextActor3D.h>
#include <vtkTextProperty.h>
#include <vtkUnsignedCharArray.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Common/CentroidAndWidthWidget.h"
#include "Common/MzIntervalDisplay.h"
#include "src/Model/NamedColorMaps.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/ViewManager/ViewItems/ViewDataCache.h"
#include "src/ViewManager/Views/StackView.h"
#include "src/ViewManager/Views/TileView.h"
#include "src/VtkExtensions/FreeTypeGlyphCache.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/Quantity.h"
#include "tavri/ms/RegistrationSection.h"
#include "tavri/ms/SpectraGroup.h"
#include "tests/src/ViewManager/ViewItems/ViewItemTesting.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

using Interval = MzImageModel::Interval;
using tavri::test::entryNear;
using tavri::test::tableEntry;

std::array<double, 4> mzItemColour(vtkColorTransferFunction* function, double x, double alpha) {
  std::array<double, 4> rgba{};
  function->GetColor(x, rgba.data());
  rgba[3] = alpha;
  return rgba;
}

class MzViewItemTest : public testing::Test {
protected:
  void SetUp() override { ViewDataCache::instance().clear(); }

  // One spectrum of one m/z per value, spot k at pixel (k % columns, k / columns) of a raster
  // with 10 µm pixels; the item is made before the image loads, as the item manager makes it.
  MzImageModel& open(const std::vector<float>& values, std::uint64_t columns, bool threeD = false) {
    std::vector<tavri::test::SpotPlace> places;
    std::vector<std::vector<float>> spectra;
    for (std::uint64_t k = 0; k < values.size(); ++k) {
      places.push_back({0, k % columns, k / columns});
      spectra.push_back({values[k]});
    }
    tavri::ms::TransformMatrix raster;
    raster(0, 0) = 10;
    raster(1, 1) = 10;
    model_.setStorage(tavri::test::buildProjectAt(folder_.file("p.tvl"), {100}, spectra, places, {raster}));
    if (threeD) {
      std::vector<std::uint64_t> spots(values.size());
      for (std::uint64_t k = 0; k < spots.size(); ++k) spots[k] = k;
      // A 3-D registration that keeps every spot where it is.
      model_.getStorage()->addRegistration({{spots, tavri::ms::TransformMatrix()}}, tavri::ms::ObjectName("3D"));
      model_.updateRegistrations();
    }
    model_.getSpectraGroupModel().setSpectraGroup(model_.getStorage()->getSpectraGroups());
    MzImageModel& image = *model_.getSpectraGroupModel().getMzImageModels().at(0);
    item_ = std::make_unique<MzViewItem>(&image, &model_, threeD);
    return image;
  }

  void load(MzImageModel& image) { image.setMzRange({Interval(99, 101)}); }

  vtkImageActor* stackActor(std::size_t i = 0) {
    return vtkImageActor::SafeDownCast(item_->getProps(AbstractViewItem::STACK).props.at(i));
  }

  // The colour the stack image shows at a voxel of its (bordered) image.
  std::array<int, 4> shownColour(int x, int y) {
    auto* image = stackActor()->GetInput();
    const auto* rgba = static_cast<unsigned char*>(image->GetScalarPointer(x, y, 0));
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
  }

  tavri::test::TempDir folder_;
  TavriLabModel model_{"Model", nullptr};
  std::unique_ptr<MzViewItem> item_;
};

// 5 x 5 spots of 10 µm: at m/z 100 the intensity rises with the spot, at m/z 200 it falls;
// the model's first image, not loaded yet.
MzImageModel& mzItemTwoMassProject(TavriLabModel& model, const std::string& file) {
  std::vector<tavri::test::SpotPlace> places;
  std::vector<std::vector<float>> spectra;
  for (std::uint64_t k = 0; k < 25; ++k) {
    places.push_back({0, k % 5, k / 5});
    spectra.push_back({static_cast<float>(k * 10), static_cast<float>(900 - k * 31)});
  }
  tavri::ms::TransformMatrix raster;
  raster(0, 0) = 10;
  raster(1, 1) = 10;
  model.setStorage(tavri::test::buildProjectAt(file, {100, 200}, spectra, places, {raster}));
  model.getSpectraGroupModel().setSpectraGroup(model.getStorage()->getSpectraGroups());
  return *model.getSpectraGroupModel().getMzImageModels().at(0);
}

std::vector<float> mzItemRamp(int count, float step) {
  std::vector<float> values(count);
  for (int k = 0; k < count; ++k) values[k] = static_cast<float>(k) * step;
  return values;
}

TEST_F(MzViewItemTest, TableSpansTheScaleWithATransparentEntryBelowIt) {
  MzImageModel& image = open(mzItemRamp(256, 1), 16);
  load(image);
  auto* table = item_->getLookupTable();
  ASSERT_EQ(table->GetNumberOfTableValues(), 258);
  EXPECT_EQ(table->GetTableRange()[0], -1.0);
  EXPECT_EQ(table->GetTableRange()[1], 256.0);
  EXPECT_EQ(tableEntry(table, 0)[3], 0.0);
  const auto colours = image.getColorMapModel()->getColorTransferFunction(Interval(0, 255));
  EXPECT_THAT(tableEntry(table, 1), entryNear(mzItemColour(colours, 0, 1)));
  EXPECT_THAT(tableEntry(table, 2), entryNear(mzItemColour(colours, 1, 1)));
  EXPECT_THAT(tableEntry(table, 256), entryNear(mzItemColour(colours, 255, 1)));
  EXPECT_THAT(tableEntry(table, 257), entryNear(mzItemColour(colours, 255, 1)));
  // The images' fill (one step below 0) and the data take their entries.
  EXPECT_EQ(table->GetIndex(-1), 0);
  EXPECT_EQ(table->GetIndex(0), 1);
  EXPECT_EQ(shownColour(0, 0)[3], 0);
  EXPECT_EQ(shownColour(2, 2)[3], 255);
  EXPECT_TRUE(item_->isVisible());
  EXPECT_EQ(item_->getProps(AbstractViewItem::STACK).props.size(), 1U);
  EXPECT_EQ(item_->getProps(AbstractViewItem::TILE).props.size(), 2U);  // the image and its label
}

TEST_F(MzViewItemTest, TileLabelNamesTheIntervalsAtNineTenthsOfTheImageWidth) {
  MzImageModel& image = open({1, 2, 3, 4, 5, 6}, 3);
  tavri::test::LogCapture log;
  load(image);
  EXPECT_THAT(log.messages("MzViewImage"), testing::Contains("Image Intensity Range: [1, 6] -  width: 5"));
  auto& tile = item_->getProps(AbstractViewItem::TILE);
  ASSERT_EQ(tile.props.size(), 2U);
  auto* label = vtkTextActor3D::SafeDownCast(tile.props[1]);
  ASSERT_NE(label, nullptr);
  const MzIntervalDisplay display(image.getMzRange(), model_.getIntervalWidth().getUnit(), model_.getDisplayPrecision());
  EXPECT_EQ(std::string(label->GetInput()), display.toString().toStdString());
  EXPECT_NEAR(label->GetTextProperty()->GetColor()[0], 36.0 / 255, 1e-12);
  EXPECT_NEAR(label->GetTextProperty()->GetColor()[2], 198.0 / 255, 1e-12);
  EXPECT_EQ(label->GetTextProperty()->GetFontSize(), 64);
  const double* imageBounds = tile.props[0]->GetBounds();
  const double* labelBounds = label->GetBounds();
  EXPECT_NEAR(labelBounds[1] - labelBounds[0], 0.9 * (imageBounds[1] - imageBounds[0]), 1e-6);
}

struct MzItemLabelGlyphsCase {
  const char* name;
  tavri::ms::QuantityUnit unit;
  std::vector<Interval> range;
};

// Needs a process in which no text was measured yet: each test runs in its own. The item is
// made while the project opens; the labels of its images, whatever their m/z and unit, then
// measure glyphs the item readied: FreeType allocates nothing for them.
TEST_F(MzViewItemTest, ImagesLabelsLoadNoGlyphsTheirItemDidNotReady) {
  ASSERT_TRUE(FreeTypeGlyphCache::prepare());  // counts what FreeType allocates
  MzImageModel& image = open({1, 2, 3, 4, 5, 6}, 3);
  const std::size_t prepared = FreeTypeGlyphCache::allocations();
  EXPECT_GT(prepared, 0u);
  using tavri::ms::QuantityUnit;
  // Each range holds the project's one bin (m/z 100); together they write every digit.
  const MzItemLabelGlyphsCase cases[] = {
      {"percent", QuantityUnit::PERCENT, {Interval(99.5, 100.75)}},
      {"ppm", QuantityUnit::PPM, {Interval(98.765, 101.234)}},
      {"millidalton", QuantityUnit::MILLI_DALTON, {Interval(99.9, 100.3)}},
      {"dalton", QuantityUnit::DALTON, {Interval(99.94, 100.08)}},
      {"two intervals", QuantityUnit::DALTON, {Interval(99, 101), Interval(199, 201)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    model_.setIntervalWidth(tavri::ms::Quantity(1, c.unit));
    image.setMzRange(c.range);
    auto& tile = item_->getProps(AbstractViewItem::TILE);
    ASSERT_EQ(tile.props.size(), 2U);
    auto* label = vtkTextActor3D::SafeDownCast(tile.props[1]);
    ASSERT_NE(label, nullptr);
    const MzIntervalDisplay display(image.getMzRange(), c.unit, model_.getDisplayPrecision());
    EXPECT_EQ(std::string(label->GetInput()), display.toString().toStdString());
    const double* bounds = label->GetBounds();
    EXPECT_GT(bounds[1], bounds[0]);
    EXPECT_EQ(FreeTypeGlyphCache::allocations(), prepared);
  }
}

// The border takes the transparent entry below the values after a normalisation too: divided
// by 2, spots 100…355 show 50…177.5, and a fill kept from the load (99) would sit among them.
TEST_F(MzViewItemTest, TheBorderStaysBelowTheValuesOfANewNormalisation) {
  std::vector<float> values = mzItemRamp(256, 1);
  for (float& value : values) value += 100;
  MzImageModel& image = open(values, 16);
  load(image);
  EXPECT_EQ(shownColour(0, 0)[3], 0);
  auto normalization = model_.getStorage()->addNormalization(tavri::ms::ObjectName("Half"),
                                                              std::vector<double>(256, 2.0), 1);
  model_.getSpectraGroupModel().setNormalization(normalization);
  ASSERT_EQ(image.getIntensityInterval().lower(), 50.0);
  ASSERT_EQ(image.getIntensityInterval().upper(), 177.5);
  EXPECT_EQ(shownColour(0, 0)[3], 0);
  EXPECT_EQ(shownColour(1, 1)[3], 0);
  EXPECT_EQ(shownColour(2, 2)[3], 255);
}

TEST_F(MzViewItemTest, FlatImageGetsThreeEntries) {
  MzImageModel& image = open({7, 7, 7, 7}, 2);
  load(image);
  auto* table = item_->getLookupTable();
  ASSERT_EQ(table->GetNumberOfTableValues(), 3);
  EXPECT_NEAR(table->GetTableRange()[0], 6.9, 1e-12);
  EXPECT_NEAR(table->GetTableRange()[1], 7.1, 1e-12);
  EXPECT_EQ(tableEntry(table, 0)[3], 0.0);
  EXPECT_EQ(tableEntry(table, 1)[3], 1.0);
  EXPECT_EQ(tableEntry(table, 2)[3], 0.0);
}

TEST_F(MzViewItemTest, ValuesAboveTheScaleTakeItsTopColour) {
  MzImageModel& image = open(mzItemRamp(11, 100), 11);
  load(image);
  image.setIntensityScaleInterval(Interval(0, 100));
  auto* table = item_->getLookupTable();
  // The table runs from the data minimum to the scale's upper bound, one step beyond each.
  EXPECT_NEAR(table->GetTableRange()[0], -100.0 / 255, 1e-12);
  EXPECT_NEAR(table->GetTableRange()[1], 100 + 100.0 / 255, 1e-12);
  EXPECT_EQ(table->GetIndex(100.5), 257);
  EXPECT_EQ(table->GetIndex(1000), 257);
  EXPECT_THAT(tableEntry(table, 257),
              entryNear(mzItemColour(image.getColorMapModel()->getColorTransferFunction(Interval(0, 100)), 100, 1)));
  EXPECT_EQ(shownColour(2 + 10, 2), shownColour(2 + 1, 2));  // 1000 looks like 100
  EXPECT_NE(shownColour(2 + 1, 2), shownColour(2 + 0, 2));
}

TEST_F(MzViewItemTest, ANewLoadColoursItsOwnImagesOnlyAndLaterScalesRecolourThem) {
  MzImageModel& image = open(mzItemRamp(11, 100), 11);
  load(image);
  // The shown image is the output of the mapper the next image's colours reuse: each colouring
  // modifies it the same number of times.
  vtkImageData* shown = stackActor()->GetInput();
  int modifications = 0;
  vtkNew<vtkCallbackCommand> counter;
  counter->SetClientData(&modifications);
  counter->SetCallback([](vtkObject*, unsigned long, void* count, void*) { ++*static_cast<int*>(count); });
  shown->AddObserver(vtkCommand::ModifiedEvent, counter);
  image.setIntensityScaleInterval(Interval(0, 500));
  const int oneColouring = modifications;
  ASSERT_GT(oneColouring, 0);
  modifications = 0;
  // Another range over the same bin: the load sets the whole scale again before its intensities
  // arrive.
  image.setMzRange({Interval(99.5, 100.5)});
  ASSERT_EQ(image.getIntensityScaleInterval().upper(), 1000);
  ASSERT_EQ(stackActor()->GetInput(), shown);
  EXPECT_EQ(modifications, oneColouring) << "the images being replaced were coloured again";
  shown->RemoveObserver(counter);
  const auto before = shownColour(2 + 5, 2);
  image.setIntensityScaleInterval(Interval(0, 100));
  EXPECT_NE(shownColour(2 + 5, 2), before) << "a scale change after the load recolours the new images";
  EXPECT_EQ(shownColour(2 + 10, 2), shownColour(2 + 1, 2));
}

TEST_F(MzViewItemTest, ScaleBelowTheDataMinimumDrawsTheFlatTable) {
  MzImageModel& image = open({10, 15, 20}, 3);
  load(image);
  QSignalSpy properties(item_.get(), &AbstractViewItem::imagePropertiesChanged);
  // A bookmark's scale applied after a reload that raised the data.
  EXPECT_NO_THROW(image.setIntensityScaleInterval(Interval(0, 5)));
  auto* table = item_->getLookupTable();
  ASSERT_EQ(table->GetNumberOfTableValues(), 3);
  EXPECT_NEAR(table->GetTableRange()[0], 9.9, 1e-12);
  EXPECT_NEAR(table->GetTableRange()[1], 10.1, 1e-12);
  EXPECT_EQ(properties.count(), 1);
}

TEST_F(MzViewItemTest, LoadedImageOfZerosHasNoPropsAndIsHidden) {
  MzImageModel& image = open({0, 0, 0}, 3);
  QSignalSpy changed(item_.get(), &AbstractViewItem::imageChanged);
  load(image);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_FALSE(item_->isVisible());
  for (const int view : {0, 1, 2}) EXPECT_TRUE(item_->getProps(view).props.empty()) << "view " << view;
}

TEST_F(MzViewItemTest, DenoisingLevelsRebuildWithTheirKernel) {
  // A 3 × 3 block of 200 amid 10s on a 9 × 9 raster: a 7 × 7 median removes it, a 3 × 3 one not.
  std::vector<float> values(81, 10);
  for (int y = 3; y < 6; ++y) {
    for (int x = 3; x < 6; ++x) values[y * 9 + x] = 200;
  }
  MzImageModel& image = open(values, 9);
  load(image);
  const auto hot = shownColour(2 + 4, 2 + 4);
  const auto cold = shownColour(2 + 0, 2 + 0);
  ASSERT_NE(hot, cold);
  QSignalSpy changed(item_.get(), &AbstractViewItem::imageChanged);
  item_->setDenoising("Weak Denoising");
  EXPECT_EQ(shownColour(2 + 4, 2 + 4), hot);
  item_->setDenoising("Strong Denoising");
  EXPECT_EQ(item_->getKernelSize(), 7);
  EXPECT_EQ(shownColour(2 + 4, 2 + 4), cold);
  EXPECT_EQ(shownColour(0, 0)[3], 0);  // no spot stays transparent
  item_->setDenoising("No Denoising");
  EXPECT_EQ(shownColour(2 + 4, 2 + 4), hot);
  EXPECT_EQ(changed.count(), 3);
}

TEST_F(MzViewItemTest, InterpolationChangesTheImageActorsWithoutARebuild) {
  MzImageModel& image = open({1, 2, 3}, 3);
  load(image);
  auto* actor = stackActor();
  QSignalSpy changed(item_.get(), &AbstractViewItem::imageChanged);
  item_->setInterpolation(true);
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(stackActor(), actor);
  EXPECT_TRUE(actor->GetInterpolate());
  EXPECT_TRUE(vtkImageActor::SafeDownCast(item_->getProps(AbstractViewItem::TILE).props.at(0))->GetInterpolate());
}

TEST_F(MzViewItemTest, CropOutsideEveryValueEmptiesTheVoxels) {
  MzImageModel& image = open({1, 2, 3, 4}, 2, true);
  load(image);
  ASSERT_EQ(item_->getProps(AbstractViewItem::THREE_D).props.size(), 1U);
  QSignalSpy changed(item_.get(), &AbstractViewItem::imageChanged);
  image.setIntensityCropInterval(Interval(10, 20));
  EXPECT_TRUE(item_->getProps(AbstractViewItem::THREE_D).props.empty());
  EXPECT_EQ(changed.count(), 1);
  image.setIntensityCropInterval(Interval(2, 3));
  EXPECT_EQ(item_->getProps(AbstractViewItem::THREE_D).props.size(), 1U);
}

TEST_F(MzViewItemTest, ClipModesKeepTheVoxelsBeyondThePlaneOrTheLayerItCuts) {
  // Voxels of 10 µm centred on x = 0 and x = 10; the plane stands at x = 4.9, facing +x.
  MzImageModel& image = open({1, 2, 3, 4}, 2, true);
  load(image);
  item_->getClippingPlane()->SetOrigin(4.9, 0, 0);
  item_->getClippingPlane()->SetNormal(1, 0, 0);
  const auto xBounds = [this] {
    const auto bounds = item_->getBounds(AbstractViewItem::THREE_D);
    return std::pair{bounds[0], bounds[1]};
  };
  EXPECT_EQ(xBounds(), std::pair(-5.0, 15.0));
  item_->setClipMode(1);
  EXPECT_EQ(xBounds(), std::pair(5.0, 15.0));
  item_->setClipMode(2);
  EXPECT_EQ(xBounds(), std::pair(-5.0, 5.0));
}

TEST_F(MzViewItemTest, VolumesMakeTheItemTranslucent) {
  MzImageModel& image = open({1, 2, 3, 4}, 2, true);
  load(image);
  EXPECT_FALSE(item_->isTranslucent());
  item_->setDisplayMode(QString("Volumes"));
  EXPECT_TRUE(item_->isTranslucent());
  ASSERT_EQ(item_->getProps(AbstractViewItem::THREE_D).props.size(), 1U);
  EXPECT_STREQ(item_->getProps(AbstractViewItem::THREE_D).props[0]->GetClassName(), "vtkVolume");
}

TEST_F(MzViewItemTest, StackImageRendersItsSpotsInTheMapColoursOverTheBackground) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X server (run under xvfb-run -a)";
  MzImageModel& image = open(mzItemRamp(16, 17), 4);  // 0 … 255 on 4 × 4 spots of 10 µm
  load(image);
  tavri::test::OffscreenView view;
  view.render(item_->getProps(AbstractViewItem::STACK));
  const auto colours = image.getColorMapModel()->getColorTransferFunction(Interval(0, 255));
  const auto expected = [&](double value) { return tavri::test::colourOf(colours, value); };
  // Spot k sits at world (10 · (k % 4), 10 · (k / 4)); the border without spots is background.
  EXPECT_TRUE(view.showsNear(0, 0, expected(0), 0));
  EXPECT_TRUE(view.showsNear(30, 30, expected(255), 0));
  EXPECT_TRUE(view.showsNear(10, 20, expected(9 * 17), 0));
  EXPECT_TRUE(view.showsNear(-19, -19, {255, 255, 255}, 0));
  view.save("MzViewItemStack.png");
}

// Two m/z values with different ranges; the item follows loads, scales, crops, colour maps and
// transparency as they come, and after each it must show what an item built afresh shows.
TEST_F(MzViewItemTest, ColoursAfterASeriesOfChangesEqualAFreshItems) {
  MzImageModel& image = mzItemTwoMassProject(model_, folder_.file("two.tvl"));
  item_ = std::make_unique<MzViewItem>(&image, &model_, false);
  const QStringList maps = getColorMapNames();
  ASSERT_GE(maps.size(), 2);

  const auto table = [](vtkLookupTable* t) {
    std::vector<double> values{t->GetTableRange()[0], t->GetTableRange()[1]};
    for (vtkIdType i = 0; i < t->GetNumberOfTableValues(); ++i) {
      double rgba[4];
      t->GetTableValue(i, rgba);
      values.insert(values.end(), rgba, rgba + 4);
    }
    return values;
  };
  const auto pixels = [](MzViewItem& item) {
    const auto& props = item.getProps(AbstractViewItem::STACK).props;
    auto* actor = props.empty() ? nullptr : vtkImageActor::SafeDownCast(props.front());
    std::vector<int> bytes;
    if (actor == nullptr) return bytes;
    vtkImageData* shown = actor->GetInput();
    const auto* first = static_cast<const unsigned char*>(shown->GetScalarPointer());
    bytes.assign(first, first + shown->GetNumberOfPoints() * shown->GetNumberOfScalarComponents());
    return bytes;
  };
  struct Step {
    const char* what;
    std::function<void()> act;
  };
  const std::vector<Step> steps{
      {"first image", [&] { image.setMzRange({Interval(99, 101)}); }},
      {"narrower scale", [&] { image.setIntensityScaleInterval(Interval(20, 150)); }},
      {"another colour map", [&] { image.getColorMapModel()->setColorMap(maps[1], 0, 0); }},
      {"second image", [&] { image.setMzRange({Interval(199, 201)}); }},
      {"crop", [&] { image.setIntensityCropInterval(Interval(300, 800)); }},
      {"transparency", [&] { image.getTransparencyModel()->setTransparency(40); }},
      {"first image again", [&] { image.setMzRange({Interval(99.5, 100.5)}); }},
      {"colour map back", [&] { image.getColorMapModel()->setColorMap(maps[0], 0, 0); }},
  };
  for (const Step& step : steps) {
    step.act();
    MzViewItem fresh(&image, &model_, false);
    fresh.rebuild();
    EXPECT_EQ(table(item_->getLookupTable()), table(fresh.getLookupTable())) << step.what;
    const auto shown = pixels(*item_);
    EXPECT_FALSE(shown.empty()) << step.what;
    EXPECT_EQ(shown, pixels(fresh)) << step.what;
  }
}

// The item keeps its actors while it shows no image: the image after it shows itself with them,
// in its own colours, position and label, as an item built afresh shows it.
TEST_F(MzViewItemTest, AnImageAfterAnEmptyOneShowsWhatAFreshItemShowsWithTheKeptActors) {
  std::vector<tavri::test::SpotPlace> places;
  std::vector<std::vector<float>> spectra;
  for (std::uint64_t k = 0; k < 12; ++k) {
    places.push_back({0, k % 4, k / 4});
    // m/z 200 has no intensity anywhere.
    spectra.push_back({static_cast<float>(k * 10), 0.0F, static_cast<float>(500 - k * 37)});
  }
  tavri::ms::TransformMatrix raster;
  raster(0, 0) = 10;
  raster(1, 1) = 10;
  model_.setStorage(tavri::test::buildProjectAt(folder_.file("gap.tvl"), {100, 200, 300}, spectra, places, {raster}));
  model_.getSpectraGroupModel().setSpectraGroup(model_.getStorage()->getSpectraGroups());
  MzImageModel& image = *model_.getSpectraGroupModel().getMzImageModels().at(0);
  item_ = std::make_unique<MzViewItem>(&image, &model_, false);
  const auto shown = [](MzViewItem& item, int view) {
    const auto& props = item.getProps(view).props;
    std::vector<int> bytes;
    auto* actor = props.empty() ? nullptr : vtkImageActor::SafeDownCast(props.front());
    if (actor == nullptr || actor->GetInput() == nullptr) return bytes;
    vtkImageData* picture = actor->GetInput();
    const auto* first = static_cast<const unsigned char*>(picture->GetScalarPointer());
    bytes.assign(first, first + picture->GetNumberOfPoints() * picture->GetNumberOfScalarComponents());
    const double* bounds = actor->GetBounds();
    bytes.insert(bytes.end(), bounds, bounds + 6);
    return bytes;
  };
  const auto label = [](MzViewItem& item) {
    const auto& props = item.getProps(AbstractViewItem::TILE).props;
    auto* text = props.size() < 2 ? nullptr : vtkTextActor3D::SafeDownCast(props[1]);
    return text == nullptr ? std::string() : std::string(text->GetInput()) + " " + std::to_string(text->GetScale()[0]);
  };

  image.setMzRange({Interval(99.5, 100.5)});
  vtkSmartPointer<vtkImageActor> first = stackActor();
  const auto firstShown = shown(*item_, AbstractViewItem::STACK);
  ASSERT_FALSE(firstShown.empty());
  image.setMzRange({Interval(199.5, 200.5)});
  ASSERT_FALSE(image.hasData());
  EXPECT_TRUE(item_->getProps(AbstractViewItem::STACK).props.empty());
  EXPECT_EQ(first->GetInput(), nullptr) << "a hidden actor keeps the picture of the image before";
  image.setMzRange({Interval(299.5, 300.5)});
  EXPECT_EQ(stackActor(), first.GetPointer());
  MzViewItem fresh(&image, &model_, false);
  fresh.rebuild();
  for (const int view : {AbstractViewItem::STACK, AbstractViewItem::TILE}) {
    EXPECT_NE(shown(*item_, view), firstShown) << "view " << view;
    EXPECT_EQ(shown(*item_, view), shown(fresh, view)) << "view " << view;
  }
  EXPECT_EQ(label(*item_), label(fresh));
  EXPECT_NE(label(*item_), "");
}

TEST_F(MzViewItemTest, ALoadRefreshesTheColoursOnce) {
  MzImageModel& image = open(mzItemRamp(11, 100), 11);
  load(image);
  QSignalSpy properties(item_.get(), &AbstractViewItem::imagePropertiesChanged);
  QSignalSpy changed(item_.get(), &AbstractViewItem::imageChanged);
  image.setIntensityScaleInterval(Interval(0, 500));
  EXPECT_EQ(properties.count(), 1) << "a scale of the user's own";
  // The load sets data, scale and crop intervals, then brings its intensities.
  image.setMzRange({Interval(99.5, 100.5)});
  EXPECT_EQ(properties.count(), 2);
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(MzViewItemTest, ATableWithoutDataStillFollowsTheIntervalsOfItsLoad) {
  MzImageModel& zeros = open({0, 0, 0}, 3);
  load(zeros);
  auto* table = item_->getLookupTable();
  ASSERT_EQ(table->GetNumberOfTableValues(), 3);
  EXPECT_NEAR(table->GetTableRange()[0], -0.1, 1e-12);
  EXPECT_NEAR(table->GetTableRange()[1], 0.1, 1e-12);
}

// A stack view and a tile view of one ion image beside the m/z field, as the main window holds
// them; the views' items are the window's own.
struct MzItemViewsWindow {
  MzItemViewsWindow(MzImageModel& image, TavriLabModel& model, const QPoint& place) {
    auto* layout = new QVBoxLayout(&window);
    field = new CentroidAndWidthWidget;
    field->setWidth(tavri::ms::Quantity(0.5, tavri::ms::QuantityUnit::DALTON));
    layout->addWidget(field);
    auto* row = new QHBoxLayout;
    stack = new StackView;
    tile = new TileView;
    row->addWidget(stack);
    row->addWidget(tile);
    layout->addLayout(row, 1);
    QObject::connect(field, &CentroidAndWidthWidget::valueEdited, [this, &image] {
      image.setMzRange({field->getInterval()});
    });
    items.push_back(std::make_unique<MzViewItem>(&image, &model, false));
    items.back()->setVisible(true);
    stack->setItems(items);
    tile->setItems(&items);
    window.setGeometry(QRect(place, QSize(940, 420)));
    window.show();
  }

  // The button of that action in both views clicked as the user clicks it.
  void clickInBoth(const QString& action) {
    for (QWidget* view : {static_cast<QWidget*>(stack), static_cast<QWidget*>(tile)}) {
      QToolButton* button = nullptr;
      for (auto* candidate : view->findChildren<QToolButton*>()) {
        if (candidate->defaultAction() != nullptr && candidate->defaultAction()->text() == action) button = candidate;
      }
      ASSERT_NE(button, nullptr) << action.toStdString();
      ASSERT_TRUE(button->isVisible() && button->width() > 0) << action.toStdString();
      QTest::mouseClick(button, Qt::LeftButton);
    }
  }
  static vtkRenderWindow* renderWindow(QWidget* view) {
    return view->findChild<QVTKOpenGLNativeWidget*>()->renderWindow();
  }
  static vtkCamera* camera(QWidget* view) {
    return renderWindow(view)->GetRenderers()->GetFirstRenderer()->GetActiveCamera();
  }
  // The view's frame as its window holds it, RGBA from the bottom row up.
  static std::vector<unsigned char> frame(QWidget* view) {
    vtkRenderWindow* window = renderWindow(view);
    window->Render();
    const int* size = window->GetSize();
    vtkNew<vtkUnsignedCharArray> pixels;
    window->GetRGBACharPixelData(0, 0, size[0] - 1, size[1] - 1, 0, pixels);
    const auto* data = pixels->GetPointer(0);
    return {data, data + pixels->GetNumberOfValues()};
  }

  QWidget window;
  CentroidAndWidthWidget* field = nullptr;
  StackView* stack = nullptr;
  TileView* tile = nullptr;
  StackView::Items items;
};

// Ion images typed one after another, with colour maps and transparency between them: after
// each step both views show what views made then for a new item of the same image show. Run
// on the X platform by "StackViewOnScreen"; an actor, mapper or colour image kept from an
// earlier image shows that image here.
TEST(MzViewItemStackViewOnScreen, ImagesTypedOneAfterAnotherShowWhatFreshViewsShow) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "the views draw images on the X platform";
  ViewDataCache::instance().clear();
  tavri::test::TempDir folder;
  TavriLabModel model("Model", nullptr);
  MzImageModel& image = mzItemTwoMassProject(model, folder.file("steps.tvl"));
  const QStringList maps = getColorMapNames();
  ASSERT_GE(maps.size(), 2);

  MzItemViewsWindow user(image, model, QPoint(0, 0));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&user.window));
  auto* centroid = user.field->findChild<QDoubleSpinBox*>("centroidBox");
  ASSERT_NE(centroid, nullptr);
  ASSERT_TRUE(centroid->isVisible() && centroid->width() > 0 && centroid->height() > 0);
  const auto type = [&](const char* mz) {
    QTest::mouseClick(centroid, Qt::LeftButton);
    QTest::keyClick(centroid, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(centroid, mz);
    QTest::keyClick(centroid, Qt::Key_Return);
  };
  struct Step {
    const char* what;
    std::function<void()> act;
  };
  const std::vector<Step> steps{
      {"m/z 100", [&] { type("100"); }},
      {"m/z 200", [&] { type("200"); }},
      {"m/z 200 again", [&] { type("200"); }},
      {"another colour map", [&] { image.getColorMapModel()->setColorMap(maps[1], 0, 0); }},
      {"half transparent", [&] { image.getTransparencyModel()->setTransparency(50); }},
      {"m/z 100 again", [&] { type("100"); }},
      {"opaque, first map", [&] {
         image.getTransparencyModel()->setTransparency(0);
         image.getColorMapModel()->setColorMap(maps[0], 0, 0);
       }},
  };
  std::vector<unsigned char> previousStack;
  std::vector<unsigned char> previousTile;
  for (const Step& step : steps) {
    step.act();
    // Both views fitted to what they show, the tile view too: it was shown before any image.
    user.clickInBoth("Reset zoom");
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    ASSERT_FALSE(image.getMzRange().empty()) << step.what;
    MzItemViewsWindow fresh(image, model, QPoint(960, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh.window));
    static_cast<MzViewItem*>(fresh.items.back().get())->rebuild();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    for (QWidget* view : {static_cast<QWidget*>(user.stack), static_cast<QWidget*>(user.tile)}) {
      QWidget* other = view == user.stack ? static_cast<QWidget*>(fresh.stack) : static_cast<QWidget*>(fresh.tile);
      ASSERT_GT(view->width(), 0);
      ASSERT_EQ(view->size(), other->size()) << step.what;
      // A copy leaves the camera's time as it was: without Modified the renderer keeps the
      // display-to-world matrix of the old camera, which the scale bar measures with.
      MzItemViewsWindow::camera(other)->DeepCopy(MzItemViewsWindow::camera(view));
      MzItemViewsWindow::camera(other)->Modified();
      const auto shown = MzItemViewsWindow::frame(view);
      EXPECT_EQ(shown, MzItemViewsWindow::frame(other)) << step.what << (view == user.stack ? ": stack" : ": tile");
      // Each step changes what both views show, except the m/z typed again.
      auto& previous = view == user.stack ? previousStack : previousTile;
      if (std::string(step.what) != "m/z 200 again") EXPECT_NE(shown, previous) << step.what;
      previous = shown;
    }
  }
}

}  // namespace
