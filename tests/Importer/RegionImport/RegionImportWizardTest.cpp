// The region import wizard from the file to the summary, on grid projects (RegionImportProject.h)
// with exchange files from the exchange writer or written by hand.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QTimer>
#include <QToolButton>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Common/TransformConversions.h"
#include "Importer/RegionImport/RegionImportModel.h"
#include "ProgressReporting/ProgressReportWidget.h"
#include "Registration/CoRegistrationPage.h"
#include "Registration/PositionHandle.h"
#include "Registration/RotationHandle.h"
#include "Storage/RegionTree/RegionTreeWidget.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/OpticalImage.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/SpotList.h"
#include "tavri/ms/io/RegionExport.h"
#include "tavri/ms/io/RegionImport.h"
#include "tavri/ms/io/RegionImportData.h"
#include "tests/Importer/RegionImport/RegionImportProject.h"
#include "tests/Importer/RegionImport/RegionImportWizardDriver.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/DoubleClicks.h"
#include "tests/support/gui/ScriptedPrompts.h"
#include "tests/tavri/ms/importer/imzml/ImzMlFixture.h"
#include "tests/tavri/ms/importproject/ImportedImzml.h"

namespace {

using tavri::ms::TransformMatrix;
using tavri::test::RegionImportWizardDriver;
using testing::ElementsAre;

class RegionImportWizardTest : public testing::Test {
protected:
  void SetUp() override {
    source_ = tavri::test::regionImportGridProject(folder_.file("source.tvl"));
    picture_ = tavri::test::addRegionImportPicture(source_);
    tavri::test::addRegionImportRegions(source_);
    file_ = folder_.file("regions.tvx");
    tavri::test::exportRegionImportFile(file_, source_, picture_);
    target_ = tavri::test::regionImportGridProject(folder_.file("target.tvl"));
  }

  std::shared_ptr<tavri::ms::Region> find(const std::string& path) const {
    return tavri::test::regionImportFind(target_, path);
  }

