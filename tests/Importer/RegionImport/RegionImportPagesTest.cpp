// The region selection, target, import and summary pages as a user meets them, on the grid
// project with its picture; the hand-written files use the picture too, so file coordinates
// are the project's world coordinates and the alignment is skipped.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Importer/RegionImport/RegionImportModel.h"
#include "ProgressReporting/ProgressReportWidget.h"
#include "Storage/RegionTree/RegionTreeWidget.h"
#include "tavri/ms/AttributeRegionValueType.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/OpticalImage.h"
#include "tests/Importer/RegionImport/RegionImportProject.h"
#include "tests/Importer/RegionImport/RegionImportWizardDriver.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/ScriptedPrompts.h"
#include "tests/support/gui/ScriptedPrompts.h"

namespace {

using tavri::test::RegionImportFileRegion;
using tavri::test::RegionImportWizardDriver;
using tavri::test::regionImportCells;
using testing::ElementsAre;

// Holds the project that regions are imported into and the picture registered in it. A test writes
// a file with write(), opens it with openWithBoxes() and then works on the wizard's pages;
// rootNames() condenses the regions chosen for import into strings that are easy to compare.
class RegionImportPagesTest : public testing::Test {
protected:
  void SetUp() override {
    project_ = tavri::test::regionImportGridProject(folder_.file("p.tvl"));
    picture_ = tavri::test::addRegionImportPicture(project_);
  }

  // Stores the picture's own image data and transform in the file, which is what makes file and
  // project coordinates agree. The file name is fixed, so a second call in one test would
  // overwrite the first file.
  std::string write(const std::vector<RegionImportFileRegion>& regions) {
    const std::string file = folder_.file("hand.tvx");
    tavri::test::writeRegionImportFile(file, picture_->getImageData(), picture_->getWorld2Px(), regions);
    return file;
  }

  // Opens the file and answers the region page's boxes, as many as it is told, with OK.
  void openWithBoxes(RegionImportWizardDriver& driver, const std::string& file, int boxes = 0) {
    // The scripted answers last only for this call, so the boxes that were shown are copied to
    // boxes_ at the end. A test that expects boxes later sets up its own prompts. A failed ASSERT
    // leaves just this function, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
    tavri::test::ScriptedPrompts prompts;
    for (int box = 0; box < boxes; ++box) prompts.answer(QMessageBox::Ok);
    ASSERT_TRUE(driver.openFile(file));
    ASSERT_EQ(driver.wizard().currentId(), RegionImportWizard::SelectRegions);
    boxes_ = prompts.boxes();
  }

  // Gives one string per region directly below the root. Children follow in braces, each ended by
  // a semicolon, as in "A {B;C;}"; deeper levels are left out.
  std::vector<std::string> rootNames(const RegionImportWizardDriver& driver) const {
    std::vector<std::string> names;
    // The cast is needed because wizard() cannot be called on a const driver; nothing is changed
    // through it.
    for (const auto& region : const_cast<RegionImportWizardDriver&>(driver).wizard().getModel()->getRoot().getSubRegions()) {
      std::string name = region.getMetaInformation().getValue("name");
      if (!region.getSubRegions().empty()) {
        name += " {";
        for (const auto& child : region.getSubRegions()) name += child.getMetaInformation().getValue("name") + ";";
        name += "}";
      }
      names.push_back(name);
    }
    return names;
  }

