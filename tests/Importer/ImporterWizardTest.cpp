#include "Importer/ImporterWizard.h"

#include <QAbstractButton>
#include <QMetaObject>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTreeView>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>

#include "Importer/ImporterModel.h"
#include "Importer/ProgressPage.h"
#include "tavri/CheckDiskSpaceCallback.h"
#include "tavri/ms/importproject/ImportProjectFile.h"
#include "tests/Importer/ImporterFileDialogAnswerer.h"
#include "tests/Importer/ImporterTestSources.h"
#include "tests/support/FixedLocalTime.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/ModalBoxAnswerer.h"

namespace {

using testing::StartsWith;

constexpr std::uint64_t ImporterWizardPlenty = std::uint64_t{100} * 1073741824;

// Ample free space, measured before the run starts.
std::unique_ptr<tavri::CheckDiskSpaceCallback> importerWizardWatch(const std::string& path, std::uint64_t minimum) {
  auto watch = std::make_unique<tavri::CheckDiskSpaceCallback>(
      path, minimum, [](const std::string&) { return ImporterWizardPlenty; }, std::chrono::hours(1));
  while (watch->getLowestFreeSpace() != ImporterWizardPlenty) std::this_thread::yield();
  return watch;
}

// Tries to close the wizard once the run has created the project file, and holds the run until
// the attempt is over.
class ImporterWizardClosingWatch : public tavri::CheckDiskSpaceCallback {
public:
  /// The outcome goes to the test's flag: the page destroys the watch when the run ends.
  ImporterWizardClosingWatch(const std::string& path, QWizard* wizard, std::atomic<int>& stayedOpen)
      : CheckDiskSpaceCallback(path, 0, [](const std::string&) { return ImporterWizardPlenty; },
                               std::chrono::hours(1)),
        wizard_(wizard),
        stayedOpen_(stayedOpen) {}

  void status(std::uint64_t, std::uint64_t, const std::string& text) override {
    if (text.rfind("Baseline removal", 0) != 0 || tried_.exchange(true)) return;
    std::promise<void> done;
    auto attempted = done.get_future();
    QMetaObject::invokeMethod(
        wizard_, [this, &done] {
          wizard_->close();
          stayedOpen_ = wizard_->isVisible() ? 1 : 0;
          done.set_value();
        },
        Qt::QueuedConnection);
    attempted.wait();
  }

private:
  QWizard* wizard_;
  std::atomic<int>& stayedOpen_;
  std::atomic<bool> tried_{false};
};

class ImporterWizardTest : public testing::Test {
protected:
  QString fixture(const std::string& stem = "A") const {
    return QString::fromStdString(tavri::test::ImzMlFixture(dir_.path().string(), stem).write());
  }

  void open(const QStringList& files) {
    wizard_ = std::make_unique<ImporterWizard>(files, nullptr);
    wizard_->findChild<ProgressPage*>()->setDiskSpaceWatchFactory(&importerWizardWatch);
    wizard_->show();
  }

  void press(QWizard::WizardButton which) { wizard_->button(which)->click(); }
  int dataSets() const { return wizard_->findChild<QTreeView*>("treeView")->model()->rowCount(); }
  QRadioButton* radio(const char* name) const { return wizard_->findChild<QRadioButton*>(name); }

