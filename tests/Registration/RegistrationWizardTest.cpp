// The 3-D registration wizard on three serial sections: B is A turned a quarter, C is A
// mirrored. Sections are ticked on the first page and aligned by their pins on the pages after.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGraphicsScene>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QWizard>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Common/TransformConversions.h"
#include "Common/ZoomableGraphicsView.h"
#include "Registration/OverlayImageItem.h"
#include "Registration/PositionHandle.h"
#include "Registration/RegionRegistration.h"
#include "Registration/RegistrationItemModel.h"
#include "Registration/RegistrationPage.h"
#include "Registration/RegistrationWizard.h"
#include "Registration/RotationHandle.h"
#include "tavri/ms/ObjectName.h"
#include "tavri/ms/OpticalImage.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/Registration.h"
#include "tavri/ms/TransformMatrix.h"
#include "tests/Registration/SceneDrag.h"
#include "tests/Registration/SerialSections.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/ScriptedPrompts.h"
#include "tests/tavri/ms/storage/hdf5/OpenedProject.h"

namespace {

using tavri::ms::TransformMatrix;
using tavri::test::SerialSections;

// Drives the real wizard without entering its modal loop. The records belong to the wizard, so the
// helpers reach them through its model, and tests read the project itself for what was written
// back.
class RegistrationWizardTest : public testing::Test {
protected:
  // Shown, not executed, so control returns to the test. The events are processed once so that the
  // widgets have their layout before a test uses them.
  void open(SerialSections& project) {
    wizard_ = std::make_unique<RegistrationWizard>(project.storage, nullptr);
    wizard_->show();
    QApplication::processEvents();
  }
  void open() { open(project_); }

  RegistrationItemModel* model() const { return wizard_->findChild<RegistrationItemModel*>(); }
  // Asks the model anew on each call, since passing the first page sorts the records. A name that
  // is no candidate gives -1.
  int row(const std::string& name) const {
    for (int k = 0; k < model()->rowCount(); ++k) {
      if (record(k)->getRegion()->getName().toString() == name) return k;
    }
    return -1;
  }
  // The pointer leads to the wizard's own record and is dead once the wizard is reset.
  RegionRegistration* record(int row) const {
    return model()->index(row, 0).data(Qt::UserRole).value<RegionRegistration*>();
  }
  RegionRegistration* record(const std::string& name) const { return record(row(name)); }
  // An ASSERT ends just this helper; callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test
  // as well.
  void tick(const std::string& name) {
    ASSERT_TRUE(model()->setData(model()->index(row(name), 0), Qt::Checked, Qt::CheckStateRole));
  }
  // Ticks the sections in this order, so each stacks on the last, and goes to the first registration page.
  void tickAndGo(const std::vector<std::string>& names) {
    // With fresh sections A, B, C this gives Z 0, 1, 2, each of thickness 1.
    for (const auto& name : names) ASSERT_NO_FATAL_FAILURE(tick(name));
    next();
    // Shows that the first page accepted the selection; had it refused, the wizard would still be
    // on page 0.
    ASSERT_EQ(wizard_->currentId(), 1);
  }
  void next() {
    wizard_->next();
    QApplication::processEvents();
  }

  // Null on the settings page, which is of another class. The lookups below go through this
  // pointer and need a registration page in front.
  RegistrationPage* page() const { return qobject_cast<RegistrationPage*>(wizard_->currentPage()); }
  // Searches the current page only: the registration pages hold widgets of the same names, so a
  // search of the whole wizard could return those of another page. Pointers obtained before a page
  // change still belong to the former page.
  template <typename T>
  T* child(const char* name) const {
    return page()->findChild<T*>(name);
  }
  PositionHandle* pin(const char* name) const { return child<PositionHandle>(name); }
  RotationHandle* handle(const char* name) const { return child<RotationHandle>(name); }
  ZoomableGraphicsView* view(const char* name) const { return child<ZoomableGraphicsView>(name); }
  QToolButton* button(const char* name) const { return child<QToolButton>(name); }
  QComboBox* box(const char* name) const { return child<QComboBox>(name); }
  // Graphics items are found through the scene by their class; null if the comparison view holds
  // no overlay.
  OverlayImageItem* overlay() const {
    for (QGraphicsItem* item : view("diffView")->scene()->items()) {
      if (auto* found = dynamic_cast<OverlayImageItem*>(item)) return found;
    }
    return nullptr;
  }
  QGraphicsPixmapItem* registrationImage() const {
    for (QGraphicsItem* item : view("movingImageView")->scene()->items()) {
      auto* image = dynamic_cast<QGraphicsPixmapItem*>(item);
      // Pixmap items hanging on another item are passed over; the section's image stands at the
      // top level of its scene.
      if (image != nullptr && image->parentItem() == nullptr) return image;
    }
    return nullptr;
  }

