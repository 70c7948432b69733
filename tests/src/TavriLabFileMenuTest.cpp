/*
 * Drives the main window through opening, replacing, unloading and closing projects and through
 * its file entries, then compares the model, the title, the log, the notifications and the stored
 * file. Tests take a path from project(), load it with open() and use reopen() to look into a file
 * the window does not hold at that moment. Boxes and dialogs block the code that shows them, so
 * their answers are queued in ScriptedPrompts before the action is triggered. Autosave bookmarks
 * are written when a project is left, so tests on them first open another project, clear the model
 * or close the window.
 */
#include "tests/src/TavriLabTesting.h"

#include <QBuffer>
#include <QDoubleSpinBox>
#include <QImage>
#include <QWizard>

#include "Storage/StorageObjectComboBox.h"
#include "src/Model/MzImageModel.h"
#include "src/ModelControl/OpticalImageControl.h"
#include "tavri/ms/OpticalImage.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using tavri::test::ScriptedPrompts;
// The "Produced by" stamp is read from an object added straight to the storage, so it does not
// depend on a dialog or a menu entry having created the object.
TEST_F(TavriLabTest, TitleNamesTheOpenProjectAndNewObjectsAreProducedByThisVersion) {
  EXPECT_EQ(window_->windowTitle(), TavriLabTestTitle);
  const QString path = project("p.tvl");
  QSignalSpy opened(window_.get(), &TavriLab::fileOpenedSuccessfully);
  open(path);
  EXPECT_EQ(opened.count(), 1);
  EXPECT_EQ(window_->windowTitle(), TavriLabTestTitle + " - " + path);
  const auto range = model_.getStorage()->addMzRange({{100, 101}}, tavri::ms::ObjectName("Range"));
  EXPECT_EQ(range->getMetaValue("Produced by"), "Tavri Lab 2017r Version 5.00.9510");
}

// The second open of the same path has to stop before it touches anything: replacing the storage
// would give a new pointer, emit the signals and leave an autosave bookmark behind.
TEST_F(TavriLabTest, OpeningTheOpenFileAgainOnlyLogs) {
  const QString path = project("p.tvl");
  open(path);
  const auto storage = model_.getStorage();
  const auto title = window_->windowTitle();
  // The spies and the log start after the first open, so the zero counts and the two log lines
  // concern the second one alone.
  QSignalSpy opened(window_.get(), &TavriLab::fileOpenedSuccessfully);
  QSignalSpy changed(&model_, &TavriLabModel::storageChanged);
  tavri::test::LogCapture log;
  open(path);
  EXPECT_THAT(log.messages("TavriLab"), ElementsAre("Opening file " + path.toStdString(), "File is already opened"));
  EXPECT_EQ(model_.getStorage(), storage);
  EXPECT_EQ(window_->windowTitle(), title);
  EXPECT_EQ(opened.count(), 0);
  EXPECT_EQ(changed.count(), 0);
  EXPECT_TRUE(autosaveIds(*storage).empty());
}

TEST_F(TavriLabTest, AQueuedTaskRefusesTheOpenWithAWarning) {
  auto& processor = TaskProcessor::instance();
  // With the thread stopped the task stays in the queue. The refusal is thus checked for a task
  // that merely waits, not for one that is running.
  processor.stopThread();
  auto task = std::make_shared<TavriLabTestGateTask>();
  processor.schedule(task);
  tavri::test::LogCapture log;
  window_->openFile(project("p.tvl"));
  // Taken out while still queued, because this test never opens the gate the task would wait at.
  processor.remove(task);
  EXPECT_THAT(log.messages("NotificationManager"),
              ElementsAre("You can not open a new file while tasks are running"));
  EXPECT_THAT(notifications(), ElementsAre("You can not open a new file while tasks are running"));
  EXPECT_EQ(model_.getStorage(), nullptr);
  EXPECT_EQ(window_->windowTitle(), TavriLabTestTitle);
}

// The first project is left twice, each time by opening the second. Without the replacement its
// file would end up with two autosave bookmarks instead of one.
TEST_F(TavriLabTest, OpeningAnotherProjectReplacesTheAutosaveBookmarkOfTheFirst) {
  const QString first = project("first.tvl");
  const QString second = project("second.tvl");
  open(first);
  // A project that was never left before has no autosave bookmark, so nothing is offered yet.
  EXPECT_THAT(notifications(), IsEmpty());
  open(second);
  open(first);
  // The first project's own autosave bookmark is offered.
  EXPECT_THAT(notifications(), ElementsAre("You can continue your work where you stopped last time."));
  QSignalSpy restored(&model_, &TavriLabModel::bookmarkRestored);
  actionWithText("Restore previous session")->trigger();
  EXPECT_EQ(restored.count(), 1);
  open(second);
  window_.reset();
  model_.clear();

  const auto storage = reopen(first);
  const auto ids = autosaveIds(*storage);
  // Has to stop the test on a mismatch, because the first id is read right after it.
  ASSERT_EQ(ids.size(), 1u);
  const auto bookmark = storage->getObject(ids[0]);
  EXPECT_EQ(storage->getName(*bookmark).toString(), "Autosave");
  EXPECT_EQ(bookmark->getMetaValue("Produced by"), "Tavri Lab 2017r Version 5.00.9510");
}

