/*
 * Drives a real main window through its menus and dialogs and checks what ends up in QSettings, in
 * the menus and in the model. QSettings is the shared ground: a test plants keys there, lets the
 * window read them at a start or an action, then reads them back through a fresh QSettings object.
 * A next start is simulated by replacing the window while the model and the store live on. Answers
 * to dialogs have to be queued before the action that opens them, because the trigger returns only
 * after the dialog has closed.
 */
#include "tests/src/TavriLabTesting.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using tavri::test::ScriptedPrompts;

// Recent files, profiles, window state, the settings dump and the settings dialogs.

class TavriLabSettingsTest : public TavriLabTest {
protected:
  // A new window over the same model, as the next start of the program.
  void restart() {
    // Destroyed before the new window is built. A plain assignment from make_unique would
    // construct the new window first, so it would read the settings while the old one still
    // existed.
    window_.reset();
    timer_.clear();
    // The task processor is a singleton that outlives the window, so it is started again here,
    // ahead of the new window that uses it.
    TaskProcessor::instance().startThread();
    window_ = std::make_unique<TavriLab>(&model_, true);
    window_->setSingleShotTimer(timer_.timer());
  }

  QMenu* menu(const char* objectName) const { return window_->findChild<QMenu*>(objectName); }

  // Reads each action's own visible flag, so the menu need not be open. An entry that is in the
  // menu but hidden is left out.
  static std::vector<QString> shownTexts(const QMenu* menu) {
    std::vector<QString> result;
    for (const auto* entry : menu->actions()) {
      if (entry->isVisible()) result.push_back(entry->text());
    }
    return result;
  }

  static QStringList storedRecentFiles() { return QSettings().value("recentFileList").toStringList(); }

  std::size_t imageCount() { return model_.getSpectraGroupModel().getMzImageModels().size(); }

  // The folder depends on the organization and application names set for the process. The dump
  // tests compare the message boxes with this whole path, so it has to match the program's own
  // path exactly.
  static QString dumpFile() {
    return QStandardPaths::standardLocations(QStandardPaths::AppDataLocation).first() + "/Tavri Lab 2017r.ini";
  }
};

TEST_F(TavriLabSettingsTest, RecentFilesKeepTheLatestFirstWithinTheLimit) {
  const QString one = project("one.tvl");
  const QString two = project("two.tvl");
  const QString three = project("three.tvl");
  EXPECT_FALSE(action("menuRecent_Files")->isEnabled());
  open(one);
  open(two);
  // Opening a listed file again moves it to the front without a second entry: [two, one] becomes
  // [one, two].
  open(one);
  EXPECT_EQ(storedRecentFiles(), QStringList({one, two}));
  EXPECT_THAT(shownTexts(menu("menuRecent_Files")), ElementsAre("1 " + one, "2 " + two));
  EXPECT_TRUE(action("menuRecent_Files")->isEnabled());

  // The limit is changed while the window runs and takes hold at the next opening: [three, one,
  // two] is cut to [three, one].
  QSettings().setValue("Settings/#RecentFiles", 2);
  open(three);
  EXPECT_EQ(storedRecentFiles(), QStringList({three, one}));
  EXPECT_THAT(shownTexts(menu("menuRecent_Files")), ElementsAre("1 " + three, "2 " + one));
}

TEST_F(TavriLabSettingsTest, MissingRecentFilesAreHiddenButKeptAndAnEntryOpensItsFile) {
  const QString missing = QString::fromStdString(folder_.file("missing.tvl"));
  const QString two = project("two.tvl");
  const QString three = project("three.tvl");
  // Stored relative: the entry shows the absolute path.
  const QString twoAsStored = QDir::current().relativeFilePath(two);
  // If the relative and absolute paths were equal, as they are for a folder on another Windows
  // drive, the checks below could not tell the stored spelling from the shown one.
  ASSERT_NE(twoAsStored, two);
  QSettings().setValue("recentFileList", QStringList({missing, twoAsStored, three}));
  QSettings().setValue("Settings/#RecentFiles", 2);
  restart();
  // Only the first two count, and the missing one is not replaced by three.
  EXPECT_THAT(shownTexts(menu("menuRecent_Files")), ElementsAre("1 " + two));
  EXPECT_TRUE(action("menuRecent_Files")->isEnabled());
  // Building the menu does not rewrite the store: the hidden file and the one beyond the limit
  // both stay listed.
  EXPECT_EQ(storedRecentFiles(), QStringList({missing, twoAsStored, three}));

  // The number counts shown entries, so the file stored second is labelled 1.
  actionWithText("1 " + two)->trigger();
  settle();
  ASSERT_NE(model_.getStorage(), nullptr);
  EXPECT_EQ(model_.getStorage()->getFileName(), twoAsStored.toStdString());
  // Opening does rewrite the list: the opened file goes first, the missing one still takes a
  // place, and the limit of 2 drops three.
  EXPECT_EQ(storedRecentFiles(), QStringList({twoAsStored, missing}));
}