  tavri::test::TempDir dir_;
  tavri::test::FixedLocalTime clock_;
  std::unique_ptr<ImporterWizard> wizard_;
};

TEST_F(ImporterWizardTest, StartsOnTheInstrumentPageWithTof) {
  open({});
  EXPECT_EQ(wizard_->windowTitle(), "Import Wizard");
  EXPECT_EQ(wizard_->currentId(), 0);
  EXPECT_EQ(wizard_->currentPage()->title(), "Instrument type");
  EXPECT_TRUE(radio("tofRadioButton")->isChecked());
  EXPECT_EQ(radio("tofRadioButton")->text(), "Time-of-flight (TOF) ");
  EXPECT_FALSE(wizard_->button(QWizard::CustomButton1)->isVisible());
  EXPECT_FALSE(wizard_->windowFlags() & Qt::WindowContextHelpButtonHint);
}

TEST_F(ImporterWizardTest, EscapeKeepsTheWizardOpen) {
  open({});
  tavri::test::ModalBoxAnswerer boxes;
  QTest::keyClick(wizard_.get(), Qt::Key_Escape);
  QWidget* focus = wizard_->focusWidget() ? wizard_->focusWidget() : wizard_.get();
  QTest::keyClick(focus, Qt::Key_Escape);
  EXPECT_TRUE(wizard_->isVisible());
  EXPECT_EQ(wizard_->currentId(), 0);
}

TEST_F(ImporterWizardTest, FtWithoutDataAsksNothing) {
  open({});
  tavri::test::ModalBoxAnswerer boxes;
  radio("ftRadioButton")->setChecked(true);
  press(QWizard::NextButton);
  EXPECT_TRUE(boxes.boxes().empty());
  EXPECT_EQ(wizard_->currentId(), 1);
  EXPECT_EQ(wizard_->windowTitle(), "Import : FT Project");
}

TEST_F(ImporterWizardTest, ChangingTheTypeWithDataAsksAndNoKeepsEverything) {
  open({fixture()});
  tavri::test::ModalBoxAnswerer boxes;
  boxes.answerWith("Warning", QMessageBox::No);
  press(QWizard::NextButton);
  ASSERT_EQ(wizard_->currentId(), 1);
  EXPECT_EQ(wizard_->windowTitle(), "Import : TOF Project");
  ASSERT_EQ(dataSets(), 1);
  press(QWizard::BackButton);

  radio("ftRadioButton")->setChecked(true);
  press(QWizard::NextButton);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "Changing the project type will clear all your data sets.\nContinue?");
  EXPECT_EQ(wizard_->currentId(), 0);
  EXPECT_EQ(wizard_->windowTitle(), "Import : TOF Project");

  radio("tofRadioButton")->setChecked(true);
  press(QWizard::NextButton);
  EXPECT_EQ(boxes.boxes().size(), 1u) << "no change, no question";
  ASSERT_EQ(wizard_->currentId(), 1);
  EXPECT_EQ(dataSets(), 1) << "the data set is still there";

  press(QWizard::BackButton);
  boxes.answerWith("Warning", QMessageBox::Yes);
  radio("ftRadioButton")->setChecked(true);
  press(QWizard::NextButton);
  ASSERT_EQ(wizard_->currentId(), 1);
  EXPECT_EQ(wizard_->windowTitle(), "Import : FT Project");
  EXPECT_EQ(dataSets(), 0);
}

TEST_F(ImporterWizardTest, AFullImportOffersToOpenTheNewProject) {
  open({fixture()});
  tavri::test::ModalBoxAnswerer boxes;
  const QString target = QString::fromStdString(dir_.file("new.tvl"));
  tavri::test::ImporterFileDialogAnswerer files({target});
  QSignalSpy opened(wizard_.get(), &ImporterWizard::openImportedDatasetButtonClicked);

  press(QWizard::NextButton);
  ASSERT_EQ(wizard_->currentId(), 1);
  EXPECT_EQ(wizard_->button(QWizard::FinishButton)->text(), "Finish");
  press(QWizard::NextButton);
  ASSERT_EQ(wizard_->currentId(), 2);
  press(QWizard::NextButton);
  ASSERT_EQ(wizard_->currentId(), 3);
  press(QWizard::NextButton);
  ASSERT_EQ(wizard_->currentId(), 4);
  EXPECT_EQ(wizard_->button(QWizard::FinishButton)->text(), "Import");
  press(QWizard::FinishButton);

  EXPECT_TRUE(boxes.boxes().empty());
  EXPECT_TRUE(std::filesystem::exists(target.toStdString()));
  ASSERT_TRUE(wizard_->button(QWizard::CustomButton1)->isVisible());
  EXPECT_EQ(wizard_->button(QWizard::CustomButton1)->text(), "Open Imported &Dataset");
  EXPECT_EQ(wizard_->button(QWizard::FinishButton)->text(), "Finish");
  press(QWizard::CustomButton1);
  ASSERT_EQ(opened.count(), 1);
  EXPECT_EQ(opened.first().first().toString(), target);
  EXPECT_FALSE(wizard_->isVisible());
}