TEST_F(TavriLabTest, TheRestoredSessionNamesItsIonImageInThePlotsField) {
  const QString first = project("first.tvl");
  const QString second = project("second.tvl");
  open(first);
  // The session left: one ion image of 150 m/z +- 9 Da.
  model_.getSpectraGroupModel().getMzImageModels().at(0)->setMzRange({{141, 159}});
  open(second);
  open(first);
  actionWithText("Restore previous session")->trigger();
  QCoreApplication::processEvents();
  // The plot's field, not those of the side panel's rows.
  auto* centroid = window_->findChild<QWidget*>("centroidAndWidthWidget")->findChild<QDoubleSpinBox*>("centroidBox");
  ASSERT_NE(centroid, nullptr);
  // The field shows the centre of the restored interval, (141 + 159) / 2 = 150, with the three
  // decimals that a project without peak lists or a "Square" axis gets.
  EXPECT_EQ(centroid->text().toStdString(), "150.000 m/z");
  // The restored interval counts as a selection too, so the entry that makes an image from it is
  // on.
  EXPECT_TRUE(window_->findChild<QAction*>("actionCreate_single_m_z_image_from_the_selection")->isEnabled());
}

// The file gets its autosave bookmark beforehand. Finding exactly that id afterwards shows both
// that no bookmark was added and that the old one was not replaced.
TEST_F(TavriLabTest, WithSaveBookmarkOffTheBookmarksOfTheProjectLeftAreNotTouched) {
  QSettings().setValue("Settings/SaveBookmark", false);
  const QString first = project("first.tvl");
  const std::string kept = tavri::test::addAutosaveBookmark(first);
  open(first);
  open(project("second.tvl"));
  model_.clear();
  EXPECT_THAT(autosaveIds(*reopen(first)), ElementsAre(kept));
}

struct TavriLabOpenCase {
  const char* name;
  TavriLabTestProject project;
  // Expected state of the peak picking and segmentation entries, which are off for a peak-list
  // project.
  bool peakEntries;
  int precision;
  // Expected state of the co-registration and region import entries, which are on when the project
  // holds an optical image.
  bool opticalImageEntries;
};

class TavriLabOpen : public TavriLabTest, public testing::WithParamInterface<TavriLabOpenCase> {};

TEST_P(TavriLabOpen, TheProjectSetsItsEntriesAndPrecision) {
  const auto& c = GetParam();
  // A peak-list project first: its disabled entries must come back.
  open(project("peaks.tvl", {"Peaks", "", false}));
  open(project("p.tvl", c.project));
  EXPECT_EQ(action("actionToolPeakPicking")->isEnabled(), c.peakEntries);
  EXPECT_EQ(action("actionSegmentation")->isEnabled(), c.peakEntries);
  EXPECT_EQ(model_.getDisplayPrecision(), c.precision);
  EXPECT_EQ(action("actionCo_Register_New_Image")->isEnabled(), c.opticalImageEntries);
  EXPECT_EQ(action("actionRegionImport")->isEnabled(), c.opticalImageEntries);
  // Peak refinement stays on in each case, also for the peak-list project whose peak picking is
  // off.
  EXPECT_TRUE(action("actionToolPeakRefinement")->isEnabled());
}