  // Pins on the red blocks, handles on the blue ones: the exact registration of the section.
  void placePins(char reference, char section) {
    // Within each pair the pin goes before its handle. Moving a pin takes its handle along, so the
    // other order would carry the handle off its block again.
    pin("referencePin")->setPos(SerialSections::red(reference));
    handle("referenceHandle")->setPos(SerialSections::blue(reference));
    pin("registrationPin")->setPos(SerialSections::red(section));
    handle("registrationHandle")->setPos(SerialSections::blue(section));
  }

  std::vector<std::shared_ptr<tavri::ms::Registration>> objects3D(SerialSections& project) const {
    std::vector<std::shared_ptr<tavri::ms::Registration>> result;
    for (const auto& registration : project.storage->getRegistrations()) {
      // The project has a registration of its own, marked "Initial"; it is left out, so the result
      // is what the wizard added.
      if (registration->getMetaValue("Initial") != "true") result.push_back(registration);
    }
    return result;
  }

  // Reads from project_, whichever project the wizard was opened on. Records are written when they
  // are destroyed, so values that belong to a record show up after the wizard is reset.
  std::string stored(const std::string& name, const std::string& key) const {
    return project_.region(name)->getMetaValue("Registration/" + key);
  }

  tavri::test::TempDir folder_;
  SerialSections project_{folder_.file("p.tvl")};
  // Declared last and so destroyed first: the records write to the project on destruction, which
  // needs project_ to be alive.
  std::unique_ptr<RegistrationWizard> wizard_;
};

void registrationExpectNear(const TransformMatrix& actual, const TransformMatrix& expected, double tolerance) {
  for (std::size_t row = 0; row < 4; ++row) {
    for (std::size_t column = 0; column < 4; ++column) {
      // The element is named in the failure, as the line number is the same for all sixteen.
      EXPECT_NEAR(actual(row, column), expected(row, column), tolerance) << row << ", " << column;
    }
  }
}

// The section's placement: the in-plane map with Z and thickness.
TransformMatrix registrationPlacement(const QTransform& inPlane, double z, double thickness) {
  // The in-plane map comes first; thickness and Z then go into (2, 2) and (2, 3), where a record
  // keeps them.
  TransformMatrix matrix = toTransformMatrix(inPlane);
  matrix(2, 2) = thickness;
  matrix(2, 3) = z;
  return matrix;
}

void registrationExpectAt(const QPointF& actual, const QPointF& expected, double tolerance) {
  EXPECT_NEAR(actual.x(), expected.x(), tolerance);
  EXPECT_NEAR(actual.y(), expected.y(), tolerance);
}

TEST_F(RegistrationWizardTest, AProjectWithoutCandidatesShowsAWarningInstead) {
  // Without its image, no region lies on one, and only regions on images are candidates.
  project_.storage->removeObject(*project_.overview);
  RegistrationWizard wizard(project_.storage, nullptr);
  tavri::test::ScriptedPrompts prompts;
  // Queued before exec, which blocks until the box has been answered.
  prompts.answer(QMessageBox::Ok);
  // The wizard gives up with the result of a rejected dialog and never shows its pages.
  EXPECT_EQ(wizard.exec(), 0);
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, "Warning");
  EXPECT_EQ(prompts.boxes()[0].text, "This data set has not enough regions to create a 3D object");
  EXPECT_FALSE(wizard.isVisible());
}

