/*
 * Checks the model behind one displayed spectrum, which is filled either from a spot of the
 * selected spectra group or with vectors handed in by the caller. A spot's spectrum is divided by
 * that spot's factor and follows a change of normalization, while handed-in data stands on its
 * own. open() builds the project and selects its group, so it has to run before a spot is set; the
 * tests of colour, visibility defaults and the model list do without it. Data and name have
 * separate signals, and the tests count both.
 */
#include "src/Model/SpectrumModel.h"

#include <QSignalSpy>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/MetaInformation.h"
#include "tavri/ms/Normalization.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/SpectraGroup.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"


namespace {

using Vector = SpectrumModel::Vector;

// The vector gets its full size first, since std::copy writes into existing elements and does not
// grow its target.
Vector spectrumModelVector(const std::vector<double>& values) {
  Vector vector(values.size());
  std::copy(values.begin(), values.end(), vector.begin());
  return vector;
}

// Copies into a standard container, which gmock's element matchers can compare and print.
std::vector<double> spectrumModelValues(const Vector& vector) { return {vector.begin(), vector.end()}; }

class SpectrumModelTest : public testing::Test {
protected:
  // Three spots over six bins; spot 0 is a peak between baseline runs.
  void open(const std::string& spectraType = "") {
    auto storage = tavri::test::buildProject(folder_.file("p.tvl"), {100, 101, 102, 103, 104, 105},
                                             {{0, 0, 3, 0, 0, 0}, {2, 4, 6, 8, 10, 12}, {1, 1, 1, 1, 1, 1}});
    // Without a type the project gets no global meta information at all, rather than an entry with
    // nothing in it.
    if (!spectraType.empty()) {
      tavri::ms::MetaInformation global;
      global.setValue("SpectraType", spectraType);
      storage->setGlobalMetaInformation(global);
    }
    // The type is written before the model receives the project, so it is in place whenever the
    // model reads it. Selecting the group then makes the spots available.
    model_.setStorage(storage);
    model_.getSpectraGroupModel().setSpectraGroup(storage->getSpectraGroups());
  }
  // Looks up the current model on each call. Do not keep the reference across a clear of the
  // central model, which deletes the old spectrum models.
  SpectrumModel& spectrum() { return *model_.getSpectra().getCurrentModel(); }