// The texts are compared with their case: "peaks" behaves like an ordinary project with 3
// decimals, while "Peaks" gives 5 and turns the entries off. "Square" also gives 5 decimals but
// leaves the entries on, so precision and entries have to be decided separately.
INSTANTIATE_TEST_SUITE_P(
    Projects, TavriLabOpen,
    testing::Values(TavriLabOpenCase{"Spectra", {"", "", false}, true, 3, false},
                    TavriLabOpenCase{"Peaks", {"Peaks", "", false}, false, 5, false},
                    TavriLabOpenCase{"PeaksInOtherCase", {"peaks", "", false}, true, 3, false},
                    TavriLabOpenCase{"SquareAxis", {"", "Square", false}, true, 5, false},
                    TavriLabOpenCase{"OtherAxis", {"", "Linear", false}, true, 3, false},
                    TavriLabOpenCase{"OpticalImage", {"", "", true}, true, 3, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The tags are read from the file after the project has been left, so they must have been stored
// and not just held in memory.
TEST_F(TavriLabTest, AnEmptyTagDictionaryGetsTwoProjectTagsThatAreKept) {
  const QString path = project("p.tvl");
  open(path);
  open(project("other.tvl"));
  model_.clear();
  auto storage = reopen(path);
  std::vector<std::string> tags;
  const StorageDictionary dictionary(storage);
  for (const auto& tag : dictionary.getTags()) tags.push_back(tag.getName());
  EXPECT_THAT(tags, ElementsAre("Project 1", "Project 2"));
}

TEST_F(TavriLabTest, AnUnreadableTagDictionaryIsReportedOnceAndItsTextKept) {
  const QString path = project("p.tvl");
  {
    // The block ends this hold on the storage before the window opens the same file.
    auto storage = reopen(path);
    auto global = storage->getGlobalMetaInformation();
    global.setValue("TagDictionary", "not a dictionary");
    storage->setGlobalMetaInformation(global);
  }
  tavri::test::ScriptedPrompts prompts;
  prompts.answer(QMessageBox::Ok);
  open(path);
  ASSERT_NE(model_.getStorage(), nullptr);
  EXPECT_EQ(window_->windowTitle(), TavriLabTestTitle + " - " + path);
  {
    // The tag manager reads the dictionary again: no second report.
    tavri::test::ScriptedPrompts editor;
    editor.answerDialog([](QDialog& dialog) { dialog.reject(); });
    action("actionManage_Tags_and_Filters")->trigger();
    // Boxes and dialogs are both counted here. The single entry is the editor itself; a repeated
    // error box would make it two.
    ASSERT_EQ(editor.asked().size(), 1u);
    EXPECT_EQ(editor.asked()[0].dialogClass, "DictionaryEditor");
  }
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, "Error");
  EXPECT_THAT(prompts.boxes()[0].text.toStdString(),
              testing::StartsWith("The tag dictionary of this project cannot be read: "));
  // Leaving the project is the moment at which a changed dictionary could still reach the file, so
  // the text is compared only after that.
  open(project("other.tvl"));
  model_.clear();
  // Here the two default tags must not be written, unlike for an empty dictionary: they would
  // overwrite a text that might still be recovered.
  EXPECT_EQ(reopen(path)->getGlobalMetaInformation().getValue("TagDictionary"), "not a dictionary");
}

TEST_F(TavriLabTest, AFailedOpenKeepsTheOpenProjectWithItsNameAndEntries) {
  const QString path = project("p.tvl");
  open(path);
  const auto storage = model_.getStorage();
  tavri::test::ScriptedPrompts prompts;
  prompts.answer(QMessageBox::Ok);
  tavri::test::LogCapture log;
  // The path is put together by hand, because project() would create the file.
  const QString missing = QString::fromStdString(folder_.file("missing.tvl"));
  open(missing);
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, "Warning");
  EXPECT_EQ(prompts.boxes()[0].text, "File " + missing + " not found.");
  EXPECT_EQ(model_.getStorage(), storage);
  EXPECT_EQ(window_->windowTitle(), TavriLabTestTitle + " - " + path);
  // These entries need an open project. The failed open must not switch them off, since the
  // earlier project is still there.
  for (const char* name : {"menuImport", "menuTools", "menuPipelines", "actionReport_table", "actionFile_Properties",
                           "actionManage_Tags_and_Filters"}) {
    EXPECT_TRUE(action(name)->isEnabled()) << name;
  }
  EXPECT_TRUE(actionWithText("Create 3D Object")->isEnabled());
  // Only the last message is compared, as the failing open logs others before it.
  EXPECT_EQ(log.messages("TavriLab").back(), "Open File Failed");
}

TEST_F(TavriLabTest, UnloadingTheFileLeavesNoProjectNamedAndItsEntriesGuarded) {
  open(project("p.tvl"));
  actionWithText("Unload Current File")->trigger();
  EXPECT_EQ(model_.getStorage(), nullptr);
  EXPECT_EQ(window_->windowTitle(), TavriLabTestTitle);
  EXPECT_FALSE(action("menuTools")->isEnabled());
  EXPECT_FALSE(action("menuImport")->isEnabled());
  // Even when reached another way, an entry does nothing without a project.
  tavri::test::ScriptedPrompts prompts;
  tavri::test::LogCapture log;
  action("actionToolPeakPicking")->trigger();
  for (const char* slot : {"on_actionRastovue_result_list_triggered", "on_actionMzRange_from_CSV_triggered",
                           "on_actionOther_h5_File_triggered", "on_actionCo_Register_New_Image_triggered",
                           "on_actionRegionImport_triggered", "onActionRegisterImagesTriggered",
                           "on_actionManage_Tags_and_Filters_triggered", "on_actionReport_table_triggered",
                           "on_actionFile_Properties_triggered"}) {
    // Calling the slot by name goes past the disabled menus. A renamed slot is not a compile error
    // here: invokeMethod() just returns false, and the miss shows up as an absent line in the log
    // check below.
    QMetaObject::invokeMethod(window_.get(), slot);
  }
  EXPECT_TRUE(prompts.asked().empty()) << "no dialog and no box";
  // The order counts: the first line comes from the triggered action, the others follow the loop
  // above. A slot added to the loop needs its line at the same place here.
  EXPECT_THAT(log.messages("TavriLab"),
              ElementsAre("actionToolPeakPicking needs an open project", "actionRastovue_result_list needs an open project",
                          "actionMzRange_from_CSV needs an open project", "actionOther_h5_File needs an open project",
                          "actionCo_Register_New_Image needs an open project",
                          "actionRegionImport needs an open project", "Create 3D Object needs an open project",
                          "actionManage_Tags_and_Filters needs an open project",
                          "actionReport_table needs an open project",
                          "actionFile_Properties needs an open project"));
}

TEST_F(TavriLabTest, TheSessionOfferForABookmarkRemovedSinceRestoresNothing) {
  const QString path = project("p.tvl");
  {
    auto storage = reopen(path);
    // The "Autosave" value marks the bookmark as one to offer on opening; an ordinary bookmark
    // would not lead to the offer this test needs.
    storage->addBookmark(tavri::ms::ObjectName("Autosave"), {}, {})->setMetaValue("Autosave", "true");
  }
  open(path);
  const auto bookmark = model_.getStorage()->getBookmarks().at(0);
  // Removed after the open, so the offer is already on show and points to a bookmark that no
  // longer exists. The action has to look for it again when triggered, not rely on what was found
  // at opening.
  model_.getStorage()->removeObject(*bookmark);
  QSignalSpy restored(&model_, &TavriLabModel::bookmarkRestored);
  tavri::test::LogCapture log;
  actionWithText("Restore previous session")->trigger();
  EXPECT_EQ(restored.count(), 0);
  // The id can still be read because the test holds the bookmark object after its removal from the
  // storage.
  EXPECT_THAT(log.messages("TavriLab"), ElementsAre("The autosave bookmark " + bookmark->getId() + " is gone"));
}

TEST_F(TavriLabTest, WhileAnOpenRunsAnotherOpenAndACloseAreRefused) {
  window_->show();
  const QString other = project("other.tvl");
  tavri::test::ScriptedPrompts prompts;
  tavri::test::LogCapture log;
  // Starts as true so that the check below passes only if close() was really called and returned
  // false.
  bool closed = true;
  // The open assistant's error box is open inside the open.
  prompts.answer(QMessageBox::Ok, [&] {
    // Runs while the outer openFile() is still waiting for its box to be answered, which is the
    // only time the refusal can be seen.
    window_->openFile(other);
    closed = window_->close();
  });
  window_->openFile(QString::fromStdString(folder_.file("missing.tvl")));
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_FALSE(closed);
  EXPECT_TRUE(window_->isVisible());
  EXPECT_EQ(model_.getStorage(), nullptr);
  const auto messages = log.messages("TavriLab");
  // Counted instead of matching the whole list, because the outer open writes its own lines to the
  // same log.
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "Another file is being opened, not opening " + other.toStdString()), 1);
  // Afterwards both work.
  window_->openFile(other);
  EXPECT_NE(model_.getStorage(), nullptr);
}

