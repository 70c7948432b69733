// The co-registration wizard on a project with one optical image: a copy of that image, turned
// a quarter and halved, is aligned by its pins and stored as a second optical image.
#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGraphicsScene>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWizard>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Common/TransformConversions.h"
#include "Common/ZoomableGraphicsView.h"
#include "Registration/CoRegistrationPage.h"
#include "Registration/CoRegistrationWizard.h"
#include "Registration/OverlayImageItem.h"
#include "Registration/PositionHandle.h"
#include "Registration/RotationHandle.h"
#include "tavri/ms/FileBytes.h"
#include "tavri/ms/IStorage.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/OpticalImage.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/Registration.h"
#include "tavri/ms/SpotList.h"
#include "tavri/ms/TransformMatrix.h"
#include "tavri/ms/storage/hdf5/HDF5Storage.h"
#include "tests/Registration/SceneDrag.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/ScriptedPrompts.h"
#include "tests/tavri/ms/importer/imzml/ImzMlFixture.h"
#include "tests/tavri/ms/importproject/ImportedImzml.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"
#include "tests/tavri/ms/storage/hdf5/OpenedProject.h"

namespace {

using tavri::ms::TransformMatrix;

const QRect coRegistrationRed(20, 10, 50, 30);
const QRect coRegistrationBlue(120, 50, 60, 40);
const QRect coRegistrationGreen(60, 60, 40, 30);

// 200 × 100 pixels: white with a red, a blue and a green block.
QImage coRegistrationReference() {
  QImage image(200, 100, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.fillRect(coRegistrationRed, Qt::red);
  painter.fillRect(coRegistrationBlue, Qt::blue);
  painter.fillRect(coRegistrationGreen, Qt::green);
  return image;
}

// World y points up: pixel y = 100 − world y.
TransformMatrix coRegistrationReferenceWorldToPixel() {
  TransformMatrix matrix;
  matrix(1, 1) = -1;
  matrix(1, 3) = 100;
  return matrix;
}

// The copy turned a quarter and halved (50 × 100): copy pixel (u, v) shows the reference's
// (x, y) = (2v, 100 − 2u), so u = 50 − y / 2 and v = x / 2.
TransformMatrix coRegistrationCopyOfReference() {
  TransformMatrix matrix;
  matrix(0, 0) = 0;
  matrix(0, 1) = -0.5;
  matrix(0, 3) = 50;
  matrix(1, 0) = 0.5;
  matrix(1, 1) = 0;
  return matrix;
}

QImage coRegistrationCopy() {
  const QImage reference = coRegistrationReference();
  QImage copy(50, 100, QImage::Format_RGB32);
  for (int v = 0; v < 100; ++v) {
    for (int u = 0; u < 50; ++u) copy.setPixel(u, v, reference.pixel(2 * v + 1, 100 - 2 * u - 1));
  }
  return copy;
}

tavri::ms::ImageRecord coRegistrationPng(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return {std::vector<char>(bytes.begin(), bytes.end()), ".png"};
}

QPointF coRegistrationMap(const TransformMatrix& matrix, const QPointF& point) {
  return toQTransform(matrix).map(point);
}

// World points at the centres of the red and the blue block.
const QPointF coRegistrationRedCentre(45, 75);
const QPointF coRegistrationBlueCentre(150, 30);

class CoRegistrationWizardTest : public testing::Test {
protected:
  void SetUp() override {
    storage_ = tavri::test::buildProject(folder_.file("p.tvl"), {100, 200}, {{1, 2}, {3, 4}, {5, 6}});
    storage_->addOpticalImage(tavri::ms::ObjectName("Reference"), coRegistrationPng(coRegistrationReference()),
                              TransformMatrix(), coRegistrationReferenceWorldToPixel(), {0, 2});
    copyFile_ = QString::fromStdString(folder_.file("copy.png"));
    ASSERT_TRUE(coRegistrationCopy().save(copyFile_, "PNG"));
  }

  // Shows the wizard, chooses the copy and goes to the alignment page.
  void openAlignmentPage() {
    wizard_ = std::make_unique<CoRegistrationWizard>(storage_, nullptr);
    wizard_->show();
    wizard_->findChild<QLineEdit*>("fileNameLineEdit")->setText(copyFile_);
    wizard_->next();
    QApplication::processEvents();
    page_ = wizard_->findChild<CoRegistrationPage*>();
    ASSERT_EQ(wizard_->currentPage(), page_);
    overlay_ = nullptr;
    for (QGraphicsItem* item : view("diffView")->scene()->items()) {
      if (auto* overlay = dynamic_cast<OverlayImageItem*>(item)) overlay_ = overlay;
    }
    ASSERT_NE(overlay_, nullptr);
  }

  ZoomableGraphicsView* view(const char* name) const { return page_->findChild<ZoomableGraphicsView*>(name); }
  QToolButton* button(const char* name) const { return page_->findChild<QToolButton*>(name); }
  template <typename Handle>
  Handle* handle(const char* name) const {
    return page_->findChild<Handle*>(name);
  }
  QGraphicsPixmapItem* registrationImage() const {
    for (QGraphicsItem* item : view("registrationImageView")->scene()->items()) {
      if (auto* image = dynamic_cast<QGraphicsPixmapItem*>(item)) {
        if (image->parentItem() == nullptr) return image;
      }
    }
    return nullptr;
  }

  // Pins on the red block's centre, handles on the blue one's, in both views: exactly.
  void placePins() {
    const TransformMatrix copyOfWorld =
        tavri::ms::multiplyTransforms(coRegistrationCopyOfReference(), coRegistrationReferenceWorldToPixel());
    const QTransform base = registrationImage()->transform();
    handle<PositionHandle>("referencePin")->setPos(coRegistrationRedCentre);
    handle<RotationHandle>("referenceRotationHandle")->setPos(coRegistrationBlueCentre);
    handle<PositionHandle>("registrationPin")->setPos(base.map(coRegistrationMap(copyOfWorld, coRegistrationRedCentre)));
    handle<RotationHandle>("registrationRotationHandle")
        ->setPos(base.map(coRegistrationMap(copyOfWorld, coRegistrationBlueCentre)));
  }

  std::vector<std::shared_ptr<tavri::ms::OpticalImage>> images() const { return storage_->getOpticalImages(); }

  tavri::test::TempDir folder_;
  std::shared_ptr<tavri::ms::IStorage> storage_;
  QString copyFile_;
  std::unique_ptr<CoRegistrationWizard> wizard_;
  CoRegistrationPage* page_ = nullptr;
  OverlayImageItem* overlay_ = nullptr;
};

void coRegistrationExpectNear(const QTransform& actual, const QTransform& expected) {
  const TransformMatrix a = toTransformMatrix(actual);
  const TransformMatrix e = toTransformMatrix(expected);
  for (std::size_t row = 0; row < 4; ++row) {
    for (std::size_t column = 0; column < 4; ++column) EXPECT_NEAR(a(row, column), e(row, column), 1e-9);
  }
}

TEST_F(CoRegistrationWizardTest, BlendsByMultiplyAtFirstAndTurnsComeBack) {
  ASSERT_NO_FATAL_FAILURE(openAlignmentPage());
  auto* modes = page_->findChild<QComboBox*>("compositionModeComboBox");
  EXPECT_EQ(modes->count(), 12);
  EXPECT_EQ(modes->currentText(), "Multiply");
  EXPECT_EQ(overlay_->getCompositionMode(), QPainter::CompositionMode_Multiply);
  modes->setCurrentText("Difference");
  EXPECT_EQ(overlay_->getCompositionMode(), QPainter::CompositionMode_Difference);

  const QTransform upright = QTransform::fromScale(1, -1);
  coRegistrationExpectNear(registrationImage()->transform(), upright);
  for (const char* turn : {"rotateRight", "rotateRight", "rotateLeft", "rotateLeft", "flipHorizontal",
                           "flipHorizontal", "flipVertical", "flipVertical"}) {
    button(turn)->click();
  }
  coRegistrationExpectNear(registrationImage()->transform(), upright);
  coRegistrationExpectNear(overlay_->transform(), upright);
  button("rotateRight")->click();
  // Clockwise on screen, where the views flip y: image x now points down, image y left.
  coRegistrationExpectNear(registrationImage()->transform(), QTransform(0, -1, -1, 0, 75, -25));
  button("resetRegistrationButton")->click();
  EXPECT_EQ(registrationImage()->transform(), upright);
  EXPECT_EQ(handle<PositionHandle>("registrationPin")->pos(), QPointF(12, -25));
  EXPECT_EQ(handle<RotationHandle>("registrationRotationHandle")->pos(), QPointF(37, -75));
}

TEST_F(CoRegistrationWizardTest, StoresTheFileAlignedOntoTheReference) {
  ASSERT_NO_FATAL_FAILURE(openAlignmentPage());
  QSignalSpy finished(page_, &CoRegistrationPage::registrationFinished);
  placePins();
  wizard_->button(QWizard::FinishButton)->click();
  EXPECT_EQ(wizard_->result(), QDialog::Accepted);
  ASSERT_EQ(images().size(), 2u);
  // The project lists its images in the order of their random ids.
  const auto stored = images()[images()[0]->getName().toString() == "Reference" ? 1 : 0];
  EXPECT_EQ(stored->getName().toString(), "copy.png");
  EXPECT_EQ(stored->getImageData(), tavri::ms::readFileBytes(copyFile_.toStdString()));
  EXPECT_EQ(stored->getSpots(), tavri::ms::SpotList({0, 2}));
  auto& hdf5 = dynamic_cast<tavri::ms::storage::hdf5::HDF5Storage&>(*storage_);
  coRegistrationExpectNear(toQTransform(tavri::ms::storage::hdf5::HDF5StorageTestAccess::getTransform(hdf5, *stored)),
                      QTransform());
  // World to pixels of the copy, as the copy was made, counting the copy's pixels by their
  // centres as every stored image does: half a pixel less than its picture coordinates.
  const TransformMatrix toPicture =
      tavri::ms::multiplyTransforms(coRegistrationCopyOfReference(), coRegistrationReferenceWorldToPixel());
  coRegistrationExpectNear(toQTransform(stored->getWorld2Px()),
                           toQTransform(tavri::ms::multiplyTransforms(pictureToPixelCentres(), toPicture)));
  // The signal places the picture as shown.
  ASSERT_EQ(finished.count(), 1);
  coRegistrationExpectNear(finished.at(0).at(0).value<QTransform>(),
                      toQTransform(tavri::ms::invertTransform(toPicture)));
}

TEST_F(CoRegistrationWizardTest, BackReadsTheFileAgain) {
  ASSERT_NO_FATAL_FAILURE(openAlignmentPage());
  EXPECT_EQ(registrationImage()->pixmap().size(), QSize(50, 100));
  wizard_->back();
  QImage other(30, 60, QImage::Format_RGB32);
  other.fill(Qt::yellow);
  ASSERT_TRUE(other.save(copyFile_, "PNG"));
  wizard_->next();
  EXPECT_EQ(registrationImage()->pixmap().size(), QSize(30, 60));
  EXPECT_EQ(overlay_->pixmap().size(), QSize(30, 60));
}

// Chooses the file on the first page and presses Next; the one message box is answered.
void coRegistrationNextWithBox(CoRegistrationWizard& wizard, const QString& file, const QString& title,
                               const QString& text) {
  tavri::test::ScriptedPrompts prompts;
  prompts.answer(QMessageBox::Ok);
  wizard.show();
  wizard.findChild<QLineEdit*>("fileNameLineEdit")->setText(file);
  wizard.next();
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, title);
  EXPECT_EQ(prompts.boxes()[0].text, text);
}

TEST_F(CoRegistrationWizardTest, AProjectWithoutOpticalImagesIsRefused) {
  storage_ = tavri::test::buildProject(folder_.file("empty.tvl"), {100, 200}, {{1, 2}});
  CoRegistrationWizard wizard(storage_, nullptr);
  coRegistrationNextWithBox(wizard, copyFile_, "Error", "No image to co-register exists.");
  EXPECT_EQ(wizard.result(), QDialog::Rejected);
  EXPECT_FALSE(wizard.isVisible());
  EXPECT_FALSE(wizard.findChild<CoRegistrationPage*>()->validatePage());
}

TEST_F(CoRegistrationWizardTest, AFileThatIsNoImageIsRefusedOnTheFirstPage) {
  const QString text = QString::fromStdString(folder_.file("notes.txt"));
  QFile file(text);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("no image");
  file.close();
  CoRegistrationWizard wizard(storage_, nullptr);
  coRegistrationNextWithBox(wizard, text, "Invalid Image File", "The selected file is not a valid image file");
  EXPECT_EQ(wizard.currentId(), 0);
}

struct CoRegistrationFailure {
  const char* name;
  bool handleOnItsPin;   // else the file is gone
};

class CoRegistrationFailures : public CoRegistrationWizardTest,
                               public testing::WithParamInterface<CoRegistrationFailure> {};

// Nothing is stored, the error is shown, and the user can go on aligning.
TEST_P(CoRegistrationFailures, AreShownAndThePageStays) {
  ASSERT_NO_FATAL_FAILURE(openAlignmentPage());
  placePins();
  std::string message;
  if (GetParam().handleOnItsPin) {
    handle<RotationHandle>("referenceRotationHandle")->setPos(handle<PositionHandle>("referencePin")->pos());
    message = "Cannot calculate inverse matrix.";
  } else {
    ASSERT_TRUE(QFile::remove(copyFile_));
    message = "Error reading file: " + copyFile_.toStdString();
  }
  QSignalSpy finished(page_, &CoRegistrationPage::registrationFinished);
  tavri::test::ScriptedPrompts prompts;
  prompts.answer(QMessageBox::Ok);
  wizard_->button(QWizard::FinishButton)->click();
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, "Error");
  EXPECT_EQ(prompts.boxes()[0].text.toStdString(), message);
  EXPECT_TRUE(wizard_->isVisible());
  EXPECT_EQ(wizard_->currentPage(), page_);
  EXPECT_EQ(images().size(), 1u);
  EXPECT_EQ(finished.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Failures, CoRegistrationFailures,
                         testing::Values(CoRegistrationFailure{"ScaleZeroHasNoInverse", true},
                                         CoRegistrationFailure{"TheFileIsGone", false}),
                         [](const auto& info) { return std::string(info.param.name); });

QColor coRegistrationProbe(const QImage& picture, ZoomableGraphicsView* view, const QPointF& world) {
  return picture.pixelColor(view->mapFromScene(world));
}

// A user drags the four handles onto the block centres; where the blocks and the background
// match, the comparison view in Difference mode is near black.
TEST_F(CoRegistrationWizardTest, PinsDraggedByMouseLayTheCopyOverTheReference) {
  ASSERT_NO_FATAL_FAILURE(openAlignmentPage());
  wizard_->resize(1024, 768);
  QApplication::processEvents();
  const TransformMatrix copyOfWorld =
      tavri::ms::multiplyTransforms(coRegistrationCopyOfReference(), coRegistrationReferenceWorldToPixel());
  const QTransform base = registrationImage()->transform();
  // The pin's picture lies above its needle tip; the handle's dot on its position.
  const QPoint pinGrip(8, -18);
  const QPoint dotGrip(0, 0);
  tavri::test::dragItem(view("referenceImageView"), handle<PositionHandle>("referencePin"), pinGrip,
                        coRegistrationRedCentre);
  tavri::test::dragItem(view("referenceImageView"), handle<RotationHandle>("referenceRotationHandle"), dotGrip,
                        coRegistrationBlueCentre);
  tavri::test::dragItem(view("registrationImageView"), handle<PositionHandle>("registrationPin"), pinGrip,
                        base.map(coRegistrationMap(copyOfWorld, coRegistrationRedCentre)));
  tavri::test::dragItem(view("registrationImageView"), handle<RotationHandle>("registrationRotationHandle"), dotGrip,
                        base.map(coRegistrationMap(copyOfWorld, coRegistrationBlueCentre)));
  // Within a screen pixel of the exact alignment.
  const QTransform pixelToWorld = overlay_->sceneTransform();
  for (const QPointF& world : {coRegistrationRedCentre, coRegistrationBlueCentre, QPointF(10, 10), QPointF(190, 90)}) {
    const QPointF back = pixelToWorld.map(coRegistrationMap(copyOfWorld, world));
    EXPECT_NEAR(back.x(), world.x(), 1.5);
    EXPECT_NEAR(back.y(), world.y(), 1.5);
  }

  page_->findChild<QComboBox*>("compositionModeComboBox")->setCurrentText("Difference");
  ZoomableGraphicsView* diff = view("diffView");
  const QImage difference = diff->viewport()->grab().toImage();
  QDir().mkpath(TAVRI_REGISTRATION_SCREENSHOT_DIR);
  difference.save(TAVRI_REGISTRATION_SCREENSHOT_DIR "/CoRegistrationDifference.png");
  button("showRegistrationButton")->click();
  const QImage reference = diff->viewport()->grab().toImage();
  reference.save(TAVRI_REGISTRATION_SCREENSHOT_DIR "/CoRegistrationReference.png");
  // Inside each block and on the background, away from the edges: world y = 100 − pixel y.
  struct Probe {
    QPointF world;
    QColor colour;
  };
  const Probe probes[] = {{{45, 75}, Qt::red},  {{30, 85}, Qt::red},   {{150, 30}, Qt::blue}, {{170, 20}, Qt::blue},
                          {{80, 25}, Qt::green}, {{100, 80}, Qt::white}, {{10, 10}, Qt::white}, {{190, 95}, Qt::white}};
  for (const Probe& probe : probes) {
    SCOPED_TRACE(testing::Message() << probe.world.x() << ", " << probe.world.y());
    const QColor dark = coRegistrationProbe(difference, diff, probe.world);
    EXPECT_LE(std::max({dark.red(), dark.green(), dark.blue()}), 40);
    EXPECT_EQ(coRegistrationProbe(reference, diff, probe.world), probe.colour);
  }
}

// A photograph of an imported 3 × 2 imzML data set, 10 photo pixels per spot, its blocks in the
// greys of the import's overview: the file's order, row 1 on top.
class CoRegistrationOfAnImport : public CoRegistrationWizardTest {
protected:
  void SetUp() override {
    tavri::test::ImzMlFixture fixture(folder_.path().string(), "grid");
    fixture.withGrid(3, 2).write();
    storage_ = tavri::test::importImzml(fixture.imzmlPath(), folder_.path() / "p.tvl");
    ASSERT_NE(storage_, nullptr);
    ASSERT_EQ(images().size(), 1u);
    const auto overviewBytes = images()[0]->getImageData().bytes;
    overview_ = QImage::fromData(reinterpret_cast<const uchar*>(overviewBytes.data()), int(overviewBytes.size()));
    ASSERT_EQ(overview_.size(), QSize(3, 2));
    QImage photo(30, 20, QImage::Format_RGB32);
    QPainter painter(&photo);
    for (int k = 0; k < 6; ++k) painter.fillRect(10 * (k % 3), 10 * (k / 3), 10, 10, overview_.pixelColor(k % 3, k / 3));
    painter.end();
    copyFile_ = QString::fromStdString(folder_.file("photo.png"));
    ASSERT_TRUE(photo.save(copyFile_, "PNG"));
  }