  // Declared first and so destroyed last: the project stored in this folder is released before the
  // folder goes.
  tavri::test::TempDir folder_;
  std::shared_ptr<tavri::ms::IStorage> project_;
  std::shared_ptr<tavri::ms::OpticalImage> picture_;
  std::vector<tavri::test::ScriptedPrompts::Asked> boxes_;
};

// Names are UTF-8; a region without a name and one outside the project are shown disabled and
// unchecked, and what is checked below them still counts.
TEST_F(RegionImportPagesTest, TheTreeShowsTheFileAndTheChoiceBecomesTheRoot) {
  // The name mixes a two-byte UTF-8 letter with markup characters, so a wrong decoding or a tree
  // that interprets markup would show.
  const std::string tumour = "T\xc3\xbcmor <b>&";
  // Two top-level regions: the named one holds a nameless child with "Deep" inside it, and
  // "Outside", which lies off the grid; the second is nameless itself and holds "Kept".
  const std::string file = write(
      {{tumour, regionImportCells(1, 3, 1, 3),
        {{std::nullopt, regionImportCells(1, 2, 1, 2), {{"Deep", regionImportCells(1, 1, 1, 1), {}}}},
         {"Outside", tavri::test::regionImportRectangle(200, 200, 300, 300), {}}}},
       {std::nullopt, regionImportCells(5, 6, 5, 6), {{"Kept", regionImportCells(5, 5, 5, 5), {}}}}});
  RegionImportWizardDriver driver(project_);
  ASSERT_NO_FATAL_FAILURE(openWithBoxes(driver, file, 1));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].title, "Warning");
  EXPECT_EQ(boxes_[0].text, "Not all regions are importable.");

  QTreeWidget* tree = driver.regionTree();
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  QTreeWidgetItem* first = tree->topLevelItem(0);
  EXPECT_EQ(first->text(0), QString::fromUtf8(tumour.c_str()));
  EXPECT_EQ(first->checkState(0), Qt::Checked);
  EXPECT_FALSE(first->isDisabled());
  EXPECT_TRUE(first->isExpanded());
  ASSERT_EQ(first->childCount(), 2);
  QTreeWidgetItem* nameless = first->child(0);
  // The note is appended to the name, and the name is empty, hence the leading space.
  EXPECT_EQ(nameless->text(0), " (No Name)");
  EXPECT_EQ(nameless->checkState(0), Qt::Unchecked);
  EXPECT_TRUE(nameless->isDisabled());
  EXPECT_EQ(nameless->child(0)->text(0), "Deep");
  EXPECT_EQ(nameless->child(0)->checkState(0), Qt::Checked);
  EXPECT_EQ(first->child(1)->text(0), "Outside (No Spots)");
  EXPECT_EQ(first->child(1)->checkState(0), Qt::Unchecked);
  EXPECT_TRUE(first->child(1)->isDisabled());
  EXPECT_EQ(tree->topLevelItem(1)->text(0), " (No Name)");

  // Where the user looks: enabled names in dark text, the disabled ones greyed (and what lies
  // below them, as the toolkit shows children of disabled items; they keep their check state).
  driver.wizard().resize(1000, 700);
  // Lets the pending layout and paint events run, so that the grabbed picture shows the new size.
  QApplication::processEvents();
  const QImage picture = tree->viewport()->grab().toImage();
  QDir().mkpath(TAVRI_REGION_IMPORT_SCREENSHOT_DIR);
  picture.save(QDir(TAVRI_REGION_IMPORT_SCREENSHOT_DIR).filePath("RegionImportSelection.png"));
  const auto darkest = [&](QTreeWidgetItem* item) {
    // Returns the darkest grey value in the name part of a row, 0 being black. The row is clipped
    // to the picture, since reading a pixel outside it is not valid.
    const QRect row = tree->visualItemRect(item).intersected(picture.rect());
    int gray = 255;
    for (int y = row.top(); y <= row.bottom(); ++y) {
      // Right of the check box and the icon: the name.
      for (int x = row.left() + 40; x <= row.right(); ++x) gray = std::min(gray, qGray(picture.pixel(x, y)));
    }
    return gray;
  };
  // The bounds leave a gap between them: an enabled name must have pixels darker than 80, a greyed
  // one none at 100 or below.
  EXPECT_LT(darkest(first), 80);
  EXPECT_GT(darkest(nameless), 100);
  EXPECT_GT(darkest(first->child(1)), 100);

  // Regions below an unchecked one move up to its level.
  QWizardPage* page = driver.wizard().currentPage();
  // Validating builds the root from the check marks without leaving the page, so it can be
  // repeated after the marks have changed.
  ASSERT_TRUE(page->validatePage());
  // "Deep" takes the place of its nameless parent below the tumour region, and "Kept" rises to the
  // top level for the same reason.
  EXPECT_THAT(rootNames(driver), ElementsAre(tumour + " {Deep;}", "Kept"));
  EXPECT_EQ(driver.wizard().getModel()->getRoot().getMetaInformation().getValue("Color"), "#ff0000");
  first->setCheckState(0, Qt::Unchecked);
  ASSERT_TRUE(page->validatePage());
  // Unchecking the tumour region did not uncheck "Deep", which now rises two levels.
  EXPECT_THAT(rootNames(driver), ElementsAre("Deep", "Kept"));
  // The root's outline: the union of the chosen ones, here the cells (1, 1) and (5, 5).
  const auto box = driver.wizard().getModel()->getRoot().getPolygons().getBoundingBox();
  // Cell 1 reaches from 5 to 15 and cell 5 from 45 to 55, so the box starts at 5 and is 50 wide.
  EXPECT_DOUBLE_EQ(box.x, 5);
  EXPECT_DOUBLE_EQ(box.width, 50);
}