struct TavriLabCloseCase {
  const char* name;
  // The test does not read the returned value, since the "Exit" action has none to give; it judges
  // by whether the window is still visible.
  std::function<bool(TavriLab&)> close;
};

class TavriLabClose : public TavriLabTest, public testing::WithParamInterface<TavriLabCloseCase> {};

// Closes the window twice in the same way. The first attempt meets a running task and has to leave
// window and project as they were; the second, with the task finished, has to hide the window,
// release the project and stop the task thread.
TEST_P(TavriLabClose, IsRefusedWhileATaskRunsThenWritesTheAutosaveBookmark) {
  const QString path = project("p.tvl");
  window_->show();
  open(path);
  auto task = std::make_shared<TavriLabTestGateTask>();
  auto& processor = TaskProcessor::instance();
  processor.schedule(task);
  // Scheduling alone does not mean running. Waiting for the current task makes sure that the close
  // meets one at work, as opposed to one in the queue.
  tavriLabTestWaitUntil([&] { return processor.hasCurrentTask(); });
  {
    tavri::test::ScriptedPrompts prompts;
    prompts.answer(QMessageBox::Ok);
    GetParam().close(*window_);
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0].title, "Cannot Close Tavri Lab");
    EXPECT_EQ(prompts.boxes()[0].text, "Cancel all scheduled or working tasks before exit");
  }
  EXPECT_TRUE(window_->isVisible());
  EXPECT_NE(model_.getStorage(), nullptr);
  // Lets the task finish; settle() then gives the processor the time to become idle before the
  // second attempt.
  task->open();
  settle();

  GetParam().close(*window_);
  EXPECT_FALSE(window_->isVisible());
  EXPECT_EQ(model_.getStorage(), nullptr);
  EXPECT_FALSE(processor.isRunning());
  // The file can be looked into now because the close released it. One bookmark also shows that
  // the refused attempt left no extra one.
  EXPECT_EQ(autosaveIds(*reopen(path)).size(), 1u);
}