TEST_F(RegistrationWizardTest, TheCandidatesAreTheRegionsOnImagesWalkedFromTheTop) {
  // "P" lies on A, its sub-region "Q" on B; the second image covers B only, so it reaches B but not Q.
  const auto root = project_.storage->getRootRegion();
  // Spot 0 lies in A and spot 16 in B, so the sub-region is elsewhere on the image than its
  // parent.
  const auto p = project_.storage->addRegion(*root, tavri::ms::ObjectName("P"), {0});
  project_.storage->addRegion(*p, tavri::ms::ObjectName("Q"), {16});
  // Without spots it lies on no image, and so it must not become a candidate.
  project_.storage->addRegion(*root, tavri::ms::ObjectName("Off"), {});
  // Reuses the overview's picture and mapping; what sets this image apart is its spots, those of B
  // alone.
  const auto second = project_.storage->addOpticalImage(
      tavri::ms::ObjectName("Second"), project_.overview->getImageData(), TransformMatrix(),
      tavri::test::serialSectionsWorldToPixel(), SerialSections::spots(1));
  open();
  EXPECT_EQ(wizard_->windowTitle(), "Registrator");
  EXPECT_EQ(wizard_->objectName(), "RegistrationWizard");
  EXPECT_EQ(wizard_->wizardStyle(), QWizard::ModernStyle);
  EXPECT_TRUE(wizard_->testOption(QWizard::HelpButtonOnRight));
  EXPECT_FALSE(wizard_->windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
  // A, B, C, P and Q.
  ASSERT_EQ(model()->rowCount(), 5);
  // In the order of the region ids.
  for (int k = 0; k + 1 < 5; ++k) EXPECT_LT(record(k)->getRegion()->getId(), record(k + 1)->getRegion()->getId());
  EXPECT_EQ(row("Off"), -1);
  std::vector<std::string> images;
  for (const auto& image : record("B")->getOpticalImages()) images.push_back(image->getName().toString());
  std::vector<std::string> expected;
  for (const auto& image : project_.storage->getOpticalImages()) expected.push_back(image->getName().toString());
  EXPECT_EQ(images, expected);
  ASSERT_EQ(record("Q")->getOpticalImages().size(), 1u);
  // Spot 16 of Q is on the second image too. Its parent P is not, and the walk from the top does
  // not go below a region that is off the image.
  EXPECT_EQ(record("Q")->getOpticalImages()[0]->getName().toString(), "Overview");
  // One page per section after the first.
  EXPECT_EQ(wizard_->pageIds(), QList<int>({0, 1, 2, 3, 4}));
  // Both images are offered for B.
  for (const char* name : {"A", "B"}) tick(name);
  next();
  ASSERT_NE(page(), nullptr);
  // The images come in the project's order and the first is preselected.
  EXPECT_EQ(box("registrationImageBox")->count(), 2);
  EXPECT_EQ(box("registrationImageBox")->currentText(), "Overview");
  (void)second;
}

TEST_F(RegistrationWizardTest, OneCandidateGivesTheSettingsPageOnly) {
  // Leaves A as the one candidate, so there is nothing to register and no page after the first.
  for (const char* name : {"B", "C"}) project_.storage->removeObject(*project_.region(name));
  open();
  EXPECT_EQ(wizard_->pageIds(), QList<int>({0}));
  tavri::test::ScriptedPrompts prompts;
  prompts.answer(QMessageBox::Ok);
  next();
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].text, "At least 2 Regions have to be selected");
  // The refused check keeps the wizard where it was.
  EXPECT_EQ(wizard_->currentId(), 0);
}

TEST_F(RegistrationWizardTest, FirstEntryPlacesThePinsOnTheOutlines) {
  open();
  ASSERT_NO_FATAL_FAILURE(tickAndGo({"A", "B", "C"}));
  // Three sections need two steps, as the lowest one is the fixed start.
  EXPECT_EQ(child<QLabel>("statusLabel")->text(), "Step 1 / 2");
  EXPECT_EQ(child<QLabel>("registrationImageLabel")->text(), "Registration Region: B (z=1)");
  EXPECT_EQ(child<QLabel>("referenceImageLabel")->text(), "Reference Region: A (z=0)");
  // A section can be laid on those below it. B has just A beneath it, while C on the next page is
  // offered both.
  EXPECT_EQ(box("referenceRegionBox")->count(), 1);
  EXPECT_EQ(box("referenceRegionBox")->currentText(), "A (z=0)");
  EXPECT_EQ(box("referenceImageBox")->currentText(), "Overview");
  EXPECT_FALSE(page()->isFinalPage());
  // Outlines: A is [0, 200]², B [500, 700] × [0, 200]; the handles three quarters along the diagonals.
  EXPECT_EQ(pin("registrationPin")->pos(), QPointF(600, 100));
  // Three quarters of the way along the diagonal of B's outline: 500 + 0.75 · 200 = 650 and 0.75 ·
  // 200 = 150.
  EXPECT_EQ(handle("registrationHandle")->pos(), QPointF(650, 150));
  EXPECT_EQ(pin("referencePin")->pos(), QPointF(100, 100));
  EXPECT_EQ(handle("referenceHandle")->pos(), QPointF(150, 150));
  EXPECT_TRUE(button("linkScaleButton")->isChecked());
  // Both handles are equally far from their pins at the start, so nothing is scaled.
  EXPECT_DOUBLE_EQ(overlay()->scale(), 1.0);
  EXPECT_EQ(box("compositionModeBox")->currentText(), "Multiply");
  EXPECT_EQ(overlay()->getCompositionMode(), QPainter::CompositionMode_Multiply);
  // The overlay shows B's part of the image: 200 × 200 pixels from x 500.
  EXPECT_EQ(overlay()->pixmap().size(), QSize(200, 200));
  // The offset puts the cut-out back at its place in the full image, so pixel positions stay those
  // of the whole picture.
  EXPECT_EQ(overlay()->offset(), QPointF(500, 0));

  next();
  ASSERT_EQ(wizard_->currentId(), 2);
  EXPECT_EQ(child<QLabel>("statusLabel")->text(), "Step 2 / 2");
  EXPECT_EQ(box("referenceRegionBox")->count(), 2);
  // The nearest section below is preselected.
  EXPECT_EQ(box("referenceRegionBox")->currentText(), "B (z=1)");
  EXPECT_TRUE(page()->isFinalPage());
  // Three candidates gave three pages, but the last one in use also reports that none follows.
  EXPECT_EQ(page()->nextId(), -1);
  EXPECT_TRUE(wizard_->button(QWizard::FinishButton)->isVisible());
}