TEST_F(TavriLabSettingsTest, WithNoExistingRecentFileTheMenuIsOff) {
  QSettings().setValue("recentFileList", QStringList({QString::fromStdString(folder_.file("missing.tvl"))}));
  restart();
  EXPECT_FALSE(action("menuRecent_Files")->isEnabled());
  EXPECT_THAT(shownTexts(menu("menuRecent_Files")), IsEmpty());
}

TEST_F(TavriLabSettingsTest, TheWindowAndSplitterStateComeBackAtTheNextStart) {
  window_->show();
  window_->resize(1300, 900);
  // Lets the resize and the layout take effect first, since setSizes shares out the space a
  // splitter has at that moment.
  QCoreApplication::processEvents();
  auto* splitter = window_->findChild<QSplitter*>("splitter");
  auto* outer = window_->findChild<QSplitter*>("splitter_2");
  splitter->setSizes({400, 300});
  outer->setSizes({800, 480});
  // A splitter scales the requested sizes to its real extent, so the sizes it settled on are kept
  // for the comparison, not the numbers passed in.
  const auto sizes = splitter->sizes();
  const auto outerSizes = outer->sizes();
  restart();
  const QSettings settings;
  for (const char* key : {"MainWindow/geometry", "MainWindow/windowState", "MainWindow/splittergeometry",
                          "MainWindow/splitterstate", "MainWindow/splitter2geometry", "MainWindow/splitter2state"}) {
    EXPECT_FALSE(settings.value(key).toByteArray().isEmpty()) << key;
  }
  window_->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(window_->size(), QSize(1300, 900));
  EXPECT_EQ(window_->findChild<QSplitter*>("splitter")->sizes(), sizes);
  EXPECT_EQ(window_->findChild<QSplitter*>("splitter_2")->sizes(), outerSizes);
}

TEST_F(TavriLabSettingsTest, SavedProfilesAreListedCaseSensitivelyAndLoadedFromTheMenu) {
  {
    QSettings settings;
    settings.setValue("Profiles/a/NumberOfMzImageModels", 2);
    settings.setValue("Profiles/B/NumberOfMzImageModels", 3);
  }
  restart();
  // The empty text is the separator. "B" comes before "a" because capitals sort first when case
  // counts.
  EXPECT_THAT(texts(menu("menuProfiles")),
              ElementsAre("Save As Default Profile", "Save Profile", "Delete Current Profile", "", "B", "a"));
  actionWithText("B")->trigger();
  EXPECT_EQ(imageCount(), 3u);
  // Going from 3 images down to 2 shows that loading a profile replaces the images instead of
  // adding to them.
  actionWithText("a")->trigger();
  EXPECT_EQ(imageCount(), 2u);
}

TEST_F(TavriLabSettingsTest, TheDefaultProfileIsLoadedAtStartAndABrokenRangeDoesNotStopIt) {
  {
    QSettings settings;
    settings.beginGroup("Profiles/Default Profile");
    settings.setValue("NumberOfMzImageModels", 2);
    settings.beginWriteArray("MzImageModels", 2);
    // QSettings numbers array entries from 1 in its keys, so index 0 is stored as
    // MzImageModels/1/Range.
    settings.setArrayIndex(0);
    settings.setValue("Range", "200,100");  // upper below lower
    settings.setArrayIndex(1);
    settings.setValue("Range", "300,301");
    settings.endArray();
  }
  // Capturing starts before the restart because the default profile is loaded during it.
  tavri::test::LogCapture log;
  restart();
  ASSERT_EQ(imageCount(), 2u);
  auto& images = model_.getSpectraGroupModel().getMzImageModels();
  // The image with the unusable range is still created, only without a range, and the one after it
  // loads normally.
  EXPECT_TRUE(images.at(0)->getMzRange().empty());
  ASSERT_EQ(images.at(1)->getMzRange().size(), 1u);
  EXPECT_DOUBLE_EQ(images.at(1)->getMzRange()[0].lower(), 300);
  EXPECT_THAT(log.messages("ProfileSettings"), ElementsAre(testing::HasSubstr("(200,100) cannot be used")));
}

