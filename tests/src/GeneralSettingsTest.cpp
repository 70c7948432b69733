/*
 * Checks the settings behind the dialog: their keys and defaults, how values are stored and
 * converted, and how they reach the model. Reading falls back to a default without storing it,
 * while setValue() and resetToDefaults() write to a store shared by all instances. applyToModel()
 * then passes the stored values on to the model, its images and its labels. The attribute
 * definitions use a class of their own but are kept in the same emptied store.
 */
#include "src/GeneralSettings.h"

#include <QColor>
#include <QSettings>
#include <QSignalSpy>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Storage/Attributes/GlobalAttribute.h"
#include "Storage/Attributes/GlobalAttributeSettings.h"
#include "src/Model/LabelsModel.h"
#include "src/Model/MzImageModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "tests/src/FreshSettingsStore.h"

namespace {

class GeneralSettingsTest : public testing::Test {
protected:
  // Comes before settings_ so that the store is named and emptied before the settings object is
  // built.
  tavri::test::FreshSettingsStore store_;
  GeneralSettings settings_{nullptr};
};

// One expected setting: its number, the key text in the store and the default with its type.
struct GeneralSettingsDefault {
  int key;
  const char* name;
  QVariant value;
};

// Pins the numbers 0 to 10 to their key texts. The texts are what is found in a user's store, so
// changing one would make the value saved under it unreachable.
TEST_F(GeneralSettingsTest, AFreshStoreGivesTheDefaultsAndResetWritesAllElevenKeys) {
  const GeneralSettingsDefault defaults[] = {
      {0, "SpatialView:TopQuantile", 99.0},
      {1, "SpatialView:LowQuantile", 0.0},
      {2, "SpatialView:TurnRate", 15},
      {3, "SpatialView:HighlightColor", QColor(255, 255, 255, 255)},
      {4, "SpatialView:Background", QString("Gradient")},
      {5, "SpatialView:LinearInterpolation", false},
      {6, "SpatialView:RegionLineWidth", 2.0},
      {7, "Plotter:LineWidth", 1},
      {8, "Plotter:FontSize", 10},
      {9, "SaveBookmark", true},
      {10, "#RecentFiles", 6},
  };
  QStringList names;
  for (const auto& expected : defaults) {
    SCOPED_TRACE(expected.name);
    EXPECT_EQ(GeneralSettings::getKeyName(expected.key), expected.name);
    EXPECT_EQ(GeneralSettings::getDefaultValue(expected.key), expected.value);
    EXPECT_EQ(settings_.getValue(expected.key), expected.value);
    names << expected.name;
  }
  // The first numbers outside the range on either side: they give an empty name and an invalid
  // value instead of a neighbour's.
  for (int outside : {-1, 11}) {
    EXPECT_EQ(GeneralSettings::getKeyName(outside), "");
    EXPECT_FALSE(GeneralSettings::getDefaultValue(outside).isValid());
  }

  QSettings store;
  // The loop above read each value, so an empty store here shows that reading a default does not
  // write it.
  EXPECT_TRUE(store.allKeys().isEmpty());
  settings_.resetToDefaults();
  store.beginGroup("Settings");
  EXPECT_THAT(store.childKeys(), testing::UnorderedElementsAreArray(names));
  EXPECT_EQ(store.value("SpatialView:HighlightColor").value<QColor>(), QColor(255, 255, 255));
}

// One instance writes and another reads without being told, so the settings must not keep values
// of their own from before the write.
TEST_F(GeneralSettingsTest, WritesAreSeenAtOnceByEveryInstanceAndOtherTypesConvert) {
  GeneralSettings other(nullptr);
  other.setValue(GeneralSettings::TurnRate, 45);
  EXPECT_EQ(settings_.getValue(GeneralSettings::TurnRate).toInt(), 45);
  // The store does not limit the values, and a number stored as text reads as that number.
  other.setValue(GeneralSettings::PlotterFontSize, QString("300"));
  EXPECT_EQ(settings_.getValue(GeneralSettings::PlotterFontSize).toInt(), 300);
  QSettings store;
  EXPECT_EQ(store.value("Settings/SpatialView:TurnRate").toInt(), 45);
}

// The store holds percent and the model fractions, so 5 and 95 arrive as 0.05 and 0.95. The low
// quantile is written as an integer on purpose, to show that it converts like a floating-point
// value.
TEST_F(GeneralSettingsTest, AppliesPercentQuantilesAsFractionsToTheModelAndEveryImage) {
  TavriLabModel model("Model", nullptr);
  auto& images = model.getSpectraGroupModel().getMzImageModels();
  // A new model already has one image; the added one makes two, so the loop below shows that the
  // quantiles reach more than the first.
  images.add();
  settings_.setValue(GeneralSettings::LowQuantile, 5);
  settings_.setValue(GeneralSettings::TopQuantile, 95.0);
  settings_.setValue(GeneralSettings::LinearInterpolation, true);
  settings_.setValue(GeneralSettings::PlotterFontSize, 14);
  settings_.setValue(GeneralSettings::PlotterLineWidth, 3);
  settings_.setValue(GeneralSettings::HighlightColor, QColor(0, 255, 0));
  // The model starts at 0.05 and 0.95: equal quantiles are no change.
  model.setQuantiles(0.1, 0.9);
  // The spies are created after setQuantiles() above, so its signal is not in their counts.
  QSignalSpy quantiles(&model, &TavriLabModel::quantilesChanged);
  QSignalSpy interpolation(&model, &TavriLabModel::interpolationChanged);
  QSignalSpy fontSize(&model, &TavriLabModel::plotterFontSizeChanged);
  QSignalSpy lineWidth(&model, &TavriLabModel::plotterLineWidthChanged);

  settings_.applyToModel(model);

  ASSERT_EQ(quantiles.count(), 1);
  EXPECT_DOUBLE_EQ(quantiles.at(0).at(0).toDouble(), 0.05);
  EXPECT_DOUBLE_EQ(quantiles.at(0).at(1).toDouble(), 0.95);
  ASSERT_EQ(images.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_DOUBLE_EQ(images.at(i)->getQuantiles().first, 0.05);
    EXPECT_DOUBLE_EQ(images.at(i)->getQuantiles().second, 0.95);
  }
  EXPECT_EQ(interpolation.count(), 1);
  EXPECT_TRUE(model.getInterpolation());
  // takeFirst() removes the recorded signal, which leaves both of these lists empty for the second
  // round.
  EXPECT_EQ(fontSize.takeFirst().at(0).toInt(), 14);
  EXPECT_EQ(lineWidth.takeFirst().at(0).toInt(), 3);
  EXPECT_EQ(model.getLabelsModel().getHighlightColor(), QColor(0, 255, 0));

  // Applied again: the model signals only what signals every time.
  settings_.applyToModel(model);
  // The quantile and interpolation signals were left in their lists, so a count of 1 means no new
  // signal for equal values. The font size list was emptied, so its count of 1 is a new signal
  // although the size stayed 14.
  EXPECT_EQ(quantiles.count(), 1);
  EXPECT_EQ(interpolation.count(), 1);
  EXPECT_EQ(fontSize.count(), 1);

  // A stored highlight colour that is no colour reaches the labels as the invalid colour.
  settings_.setValue(GeneralSettings::HighlightColor, QString("no colour"));
  settings_.applyToModel(model);
  EXPECT_FALSE(model.getLabelsModel().getHighlightColor().isValid());
}

// The names are compared with their case: "black" and the empty text give the same dark-to-light
// pair as "Gradient".
TEST_F(GeneralSettingsTest, BlackAndWhiteBackgroundsAreFlatAndAnyOtherTextIsTheGradient) {
  using Colors = std::pair<QColor, QColor>;
  EXPECT_EQ(GeneralSettings::getBackgroundColors("Black"), Colors(QColor(0, 0, 0), QColor(0, 0, 0)));
  EXPECT_EQ(GeneralSettings::getBackgroundColors("White"), Colors(QColor(255, 255, 255), QColor(255, 255, 255)));
  for (const char* other : {"Gradient", "", "black"}) {
    EXPECT_EQ(GeneralSettings::getBackgroundColors(other), Colors(QColor(32, 32, 32), QColor(228, 228, 228))) << other;
  }
}

TEST_F(GeneralSettingsTest, GlobalAttributeDefinitionsRoundTripThroughTheStore) {
  GlobalAttributeSettings attributes;
  EXPECT_TRUE(attributes.read().isEmpty());
  // The alpha of 40 differs from the opaque default, so losing it on the way through the store
  // would be noticed.
  attributes.write({GlobalAttribute("Grade", QColor(10, 20, 30, 40), 1), GlobalAttribute("Tumour", Qt::red, 2)});
  // Read through a second object, so the list has to come from the store.
  const QList<GlobalAttribute> read = GlobalAttributeSettings().read();
  ASSERT_EQ(read.size(), 2);
  EXPECT_EQ(read[0].name, "Grade");
  EXPECT_EQ(read[0].color, QColor(10, 20, 30, 40));
  EXPECT_EQ(read[0].type, 1);
  EXPECT_EQ(read[1].name, "Tumour");
  EXPECT_EQ(read[1].type, 2);
  // Writing an empty list replaces the two stored definitions instead of leaving them in place.
  attributes.write({});
  EXPECT_TRUE(attributes.read().isEmpty());
}

}  // namespace