// B is registered onto A and C onto B by exact pins; C needs the flip. The 3-D object places
// every spot where its feature lies in A, at the section's height.
TEST_F(RegistrationWizardTest, StacksTheSectionsIntoA3DObject) {
  open();
  ASSERT_NO_FATAL_FAILURE(tickAndGo({"A", "B", "C"}));
  // The order of the arguments is reference, then section: B is to be laid on A.
  placePins('A', 'B');
  // Leaving the page forwards is what applies its alignment to the record.
  next();
  ASSERT_EQ(wizard_->currentId(), 2);
  registrationExpectNear(record("B")->getTransform(), registrationPlacement(SerialSections::toA('B'), 1, 1), 1e-9);
  // The reference pin starts where B's pin marked the red block, in A's frame.
  registrationExpectAt(pin("referencePin")->pos(), SerialSections::red('A'), 1e-3);
  // The reference is shown as already registered: pins set on B's own blocks on the page before
  // reappear at A's blocks here.
  registrationExpectAt(handle("referenceHandle")->pos(), SerialSections::blue('A'), 1e-3);

  // The reference side is already right after the first step, so only C's own pin and handle are
  // set.
  pin("registrationPin")->setPos(SerialSections::red('C'));
  handle("registrationHandle")->setPos(SerialSections::blue('C'));
  // Pin and handle fix a turn, a shift and a scale but cannot express a mirror image, so C needs
  // the flip as well.
  button("flipButton")->click();
  wizard_->button(QWizard::FinishButton)->click();
  EXPECT_EQ(wizard_->result(), QDialog::Accepted);
  // C ends in A's frame although it was laid on B, because B's own placement is part of the way.
  // Its Z of 2 comes from the stacking.
  registrationExpectNear(record("C")->getTransform(), registrationPlacement(SerialSections::toA('C'), 2, 1), 1e-6);

  const auto objects = objects3D(project_);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0]->getName().toString(), "3D Object");
  EXPECT_EQ(objects[0]->getMetaValue("Dimensions"), "3");
  struct Spot {
    std::uint64_t index;
    double x, y, z;
  };
  // Spot 16 at B's corner (500, 0), spot 32 at C's (1000, 0), spot 3 at A's (150, 0).
  for (const Spot& spot : {Spot{16, 0, 200, 1}, Spot{32, 200, 0, 2}, Spot{3, 150, 0, 0}}) {
    // B's turn sends (x, y) to (y, 700 - x), so (500, 0) becomes (0, 200). C's mirror sends x to
    // 1200 - x, so (1000, 0) becomes (200, 0). A stays as it is. The third coordinate is the
    // section's Z.
    const auto coordinate = objects[0]->getCoordinate(spot.index);
    EXPECT_NEAR(coordinate(0), spot.x, 1e-3);
    EXPECT_NEAR(coordinate(1), spot.y, 1e-3);
    EXPECT_NEAR(coordinate(2), spot.z, 1e-6);
  }
  // Destroys the records, and the selected ones write themselves to their regions; the values
  // below are not there before.
  wizard_.reset();
  // The placement stays with the regions.
  EXPECT_EQ(stored("C", "Z"), "2");
  EXPECT_EQ(stored("C", "Transform00"), "-1");
  // The mirror x' = 1200 - x as stored: factor -1 and shift 1200.
  EXPECT_EQ(stored("C", "Transform03"), "1200");
  EXPECT_EQ(stored("B", "Transform01"), "1");
}

// C is not ticked: it follows B's alignment in its record but stays out of the 3-D object
// and out of the project.
TEST_F(RegistrationWizardTest, AnUntickedSectionMovesAlongButIsNotStacked) {
  open();
  ASSERT_NO_FATAL_FAILURE(tickAndGo({"A", "B"}));
  // Two ticked sections make a single step, although the wizard has a further page for C.
  EXPECT_TRUE(page()->isFinalPage());
  placePins('A', 'B');
  wizard_->button(QWizard::FinishButton)->click();
  // C has taken over B's turn and shift but keeps its own Z of 0 and thickness of 1.
  registrationExpectNear(record("C")->getTransform(), registrationPlacement(SerialSections::toA('B'), 0, 1), 1e-9);
  const auto objects = objects3D(project_);
  ASSERT_EQ(objects.size(), 1u);
  // Spot 32 is C's corner: in the 3-D object it stays at (1000, 0), where the overview has it, as
  // C is no part of the stack.
  const auto corner = objects[0]->getCoordinate(32);
  EXPECT_NEAR(corner(0), 1000, 1e-3);
  EXPECT_NEAR(corner(1), 0, 1e-3);
  wizard_.reset();
  // The changed record was not selected, so its destruction left no trace in the project.
  EXPECT_FALSE(project_.region("C")->hasMetaValue("Registration/Z"));
}