  tavri::test::TempDir folder_;
  TavriLabModel model_{"Model", nullptr};
};

TEST_F(SpectrumModelTest, SpotSpectrumIsNamedCountingFromOneAndDividedByItsFactor) {
  open();
  auto tic = model_.getStorage()->addNormalization(tavri::ms::ObjectName("TIC"), {2, 4, 0.5}, 1);
  model_.getSpectraGroupModel().setNormalization(tic);
  std::vector<std::string> order;
  QObject::connect(&spectrum(), &SpectrumModel::dataChanged, [&order] { order.push_back("data"); });
  QObject::connect(&spectrum(), &SpectrumModel::nameChanged, [&order] { order.push_back("name"); });

  spectrum().setSpectrum(tavri::ms::Spot{0});
  EXPECT_EQ(spectrum().getName(), "Spectrum: 1");
  // The model was empty before, so no clearing is announced: the data arrive once and the name
  // follows.
  EXPECT_THAT(order, testing::ElementsAre("data", "name"));
  spectrum().setSpectrum(tavri::ms::Spot{1});
  EXPECT_EQ(spectrum().getName(), "Spectrum: 2");
  EXPECT_EQ(spectrum().getSpot(), 1u);
  EXPECT_FALSE(spectrum().isNull());
  // Spot 1 holds 2 to 12 and has the factor 4, which gives 2 / 4 = 0.5 up to 12 / 4 = 3.
  EXPECT_THAT(spectrumModelValues(spectrum().getIntensities()), testing::ElementsAre(0.5, 1, 1.5, 2, 2.5, 3));
  EXPECT_THAT(spectrumModelValues(spectrum().getMzValues()), testing::ElementsAre(100, 101, 102, 103, 104, 105));

  order.clear();
  spectrum().setSpectrum(tavri::ms::Spot{1});
  // Setting the spot that is already shown counts as no change and stays silent.
  EXPECT_TRUE(order.empty());
}

TEST_F(SpectrumModelTest, SpotOutsideTheSpectraGroupLeavesTheModelEmpty) {
  open();
  spectrum().setSpectrum(tavri::ms::Spot{1});
  QSignalSpy data(&spectrum(), &SpectrumModel::dataChanged);
  QSignalSpy name(&spectrum(), &SpectrumModel::nameChanged);
  // The three spots are numbered 0 to 2, so 3 is the first index outside the group.
  spectrum().setSpectrum(tavri::ms::Spot{3});
  EXPECT_TRUE(spectrum().isNull());
  EXPECT_EQ(spectrum().getSpot(), tavri::ms::NO_SPOT);
  EXPECT_EQ(data.count(), 1);  // only the clearing
  EXPECT_EQ(name.count(), 0);
  // The name remains that of the last spectrum shown, so a model can be null and still have a
  // name.
  EXPECT_EQ(spectrum().getName(), "Spectrum: 2");
}

TEST_F(SpectrumModelTest, SpotSpectrumFollowsTheNormalisation) {
  open();
  auto rms = model_.getStorage()->addNormalization(tavri::ms::ObjectName("RMS"), {1, 2, 1}, 1);
  spectrum().setSpectrum(tavri::ms::Spot{1});
  QSignalSpy data(&spectrum(), &SpectrumModel::dataChanged);
  QSignalSpy name(&spectrum(), &SpectrumModel::nameChanged);
  model_.getSpectraGroupModel().setNormalization(rms);
  EXPECT_EQ(data.count(), 1);
  EXPECT_EQ(name.count(), 0);
  // The factor 2 of spot 1 halves the stored 2 to 12. The name depends on the spot alone and is
  // not announced again.
  EXPECT_THAT(spectrumModelValues(spectrum().getIntensities()), testing::ElementsAre(1, 2, 3, 4, 5, 6));

  // Handed-in data has no spot and follows nothing.
  spectrum().setSpectrum("Mean", spectrumModelVector({1, 2}), spectrumModelVector({7, 8}));
  data.clear();
  // This is a real change, from RMS to none, so the missing signal shows that handed-in data has
  // cut the tie to the group.
  model_.getSpectraGroupModel().setNormalization(nullptr);
  EXPECT_EQ(data.count(), 0);
  EXPECT_THAT(spectrumModelValues(spectrum().getIntensities()), testing::ElementsAre(7, 8));
}

// A project type together with the points of spot 0 that must remain under it.
struct SpectrumModelThinningCase {
  const char* spectraType;
  std::vector<double> intensities;
  std::vector<double> mzValues;
};

class SpectrumModelThinningTest : public SpectrumModelTest,
                                  public testing::WithParamInterface<SpectrumModelThinningCase> {};

// In a run of baseline values the first and last point stay, so a line drawn through them keeps
// its shape. Spot 0 is 0, 0, 3, 0, 0, 0: the run at 100 and 101 has no inner point, and from the
// run 103 to 105 only 104 can go.
TEST_P(SpectrumModelThinningTest, OnlyPeakProjectsLoseTheInnerPointsOfBaselineRuns) {
  open(GetParam().spectraType);
  spectrum().setSpectrum(tavri::ms::Spot{0});
  EXPECT_THAT(spectrumModelValues(spectrum().getIntensities()), testing::ElementsAreArray(GetParam().intensities));
  EXPECT_THAT(spectrumModelValues(spectrum().getMzValues()), testing::ElementsAreArray(GetParam().mzValues));
}

// Of these cases Peaks alone is thinned. Its m/z axis lacks 104 too, since both vectors must lose
// the same points to stay aligned.
INSTANTIATE_TEST_SUITE_P(
    SpectraTypes, SpectrumModelThinningTest,
    testing::Values(SpectrumModelThinningCase{"Peaks", {0, 0, 3, 0, 0}, {100, 101, 102, 103, 105}},
                    SpectrumModelThinningCase{"Profile", {0, 0, 3, 0, 0, 0}, {100, 101, 102, 103, 104, 105}},
                    SpectrumModelThinningCase{"", {0, 0, 3, 0, 0, 0}, {100, 101, 102, 103, 104, 105}}));

// The last argument is the value whose runs are thinned, here 1. The ones sit at positions 1 to 4,
// so positions 2 and 3 drop out of all three vectors: the axis 1 to 6 becomes 1, 2, 5, 6 and the
// variances become 9, 8, 5, 4.
TEST_F(SpectrumModelTest, HandedInPeakDataIsThinnedAtItsOwnValueWithItsVariances) {
  open("Peaks");
  spectrum().setSpectrum("Loading", spectrumModelVector({1, 2, 3, 4, 5, 6}), spectrumModelVector({5, 1, 1, 1, 1, 7}),
                         spectrumModelVector({9, 8, 7, 6, 5, 4}), 1);
  EXPECT_THAT(spectrumModelValues(spectrum().getIntensities()), testing::ElementsAre(5, 1, 1, 7));
  EXPECT_THAT(spectrumModelValues(spectrum().getMzValues()), testing::ElementsAre(1, 2, 5, 6));
  EXPECT_THAT(spectrumModelValues(spectrum().getVariances()), testing::ElementsAre(9, 8, 5, 4));
  EXPECT_EQ(spectrum().getValueToRemove(), 1);
}

TEST_F(SpectrumModelTest, HandedInDataReplacesTheSpotAndKeepsItsNameOnClear) {
  open();
  spectrum().setSpectrum(tavri::ms::Spot{1});
  QSignalSpy data(&spectrum(), &SpectrumModel::dataChanged);
  QSignalSpy name(&spectrum(), &SpectrumModel::nameChanged);
  spectrum().setSpectrum("Skyline", spectrumModelVector({1, 2}), spectrumModelVector({3, 4}), Vector(), 0.5);
  EXPECT_EQ(data.count(), 2);  // cleared, then filled
  EXPECT_EQ(name.count(), 1);
  EXPECT_EQ(spectrum().getSpot(), tavri::ms::NO_SPOT);
  EXPECT_EQ(spectrum().getValueToRemove(), 0.5);

  spectrum().setSpectrum("Skyline", spectrumModelVector({1, 2}), spectrumModelVector({3, 4}));
  // The name is the same as before, so the count stays at 1.
  EXPECT_EQ(name.count(), 1);
  // Left out of the call, the value to remove goes back to 0 instead of keeping the earlier 0.5.
  EXPECT_EQ(spectrum().getValueToRemove(), 0);

  data.clear();
  spectrum().clear();
  spectrum().clear();
  // Two calls but one signal: clearing an empty model announces nothing.
  EXPECT_EQ(data.count(), 1);
  EXPECT_TRUE(spectrum().isNull());
  EXPECT_EQ(spectrum().getName(), "Skyline");
}

TEST_F(SpectrumModelTest, MismatchedLengthsLeaveTheModelEmpty) {
  open();
  // The first case has one intensity for two m/z values, the second one variance for two points.
  // An empty variance vector is valid, as the other tests hand in data without one.
  const std::vector<std::vector<Vector>> cases = {
      {spectrumModelVector({1, 2}), spectrumModelVector({3}), Vector()},
      {spectrumModelVector({1, 2}), spectrumModelVector({3, 4}), spectrumModelVector({5})},
  };
  for (const auto& vectors : cases) {
    // Refilled in each round so that the rejected call has data to drop and an older name to keep.
    // The spy is created afterwards and so does not count this call.
    spectrum().setSpectrum("Good", spectrumModelVector({1}), spectrumModelVector({2}));
    QSignalSpy name(&spectrum(), &SpectrumModel::nameChanged);
    spectrum().setSpectrum("Bad", vectors[0], vectors[1], vectors[2]);
    EXPECT_TRUE(spectrum().isNull());
    EXPECT_EQ(name.count(), 0);
    EXPECT_EQ(spectrum().getName(), "Good");
  }
}

TEST_F(SpectrumModelTest, ColourAndVisibilitySignalOnlyChanges) {
  QSignalSpy color(&spectrum(), &ColorAndVisibilityModel::colorChanged);
  QSignalSpy visible(&spectrum(), &ColorAndVisibilityModel::visibleChanged);
  // Blue and visible are the values a new model starts with, so neither call changes anything.
  spectrum().setColor(Qt::blue);
  spectrum().setVisible(true);
  EXPECT_EQ(color.count(), 0);
  EXPECT_EQ(visible.count(), 0);
  spectrum().setColor(QColor(10, 20, 30));
  spectrum().setVisible(false);
  ASSERT_EQ(color.count(), 1);
  EXPECT_EQ(color.at(0).at(0).value<QColor>(), QColor(10, 20, 30));
  ASSERT_EQ(visible.count(), 1);
  EXPECT_FALSE(visible.at(0).at(0).toBool());
}

TEST_F(SpectrumModelTest, BookmarkKeepsColourVisibilityAndSpot) {
  open();
  spectrum().setSpectrum(tavri::ms::Spot{2});
  spectrum().setColor(QColor(255, 0, 128));
  spectrum().setVisible(false);
  tavri::ms::MetaInformation state;
  model_.getSpectra().saveState(state);
  // The colour is saved in hexadecimal: 255, 0, 128 becomes ff, 00, 80.
  EXPECT_EQ(state.getValue("Spectra/00000/Color"), "#ff0080");
  EXPECT_EQ(state.getValue("Spectra/00000/Visible"), "false");
  // The saved spot counts from zero, while the displayed name counts from one: spot 2 is
  // "Spectrum: 3".
  EXPECT_EQ(state.getValue("Spectra/00000/Spot"), "2");

  model_.getSpectra().clear();
  model_.getSpectra().restoreState(state);
  ASSERT_EQ(model_.getSpectra().size(), 1u);
  SpectrumModel& restored = *model_.getSpectra().getCurrentModel();
  EXPECT_EQ(restored.getSpot(), 2u);
  EXPECT_EQ(restored.getName(), "Spectrum: 3");
  EXPECT_EQ(restored.getColor(), QColor(255, 0, 128));
  EXPECT_FALSE(restored.isVisible());
}

// The parameter is a stored spot text that names no usable spot.
class SpectrumModelNoSpotTest : public SpectrumModelTest, public testing::WithParamInterface<const char*> {};

TEST_P(SpectrumModelNoSpotTest, BookmarkWithoutASpotKeepsTheData) {
  open();
  spectrum().setSpectrum(tavri::ms::Spot{1});
  tavri::ms::MetaInformation state;
  state.setValue("S/Spot", GetParam());
  state.setValue("S/Color", "no colour");
  // restoreState looks up its keys under the model's own name, so the name has to match the S in
  // the keys above.
  spectrum().setName("S");
  QSignalSpy data(&spectrum(), &SpectrumModel::dataChanged);
  spectrum().restoreState(state);
  // The model now holds the values of spot 1 without a spot, much like handed-in data.
  EXPECT_EQ(spectrum().getSpot(), tavri::ms::NO_SPOT);
  EXPECT_EQ(data.count(), 0);
  EXPECT_THAT(spectrumModelValues(spectrum().getIntensities()), testing::ElementsAre(2, 4, 6, 8, 10, 12));
  // A colour text that cannot be parsed leaves the colour as it was.
  EXPECT_EQ(spectrum().getColor(), QColor(Qt::blue));
}

// The first text is 2^64 - 1, the number a missing spot is saved as; the others are empty,
// negative or not a number.
INSTANTIATE_TEST_SUITE_P(Texts, SpectrumModelNoSpotTest, testing::Values("18446744073709551615", "", "-1", "x"));

TEST(SpectrumModelListTest, TheCentralModelKeepsOneBlueCurrentSpectrum) {
  TavriLabModel model("Model", nullptr);
  auto& spectra = model.getSpectra();
  ASSERT_EQ(spectra.size(), 1u);
  SpectrumModel* first = spectra.getCurrentModel();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getColor(), QColor(Qt::blue));
  EXPECT_TRUE(first->isVisible());
  EXPECT_TRUE(first->isNull());
  EXPECT_EQ(first->getSpot(), tavri::ms::NO_SPOT);

  spectra.add();
  EXPECT_THAT(model.getSpectrumSpots(), testing::ElementsAre(tavri::ms::NO_SPOT, tavri::ms::NO_SPOT));
  // Has to be connected before the clear, and first must not be used after it. A count of 1 right
  // after the clear shows that the model is deleted at once and not later by the event loop.
  QSignalSpy destroyed(first, &QObject::destroyed);
  model.clear();
  EXPECT_EQ(destroyed.count(), 1);
  ASSERT_EQ(spectra.size(), 1u);
  EXPECT_NE(spectra.getCurrentModel(), nullptr);
}

}  // namespace
