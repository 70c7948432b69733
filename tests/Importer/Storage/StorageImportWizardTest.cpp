/*
 * Drives the import wizard without a user: projects are written to a temporary folder, scripted
 * answers replace the file dialog and the message boxes, and the wizard's pages are called
 * directly. choose() hands the file page a path, validatePage() then does what Next would ask of
 * it, and the outcome is read from the page state, the count of storageChanged signals and the
 * rows of the object tree. An answer has to be queued before the call that brings up its prompt.
 */
#include "Importer/Storage/StorageImportWizard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QFile>
#include <boost/numeric/interval.hpp>

#include "Importer/Storage/OpenFilePage.h"
#include "Importer/Storage/SelectDataPage.h"
#include "Storage/StorageObjectListWidget.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ObjectName.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/ScriptedPrompts.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

using tavri::ms::ObjectName;

class StorageImportWizardTest : public testing::Test {
protected:
  StorageImportWizardTest()
      : target_(tavri::test::buildProject(dir_.file("target.tvl"), {100, 200}, {{1, 2}})), wizard_(target_, nullptr) {}

  /// A closed project file with one m/z list of that name.
  QString writeSource(const std::string& file, const std::string& listName) {
    // The local handle ends with this function, after flush(), so the wizard opens the file by its
    // path and does not share this storage.
    auto storage = tavri::test::buildProject(dir_.file(file), {100, 200}, {{1, 2}});
    storage->addMzRange({{100, 150}}, ObjectName(listName));
    storage->flush();
    return QString::fromStdString(dir_.file(file));
  }
  /// The object rows of the object page, group by group.
  QStringList listedNames() {
    // Widgets are looked up by object name; findChild returns null when the name in the page
    // differs.
    const auto* model = wizard_.getSelectDataPage()->findChild<QTreeView*>("objectListView")->model();
    QStringList names;
    // Top-level rows are the groups and their children the objects, so group headings do not
    // appear in the result.
    for (int group = 0; group < model->rowCount(); ++group) {
      const QModelIndex parent = model->index(group, 0);
      for (int row = 0; row < model->rowCount(parent); ++row) names << model->index(row, 0, parent).data().toString();
    }
    return names;
  }
  OpenFilePage& filePage() { return *wizard_.getOpenFilePage(); }
  void choose(const QString& path) {
    // click() runs its handler before it returns, so the answer must be waiting by then. An empty
    // path plays the cancelled dialog.
    prompts_.answerFile(path);
    filePage().findChild<QPushButton*>("openButton")->click();
  }

  // The order of these members matters: target_ is built in dir_ and wizard_ takes target_.
  // Destruction runs backwards, so the wizard goes before the folder.
  tavri::test::TempDir dir_;
  tavri::test::ScriptedPrompts prompts_;
  std::shared_ptr<tavri::ms::IStorage> target_;
  StorageImportWizard wizard_;
};

TEST_F(StorageImportWizardTest, HasItsPagesAndNoHelpButton) {
  EXPECT_EQ(wizard_.windowTitle(), "Import Data");
  EXPECT_FALSE(wizard_.windowFlags() & Qt::WindowContextHelpButtonHint);
  EXPECT_TRUE(wizard_.testOption(QWizard::NoBackButtonOnStartPage));
  EXPECT_TRUE(wizard_.testOption(QWizard::DisabledBackButtonOnLastPage));
  EXPECT_EQ(wizard_.pageIds().size(), 3);
  EXPECT_EQ(wizard_.page(wizard_.pageIds()[2])->title(), "Import Finished");
  // QWizard keeps Next disabled while isComplete() is false, here because no path has been chosen.
  EXPECT_FALSE(filePage().isComplete());
}

TEST_F(StorageImportWizardTest, OpensAFileOnceAndAnotherOneReplacesTheList) {
  const QString first = writeSource("first.tvl", "from first");
  const QString second = writeSource("second.tvl", "from second");
  int opened = 0;
  QObject::connect(&filePage(), &OpenFilePage::storageChanged, [&opened] { ++opened; });

  // A cancelled dialog leaves the path and Next as they were.
  choose(QString());
  EXPECT_FALSE(filePage().isComplete());
  choose(first);
  EXPECT_TRUE(filePage().isComplete());
  choose(QString());
  EXPECT_EQ(filePage().findChild<QLineEdit*>("filePathLineEdit")->text(), first);

  ASSERT_TRUE(filePage().validatePage());
  // Next again with an unchanged path must succeed without a second signal.
  ASSERT_TRUE(filePage().validatePage());
  EXPECT_EQ(opened, 1) << "the same path is not opened twice";
  EXPECT_EQ(listedNames(), QStringList{"from first"});

  choose(second);
  ASSERT_TRUE(filePage().validatePage());
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(listedNames(), QStringList{"from second"});
  EXPECT_TRUE(prompts_.boxes().empty());
}

TEST_F(StorageImportWizardTest, AFileThatCannotBeOpenedKeepsThePageAndTheEarlierProject) {
  const QString first = writeSource("first.tvl", "from first");
  const QString junk = QString::fromStdString(dir_.file("junk.tvl"));
  QFile file(junk);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a project");
  file.close();
  int opened = 0;
  QObject::connect(&filePage(), &OpenFilePage::storageChanged, [&opened] { ++opened; });
  choose(first);
  ASSERT_TRUE(filePage().validatePage());
  choose(junk);
  // The message box appears inside validatePage(), so its answer is queued first.
  prompts_.answer(QMessageBox::Ok);
  EXPECT_FALSE(filePage().validatePage());
  // After the failure the page offers no storage, although the object list of the first file
  // remains.
  EXPECT_FALSE(filePage().getStorage());
  EXPECT_FALSE(prompts_.boxes().empty());
  // The earlier file is still the one opened last: Next accepts at once and its list stays.
  choose(first);
  EXPECT_TRUE(filePage().validatePage());
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(listedNames(), QStringList{"from first"});
}

}  // namespace