// "Exit" (Ctrl+Q) and the title bar's close button end in the same close event.
INSTANTIATE_TEST_SUITE_P(
    Ways, TavriLabClose,
    testing::Values(TavriLabCloseCase{"TitleBar", [](TavriLab& window) { return window.close(); }},
                    TavriLabCloseCase{"Exit",
                                      [](TavriLab& window) {
                                        // A triggered action reports no outcome, so the fixed true
                                        // below only satisfies the signature.
                                        window.findChild<QAction*>("actionExit")->trigger();
                                        return true;
                                      }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TavriLabTest, MzImagesWithIntervalsAreOfferedInTheNextProject) {
  open(project("first.tvl"));
  // The reference stays in use across the change of project: the list belongs to the model, not to
  // the storage that is replaced.
  auto& images = model_.getSpectraGroupModel().getMzImageModels();
  images.at(0)->setMzRange({{100, 100.5}});
  images.add();  // empty: not offered
  images.add()->setMzRange({{200, 200.5}});
  open(project("second.tvl"));
  // The two blanks belong to the label. The notification and the action below are both found by
  // this exact text.
  EXPECT_THAT(notifications(), ElementsAre("Restore previous  m/z images"));
  // Taken after the second project has opened, so it counts the images that project starts with
  // and not those of the first.
  const auto before = images.size();
  actionWithText("Restore previous  m/z images")->trigger();
  // Three images were left behind and one had no interval, so two come back. They are added after
  // the existing ones, at the positions before and before + 1, each with its single interval.
  ASSERT_EQ(images.size(), before + 2);
  EXPECT_EQ(images.at(static_cast<int>(before))->getMzRange().size(), 1u);
  EXPECT_EQ(images.at(static_cast<int>(before) + 1)->getMzRange().size(), 1u);
}

// A fresh project already has one m/z image without an interval, so leaving it untouched covers
// the case in which there is nothing worth offering.
TEST_F(TavriLabTest, OnlyAnEmptyMzImageOffersNothing) {
  open(project("first.tvl"));
  open(project("second.tvl"));
  EXPECT_THAT(notifications(), IsEmpty());
}

TEST_F(TavriLabTest, ForcedCloseEndsTheLoopWithThreeAndWritesNoBookmark) {
  const QString path = project("p.tvl");
  window_->show();
  open(path);
  // The zero timer fires only once exec() is running. Called directly, the slot would come before
  // there is a loop to end, and exec() would then not return.
  QTimer::singleShot(0, window_.get(), [&] {
    QMetaObject::invokeMethod(window_.get(), "closeApplicationFromStartDialog");
  });
  EXPECT_EQ(QApplication::exec(), 3);
  // The window is destroyed before the file is looked into, and that must not write the bookmark
  // either. A normal close would have left one.
  window_.reset();
  EXPECT_TRUE(autosaveIds(*reopen(path)).empty());
}

TEST_F(TavriLabTest, TheCentralAreaHoldsTheViewsThePlotAndTheSidePanel) {
  auto* views = window_->findChild<QWidget*>("viewManager");
  auto* plot = window_->findChild<QWidget*>("plotter");
  auto* panel = window_->findChild<QWidget*>("legend");
  ASSERT_TRUE(views && plot && panel);
  // The lookups above accept a plain QWidget of the right name, so the class names are compared to
  // make sure the real widgets were put in place.
  EXPECT_STREQ(views->metaObject()->className(), "ViewManager");
  EXPECT_STREQ(plot->metaObject()->className(), "ModelConnectedPlotter");
  EXPECT_STREQ(panel->metaObject()->className(), "ModelControl");
  auto* splitter = window_->findChild<QSplitter*>("splitter");
  auto* outer = window_->findChild<QSplitter*>("splitter_2");
  ASSERT_TRUE(splitter && outer);
  EXPECT_EQ(splitter->orientation(), Qt::Vertical);
  EXPECT_EQ(outer->orientation(), Qt::Horizontal);
  // The inner splitter stacks the views over the plot; the outer one sets that stack to the left
  // of the side panel. Swapping two widgets would keep the names right but break these positions.
  EXPECT_EQ(splitter->widget(0), views);
  EXPECT_EQ(splitter->widget(1), plot);
  EXPECT_EQ(outer->widget(0), splitter);
  EXPECT_EQ(outer->widget(1), panel);
  EXPECT_EQ(plot->minimumSize(), QSize(660, 200));
  // The two minimum widths add up to 660 + 360 = 1020, which fits into the window's minimum of
  // 1024.
  EXPECT_EQ(panel->minimumSize(), QSize(360, 0));
  EXPECT_EQ(window_->minimumSize(), QSize(1024, 700));
  EXPECT_EQ(window_->size(), QSize(1025, 700));
  EXPECT_THAT(window_->menuBar()->styleSheet().toStdString(), testing::StartsWith("QMenuBar{\nbackground-color: #F0F0F0;\n}"));
}

TEST_F(TavriLabTest, AnHdf5ExceptionSignalEndsTheEventLoop) {
  QTimer::singleShot(0, window_.get(), [&] { Q_EMIT window_->H5ExceptionOccurred(); });
  // This way out returns 0, unlike the forced close, which returns 3.
  EXPECT_EQ(QApplication::exec(), 0);
}

struct TavriLabFileEntry {
  const char* entry;  // object name, or the text of an entry without one
  const char* dialog;
  // When empty, the log is not checked for this entry.
  const char* logged;
};

TEST_F(TavriLabTest, FileEntriesRunTheirDialogsOverTheOpenProject) {
  const TavriLabFileEntry entries[] = {
      {"actionRastovue_result_list", "ImportVrlFileDialog", "Executing vrl-file Importer"},
      {"actionMzRange_from_CSV", "SpreadsheetImporterDialog", "Executing Spreadsheet Importer"},
      {"actionOther_h5_File", "StorageImportWizard", ""},
      {"actionCo_Register_New_Image", "CoRegistrationWizard", ""},
      {"actionRegionImport", "RegionImportWizard", ""},
      {"Create 3D Object", "RegistrationWizard", ""},
      {"actionManage_Tags_and_Filters", "DictionaryEditor", ""},
      {"actionTofProject", "ImporterWizard", "Executing Importer"},
      {"actionReport_table", "TableDialog", ""},
      {"actionSettings", "GeneralSettingsDialog", ""},
      {"actionFile_Properties", "FileSettingsDialog", ""},
      {"actionSave_Profile", "SaveProfileDialog", ""},
  };
  open(project("p.tvl", {"", "", true}));
  // A section on the optical image: without one the 3-D registration warns instead of opening.
  const auto storage = model_.getStorage();
  storage->addRegion(*storage->getRootRegion(), tavri::ms::ObjectName("Section"), {0, 1});
  // Spans the whole loop, so the total of one also shows that no second entry signals. The signal
  // comes even though the wizard was cancelled.
  QSignalSpy registrations(&model_, &TavriLabModel::registrationsChanged);
  for (const auto& entry : entries) {
    SCOPED_TRACE(entry.entry);
    // Made anew for each entry, so the count of one below refers to this entry's dialog alone.
    tavri::test::ScriptedPrompts prompts;
    prompts.answerDialog([](QDialog& dialog) { dialog.reject(); });
    tavri::test::LogCapture log;
    // The object name is tried first and the visible text second, which is how "Create 3D Object"
    // is found.
    QAction* found = action(entry.entry) ? action(entry.entry) : actionWithText(entry.entry);
    ASSERT_NE(found, nullptr);
    found->trigger();
    ASSERT_EQ(prompts.asked().size(), 1u);
    EXPECT_EQ(prompts.asked()[0].dialogClass, entry.dialog);
    if (*entry.logged) {
      EXPECT_THAT(log.messages("TavriLab"), ElementsAre(entry.logged));
    }
  }
  // After the 3-D registration the views learn about new registrations.
  EXPECT_EQ(registrations.count(), 1);
}

// Processing the events first gives a report that arrives late the chance to appear before the
// checks.
TEST_F(TavriLabTest, AMissingBatchImporterIsNotReported) {
  tavri::test::ScriptedPrompts prompts;
  action("actionBatch")->trigger();
  QCoreApplication::processEvents();
  EXPECT_TRUE(prompts.asked().empty()) << "neither a box nor a dialog";
  EXPECT_THAT(notifications(), IsEmpty());
}

// The wizard's Finish stores the registered image; the side panel's "Optical Image" shows it
// then, and the views with it, without a choice of the user's.
TEST_F(TavriLabTest, TheImageJustCoRegisteredIsShown) {
  QByteArray png;
  // The picture is encoded in memory because the storage takes the bytes of an image file. The
  // same picture is saved to disk further down as the file the user picks.
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImage picture(8, 6, QImage::Format_RGB32);
  picture.fill(qRgb(30, 160, 90));
  picture.save(&buffer, "PNG");
  const QString path = project("p.tvl");
  {
    // The project's own image, as an import leaves it, which the new one is aligned onto.
    const auto storage = reopen(path);
    storage->addOpticalImage(tavri::ms::ObjectName("Slide"),
                             tavri::ms::ImageRecord{std::vector<char>(png.begin(), png.end()), ".png"},
                             tavri::ms::TransformMatrix(), tavri::ms::TransformMatrix(), {0, 1, 2});
    storage->flush();
  }
  open(path);
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  auto* section = window_->findChild<OpticalImageControl*>();
  ASSERT_NE(section, nullptr);
  ASSERT_EQ(section->getObjectComboBox()->getCurrentObject(), nullptr) << "nothing shown before";
  const QString file = QString::fromStdString(folder_.file("Stained.png"));
  ASSERT_TRUE(picture.save(file));

  tavri::test::ScriptedPrompts prompts;
  prompts.answerDialog([&](QDialog& dialog) {
    auto& wizard = static_cast<QWizard&>(dialog);
    auto* name = wizard.currentPage()->findChild<QLineEdit*>("fileNameLineEdit");
    // A failed ASSERT leaves only this callback, not the test, so the checks after the trigger
    // still run.
    ASSERT_NE(name, nullptr);
    prompts.answerFile(file);  // a click into the name opens the file dialog
    QTest::mouseClick(name, Qt::LeftButton);
    ASSERT_EQ(name->text(), file);
    QTest::mouseClick(wizard.button(QWizard::NextButton), Qt::LeftButton);
    QCoreApplication::processEvents();
    QTest::mouseClick(wizard.button(QWizard::FinishButton), Qt::LeftButton);
    // If Finish did not close the wizard, it is cancelled here; otherwise trigger() would never
    // return and the test would hang instead of failing.
    if (wizard.isVisible()) wizard.reject();
  });
  action("actionCo_Register_New_Image")->trigger();
  ASSERT_EQ(prompts.asked().size(), 2u);  // the wizard and its file dialog
  EXPECT_EQ(prompts.asked()[0].dialogClass, "CoRegistrationWizard");
  std::string registered;
  for (const auto& image : model_.getStorage()->getOpticalImages()) {
    // The stored image carries the name of the file it was read from, which tells it from the
    // project's own "Slide".
    if (image->getName().toString() == "Stained.png") registered = image->getId();
  }
  ASSERT_FALSE(registered.empty()) << "the wizard stored the image";
  // At once, as the wizard closes: nothing later is waited for.
  QCoreApplication::processEvents();
  ASSERT_NE(section->getObjectComboBox()->getCurrentObject(), nullptr);
  EXPECT_EQ(section->getObjectComboBox()->getCurrentObject()->getId(), registered)
      << section->getObjectComboBox()->getCurrentObject()->getName().toString();
  auto* shown = section->getObjectComboBox()->findChild<QLineEdit*>();
  ASSERT_NE(shown, nullptr);
  // The right text in a hidden or collapsed field would not help the user, so the field must also
  // be visible and have a width.
  EXPECT_TRUE(shown->isVisible() && shown->width() > 0);
  EXPECT_EQ(shown->text(), "Stained.png");
}

TEST_F(TavriLabTest, CoRegistrationWithoutAnOpticalImageIsRefused) {
  open(project("p.tvl"));
  tavri::test::ScriptedPrompts prompts;
  prompts.answer(QMessageBox::Ok);
  // The entry is off for such a project; the slot is reached directly.
  QMetaObject::invokeMethod(window_.get(), "on_actionCo_Register_New_Image_triggered");
  // Boxes and dialogs are counted together, so one entry means that the wizard did not open after
  // the box.
  ASSERT_EQ(prompts.asked().size(), 1u) << "the box and no dialog";
  EXPECT_EQ(prompts.boxes()[0].title, "Error");
  EXPECT_EQ(prompts.boxes()[0].text, "No image to co-register in the data set");
}


// What the open-file dialog showed when it came up.
struct TavriLabTestFileDialogSeen {
  QString title;
  QString folder;
  // Starts as true so that a test expecting no parent cannot pass when the dialog never came up.
  bool hadParent = true;
};

// Answers the next open-file dialog: chooses the file, or cancels with an empty name.
void tavriLabTestChooseFile(ScriptedPrompts& prompts, const QString& file, TavriLabTestFileDialogSeen& seen) {
  // The file name is copied into the callback, but what was seen is written through a reference,
  // so that object has to outlive the dialog.
  prompts.answerDialog<QFileDialog>([file, &seen](QFileDialog& dialog) {
    seen.title = dialog.windowTitle();
    seen.folder = dialog.directory().absolutePath();
    seen.hadParent = dialog.parentWidget() != nullptr;
    if (file.isEmpty()) {
      dialog.reject();
      return;
    }
    dialog.selectFile(file);
    // QFileDialog makes accept() protected while QDialog has it public, so the call goes through
    // the base class and still reaches the override.
    static_cast<QDialog&>(dialog).accept();
  });
}

// The classes of the dialogs asked, other than file dialogs.
std::vector<std::string> tavriLabTestDialogClasses(const ScriptedPrompts& prompts) {
  std::vector<std::string> classes;
  for (const auto& asked : prompts.asked()) {
    if (asked.kind == ScriptedPrompts::Kind::Dialog && asked.dialogClass != "QFileDialog") {
      classes.push_back(asked.dialogClass.toStdString());
    }
  }
  return classes;
}

struct TavriLabOpenDialogCase {
  const char* name;
  const char* file;  // empty: the dialog is cancelled
  // Used only for the sequence file; the other cases show no question.
  QMessageBox::StandardButton importAnswer;
  bool folderStored;
  bool imported;
  bool opened;
};

class TavriLabOpenDialog : public TavriLabTest, public testing::WithParamInterface<TavriLabOpenDialogCase> {};

TEST_P(TavriLabOpenDialog, OpensProjectsOffersTheImporterForSequencesAndKeepsTheFolder) {
  const auto& c = GetParam();
  project("p.tvl");
  // The upper-case ending checks that sequences are recognised whatever the case of their
  // extension.
  std::ofstream(folder_.file("scan.QSX")) << "x";
  const QString previous = QString::fromStdString(folder_.file("previous"));
  // The folder has to exist, because the file dialog is expected to start in it.
  QDir().mkpath(previous);
  QSettings().setValue("LastLoadDir", previous);

  ScriptedPrompts prompts;
  TavriLabTestFileDialogSeen chooser;
  // The answers are queued in the order in which the user would meet them: file dialog, question,
  // importer.
  tavriLabTestChooseFile(prompts, *c.file ? QString::fromStdString(folder_.file(c.file)) : QString(), chooser);
  if (std::string(c.file) == "scan.QSX") prompts.answer(c.importAnswer);
  if (c.imported) prompts.answerDialog([](QDialog& dialog) { dialog.reject(); });
  action("actionOpen")->trigger();

  EXPECT_EQ(chooser.title, "Open File");
  EXPECT_EQ(chooser.folder, previous);
  EXPECT_FALSE(chooser.hadParent);  // the window is still hidden
  EXPECT_EQ(QSettings().value("LastLoadDir").toString(),
            c.folderStored ? QString::fromStdString(folder_.path().string()) : previous);
  EXPECT_EQ(tavriLabTestDialogClasses(prompts),
            c.imported ? std::vector<std::string>{"ImporterWizard"} : std::vector<std::string>{});
  EXPECT_EQ(model_.getStorage() != nullptr, c.opened);
  if (std::string(c.file) == "scan.QSX") {
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0].text,
              "Tavri Lab can not open Rastovue Sequences (*.qsx) files directly. The data needs to be imported "
              "first. Do you want to open the importer?");
  } else {
    EXPECT_TRUE(prompts.boxes().empty());
  }
}

