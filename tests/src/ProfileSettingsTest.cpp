/*
 * Checks how profiles travel between a live model and the QSettings store. Some tests fill the
 * model, save a profile and read the raw keys back; others write raw keys first, load them and
 * look at the model, so a fault in one direction cannot hide behind the other. The tests share the
 * key layout: everything lies under "Profiles/<name>", with one numbered map per image slot. The
 * flags given to a save decide which entries appear there.
 */
#include "src/ProfileSettings.h"

#include <QColor>
#include <QLocale>
#include <QSettings>
#include <boost/numeric/interval.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "src/Model/ColorMapModel.h"
#include "src/Model/LabelsModel.h"
#include "src/Model/MzImageModel.h"
#include "src/Model/MzRangeModel.h"
#include "src/Model/SpectraGroupModel.h"
#include "src/Model/TavriLabModel.h"
#include "src/Model/TransparencyModel.h"
#include "tests/src/FreshSettingsStore.h"
#include "tests/support/LogCapture.h"

namespace {

using Interval = MzImageModel::Interval;
using Bounds = std::vector<std::pair<double, double>>;

// Plain pairs let a whole range be compared with == in one go. The comparison is exact, so
// expected values should be ones a double holds exactly, such as 199.875.
Bounds profileTestBounds(const MzImageModel& image) {
  Bounds bounds;
  for (const auto& interval : image.getMzRange()) bounds.emplace_back(interval.lower(), interval.upper());
  return bounds;
}

// GoogleTest builds a new fixture object for each test, so neither slots nor the current profile
// name carry over.
class ProfileSettingsTest : public testing::Test {
protected:
  ModelList<MzImageModel>& images() { return model_.getSpectraGroupModel().getMzImageModels(); }
  // Adds and removes at the end only, so slots that remain keep their index and their object.
  void setSlots(int count) {
    while (static_cast<int>(images().size()) < count) images().add();
    while (static_cast<int>(images().size()) > count) images().removeAt(static_cast<int>(images().size()) - 1);
  }
  // A profile written as the store holds it: one map per slot with its entries.
  void writeProfile(const QString& name, int count, const std::vector<std::vector<std::pair<QString, QVariant>>>& slots) {
    QSettings store;
    store.beginGroup("Profiles/" + name);
    // The count is passed separately from the slot maps and is a different entry from the array's
    // own "size".
    store.setValue("NumberOfMzImageModels", count);
    store.beginWriteArray("MzImageModels", static_cast<int>(slots.size()));
    for (int i = 0; i < static_cast<int>(slots.size()); ++i) {
      // The index given here starts at 0 but QSettings numbers the keys from 1: i = 0 writes to
      // "MzImageModels/1/...".
      store.setArrayIndex(i);
      for (const auto& [key, value] : slots[i]) store.setValue(key, value);
    }
    store.endArray();
  }