// Two projects, the same steps but for the reference pin moved by (10, 0) in the first.
TEST_F(RegistrationWizardTest, MovingTheReferencePinShiftsThisAndEveryLaterSection) {
  // A second project is needed because resetting the wizard writes the placements, and the other
  // run would start from them.
  SerialSections other(folder_.file("other.tvl"));
  std::vector<TransformMatrix> placements[2];
  for (int run = 0; run < 2; ++run) {
    open(run == 0 ? project_ : other);
    ASSERT_NO_FATAL_FAILURE(tickAndGo({"A", "B", "C"}));
    // The handle moves with its pin, so this is a pure shift without a turn.
    if (run == 0) pin("referencePin")->setPos(pin("referencePin")->pos() + QPointF(10, 0));
    next();
    // Copies the matrices out, since the records end with the wizard. C is read too, although its
    // own page was only entered and never applied.
    for (const char* name : {"B", "C"}) placements[run].push_back(record(name)->getTransform());
    wizard_.reset();
  }
  for (std::size_t k = 0; k < 2; ++k) {
    TransformMatrix shifted = placements[1][k];
    // The expected difference is 10 in x and nothing else, for B and for C alike.
    shifted(0, 3) += 10;
    registrationExpectNear(placements[0][k], shifted, 1e-9);
  }
  // The heights and the thickness are not touched by an in-plane shift.
  EXPECT_EQ(placements[0][0](2, 3), 1.0);
  EXPECT_EQ(placements[0][1](2, 3), 2.0);
  EXPECT_EQ(placements[0][1](2, 2), 1.0);
}

TEST_F(RegistrationWizardTest, FlippingTwiceUndoesTheMirror) {
  open();
  ASSERT_NO_FATAL_FAILURE(tickAndGo({"A", "B"}));
  // The state before the first flip, to compare with after the second.
  const QTransform base = registrationImage()->transform();
  button("flipButton")->click();
  // The pin at (600, 100) and its handle at 45°: the mirror swaps x − 600 and y − 100.
  EXPECT_EQ(overlay()->transform(), registrationImage()->transform());
  // Leaving backwards stores the page's flip with the region at once, without waiting for the
  // records to be destroyed.
  wizard_->back();
  ASSERT_EQ(wizard_->currentId(), 0);
  struct Entry {
    const char* key;
    double value;
  };
  // The mirror line runs through (600, 100) at 45°. So x' = 600 + (y - 100) = y + 500 and y' = 100
  // + (x - 600) = x - 500, which gives the factors 1 off the diagonal and the shifts 500 and -500.
  for (const Entry& entry : {Entry{"Flip00", 0}, Entry{"Flip01", 1}, Entry{"Flip03", 500}, Entry{"Flip10", 1},
                             Entry{"Flip11", 0}, Entry{"Flip13", -500}, Entry{"Flip33", 1}}) {
    EXPECT_NEAR(std::atof(stored("B", entry.key).c_str()), entry.value, 1e-9) << entry.key;
  }
  next();
  ASSERT_EQ(wizard_->currentId(), 1);
  // Entered again, the mirror is back on the image and the pins where they were.
  EXPECT_EQ(pin("registrationPin")->pos(), QPointF(600, 100));
  // The second mirror is applied to the one restored from the region, so this covers reading the
  // flip as well as undoing it.
  button("flipButton")->click();
  registrationExpectNear(toTransformMatrix(registrationImage()->transform()), toTransformMatrix(base), 1e-9);
  // Two flips cancel, but the entries stay in the project: they now hold the identity matrix.
  wizard_->back();
  for (std::size_t row = 0; row < 4; ++row) {
    for (std::size_t column = 0; column < 4; ++column) {
      const std::string key = "Flip" + std::to_string(row) + std::to_string(column);
      EXPECT_NEAR(std::atof(stored("B", key).c_str()), row == column ? 1.0 : 0.0, 1e-9) << key;
    }
  }
}