  // Where the reference view shows the colour: the middle of the screen pixels that have it, in
  // scene (world) coordinates.
  QPointF shownAt(const QColor& colour) {
    ZoomableGraphicsView* reference = view("referenceImageView");
    const QImage shown = reference->viewport()->grab().toImage();
    QRect found;
    for (int y = 0; y < shown.height(); ++y) {
      for (int x = 0; x < shown.width(); ++x) {
        if (shown.pixelColor(x, y) == colour) found |= QRect(x, y, 1, 1);
      }
    }
    EXPECT_FALSE(found.isEmpty()) << colour.name().toStdString();
    const QPointF middle(found.x() + found.width() / 2.0, found.y() + found.height() / 2.0);
    return reference->viewportTransform().inverted().map(middle);
  }

  QImage overview_;
};

// The user drags the reference pin and handle onto the top-right and the bottom-left spot as
// the overview shows them, and the photo's onto the same blocks: the overview shows each spot
// where it lies, and the stored photo keeps its corners on the data set's.
TEST_F(CoRegistrationOfAnImport, ThePhotoKeepsItsCornerWhereTheUserPutIt) {
  ASSERT_NO_FATAL_FAILURE(openAlignmentPage());
  wizard_->resize(1024, 768);
  QApplication::processEvents();
  const auto registration = storage_->getRegistration();
  // Spectra 2 at (3, 1) and 3 at (1, 2) of the file.
  const QPointF topRightShown = shownAt(overview_.pixelColor(2, 0));
  const QPointF bottomLeftShown = shownAt(overview_.pixelColor(0, 1));
  // Within a few screen pixels (a spot spans about 100 of them).
  EXPECT_NEAR(topRightShown.x(), registration->getCoordinate(2)(0), 1.0);
  EXPECT_NEAR(topRightShown.y(), registration->getCoordinate(2)(1), 1.0);
  EXPECT_NEAR(bottomLeftShown.x(), registration->getCoordinate(3)(0), 1.0);
  EXPECT_NEAR(bottomLeftShown.y(), registration->getCoordinate(3)(1), 1.0);

  const QTransform base = registrationImage()->transform();
  const QPoint pinGrip(8, -18);
  const QPoint dotGrip(0, 0);
  tavri::test::dragItem(view("referenceImageView"), handle<PositionHandle>("referencePin"), pinGrip, topRightShown);
  tavri::test::dragItem(view("referenceImageView"), handle<RotationHandle>("referenceRotationHandle"), dotGrip,
                        bottomLeftShown);
  tavri::test::dragItem(view("registrationImageView"), handle<PositionHandle>("registrationPin"), pinGrip,
                        base.map(QPointF(25, 5)));
  tavri::test::dragItem(view("registrationImageView"), handle<RotationHandle>("registrationRotationHandle"), dotGrip,
                        base.map(QPointF(5, 15)));
  QDir().mkpath(TAVRI_REGISTRATION_SCREENSHOT_DIR);
  wizard_->grab().save(TAVRI_REGISTRATION_SCREENSHOT_DIR "/CoRegistrationOfAnImport.png");
  wizard_->button(QWizard::FinishButton)->click();
  EXPECT_EQ(wizard_->result(), QDialog::Accepted);
  ASSERT_EQ(images().size(), 2u);
  const auto stored = images()[images()[0]->getName().toString() == "photo.png" ? 0 : 1];
  ASSERT_EQ(stored->getName().toString(), "photo.png");

  // The data set's corners, half a spot beyond the outer spots, land on the photo's corners,
  // half a photo pixel beyond the centres of its corner pixels (0, 0) and (29, 19): within the
  // few screen pixels a drag can miss by (one of the reference view's spans 0.2 µm, a tenth of a
  // photo pixel), far from the half spot (5 photo pixels) of a picture placed by its corners.
  const auto box = storage_->getRootRegion()->getPolygons().getBoundingBox();
  const QPointF topLeft = coRegistrationMap(stored->getWorld2Px(), QPointF(box.x, box.y + box.height));
  const QPointF bottomRight = coRegistrationMap(stored->getWorld2Px(), QPointF(box.x + box.width, box.y));
  EXPECT_NEAR(topLeft.x(), -0.5, 0.3);
  EXPECT_NEAR(topLeft.y(), -0.5, 0.3);
  EXPECT_NEAR(bottomRight.x(), 29.5, 0.3);
  EXPECT_NEAR(bottomRight.y(), 19.5, 0.3);
}

}  // namespace