TEST_F(RegionImportPagesTest, NoRegionInsideTheProjectIsAnErrorAndAllAreMarked) {
  // The rectangles from 200 upwards lie off the grid, while "Near" is a cell on it.
  const std::string file = write({{"Far", tavri::test::regionImportRectangle(200, 200, 300, 300),
                                   {{"Near", regionImportCells(1, 1, 1, 1), {}}}},
                                  {"Farther", tavri::test::regionImportRectangle(400, 200, 500, 300), {}}});
  RegionImportWizardDriver driver(project_);
  ASSERT_NO_FATAL_FAILURE(openWithBoxes(driver, file, 1));
  ASSERT_EQ(boxes_.size(), 1u);
  // An error this time, not the warning: neither top-level region has spots, and those of "Near"
  // further down do not alter that.
  EXPECT_EQ(boxes_[0].title, "Error");
  EXPECT_EQ(boxes_[0].text, "With the current registration no region would contain any spots.");
  EXPECT_EQ(driver.regionTree()->topLevelItem(0)->text(0), "Far (No Spots)");
  EXPECT_EQ(driver.regionTree()->topLevelItem(1)->text(0), "Farther (No Spots)");
  // A sub-region keeps its own state.
  EXPECT_EQ(driver.regionTree()->topLevelItem(0)->child(0)->checkState(0), Qt::Checked);
}

TEST_F(RegionImportPagesTest, NothingCheckedKeepsThePage) {
  const std::string file = write({{"A", regionImportCells(1, 2, 1, 2), {}}});
  RegionImportWizardDriver driver(project_);
  ASSERT_NO_FATAL_FAILURE(openWithBoxes(driver, file));
  // Opening the file raised no box, so the one counted below comes from next().
  EXPECT_TRUE(boxes_.empty());
  driver.regionTree()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
  tavri::test::ScriptedPrompts prompts;
  prompts.answer(QMessageBox::Ok);
  driver.wizard().next();
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, "Information");
  EXPECT_EQ(prompts.boxes()[0].text, "Select at least one region for import.");
  // The box does not merely inform; the wizard also stays where it was.
  EXPECT_EQ(driver.wizard().currentId(), RegionImportWizard::SelectRegions);
}

// The exchange writer carries A's colour; B has none.
TEST_F(RegionImportPagesTest, ARegionsColourShowsAsASquare) {
  tavri::test::addRegionImportRegions(project_);
  const std::string file = folder_.file("written.tvx");
  // The file is written from the same project it is then opened in, with the regions added just
  // above.
  tavri::test::exportRegionImportFile(file, project_, picture_);
  RegionImportWizardDriver driver(project_);
  ASSERT_NO_FATAL_FAILURE(openWithBoxes(driver, file));
  QTreeWidget* tree = driver.regionTree();
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  const QIcon green = tree->topLevelItem(0)->icon(0);
  ASSERT_FALSE(green.isNull());
  EXPECT_EQ(green.availableSizes().value(0), QSize(12, 12));
  const QImage square = green.pixmap(12, 12).toImage();
  QDir().mkpath(TAVRI_REGION_IMPORT_SCREENSHOT_DIR);
  square.save(QDir(TAVRI_REGION_IMPORT_SCREENSHOT_DIR).filePath("RegionImportColourSquare.png"));
  // Two opposite corners and the middle have the colour, so the square is filled up to its edge
  // without a frame.
  for (const QPoint& at : {QPoint(0, 0), QPoint(6, 6), QPoint(11, 11)}) {
    EXPECT_EQ(square.pixelColor(at), QColor("#00ff00"));
  }
  EXPECT_TRUE(tree->topLevelItem(1)->icon(0).isNull());
}

