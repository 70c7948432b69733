/*
 * Binds a crosshair manager to a small model, changes the model and checks the crosshairs, their
 * VTK actors and the signals that follow. The active spot's crosshair stands at the front of the
 * list from the start, and those of the spectra come behind it. Each signal spy is created after
 * the model is bound, so it counts just what the test does next.
 */
#include "src/ViewManager/Managers/CrosshairManager.h"

#include <QSignalSpy>
#include <boost/numeric/ublas/vector.hpp>
#include <vtkActor.h>
#include <vtkLookupTable.h>
#include <vtkMapper.h>

#include <gtest/gtest.h>

#include <array>

#include "src/Model/SpectraGroupModel.h"
#include "src/Model/SpectrumModel.h"
#include "src/Model/TavriLabModel.h"
#include "tavri/ms/Registration.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"

namespace {

// Reads entry 0 of the lookup table behind the actor's mapper, so the colour checked is the one
// VTK draws with, not the one the crosshair reports. The mapper's table has to be a
// vtkLookupTable, because SafeDownCast gives null for another kind.
std::array<double, 3> crosshairManagerColour(vtkActor* actor) {
  double rgba[4];
  vtkLookupTable::SafeDownCast(actor->GetMapper()->GetLookupTable())->GetTableValue(0, rgba);
  return {rgba[0], rgba[1], rgba[2]};
}

// Three spectra on a raster of 10 µm pixels.
class CrosshairManagerTest : public testing::Test {
protected:
  void SetUp() override {
    tavri::ms::TransformMatrix raster;
    raster(0, 0) = 10;
    raster(1, 1) = 10;
    model_.setStorage(tavri::test::buildProjectAt(folder_.file("p.tvl"), {100}, {{1}, {2}, {3}},
                                                  {{0, 0, 0}, {0, 1, 0}, {0, 2, 1}}, {raster}));
    model_.getSpectraGroupModel().setSpectraGroup(model_.getStorage()->getSpectraGroups());
  }

  // Where a spot is drawn, just above the image plane.
  std::array<double, 3> above(tavri::ms::Spot spot) {
    const auto world = model_.getInitialRegistration()->getCoordinate(spot);
    return {world[0], world[1], 1};
  }

  tavri::test::TempDir folder_;
  TavriLabModel model_{"Model", nullptr};
  CrosshairManager manager_;
};

TEST_F(CrosshairManagerTest, ActiveSpotCrosshairFollowsTheActiveSpot) {
  EXPECT_EQ(manager_.getActors().size(), 1U);
  EXPECT_FALSE(manager_.getActors()[0]->GetVisibility());
  // This starting size is the one that ANewSizeReachesEveryCrosshairOnce sets again to show that
  // an equal size is no change.
  EXPECT_EQ(manager_.getCrosshairs().front().getSize(), (std::array<double, 3>{5000, 5000, 0}));

  manager_.setModel(&model_);
  QSignalSpy changed(&manager_, &CrosshairManager::crosshairsChanged);
  QSignalSpy update(&manager_, &CrosshairManager::triggerUpdate);
  model_.setActiveSpot(2);
  // The reference stays usable over both changes of the active spot, since neither adds or removes
  // a crosshair.
  const Crosshair& active = manager_.getCrosshairs().front();
  EXPECT_TRUE(active.isVisible());
  EXPECT_EQ(active.getPosition(), above(2));
  model_.setActiveSpot(tavri::ms::NO_SPOT);
  EXPECT_FALSE(active.isVisible());
  EXPECT_FALSE(manager_.getActors()[0]->GetVisibility());
  // Showing, moving and hiding the active crosshair announces nothing here; the signals come with
  // spectrum and size changes.
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(update.count(), 0);
}

TEST_F(CrosshairManagerTest, ANewSizeReachesEveryCrosshairOnce) {
  manager_.setModel(&model_);
  QSignalSpy update(&manager_, &CrosshairManager::triggerUpdate);
  manager_.setCrosshairSize(5000);
  EXPECT_EQ(update.count(), 0);
  manager_.setCrosshairSize(40);
  EXPECT_EQ(update.count(), 1);
  // At least one spectrum crosshair must stand beside the active one, or the loop would not show
  // that the size reaches both kinds.
  ASSERT_GE(manager_.getCrosshairs().size(), 2U);
  for (const auto& crosshair : manager_.getCrosshairs()) {
    EXPECT_EQ(crosshair.getSize(), (std::array<double, 3>{40, 40, 0}));
  }
}

TEST_F(CrosshairManagerTest, EachSpectrumGetsACrosshairInItsColour) {
  manager_.setModel(&model_);
  const std::size_t before = manager_.getCrosshairs().size();
  EXPECT_EQ(before, 1 + model_.getSpectra().size());
  QSignalSpy changed(&manager_, &CrosshairManager::crosshairsChanged);
  QSignalSpy update(&manager_, &CrosshairManager::triggerUpdate);
  SpectrumModel* spectrum = model_.getSpectra().add();  // blue
  EXPECT_EQ(changed.count(), 1);
  ASSERT_EQ(manager_.getCrosshairs().size(), before + 1);
  // Taken after the add, because a reference from before it could dangle once the list grows.
  const Crosshair& added = manager_.getCrosshairs().back();
  EXPECT_EQ(added.getColor(), (std::array<double, 3>{0, 0, 1}));
  EXPECT_EQ(crosshairManagerColour(added.getActor()), (std::array<double, 3>{0, 0, 1}));
  // A spectrum without a spot has no place to mark, so its crosshair is hidden until setSpectrum
  // names one.
  EXPECT_FALSE(added.isVisible());

  spectrum->setSpectrum(1);
  EXPECT_TRUE(added.isVisible());
  EXPECT_EQ(added.getPosition(), above(1));
  EXPECT_EQ(update.count(), 1);

  spectrum->setColor(QColor(0, 255, 0));
  EXPECT_EQ(added.getColor(), (std::array<double, 3>{0, 1, 0}));
  spectrum->setVisible(false);
  EXPECT_FALSE(added.isVisible());
  // One of the three came from the add; the later changes to the spectrum bring the other two.
  EXPECT_EQ(changed.count(), 3);
}

TEST_F(CrosshairManagerTest, ADestroyedSpectrumTakesExactlyItsCrosshair) {
  manager_.setModel(&model_);
  SpectrumModel* first = model_.getSpectra().add();
  SpectrumModel* second = model_.getSpectra().add();
  // Yellow tells the second spectrum from the first, so the colour at the back of the list shows
  // which crosshair was left.
  second->setColor(QColor(255, 255, 0));
  const auto activeActor = manager_.getActors().front();
  const std::size_t before = manager_.getCrosshairs().size();
  QSignalSpy changed(&manager_, &CrosshairManager::crosshairsChanged);
  model_.getSpectra().remove(first);
  EXPECT_EQ(changed.count(), 1);
  ASSERT_EQ(manager_.getCrosshairs().size(), before - 1);
  EXPECT_EQ(manager_.getActors().front(), activeActor);
  EXPECT_EQ(manager_.getCrosshairs().back().getColor(), (std::array<double, 3>{1, 1, 0}));
}

}  // namespace