TEST_F(TavriLabSettingsTest, SavingAndDeletingProfilesKeepsOneEntryPerProfile) {
  model_.getSpectraGroupModel().getMzImageModels().add();
  const auto saveAs = [&](const QString& name) {
    tavri::test::ScriptedPrompts prompts;
    prompts.answerDialog<SaveProfileDialog>([&](SaveProfileDialog& dialog) {
      QTest::keyClicks(dialog.findChild<QLineEdit*>("profileNameLineEdit"), name);
      // A click toggles the box, so this relies on the dialog opening with it unchecked.
      tavri::test::clickButton(dialog.findChild<QCheckBox*>("saveMzRangeCheckBox"));
      tavri::test::clickButton(dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok));
    });
    action("actionSave_Profile")->trigger();
    // One prompt per save also means that saving over an existing name asks for no confirmation.
    EXPECT_EQ(prompts.asked().size(), 1u);
  };
  // childGroups gives only the direct children of Profiles, so each profile counts once however
  // many keys it holds.
  const auto stored = [] {
    QSettings settings;
    settings.beginGroup("Profiles");
    return settings.childGroups();
  };
  saveAs("Mine");
  saveAs("Mine");
  EXPECT_THAT(texts(menu("menuProfiles")),
              ElementsAre("Save As Default Profile", "Save Profile", "Delete Current Profile", "", "Mine"));
  EXPECT_EQ(QSettings().value("Profiles/Mine/NumberOfMzImageModels").toInt(), 2);
  EXPECT_TRUE(QSettings().contains("Profiles/Mine/MzImageModels/1/Range"));
  {
    tavri::test::ScriptedPrompts prompts;
    prompts.answerDialog<SaveProfileDialog>([](SaveProfileDialog& dialog) {
      tavri::test::clickButton(dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel));
    });
    action("actionSave_Profile")->trigger();
  }
  // A profile named like a fixed entry is a profile of its own.
  saveAs("Save Profile");
  EXPECT_EQ(stored(), QStringList({"Mine", "Save Profile"}));
  action("actionDelete_Current_Profile")->trigger();
  // The first delete removes "Save Profile", current since it was just saved. No profile is
  // current after that, so the second must leave "Mine" alone.
  action("actionDelete_Current_Profile")->trigger();
  EXPECT_EQ(stored(), QStringList({"Mine"}));
  EXPECT_THAT(texts(menu("menuProfiles")),
              ElementsAre("Save As Default Profile", "Save Profile", "Delete Current Profile", "", "Mine"));

  action("actionSave_As_Default_Profile")->trigger();
  EXPECT_EQ(texts(menu("menuProfiles")).back(), "Default Profile");
  EXPECT_TRUE(QSettings().contains("Profiles/Default Profile/MzImageModels/1/ColorMap"));
  EXPECT_TRUE(QSettings().contains("Profiles/Default Profile/LabelsColorMap"));
  // Saving the default profile opens no dialog to ask for ranges, and none are stored.
  EXPECT_FALSE(QSettings().contains("Profiles/Default Profile/MzImageModels/1/Range"));
  action("actionDelete_Current_Profile")->trigger();
  EXPECT_EQ(stored(), QStringList({"Mine"}));
  // Loading a profile makes it the current one, which is what the delete then acts on.
  actionWithText("Mine")->trigger();
  action("actionDelete_Current_Profile")->trigger();
  EXPECT_THAT(stored(), IsEmpty());
  // The three fixed entries and the separator remain.
  EXPECT_EQ(texts(menu("menuProfiles")).size(), 4u);
}