// The file's attributes "a<" (text) and "b" (number) against the project's of the other types.
TEST_F(RegionImportPagesTest, AttributesOfAnotherTypeAreNamedInBold) {
  using Type = tavri::ms::AttributeRegionValueType;
  // The file needs a project of its own, because the same attribute names must have other types
  // there than in the target project.
  const auto source = tavri::test::regionImportGridProject(folder_.file("source.tvl"));
  const auto picture = tavri::test::addRegionImportPicture(source);
  tavri::test::addRegionImportRegions(source);
  source->addAttributeRegion(tavri::ms::ObjectName("a<"), static_cast<std::int32_t>(Type::STRING));
  source->addAttributeRegion(tavri::ms::ObjectName("b"), static_cast<std::int32_t>(Type::NUMBER));
  // "c" is a number on both sides. It must not turn up in the message, which shows that types are
  // compared and not just names.
  source->addAttributeRegion(tavri::ms::ObjectName("c"), static_cast<std::int32_t>(Type::NUMBER));
  project_->addAttributeRegion(tavri::ms::ObjectName("a<"), static_cast<std::int32_t>(Type::NUMBER));
  project_->addAttributeRegion(tavri::ms::ObjectName("b"), static_cast<std::int32_t>(Type::STRING));
  project_->addAttributeRegion(tavri::ms::ObjectName("c"), static_cast<std::int32_t>(Type::NUMBER));
  const std::string file = folder_.file("attributes.tvx");
  tavri::test::exportRegionImportFile(file, source, picture);
  RegionImportWizardDriver driver(project_);
  ASSERT_NO_FATAL_FAILURE(openWithBoxes(driver, file, 1));
  std::vector<std::string> texts;
  for (const auto& box : boxes_) {
    if (box.title == "Warning") texts.push_back(box.text.toStdString());
  }
  // In the file's order, which is the source project's (of random ids).
  const std::string head = "The provided file has incompatible types of attributes: <b>";
  const std::string tail = "</b>. Incompatible attributes are skipped during import.";
  // The message is rich text with the names in bold, so the "<" of the first name has to arrive
  // escaped. Both orders are accepted.
  EXPECT_THAT(texts, ElementsAre(testing::AnyOf(head + "a&lt;,b" + tail, head + "b,a&lt;" + tail)));
}

TEST_F(RegionImportPagesTest, TheTargetIsOneRegionAndANewRegionNeedsAName) {
  const auto root = project_->getRootRegion();
  // Left covers columns 0 to 4 and Right columns 5 to 9, all ten rows each, so the two targets
  // share no spot.
  const auto left = root->createSubRegionWithPolygons("Left", tavri::test::regionImportGridSpots(0, 4, 0, 9),
                                                      regionImportCells(0, 4, 0, 9));
  const auto right = root->createSubRegionWithPolygons("Right", tavri::test::regionImportGridSpots(5, 9, 0, 9),
                                                       regionImportCells(5, 9, 0, 9));
  const std::string file = write({{"A", regionImportCells(1, 2, 1, 2), {}}});
  RegionImportWizardDriver driver(project_);
  ASSERT_NO_FATAL_FAILURE(openWithBoxes(driver, file));
  driver.wizard().next();
  ASSERT_EQ(driver.wizard().currentId(), RegionImportWizard::Target);
  QWizardPage* page = driver.wizard().currentPage();
  QAbstractButton* next = driver.wizard().button(QWizard::NextButton);
  EXPECT_FALSE(next->isEnabled());
  driver.targetTree()->setSelected({left, right});
  // Two selected regions are as little a target as none, and validatePage() refuses them even when
  // it is called without the button.
  EXPECT_FALSE(next->isEnabled());
  EXPECT_FALSE(page->validatePage());
  driver.targetTree()->setSelected({left});
  EXPECT_TRUE(next->isEnabled());

  auto* nameWidget = page->findChild<QWidget*>("regionNameWidget");
  // The name can be entered only once a new region is asked for.
  EXPECT_FALSE(nameWidget->isEnabled());
  page->findChild<QCheckBox*>("createRegionCheckBox")->setChecked(true);
  EXPECT_TRUE(nameWidget->isEnabled());
  // A name of blanks counts as no name; in both cases next() leaves the wizard on the target page.
  for (const char* name : {"", "   "}) {
    page->findChild<QLineEdit*>("regionNameLineEdit")->setText(name);
    driver.wizard().next();
    EXPECT_EQ(driver.wizard().currentId(), RegionImportWizard::Target) << "'" << name << "'";
  }
  page->findChild<QLineEdit*>("regionNameLineEdit")->setText("New");
  // A successful validation passes the page's choices to the model: the target, the wish for a new
  // region, and its name, which becomes the name of the root.
  ASSERT_TRUE(page->validatePage());
  const auto model = driver.wizard().getModel();
  EXPECT_EQ(model->getTargetRegion()->getId(), left->getId());
  EXPECT_TRUE(model->getCreateNewRegion());
  EXPECT_EQ(model->getRoot().getMetaInformation().getValue("name"), "New");
}