TEST_F(RegistrationWizardTest, AnUnlinkedScaleFollowsTheHandles) {
  open();
  ASSERT_NO_FATAL_FAILURE(tickAndGo({"A", "B"}));
  // While linked, the two distances are kept equal and the scale stays at 1; the link has to be
  // off before the next step can differ.
  button("linkScaleButton")->click();
  ASSERT_FALSE(button("linkScaleButton")->isChecked());
  // The scale is the reference distance over the section's distance, so twice the distance gives
  // 2.
  handle("referenceHandle")->setDistance(2 * handle("registrationHandle")->getDistance());
  EXPECT_NEAR(overlay()->scale(), 2.0, 1e-9);
  // Linking again makes the distances equal and thereby brings the scale back to 1.
  button("linkScaleButton")->click();
  EXPECT_NEAR(handle("registrationHandle")->getDistance(), handle("referenceHandle")->getDistance(), 1e-4);
  EXPECT_NEAR(overlay()->scale(), 1.0, 1e-6);
}

TEST_F(RegistrationWizardTest, TheBlendModeCarriesToTheNextPage) {
  open();
  ASSERT_NO_FATAL_FAILURE(tickAndGo({"A", "B", "C"}));
  // Changed on the first registration page only; the next one must start with it instead of its
  // usual Multiply.
  box("compositionModeBox")->setCurrentText("Difference");
  EXPECT_EQ(overlay()->getCompositionMode(), QPainter::CompositionMode_Difference);
  next();
  ASSERT_EQ(wizard_->currentId(), 2);
  EXPECT_EQ(box("compositionModeBox")->currentText(), "Difference");
  EXPECT_EQ(overlay()->getCompositionMode(), QPainter::CompositionMode_Difference);
}

TEST_F(RegistrationWizardTest, BackAndForthRestoresThePins) {
  open();
  ASSERT_NO_FATAL_FAILURE(tickAndGo({"A", "B", "C"}));
  next();
  ASSERT_EQ(wizard_->currentId(), 2);
  // Positions away from the defaults, so that a page that merely started afresh would be noticed.
  pin("registrationPin")->setPos(QPointF(1120, 80));
  handle("registrationHandle")->setPos(QPointF(1150, 20));
  pin("referencePin")->setPos(QPointF(70, 40));
  // Read after the reference pin has moved, because the handle went with it.
  const QPointF referenceHandle = handle("referenceHandle")->pos();
  wizard_->back();
  ASSERT_EQ(wizard_->currentId(), 1);
  // Goes forward over the first step once more, which applies its alignment again; the pins of the
  // second must not drift from that.
  next();
  ASSERT_EQ(wizard_->currentId(), 2);
  EXPECT_EQ(pin("registrationPin")->pos(), QPointF(1120, 80));
  registrationExpectAt(handle("registrationHandle")->pos(), QPointF(1150, 20), 1e-4);
  // The section's pin returns exactly, while the reference side and the handle are compared with a
  // small tolerance.
  registrationExpectAt(pin("referencePin")->pos(), QPointF(70, 40), 1e-3);
  registrationExpectAt(handle("referenceHandle")->pos(), referenceHandle, 1e-3);
}

TEST_F(RegistrationWizardTest, FinishingAgainReplacesThe3DObjectAfterAddingTheNewOne) {
  std::string first;
  for (int run = 0; run < 2; ++run) {
    open();
    // The second run finds A and B at the heights the first one wrote.
    ASSERT_NO_FATAL_FAILURE(tickAndGo({"A", "B"}));
    // On the second run this is the stored height of 1: ticking B again must not stack it anew.
    EXPECT_EQ(record("B")->getZ(), 1.0);
    placePins('A', 'B');
    // Created after the pins are set, so it records what finishing does and not the steps before.
    tavri::test::SignalLog log(*project_.storage);
    wizard_->button(QWizard::FinishButton)->click();
    EXPECT_EQ(wizard_->result(), QDialog::Accepted);
    // The records write their heights here, which is what the next run reads.
    wizard_.reset();
    const auto objects = objects3D(project_);
    ASSERT_EQ(objects.size(), 1u);
    // The project's initial registration and one 3-D object, after the second run as well.
    EXPECT_EQ(project_.storage->getRegistrations().size(), 2u);
    if (run == 0) {
      first = objects[0]->getId();
      continue;
    }
    EXPECT_NE(objects[0]->getId(), first);
    std::vector<std::string> registrations;
    for (const auto& entry : log.entries()) {
      if (entry.find("Registration") != std::string::npos) registrations.push_back(entry);
    }
    // The order matters: the new object is added before the old one is removed, so the project is
    // at no point without one.
    EXPECT_EQ(registrations,
              std::vector<std::string>({"added Registration " + objects[0]->getId(), "removed Registration " + first}));
  }
}