TEST_F(TavriLabSettingsTest, TheGeneralSettingsReachTheModelAtStartAndAfterTheDialogEvenWhenCancelled) {
  EXPECT_EQ(model_.getQuantiles(), std::make_pair(0.0, 0.99));
  {
    QSettings settings;
    settings.setValue("Settings/SpatialView:LowQuantile", 5);
    settings.setValue("Settings/SpatialView:TopQuantile", 95);
    settings.setValue("Settings/Plotter:FontSize", 14);
  }
  {
    ScriptedPrompts cancel;
    cancel.answerDialog([](QDialog& dialog) { dialog.reject(); });
    action("actionSettings")->trigger();
    ASSERT_EQ(cancel.asked().size(), 1u);
    EXPECT_EQ(cancel.asked()[0].dialogClass, "GeneralSettingsDialog");
  }
  // The store holds percentages and the model fractions: 5 becomes 0.05 and 95 becomes 0.95. They
  // arrive although the dialog was rejected, since the model is refreshed from the store either
  // way.
  EXPECT_DOUBLE_EQ(model_.getQuantiles().first, 0.05);
  EXPECT_DOUBLE_EQ(model_.getQuantiles().second, 0.95);
  EXPECT_EQ(model_.getPlotterFontSize(), 14);
  EXPECT_FALSE(model_.getInterpolation());
  {
    ScriptedPrompts save;
    save.answerDialog([](QDialog& dialog) {
      EXPECT_STREQ(dialog.metaObject()->className(), "GeneralSettingsDialog");
      tavri::test::clickButton(dialog.findChild<QCheckBox*>("svLinearInterpolationCheckBox"));
      tavri::test::clickButton(dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Save));
    });
    action("actionSettings")->trigger();
  }
  EXPECT_TRUE(model_.getInterpolation());
  EXPECT_TRUE(QSettings().value("Settings/SpatialView:LinearInterpolation").toBool());

  QSettings().setValue("Settings/SpatialView:TopQuantile", 90);
  restart();
  EXPECT_DOUBLE_EQ(model_.getQuantiles().second, 0.9);
}

TEST_F(TavriLabSettingsTest, ADumpIsRestoredOverLaterChangesAndKeepsKeysItLacks) {
  QFile::remove(dumpFile());
  // Left by an earlier dump: a new dump holds only what the store holds.
  QSettings(dumpFile(), QSettings::IniFormat).setValue("Stale", 1);
  {
    QSettings settings;
    settings.setValue("Settings/SpatialView:TurnRate", 30);
    settings.setValue("recentFileList", QStringList({"a.tvl", "b.tvl"}));
  }
  tavri::test::ScriptedPrompts prompts;
  prompts.answer(QMessageBox::Ok);
  prompts.answer(QMessageBox::Ok);
  actionWithText("Dump registry")->trigger();
  {
    QSettings settings;
    // Three kinds of later change: a key altered, one removed and one added. The restore brings
    // back the first two and leaves the added one.
    settings.setValue("Settings/SpatialView:TurnRate", 45);
    settings.remove("recentFileList");
    settings.setValue("Local", 7);
  }
  actionWithText("Restore registry")->trigger();
  ASSERT_EQ(prompts.boxes().size(), 2u);
  EXPECT_EQ(prompts.boxes()[0].title, "Dumped");
  EXPECT_EQ(prompts.boxes()[0].text, "Registry was dumped to: " + dumpFile());
  EXPECT_EQ(prompts.boxes()[1].title, "Restored");
  EXPECT_EQ(prompts.boxes()[1].text, "Registry was restored from: " + dumpFile());
  const QSettings settings;
  EXPECT_EQ(settings.value("Settings/SpatialView:TurnRate").toInt(), 30);
  EXPECT_EQ(settings.value("recentFileList").toStringList(), QStringList({"a.tvl", "b.tvl"}));
  EXPECT_EQ(settings.value("Local").toInt(), 7);
  EXPECT_FALSE(settings.contains("Stale"));
}

TEST_F(TavriLabSettingsTest, AFailedDumpOrRestoreIsReportedAsSuch) {
  QFile::remove(dumpFile());
  // Gives the store a value that the failed restore must leave as it was.
  QSettings().setValue("Settings/SpatialView:TurnRate", 30);
  tavri::test::ScriptedPrompts prompts;
  prompts.answer(QMessageBox::Ok);
  prompts.answer(QMessageBox::Ok);
  actionWithText("Restore registry")->trigger();
  // A folder where the file should be cannot be written.
  ASSERT_TRUE(QDir().mkpath(dumpFile()));
  actionWithText("Dump registry")->trigger();
  // Removed before the assertions, so that a failing one cannot leave the folder behind:
  // QFile::remove in the other dump test does not delete folders.
  QDir(dumpFile()).removeRecursively();
  ASSERT_EQ(prompts.boxes().size(), 2u);
  EXPECT_EQ(prompts.boxes()[0].title, "Restore failed");
  EXPECT_EQ(prompts.boxes()[0].text, "Registry could not be restored from: " + dumpFile());
  EXPECT_EQ(prompts.boxes()[1].title, "Dump failed");
  EXPECT_EQ(prompts.boxes()[1].text, "Registry could not be dumped to: " + dumpFile());
  EXPECT_EQ(QSettings().value("Settings/SpatialView:TurnRate").toInt(), 30);
}

}  // namespace