// Every line of the summary, the heading first; the text is plain, whatever the names hold.
TEST_F(RegionImportPagesTest, TheSummaryListsEveryWarningOnItsOwnLine) {
  const auto left = project_->getRootRegion()->createSubRegionWithPolygons(
      "Left", tavri::test::regionImportGridSpots(0, 4, 0, 9), regionImportCells(0, 4, 0, 9));
  // Only columns 0 to 4 belong to the target. C covers columns 3 to 6 and so keeps spots in 3 and
  // 4, its child starts at 5 and gets none, and D at 6 to 8 gets none either.
  const std::string file = write({{"C", regionImportCells(3, 6, 2, 3), {{"<C1&>", regionImportCells(5, 6, 2, 3), {}}}},
                                  {"D", regionImportCells(6, 8, 6, 8), {}}});
  RegionImportWizardDriver driver(project_);
  ASSERT_NO_FATAL_FAILURE(openWithBoxes(driver, file));
  driver.wizard().next();
  driver.chooseTarget(left, false, "");
  ASSERT_TRUE(driver.importAndWait());
  // The messages follow the order of the file, the child of C before D. C is not mentioned, since
  // it was imported.
  EXPECT_EQ(driver.summaryText().toStdString(),
            "The following warnings or errors occured\n"
            "No spots for region <C1&>\n"
            "No spots for region D\n"
            "D and its subregions have not been imported.");
  auto* view = driver.wizard().findChild<QTextBrowser*>("webView");
  // In the HTML the special characters are escaped, so the name was inserted as text; read as
  // markup, it would have vanished from the view.
  EXPECT_THAT(view->toHtml().toStdString(), testing::HasSubstr("&lt;C1&amp;&gt;"));

  // Where the user looks: a heading and three lines of text, each a band of dark pixels.
  driver.wizard().resize(1000, 700);
  QApplication::processEvents();
  const QImage picture = view->viewport()->grab().toImage();
  QDir().mkpath(TAVRI_REGION_IMPORT_SCREENSHOT_DIR);
  picture.save(QDir(TAVRI_REGION_IMPORT_SCREENSHOT_DIR).filePath("RegionImportSummary.png"));
  // A band begins at a pixel row with something darker than 100 that follows a row without. Four
  // lines give four bands; messages run together would give fewer, and a line wrapped in a narrow
  // window one more.
  int bands = 0;
  bool inBand = false;
  for (int y = 0; y < picture.height(); ++y) {
    bool dark = false;
    for (int x = 0; x < picture.width() && !dark; ++x) dark = qGray(picture.pixel(x, y)) < 100;
    if (dark && !inBand) ++bands;
    inBand = dark;
  }
  EXPECT_EQ(bands, 4);
}