// The folder is remembered only when the choice leads somewhere. Declining the import keeps the
// old one, just like cancelling, while accepting it stores the new one even though the importer
// itself is then cancelled.
INSTANTIATE_TEST_SUITE_P(
    Answers, TavriLabOpenDialog,
    testing::Values(TavriLabOpenDialogCase{"Cancelled", "", QMessageBox::No, false, false, false},
                    TavriLabOpenDialogCase{"Project", "p.tvl", QMessageBox::No, true, false, true},
                    TavriLabOpenDialogCase{"SequenceImported", "scan.QSX", QMessageBox::Yes, true, true, false},
                    TavriLabOpenDialogCase{"SequenceNotImported", "scan.QSX", QMessageBox::No, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// File > Open in the shown window, reached with its key: what is not a project leaves the open
// one open; data files that only the import reads offer it.
struct TavriLabOpenOverCase {
  const char* name;
  const char* file;
  QMessageBox::StandardButton importAnswer;
  const char* boxTitle;  // "" when no box comes up
  const char* boxText;
  bool imported;
  bool otherOpened;
};

class TavriLabOpenOver : public TavriLabTest, public testing::WithParamInterface<TavriLabOpenOverCase> {};

TEST_P(TavriLabOpenOver, KeepsTheOpenProjectUntilAnotherHasOpened) {
  const auto& c = GetParam();
  const QString first = project("p.tvl");
  const QString other = project("other.tvl");
  std::ofstream(folder_.file("notes.txt")) << "measured on Monday";
  std::ofstream(folder_.file("scan.imzML")) << "<?xml version=\"1.0\"?><mzML/>";
  // Opened first, so that each case has a project to lose.
  open(first);
  window_->show();
  window_->activateWindow();
  // Shortcuts act in the active window only; a key sent before that would be dropped.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  ASSERT_GT(window_->width(), 0);

  ScriptedPrompts prompts;
  TavriLabTestFileDialogSeen chooser;
  tavriLabTestChooseFile(prompts, QString::fromStdString(folder_.file(c.file)), chooser);
  // The title also tells the kind of box: a warning can only be acknowledged, while the
  // information box asks whether to import.
  if (std::string(c.boxTitle) == "Warning") prompts.answer(QMessageBox::Ok);
  if (std::string(c.boxTitle) == "Information") prompts.answer(c.importAnswer);
  if (c.imported) prompts.answerDialog([](QDialog& dialog) { dialog.reject(); });
  // Through the window, as the key of a keyboard arrives: the shortcut map sees it.
  QTest::keyClick(window_->windowHandle(), Qt::Key_O, Qt::ControlModifier);
  settle();

  EXPECT_EQ(chooser.title, "Open File");
  if (*c.boxTitle == 0) {
    EXPECT_TRUE(prompts.boxes().empty());
  } else {
    ASSERT_EQ(prompts.boxes().size(), 1u);
    EXPECT_EQ(prompts.boxes()[0].title, c.boxTitle);
    EXPECT_EQ(prompts.boxes()[0].text, c.boxText);
  }
  EXPECT_EQ(tavriLabTestDialogClasses(prompts),
            c.imported ? std::vector<std::string>{"ImporterWizard"} : std::vector<std::string>{});
  // Unless another project really opened, the model and the title must both still name the first
  // one.
  const QString shown = c.otherOpened ? other : first;
  ASSERT_NE(model_.getStorage(), nullptr);
  EXPECT_EQ(QString::fromStdString(model_.getStorage()->getFileName()), shown);
  EXPECT_EQ(window_->windowTitle(), TavriLabTestTitle + " - " + shown);
  EXPECT_TRUE(action("menuTools")->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Files, TavriLabOpenOver,
    testing::Values(
        TavriLabOpenOverCase{"TextFile", "notes.txt", QMessageBox::No, "Warning", "This file is not HDF5 file.",
                             false, false},
        TavriLabOpenOverCase{"ImzmlImported", "scan.imzML", QMessageBox::Yes, "Information",
                             "Tavri Lab can not open imzML files (*.imzML) directly. The data needs to be imported "
                             "first. Do you want to open the importer?",
                             true, false},
        TavriLabOpenOverCase{"ImzmlNotImported", "scan.imzML", QMessageBox::No, "Information",
                             "Tavri Lab can not open imzML files (*.imzML) directly. The data needs to be imported "
                             "first. Do you want to open the importer?",
                             false, false},
        TavriLabOpenOverCase{"OtherProject", "other.tvl", QMessageBox::No, "", "", false, true}),
    [](const auto& info) { return std::string(info.param.name); });


// The refusal has to come before the file dialog, so that the user does not pick a file in vain.
// The thread is stopped to keep the task waiting in the queue.
TEST_F(TavriLabTest, TheOpenEntryIsRefusedWhileTasksAreQueued) {
  auto& processor = TaskProcessor::instance();
  processor.stopThread();
  auto task = std::make_shared<TavriLabTestGateTask>();
  processor.schedule(task);
  tavri::test::ScriptedPrompts prompts;
  action("actionOpen")->trigger();
  processor.remove(task);
  EXPECT_TRUE(prompts.asked().empty()) << "no file dialog";
  EXPECT_THAT(notifications(), ElementsAre("You can not open a new file while tasks are running"));
}

// Each open shows the project's root region, whose mean spectrum is calculated in the
// background; nothing of that keeps a project open once another one is shown.
TEST_F(TavriLabTest, ProjectsOpenAgainAfterEachOtherWithTheirRootRegionShown) {
  const QString first = project("first.tvl");
  const QString second = project("second.tvl");
  tavri::test::ScriptedPrompts prompts;
  auto& regions = model_.getRegions();
  // The second round finds the mean spectra calculated: no task runs then.
  for (const QString& path : {first, second, first, second}) {
    SCOPED_TRACE(path.toStdString());
    // On the first pass the window has not opened this one yet; from the second pass on it is the
    // project just left.
    const QString other = path == first ? second : first;
    open(path);
    ASSERT_NE(model_.getStorage(), nullptr);
    EXPECT_EQ(window_->windowTitle(), TavriLabTestTitle + " - " + path);
    // Exactly one region each time: the root region of the project left must be gone, not kept
    // beside the new one.
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions.at(0)->getId(), model_.getStorage()->getRootRegion()->getId());
    EXPECT_FALSE(regions.at(0)->getMeanSpectrumModel().isNull());
    // The project left is free: it opens elsewhere meanwhile.
    EXPECT_NO_THROW(EXPECT_NE(reopen(other), nullptr));
  }
  EXPECT_TRUE(prompts.boxes().empty());
}

}  // namespace