TEST_F(RegistrationWizardTest, CancelStillWritesTheTickedSections) {
  open();
  ASSERT_NO_FATAL_FAILURE(tick("A"));
  ASSERT_NO_FATAL_FAILURE(tick("B"));
  // Edits the height through the model, as typing into the Z column would.
  ASSERT_TRUE(model()->setData(model()->index(row("B"), 2), 7.0));
  next();
  ASSERT_EQ(wizard_->currentId(), 1);
  // Cancelling on a page applies nothing of that page.
  pin("referencePin")->setPos(QPointF(20, 30));
  wizard_->reject();
  // Rejecting the dialog does not unselect the sections, so their records are still written when
  // the wizard goes.
  wizard_.reset();
  EXPECT_EQ(stored("A", "Z"), "0");
  EXPECT_EQ(stored("A", "Thickness"), "1");
  // Height and selection were settled on the first page and survive, while the map in the next two
  // lines is still the identity: the moved pin was not applied.
  EXPECT_EQ(stored("B", "Z"), "7");
  EXPECT_EQ(stored("B", "Transform03"), "0");
  EXPECT_EQ(stored("B", "Transform00"), "1");
  EXPECT_FALSE(project_.region("C")->hasMetaValue("Registration/Z"));
  EXPECT_TRUE(objects3D(project_).empty());
}

// A section stored with a singular placement cannot be left forward: the error is shown and
// the page stays; nothing is stored.
TEST_F(RegistrationWizardTest, ASingularPlacementIsShownAndThePageStays) {
  tavri::ms::MetaInformation meta;
  meta.enterGroup("Registration");
  // With both factors 0 and the other elements at their defaults, the in-plane map sends every
  // point to the origin and has no inverse.
  meta.setValue("Transform00", "0");
  meta.setValue("Transform11", "0");
  project_.region("B")->setMetaInformation(meta);
  open();
  ASSERT_NO_FATAL_FAILURE(tickAndGo({"A", "B"}));
  tavri::test::ScriptedPrompts prompts;
  prompts.answer(QMessageBox::Ok);
  // Finishing applies the page first, which needs the inverse. The box therefore comes up during
  // this click, and its answer has to be queued beforehand.
  wizard_->button(QWizard::FinishButton)->click();
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, "Error");
  EXPECT_EQ(prompts.boxes()[0].text, "Cannot calculate inverse matrix.");
  EXPECT_TRUE(wizard_->isVisible());
  EXPECT_EQ(wizard_->currentId(), 1);
  EXPECT_TRUE(objects3D(project_).empty());
}

// One kind of image that cannot be shown, with the title of the box it raises.
struct RegistrationBadImage {
  const char* name;
  bool singular;  // else the bytes are no image
  const char* title;
};

class RegistrationBadImages : public RegistrationWizardTest,
                              public testing::WithParamInterface<RegistrationBadImage> {};