// An error is shown when it happens and listed in the summary with the warnings.
TEST_F(RegionImportPagesTest, AnImportThatMakesNothingEndsWithItsErrorInTheSummary) {
  const auto left = project_->getRootRegion()->createSubRegionWithPolygons(
      "Left", tavri::test::regionImportGridSpots(0, 4, 0, 9), regionImportCells(0, 4, 0, 9));
  // Columns 6 to 8 lie outside the target's 0 to 4, so no spot is left to import.
  const std::string file = write({{"Right", regionImportCells(6, 8, 6, 8), {}}});
  RegionImportWizardDriver driver(project_);
  ASSERT_NO_FATAL_FAILURE(openWithBoxes(driver, file));
  driver.wizard().next();
  driver.chooseTarget(left, true, "Imported");
  // The error box appears while the import runs, so its answer must be ready before
  // importAndWait() starts it.
  tavri::test::ScriptedPrompts prompts;
  prompts.answer(QMessageBox::Ok);
  ASSERT_TRUE(driver.importAndWait());
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].text, "None of the regions were imported");
  // The first warning names the new region: it would have held the imported regions and has no
  // spots either.
  EXPECT_EQ(driver.summaryText().toStdString(),
            "The following warnings or errors occured\n"
            "No spots for region Imported\n"
            "None of the regions were imported");
  // The failed import leaves no trace: no empty new region below the target, and still just the
  // one picture from SetUp().
  EXPECT_TRUE(left->getSubRegions().empty());
  EXPECT_EQ(project_->getOpticalImages().size(), 1u);
}

// While the import runs, the wizard cannot be closed and its Cancel, Back and Finish are off.
TEST_F(RegionImportPagesTest, ClosingDuringTheImportIsRefused) {
  const std::string file = write({{"A", regionImportCells(1, 2, 1, 2), {}}});
  RegionImportWizardDriver driver(project_);
  ASSERT_NO_FATAL_FAILURE(openWithBoxes(driver, file));
  driver.wizard().next();
  driver.chooseTarget(project_->getRootRegion(), false, "");
  std::vector<bool> enabled;
  auto* progress = driver.wizard().findChild<ProgressReportWidget*>("progressWidget");
  // Samples the three buttons at each status change of the import. With the wizard as context
  // object, the lambda runs in the wizard's thread, where its widgets may be touched, even if the
  // signal comes from another one.
  QObject::connect(&progress->getCallback(), &QtCallback::statusChanged, &driver.wizard(), [&] {
    for (const auto which : {QWizard::CancelButton, QWizard::BackButton, QWizard::FinishButton}) {
      enabled.push_back(driver.wizard().button(which)->isEnabled());
    }
  });
  driver.wizard().next();
  ASSERT_EQ(driver.wizard().currentId(), RegionImportWizard::Import);
  tavri::test::ScriptedPrompts prompts;
  // One answer for close() and one for reject(). Both ways out must be refused, each with exactly
  // one box.
  prompts.answer(QMessageBox::Ok);
  prompts.answer(QMessageBox::Ok);
  driver.wizard().close();
  driver.wizard().reject();
  ASSERT_EQ(prompts.boxes().size(), 2u);
  for (const auto& box : prompts.boxes()) {
    EXPECT_EQ(box.title, "Cannot close");
    EXPECT_EQ(box.text, "The window can not be closed during import");
  }
  EXPECT_TRUE(driver.wizard().isVisible());
  // The page is checked before each wait, so no time is lost if the summary is already there. A
  // wait that sees no page change within 60000 ms fails the test.
  QSignalSpy pages(&driver.wizard(), &QWizard::currentIdChanged);
  while (driver.wizard().currentId() != RegionImportWizard::Summary) ASSERT_TRUE(pages.wait(60000));
  // Each(false) also holds for an empty list, so at least one sample has to be proven first.
  ASSERT_FALSE(enabled.empty());
  EXPECT_THAT(enabled, testing::Each(false));
  // The refused attempts did not stop the import: region A has arrived in the project.
  EXPECT_NE(tavri::test::regionImportFind(project_, "A"), nullptr);
  // Afterwards it closes.
  driver.wizard().close();
  EXPECT_FALSE(driver.wizard().isVisible());
}

}  // namespace