  tavri::test::TempDir folder_;
  std::shared_ptr<tavri::ms::IStorage> source_;
  std::shared_ptr<tavri::ms::OpticalImage> picture_;
  std::string file_;
  std::shared_ptr<tavri::ms::IStorage> target_;
};

// The target holds the very picture at the very place: page 1 is skipped and the regions get
// the spots they have in the source project.
TEST_F(RegionImportWizardTest, AKnownImageSkipsTheAlignmentAndTheRegionsKeepTheirSpots) {
  tavri::test::addRegionImportPicture(target_);
  RegionImportWizardDriver driver(target_);
  ASSERT_TRUE(driver.openFile(file_));
  EXPECT_EQ(driver.wizard().currentId(), RegionImportWizard::SelectRegions);
  EXPECT_EQ(driver.wizard().findChild<QLineEdit*>("fileNameLineEdit")->text().toStdString(), file_);
  EXPECT_TRUE(driver.wizard().getModel()->getImageKnown());
  EXPECT_EQ(driver.regionTree()->topLevelItemCount(), 2);

  driver.wizard().next();
  ASSERT_EQ(driver.wizard().currentId(), RegionImportWizard::Target);
  EXPECT_EQ(driver.wizard().button(QWizard::NextButton)->text(), "Import");
  driver.chooseTarget(target_->getRootRegion(), true, "Imported");
  ASSERT_TRUE(driver.importAndWait());

  const auto imported = find("Imported");
  ASSERT_NE(imported, nullptr);
  EXPECT_EQ(imported->getColor(), "#ff0000");
  for (const char* name : {"A", "A/A1", "B"}) {
    SCOPED_TRACE(name);
    ASSERT_NE(find(std::string("Imported/") + name), nullptr);
    EXPECT_EQ(find(std::string("Imported/") + name)->getSpots(), tavri::test::regionImportFind(source_, name)->getSpots());
  }
  EXPECT_EQ(find("Imported/A")->getColor(), "#00ff00");
  // A known image is not added twice.
  EXPECT_EQ(target_->getOpticalImages().size(), 1u);
  EXPECT_EQ(driver.summaryText(), "Successfully finished the import without any errors or warnings");
  // Only Finish remains.
  EXPECT_FALSE(driver.wizard().button(QWizard::CancelButton)->isVisible());
  EXPECT_FALSE(driver.wizard().button(QWizard::BackButton)->isVisible());
  EXPECT_TRUE(driver.wizard().button(QWizard::FinishButton)->isVisible());
  EXPECT_EQ(driver.wizard().button(QWizard::FinishButton)->text(), "Finish");
}

// The file's picture, 9000 pixels wide, arrives from the image loader at 8000: the alignment of
// the shown pixels is brought back to the file's pixels before the regions are mapped. File
// pixel (u, v) lies at world (u / 100 − 5, 95 − v / 100), and the file's world-to-pixel
// transform is its inverse, so file coordinates are world coordinates.
TEST_F(RegionImportWizardTest, ALargeNewImageIsAlignedByPinsAndTheRegionsLandWhereTheyBelong) {
  tavri::test::addRegionImportPicture(target_);
  TransformMatrix fileWorldToPixel;
  fileWorldToPixel(0, 0) = 100;
  fileWorldToPixel(0, 3) = 500;
  fileWorldToPixel(1, 1) = -100;
  fileWorldToPixel(1, 3) = 9500;
  const auto large = tavri::test::regionImportPng(tavri::test::regionImportPicture(9000, 900));
  const std::string file = folder_.file("large.tvx");
  tavri::test::writeRegionImportFile(file, large, fileWorldToPixel,
                                     {{"C", tavri::test::regionImportCells(6, 8, 8, 9), {}}});

  RegionImportWizardDriver driver(target_);
  ASSERT_TRUE(driver.openFile(file));
  ASSERT_EQ(driver.wizard().currentId(), RegionImportWizard::CoRegistration);
  auto* page = driver.wizard().findChild<CoRegistrationPage*>();
  auto* pin = page->findChild<PositionHandle*>("registrationPin");
  QGraphicsPixmapItem* shown = nullptr;
  for (QGraphicsItem* item : pin->scene()->items()) {
    if (auto* image = dynamic_cast<QGraphicsPixmapItem*>(item); image && image->parentItem() == nullptr) shown = image;
  }
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(shown->pixmap().size(), QSize(8000, 800));
  // File pixels (1000, 450) and (8000, 450), centred half a pixel inside their corners, are
  // shown at 1 / 1.125 of their centres.
  const QTransform base = shown->transform();
  page->findChild<PositionHandle*>("referencePin")->setPos(QPointF(5, 90.5));
  page->findChild<RotationHandle*>("referenceRotationHandle")->setPos(QPointF(75, 90.5));
  pin->setPos(base.map(QPointF(1000.5 / 1.125, 450.5 / 1.125)));
  page->findChild<RotationHandle*>("registrationRotationHandle")
      ->setPos(base.map(QPointF(8000.5 / 1.125, 450.5 / 1.125)));
  driver.wizard().next();
  ASSERT_EQ(driver.wizard().currentId(), RegionImportWizard::SelectRegions);
  driver.wizard().next();
  driver.chooseTarget(target_->getRootRegion(), false, "");
  ASSERT_TRUE(driver.importAndWait());

  ASSERT_NE(find("C"), nullptr);
  EXPECT_EQ(find("C")->getSpots(), tavri::test::regionImportGridSpots(6, 8, 8, 9));
  const auto images = target_->getOpticalImages();
  ASSERT_EQ(images.size(), 2u);
  const auto stored = images[images[0]->getName().toString() == "Picture" ? 1 : 0];
  EXPECT_EQ(stored->getName().toString(), "large");
  EXPECT_EQ(stored->getImageData().bytes, large.bytes);
  EXPECT_EQ(stored->getSpots(), tavri::test::regionImportGridSpots(6, 8, 8, 9));
  // World to the file's own pixels.
  const TransformMatrix world2Px = stored->getWorld2Px();
  for (std::size_t row = 0; row < 4; ++row) {
    for (std::size_t column = 0; column < 4; ++column) {
      EXPECT_NEAR(world2Px(row, column), fileWorldToPixel(row, column), 1e-6) << row << ", " << column;
    }
  }
}

TEST_F(RegionImportWizardTest, BackFromTheAlignmentAndNextShowTheImageAgain) {
  tavri::test::addRegionImportPicture(target_);
  // Another picture than the target's: the alignment page comes.
  const auto other = tavri::test::regionImportPng(tavri::test::regionImportPicture(60, 30));
  const std::string file = folder_.file("other.tvx");
  tavri::test::writeRegionImportFile(file, other, TransformMatrix(), {{"C", tavri::test::regionImportCells(6, 8, 8, 9), {}}});
  RegionImportWizardDriver driver(target_);
  ASSERT_TRUE(driver.openFile(file));
  ASSERT_EQ(driver.wizard().currentId(), RegionImportWizard::CoRegistration);
  driver.wizard().back();
  driver.wizard().next();
  ASSERT_EQ(driver.wizard().currentId(), RegionImportWizard::CoRegistration);
  auto* page = driver.wizard().findChild<CoRegistrationPage*>();
  const auto* pin = page->findChild<PositionHandle*>("registrationPin");
  bool shown = false;
  for (QGraphicsItem* item : pin->scene()->items()) {
    if (auto* image = dynamic_cast<QGraphicsPixmapItem*>(item); image && image->parentItem() == nullptr) {
      shown = image->pixmap().size() == QSize(60, 30);
    }
  }
  EXPECT_TRUE(shown);

  // A known file after a new one goes straight to the regions, and back again.
  driver.wizard().back();
  ASSERT_TRUE(driver.openFile(file_));
  EXPECT_EQ(driver.wizard().currentId(), RegionImportWizard::SelectRegions);
  driver.wizard().back();
  ASSERT_TRUE(driver.openFile(file));
  EXPECT_EQ(driver.wizard().currentId(), RegionImportWizard::CoRegistration);
}

// The user presses the button (or the line edit), picks the file in the dialog and the wizard
// moves on by itself; a cancelled dialog changes nothing.
TEST_F(RegionImportWizardTest, TheOpenButtonAsksForAnExchangeFile) {
  tavri::test::addRegionImportPicture(target_);
  RegionImportWizardDriver driver(target_);
  QString title;
  QStringList filters;
  tavri::test::ScriptedPrompts prompts;
  const auto answer = [&](bool cancel) {
    prompts.answerDialog<QFileDialog>([&, cancel](QFileDialog& dialog) {
      title = dialog.windowTitle();
      filters = dialog.nameFilters();
      if (cancel) {
        dialog.reject();
      } else {
        dialog.selectFile(QString::fromStdString(file_));
        static_cast<QDialog&>(dialog).accept();
      }
    });
  };
  answer(true);
  auto* button = driver.wizard().findChild<QToolButton*>("openFileButton");
  button->click();
  EXPECT_EQ(title, "Select TVX File");
  EXPECT_THAT(filters, ElementsAre("Tavri Exchange Format (*.tvx)"));
  EXPECT_EQ(driver.wizard().currentId(), RegionImportWizard::SelectFile);
  EXPECT_EQ(driver.wizard().getModel()->getImportData(), nullptr);
  answer(false);
  title.clear();
  QTest::mouseClick(driver.wizard().findChild<QLineEdit*>("fileNameLineEdit"), Qt::LeftButton);
  EXPECT_EQ(title, "Select TVX File");
  EXPECT_EQ(driver.wizard().currentId(), RegionImportWizard::SelectRegions);
  EXPECT_EQ(driver.wizard().getModel()->getFileName(), "regions");
}

class RegionImportWizardDoubleClicks : public RegionImportWizardTest,
                                       public testing::WithParamInterface<tavri::test::TwoClicks> {};

// The target page's Next is "Import" at the place of the page before's Next, and Back on the
// regions page goes back to the file page: each double-click moves one page and imports nothing.
TEST_P(RegionImportWizardDoubleClicks, MoveOnePage) {
  tavri::test::addRegionImportPicture(target_);
  RegionImportWizardDriver driver(target_);
  RegionImportWizard& wizard = driver.wizard();
  tavri::test::ScriptedPrompts prompts;
  prompts.answerFile(QString::fromStdString(file_));
  QTest::mouseClick(wizard.findChild<QLineEdit*>("fileNameLineEdit"), Qt::LeftButton);
  ASSERT_EQ(wizard.currentId(), RegionImportWizard::SelectRegions);

  auto* next = wizard.button(QWizard::NextButton);
  ASSERT_TRUE(next->isVisible() && next->isEnabled());
  tavri::test::clickTwice(*next, GetParam());
  ASSERT_EQ(wizard.currentId(), RegionImportWizard::Target);
  EXPECT_EQ(next->text(), "Import");
  EXPECT_EQ(target_->getRootRegion()->getSubRegions().size(), 0u) << "nothing imported";

  auto* back = wizard.button(QWizard::BackButton);
  ASSERT_TRUE(back->isVisible() && back->isEnabled());
  tavri::test::clickTwice(*back, GetParam());
  EXPECT_EQ(wizard.currentId(), RegionImportWizard::SelectRegions);
}

INSTANTIATE_TEST_SUITE_P(RegionImportWizard, RegionImportWizardDoubleClicks,
                         testing::Values(tavri::test::TwoClicks::DoubleClick,
                                         tavri::test::TwoClicks::PressReleaseTwiceWithinTheInterval),
                         [](const auto& info) { return std::string(tavri::test::twoClicksName(info.param)); });

struct RegionImportBadFile {
  const char* name;
  const char* content;   // the file's text; empty: written by hand below
  const char* text;      // the box's text, "BAD" standing for the file's path
};

void PrintTo(const RegionImportBadFile& param, std::ostream* out) { *out << param.name; }

class RegionImportBadFiles : public RegionImportWizardTest, public testing::WithParamInterface<RegionImportBadFile> {};

// A file the wizard cannot use is reported in words the user reads, with nothing held back
// behind the box's details, and the first page stays as it was.
TEST_P(RegionImportBadFiles, AreReportedAndChangeNothing) {
  const std::string file = folder_.file("bad.tvx");
  const std::string content = GetParam().content;
  if (content == "no regions") {
    tavri::test::writeRegionImportFile(file, picture_->getImageData(), TransformMatrix(), {});
  } else if (content == "no image") {
    tavri::test::writeRegionImportFile(file, {}, TransformMatrix(), {{"C", tavri::test::regionImportCells(1, 2, 1, 2), {}}});
  } else {
    std::ofstream(file) << content;
  }
  RegionImportWizardDriver driver(target_);
  tavri::test::ScriptedPrompts prompts;
  prompts.answerFile(QString::fromStdString(file));
  QString shown;
  prompts.answerShown(QMessageBox::Ok, [&](QMessageBox& box) {
    auto* label = box.findChild<QLabel*>("qt_msgbox_label");
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible() && label->width() > 0 && label->height() > 0);
    shown = label->text();
  });
  auto* open = driver.wizard().findChild<QToolButton*>("openFileButton");
  ASSERT_TRUE(open->isVisible() && open->width() > 0 && open->height() > 0);
  QTest::mouseClick(open, Qt::LeftButton);

  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, "Error");
  std::string text = GetParam().text;
  if (const auto at = text.find("BAD"); at != std::string::npos) text.replace(at, 3, file);
  EXPECT_EQ(prompts.boxes()[0].text.toStdString(), text);
  EXPECT_EQ(shown.toStdString(), text);
  EXPECT_TRUE(prompts.boxes()[0].detailedText.isEmpty()) << prompts.boxes()[0].detailedText.toStdString();
  EXPECT_EQ(driver.wizard().currentId(), RegionImportWizard::SelectFile);
  EXPECT_TRUE(driver.wizard().findChild<QLineEdit*>("fileNameLineEdit")->text().isEmpty());
  EXPECT_EQ(driver.wizard().getModel()->getImportData(), nullptr);
  EXPECT_FALSE(driver.wizard().button(QWizard::NextButton)->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Files, RegionImportBadFiles,
    testing::Values(// The JSON reader's words: a "t" begins only "true".
                    RegionImportBadFile{"NoJson", "this is no exchange file",
                                        "Unable to open BAD. Detailed error message: Line 1 of the region exchange "
                                        "file \"bad.tvx\" is not valid JSON: expected 'true'."},
                    RegionImportBadFile{"JsonErrorOnALaterLine", "{\"version\": \"1\",\n\"data\": {\n\"regions\": [}}",
                                        "Unable to open BAD. Detailed error message: Line 3 of the region exchange "
                                        "file \"bad.tvx\" is not valid JSON: expected value."},
                    RegionImportBadFile{"BlankAttributeName",
                                        R"({"version": "1", "data": {"regions": [{"metaInformation": {"name": "X"}, )"
                                        R"("attributes": {"Organ": {"raw_data": "YWJj"}, "   ": {"raw_data": "YWJj"}}}]}})",
                                        "Unable to open BAD. Detailed error message: Attribute 2 of region \"X\" has "
                                        "an empty name."},
                    RegionImportBadFile{"BlankAttributeDefinition",
                                        R"({"version": "1", "data": {"attributes": {" ": {"type": "number"}}}})",
                                        "Unable to open BAD. Detailed error message: Attribute 1 of the file's "
                                        "attribute definitions has an empty name."},
                    RegionImportBadFile{"NewerVersion", "{\"version\": \"2\", \"data\": {}}",
                                        "Unable to open BAD. Detailed error message: The provided file cannot be "
                                        "imported in this software version. Please upgrade your software to the "
                                        "newest version."},
                    RegionImportBadFile{"NoRegions", "no regions", "File has no regions"},
                    RegionImportBadFile{"NoImage", "no image", "File has no image"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two imports of one 3 × 2 imzML file: the region of the file's first row (spectra 0, 1, 2),
// exported with the overview from one, lies on the top row of that picture for any reader of
// the exchange file, and comes into the other with the same spots, the picture being known.
TEST(RegionImportOfAnImzmlFile, TheFirstRowTravelsWithItsSpotsAndLiesOnTopOfThePicture) {
  tavri::test::TempDir folder;
  tavri::test::ImzMlFixture fixture(folder.path().string(), "grid");
  fixture.withGrid(3, 2).write();
  const auto source = tavri::test::importImzml(fixture.imzmlPath(), folder.path() / "source.tvl");
  const auto target = tavri::test::importImzml(fixture.imzmlPath(), folder.path() / "target.tvl");
  ASSERT_NE(source, nullptr);
  ASSERT_NE(target, nullptr);
  const auto firstRow = source->addRegion(*source->getRootRegion(), tavri::ms::ObjectName("First row"), {0, 1, 2});
  const std::string file = folder.file("row.tvx");
  tavri::ms::io::RegionExport(firstRow, source->getOpticalImages().at(0)).write(file);

  const auto data = std::make_shared<tavri::ms::io::RegionImportData>();
  tavri::ms::io::readRegionExchangeFile(data, file);
  ASSERT_EQ(data->getRegions().size(), 1u);
  // Picture pixels by their centres: the outline, half a spot around the spots, spans the
  // first of its two rows and all three columns.
  auto outline = data->getRegions()[0].getPolygons();
  outline.transformed(data->getWorld2Px());
  const auto box = outline.getBoundingBox();
  EXPECT_NEAR(box.x, -0.5, 0.01);
  EXPECT_NEAR(box.y, -0.5, 0.01);
  EXPECT_NEAR(box.width, 3, 0.01);
  EXPECT_NEAR(box.height, 1, 0.01);

  RegionImportWizardDriver driver(target);
  ASSERT_TRUE(driver.openFile(file));
  EXPECT_TRUE(driver.wizard().getModel()->getImageKnown());
  driver.wizard().next();
  driver.chooseTarget(target->getRootRegion(), true, "Imported");
  ASSERT_TRUE(driver.importAndWait());
  const auto imported = tavri::test::regionImportFind(target, "Imported/First row");
  ASSERT_NE(imported, nullptr);
  EXPECT_EQ(imported->getSpots(), tavri::ms::SpotList({0, 1, 2}));
}

}  // namespace