// Choosing an image that cannot be shown leaves an empty view and a box; the page goes on.
TEST_P(RegistrationBadImages, AreShownAndThePageGoesOn) {
  // Both cases start from the valid picture and mapping of the overview and spoil one of the two.
  TransformMatrix worldToPixel = tavri::test::serialSectionsWorldToPixel();
  tavri::ms::ImageRecord data = project_.overview->getImageData();
  if (GetParam().singular) {
    // Without the factor for x the mapping cannot be reversed.
    worldToPixel(0, 0) = 0;
  } else {
    data.bytes.assign({'n', 'o', 'n', 'e'});
  }
  // Covers B's spots alone, so it is offered for B next to the overview but not for A.
  project_.storage->addOpticalImage(tavri::ms::ObjectName("Bad"), data, TransformMatrix(), worldToPixel,
                                    SerialSections::spots(1));
  open();
  ASSERT_NO_FATAL_FAILURE(tickAndGo({"A", "B"}));
  // The valid image is preselected, so the page opens without a box and the one below comes from
  // the choice itself.
  ASSERT_EQ(box("registrationImageBox")->currentText(), "Overview");
  tavri::test::ScriptedPrompts prompts;
  prompts.answer(QMessageBox::Ok);
  box("registrationImageBox")->setCurrentText("Bad");
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].title, GetParam().title);
  if (GetParam().singular) {
    EXPECT_EQ(prompts.boxes()[0].text, "Cannot calculate inverse matrix.");
  }
  // The image item stays in the scene with an empty pixmap, so a later choice can fill it again.
  EXPECT_TRUE(registrationImage()->pixmap().isNull());
  box("registrationImageBox")->setCurrentText("Overview");
  // The whole overview is back, with all three sections on it.
  EXPECT_EQ(registrationImage()->pixmap().size(), QSize(1250, 200));
  placePins('A', 'B');
  wizard_->button(QWizard::FinishButton)->click();
  EXPECT_EQ(wizard_->result(), QDialog::Accepted);
  // The earlier failure leaves nothing behind that would keep the wizard from finishing.
  EXPECT_EQ(objects3D(project_).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Images, RegistrationBadImages,
                         testing::Values(RegistrationBadImage{"SingularWorldToPixel", true, "Error"},
                                         RegistrationBadImage{"NoImage", false, "Error opening image file"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Scene coordinates are world coordinates here, and mapFromScene turns them into viewport pixels.
// The picture must be a grab of this view's viewport, taken at the zoom the view has now.
QColor registrationProbe(const QImage& picture, ZoomableGraphicsView* view, const QPointF& world) {
  return picture.pixelColor(view->mapFromScene(world));
}

// A user drags the four handles onto the blocks; the comparison in Difference is near black
// over the blocks and the background, where B turned back matches A.
TEST_F(RegistrationWizardTest, PinsDraggedByMouseLayTheSectionOverItsReference) {
  open();
  wizard_->resize(1024, 768);
  ASSERT_NO_FATAL_FAILURE(tickAndGo({"A", "B"}));
  QApplication::processEvents();
  // The pin's picture lies above its needle tip; the handle's dot on its position.
  const QPoint pinGrip(8, -18);
  const QPoint dotGrip(0, 0);
  // Unlinked, so that dragging one handle to its block does not change the distance of the other.
  button("linkScaleButton")->click();
  // The pin is dragged before its handle, as it would otherwise take the handle along.
  tavri::test::dragItem(view("fixedImageView"), pin("referencePin"), pinGrip, SerialSections::red('A'));
  tavri::test::dragItem(view("fixedImageView"), handle("referenceHandle"), dotGrip, SerialSections::blue('A'));
  tavri::test::dragItem(view("movingImageView"), pin("registrationPin"), pinGrip, SerialSections::red('B'));
  tavri::test::dragItem(view("movingImageView"), handle("registrationHandle"), dotGrip, SerialSections::blue('B'));
  // Within a screen pixel or two of the exact registration.
  const QTransform sectionToA = overlay()->sceneTransform();
  // The overlay's own coordinates are image pixels, so a world point goes through this map before
  // the overlay's transform.
  const QTransform pixelOfWorld = toQTransform(tavri::test::serialSectionsWorldToPixel());
  for (const QPointF& world :
       {SerialSections::red('B'), SerialSections::blue('B'), QPointF(510, 10), QPointF(690, 190)}) {
    const QPointF inA = sectionToA.map(pixelOfWorld.map(world));
    // The limit is 3 world units, because a drag ends on whole screen pixels and cannot hit the
    // blocks exactly.
    registrationExpectAt(inA, SerialSections::toA('B').map(world), 3);
  }

  // Difference subtracts the colours, so equal pixels come out black and a misplaced block would
  // light up.
  box("compositionModeBox")->setCurrentText("Difference");
  ZoomableGraphicsView* diff = view("diffView");
  button("zoomDiffButton")->click();
  QApplication::processEvents();
  const QImage difference = diff->viewport()->grab().toImage();
  QDir().mkpath(TAVRI_REGISTRATION_SCREENSHOT_DIR);
  difference.save(TAVRI_REGISTRATION_SCREENSHOT_DIR "/RegistrationDifference.png");
  wizard_->grab().save(TAVRI_REGISTRATION_SCREENSHOT_DIR "/RegistrationPage.png");
  // Hides the section, leaving the reference alone in the view. That picture proves that the
  // probes really lie on the blocks and the background.
  button("movingImageVisibleButton")->click();
  const QImage reference = diff->viewport()->grab().toImage();
  reference.save(TAVRI_REGISTRATION_SCREENSHOT_DIR "/RegistrationReference.png");
  struct Probe {
    QPointF world;
    QColor colour;
  };
  // Inside the blocks of A and on its background, away from the edges.
  const Probe probes[] = {{{50, 150}, Qt::red},    {{35, 130}, Qt::red},  {{150, 40}, Qt::blue},  {{170, 30}, Qt::blue},
                          {{100, 100}, Qt::white}, {{30, 30}, Qt::white}, {{170, 170}, Qt::white}};
  for (const Probe& probe : probes) {
    SCOPED_TRACE(testing::Message() << probe.world.x() << ", " << probe.world.y());
    const QColor dark = registrationProbe(difference, diff, probe.world);
    // Taking the largest channel catches a difference in a single colour. The limit of 40 leaves
    // room for interpolation, as the section is drawn turned and slightly off.
    EXPECT_LE(std::max({dark.red(), dark.green(), dark.blue()}), 40);
    // Exact, since the reference is drawn by itself here and the probes keep away from the edges,
    // where colours blend.
    EXPECT_EQ(registrationProbe(reference, diff, probe.world), probe.colour);
  }
}

}  // namespace