  // Must stay the first member: members are built in order of declaration and destroyed in
  // reverse, so the store is set up before the model and profiles exist and outlives both.
  tavri::test::FreshSettingsStore store_;
  TavriLabModel model_{"Model", nullptr};
  ProfileSettings profiles_{"Default Profile"};
};

TEST_F(ProfileSettingsTest, SavesTheRangeWithSixSignificantDigitsWhateverTheLocale) {
  // German writes a decimal comma, which would clash with the comma between the two bounds.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // Wide enough for the default width of 0.125 %: normalising leaves them as they are.
  images().at(0)->setMzRange({Interval(100.5, 101.25), Interval(1234.5678, 1240)});
  setSlots(2);
  profiles_.setProfileName("Ranges");
  profiles_.saveProfile(model_, ProfileContent::MzImageCount | ProfileContent::MzRanges);
  // The default locale is global to the process, so it is set back before it can reach later
  // tests.
  QLocale::setDefault(QLocale::c());

  QSettings store;
  store.beginGroup("Profiles/Ranges");
  EXPECT_EQ(store.value("NumberOfMzImageModels").toInt(), 2);
  // Six significant digits turn 1234.5678 into 1234.57, while 1240 gets no trailing zeros.
  EXPECT_EQ(store.value("MzImageModels/1/Range").toString(), "100.5,101.25;1234.57,1240");
  EXPECT_EQ(store.value("MzImageModels/2/Range").toString(), "");
  EXPECT_EQ(store.value("MzImageModels/size").toInt(), 2);
}

TEST_F(ProfileSettingsTest, ASaveReplacesEveryEntryOfTheEarlierOne) {
  setSlots(2);
  images().at(0)->getColorMapModel()->setColorMap("Heat", 0, 0);
  images().at(1)->setMzRange({Interval(500, 501)});
  images().at(1)->getTransparencyModel()->setTransparency(40);
  model_.getLabelsModel().getColorMapModel()->setColorMap("Rainbow", 0, 0);
  profiles_.saveProfile(model_, ProfileContent::MzImageCount | ProfileContent::MzRanges |
                                    ProfileContent::MzTransparency | ProfileContent::ColorMaps);
  QSettings store;
  store.beginGroup("Profiles/Default Profile");
  // Keys are relative to the open group, and the matcher demands the exact set: one missing or
  // additional key fails.
  EXPECT_THAT(store.allKeys(),
              testing::UnorderedElementsAre("NumberOfMzImageModels", "MzImageModels/size", "MzImageModels/1/ColorMap",
                                            "MzImageModels/1/Range", "MzImageModels/1/Transparency",
                                            "MzImageModels/1/IsLinearTransparent", "MzImageModels/2/ColorMap",
                                            "MzImageModels/2/Range", "MzImageModels/2/Transparency",
                                            "MzImageModels/2/IsLinearTransparent", "LabelsColorMap"));
  EXPECT_EQ(store.value("MzImageModels/2/Transparency").toFloat(), 40.0f);

  // "Save As Default Profile": the count and the colour maps only.
  profiles_.saveProfile(model_, ProfileContent::MzImageCount | ProfileContent::ColorMaps);
  // The same QSettings object sees the second save, because instances for one store share their
  // data within a process. Range and transparency keys of the first save must be gone, not merely
  // left unchanged.
  EXPECT_THAT(store.allKeys(),
              testing::UnorderedElementsAre("NumberOfMzImageModels", "MzImageModels/size", "MzImageModels/1/ColorMap",
                                            "MzImageModels/2/ColorMap", "LabelsColorMap"));
  EXPECT_EQ(store.value("LabelsColorMap").toString(), "Rainbow");
  EXPECT_EQ(store.value("MzImageModels/1/ColorMap").toString(), "Heat");
  // No colour map was set on the second slot, so this is the model's initial one.
  EXPECT_EQ(store.value("MzImageModels/2/ColorMap").toString(), "Jet");
}

TEST_F(ProfileSettingsTest, LoadsEmptyAndSingleBoundPartsOfTheRangeText) {
  // Semicolons separate intervals and commas separate bounds, so this text has three parts, the
  // middle one empty.
  writeProfile("Default Profile", 1, {{{"Range", "100,101;;200"}}});
  profiles_.loadProfile(model_);
  // Passed on as [100, 101], [0, 0], [200, 200]; the image widens [200, 200] to the default
  // width of 0.125 % (0.25 at 200) and sorts them.
  EXPECT_EQ(profileTestBounds(*images().at(0)), (Bounds{{0, 0}, {100, 101}, {199.875, 200.125}}));
}

TEST_F(ProfileSettingsTest, SlotsAreAppendedOrRemovedToTheStoredCount) {
  writeProfile("Three", 3,
               {{{"ColorMap", "Heat"}},
                {{"ColorMap", "Viridis"}, {"Range", "300,301"}},
                {{"ColorMap", "Cube"}, {"Transparency", 25.0f}, {"IsLinearTransparent", true}}});
  QSettings().setValue("Profiles/Three/LabelsColorMap", "Cool");
  // Read, though this version never writes it.
  QSettings().setValue("Profiles/Three/PeakListColor", QColor(12, 34, 56));
  profiles_.setProfileName("Three");
  // Five slots against a stored count of 3 exercise removal; the later setSlots(1) exercises
  // appending with the same profile.
  setSlots(5);
  // Kept to show that loading reuses the existing first slot instead of rebuilding the list.
  MzImageModel* first = images().at(0);
  profiles_.loadProfile(model_);
  // ASSERT rather than EXPECT, since the test indexes the slots afterwards and must stop if the
  // count is wrong.
  ASSERT_EQ(images().size(), 3u);
  EXPECT_EQ(images().at(0), first);
  EXPECT_EQ(model_.getLabelsModel().getColorMapModel()->getColorMapName(), "Cool");
  EXPECT_EQ(model_.getMzRangeModel().getColor(), QColor(12, 34, 56));

  setSlots(1);
  profiles_.loadProfile(model_);
  ASSERT_EQ(images().size(), 3u);
  EXPECT_EQ(images().at(0)->getColorMapModel()->getColorMapName(), "Heat");
  EXPECT_EQ(images().at(1)->getColorMapModel()->getColorMapName(), "Viridis");
  EXPECT_EQ(profileTestBounds(*images().at(1)), (Bounds{{300, 301}}));
  EXPECT_EQ(images().at(2)->getColorMapModel()->getColorMapName(), "Cube");
  EXPECT_EQ(images().at(2)->getTransparencyModel()->getTransparency(), 25.0f);
  EXPECT_TRUE(images().at(2)->getTransparencyModel()->isLinearTransparency());
}

TEST_F(ProfileSettingsTest, ARangeWithCrossedBoundsIsSkippedWithAWarningAndTheRestApplies) {
  images().at(0)->setMzRange({Interval(700, 701)});
  // The first interval is valid and only the second is crossed (101.5 > 100.5). The slot still
  // keeps 700 to 701, so a range applies as a whole or not at all, while the slot's colour map and
  // the next slot load normally.
  writeProfile("Default Profile", 2,
               {{{"ColorMap", "Heat"}, {"Range", "100,101;101.5,100.5"}}, {{"Range", "300,301"}}});
  // Has to exist before the load so that the warning is captured.
  tavri::test::LogCapture log;
  profiles_.loadProfile(model_);
  EXPECT_EQ(profileTestBounds(*images().at(0)), (Bounds{{700, 701}}));
  EXPECT_EQ(images().at(0)->getColorMapModel()->getColorMapName(), "Heat");
  ASSERT_EQ(images().size(), 2u);
  EXPECT_EQ(profileTestBounds(*images().at(1)), (Bounds{{300, 301}}));
  // Exactly one message is expected. It counts images from 1 and ends with Boost's own exception
  // text, so a change of wording there would fail this test too.
  EXPECT_THAT(log.messages("ProfileSettings"),
              testing::ElementsAre("Profile Default Profile: m/z image 1 keeps its intervals, the stored ones "
                                   "(100,101;101.5,100.5) cannot be used: boost::interval: empty interval created"));
}

TEST_F(ProfileSettingsTest, AMissingProfileChangesNothing) {
  images().at(0)->setMzRange({Interval(700, 701)});
  profiles_.setProfileName("Nowhere");
  profiles_.loadProfile(model_);
  // A new model starts with one image slot, which is also why the tests can use at(0) without
  // calling setSlots.
  EXPECT_EQ(images().size(), 1u);
  EXPECT_EQ(profileTestBounds(*images().at(0)), (Bounds{{700, 701}}));
  // Loading must not write either: looking up an unknown name leaves no keys behind.
  EXPECT_TRUE(QSettings().allKeys().isEmpty());
}

TEST_F(ProfileSettingsTest, NamesAreSortedCaseSensitivelyAndRemovedOneByOne) {
  // "alpha" comes last, so it is the current profile when it is removed below.
  for (const char* name : {"beta", "Alpha", "alpha"}) {
    profiles_.setProfileName(name);
    profiles_.saveProfile(model_, ProfileContent::MzImageCount | ProfileContent::ColorMaps);
  }
  // Order follows character codes: 'A' (65), 'a' (97), 'b' (98).
  EXPECT_EQ(profiles_.getProfileNames(), QStringList({"Alpha", "alpha", "beta"}));
  // Differs from "Alpha" only in case, and that profile must survive.
  profiles_.removeProfile("alpha");
  // The empty name is no profile: it must not take the others along.
  profiles_.removeProfile("");
  EXPECT_EQ(profiles_.getProfileNames(), QStringList({"Alpha", "beta"}));
  // Deleting the current profile keeps its name.
  EXPECT_EQ(profiles_.getProfileName(), "alpha");
}

}  // namespace