TEST_F(ImporterWizardTest, BackFromTheBinningPageTakesTheDataSetsBackToTheSourcesPage) {
  open({fixture()});
  tavri::test::ModalBoxAnswerer boxes;
  press(QWizard::NextButton);
  press(QWizard::NextButton);
  ASSERT_EQ(wizard_->currentId(), 2);
  press(QWizard::BackButton);
  ASSERT_EQ(wizard_->currentId(), 1);
  EXPECT_EQ(dataSets(), 1);
  press(QWizard::NextButton);
  ASSERT_EQ(wizard_->currentId(), 2);
  // Fixture A's five m/z values: the binning page sees the data set again.
  EXPECT_EQ(wizard_->findChild<QSpinBox*>("numberOfDatapointsBox")->value(), 5);
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(ImporterWizardTest, TheWindowCannotBeClosedDuringTheImport) {
  open({fixture()});
  tavri::test::ModalBoxAnswerer boxes;
  const QString target = QString::fromStdString(dir_.file("new.tvl"));
  tavri::test::ImporterFileDialogAnswerer files({target});
  std::atomic<int> stayedOpen{-1};  // -1: no attempt
  wizard_->findChild<ProgressPage*>()->setDiskSpaceWatchFactory([&](const std::string& path, std::uint64_t) {
    return std::unique_ptr<tavri::CheckDiskSpaceCallback>(
        std::make_unique<ImporterWizardClosingWatch>(path, wizard_.get(), stayedOpen));
  });
  for (int page = 0; page < 4; ++page) press(QWizard::NextButton);
  ASSERT_EQ(wizard_->currentId(), 4);
  press(QWizard::FinishButton);

  EXPECT_EQ(stayedOpen, 1);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].title, "Cannot close");
  EXPECT_EQ(boxes.boxes()[0].text, "The window can not be closed during import");
  EXPECT_TRUE(std::filesystem::exists(target.toStdString())) << "the run went on to the end";
  wizard_->close();
  EXPECT_FALSE(wizard_->isVisible()) << "after the run it closes";
}

TEST_F(ImporterWizardTest, AnImportProjectLoadsIntoTheSourcesPage) {
  const std::string saved = dir_.file("saved.tvp");
  {
    ImporterModel model;
    model.addSource(tavri::test::openFixtureImzml(dir_.path(), "A"));
    model.saveProject(QString::fromStdString(saved));
  }
  open({});
  tavri::test::ModalBoxAnswerer boxes;
  tavri::test::ImporterFileDialogAnswerer files({QString::fromStdString(saved)});
  radio("existingImporProject")->setChecked(true);
  press(QWizard::NextButton);
  EXPECT_EQ(files.captions(), QStringList{"Load import project..."});
  ASSERT_EQ(wizard_->currentId(), 1);
  EXPECT_EQ(wizard_->windowTitle(), "Import Wizard");
  EXPECT_EQ(dataSets(), 1);
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(ImporterWizardTest, AFileWithoutTheWizardsProjectIsRefusedAndThePageStays) {
  const std::string other = dir_.file("other.tvp");
  tavri::ms::importproject::ImportProjectFile file;
  file.addProject(tavri::ms::importproject::ImportProject("other", dir_.path()));
  file.save(other);
  open({});
  tavri::test::ModalBoxAnswerer boxes;
  tavri::test::ImporterFileDialogAnswerer files({QString::fromStdString(other)});
  radio("existingImporProject")->setChecked(true);
  press(QWizard::NextButton);
  EXPECT_EQ(wizard_->currentId(), 0);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].title, "Warning");
  EXPECT_THAT(boxes.boxes()[0].text.toStdString(),
              StartsWith("Tavri Lab is not able to load your import project.<br/><br/>File " + other +
                         " is not a valid Tavri Lab import project:"));
}

TEST_F(ImporterWizardTest, LoadingWithDataAsksFirstAndACancelledFileChoiceKeepsThePage) {
  open({fixture()});
  tavri::test::ModalBoxAnswerer boxes;
  boxes.answerWith("Warning", QMessageBox::Yes);
  tavri::test::ImporterFileDialogAnswerer files({QString()});
  press(QWizard::NextButton);
  ASSERT_EQ(dataSets(), 1);
  press(QWizard::BackButton);
  radio("existingImporProject")->setChecked(true);
  press(QWizard::NextButton);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text,
            "Loading an existing import project type will clear all your data sets.\nContinue?");
  EXPECT_EQ(files.answered(), 1);
  EXPECT_EQ(wizard_->currentId(), 0);

  radio("tofRadioButton")->setChecked(true);
  press(QWizard::NextButton);
  ASSERT_EQ(wizard_->currentId(), 1);
  EXPECT_EQ(dataSets(), 0) << "the data sets went with the answer Yes";
}

}  // namespace
