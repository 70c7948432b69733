/*
 * Checks how a registration is built from sections of spots, each with its own transform, and how
 * it is stored. The fixture opens a project of six spots on two measurement rasters, and the tests
 * add registrations to it through the storage. Results are read from the returned object, from the
 * reopened project and from the raw file, so that memory and disk are compared with the same
 * numbers. The refusal cases feed invalid spots and check that signals, registration list and file
 * stay as they were.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tavri/InvalidParameterException.h"
#include "tavri/ms/Registration.h"
#include "tavri/ms/RegistrationSection.h"
#include "tests/tavri/ms/storage/hdf5/StoredResultsFixture.h"

namespace tavri::ms::storage::hdf5 {
namespace {

using testing::ElementsAre;

// The fourth column carries the shift and element (2, 2) the depth, which comes back as the third
// component of a spot size. The other elements keep their defaults.
TransformMatrix registrationTransform(double x, double y, double depth) {
  TransformMatrix matrix;
  matrix(0, 3) = x;
  matrix(1, 3) = y;
  matrix(2, 2) = depth;
  return matrix;
}

class RegistrationStorage : public test::StoredResultsFixture {
protected:
  // Six spots of 50 × 50 on a 3 × 2 raster; spot 3 lies on measurement raster 1 (moved by 1000
  // along x), spot 5 on none.
  void SetUp() override { open(newProject().spots(3, 2).rasterOf(3, 1).spotWithoutRaster(5)); }

  // Spots 2 and 5 are left out of both sections on purpose: 2 has a raster but no section, 5 has
  // neither.
  std::vector<RegistrationSection> sections() {
    return {{{0, 1, 3}, registrationTransform(100, 0, 5)}, {{4}, registrationTransform(0, 7, 2)}};
  }
};

TEST_F(RegistrationStorage, PlacesEachSectionByItsTransform) {
  test::SignalLog signals(storage());
  const auto registration = storage().addRegistration(sections(), ObjectName("Serial"));
  const std::string id = registration->getId();
  EXPECT_THAT(signals.entries(), ElementsAre("added Registration " + id));
  EXPECT_EQ(registration->getIndex(), 1u);
  // One raster per section and initial raster: (section 1, raster 0), (section 1, raster 1), (section 2, raster 0).
  std::vector<std::int32_t> rasters;
  // Spots 0 and 1 get raster 0, spot 3 raster 1 and spot 4 raster 2; the unplaced spots 2 and 5
  // get -1.
  for (std::uint64_t spot = 0; spot < 6; ++spot) rasters.push_back(registration->getMeasurementRasterIndex(spot));
  EXPECT_THAT(rasters, ElementsAre(0, 0, -1, 1, 2, -1));
  EXPECT_EQ(registration->getPixelToWorld(0)(0, 3), 100.0);
  EXPECT_EQ(registration->getPixelToWorld(0)(0, 0), 50.0);
  // The shift of the section adds to that of the initial raster: 1000 + 100 = 1100.
  EXPECT_EQ(registration->getPixelToWorld(1)(0, 3), 1100.0);
  EXPECT_EQ(registration->getPixelToWorld(2)(1, 3), 7.0);
  EXPECT_EQ(registration->getSpotPixelToWorld(3)(0, 3), 1100.0);
  // Spot 3 at (0, 50) moves by 100 along x; spot 4 at (50, 50) by 7 along y; spot 2 stays.
  EXPECT_THAT(registration->getCoordinate(3), ElementsAre(100.0, 50.0, 0.0, 1.0));
  EXPECT_THAT(registration->getCoordinate(4), ElementsAre(50.0, 57.0, 0.0, 1.0));
  EXPECT_THAT(registration->getCoordinate(2), ElementsAre(100.0, 0.0, 0.0, 1.0));
  EXPECT_THAT(registration->getSpotSize(0), ElementsAre(50.0, 50.0, 5.0));
  EXPECT_THAT(registration->getSpotSize(4), ElementsAre(50.0, 50.0, 2.0));
  // Without a section there is no depth to take, so the third component is 0 while width and
  // height remain.
  EXPECT_THAT(registration->getSpotSize(5), ElementsAre(50.0, 50.0, 0.0));
  EXPECT_EQ(storage().getRegistrations().size(), 2u);
  // Adding a registration does not change which one getRegistration() returns.
  EXPECT_EQ(storage().getRegistration()->getId(), "0");
  EXPECT_EQ(storage().getRegistration()->getName().toString(), "Initial");
  // The initial registration is untouched.
  EXPECT_EQ(storage().getRegistration()->getMeasurementRasterIndex(4), 0);

  // From here on the values must come from the file, so the object is looked up again by the id
  // noted above.
  reopen();
  const auto reopened = std::dynamic_pointer_cast<Registration>(storage().getObject(id));
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->getIndex(), 1u);
  EXPECT_EQ(reopened->getMeasurementRasterIndex(4), 2);
  EXPECT_THAT(reopened->getCoordinate(3), ElementsAre(100.0, 50.0, 0.0, 1.0));
  EXPECT_THAT(reopened->getSpotSize(3), ElementsAre(50.0, 50.0, 5.0));
  // The index matrix has a row per registration and a column per spot, so m[1] is the new one.
  // Coordinates also run by spot in columns; their row 3 is the constant fourth component 1.
  EXPECT_EQ(
      h5py("f = h5py.File(sys.argv[1], 'r')\n"
           "g = f['Registrations/" +
           id +
           "']\n"
           "m = f['MeasurementRasterIndices']\n"
           "print(m.dtype, m.shape, list(m[1]))\n"
           "print(g.attrs['Dimensions'][0].decode(), g['Index'][0], sorted(g['Rasters'].keys()))\n"
           "print(g['Coordinates'].dtype, g['Coordinates'].shape, list(g['Coordinates'][3]), g['SpotSizes'].shape)\n"
           "print(sorted(k for k in f.keys() if k.startswith('Measurement')))\n"),
      "int32 (2, 6) [0, 0, -1, 1, 2, -1]\n3 1 ['0', '1', '2']\nfloat32 (4, 6) [1.0, 1.0, 1.0, 1.0, 1.0, 1.0] "
      "(3, 6)\n['MeasurementRasterIndices']\n");
}

TEST_F(RegistrationStorage, NumbersRegistrationsDensely) {
  storage().addRegistration(sections(), ObjectName("First"));
  const auto second = storage().addRegistration({{{2}, registrationTransform(1, 1, 1)}}, ObjectName("Second"));
  EXPECT_EQ(second->getIndex(), 2u);
  // Raster indices start at 0 again within each registration; they do not continue after the three
  // rasters of "First".
  EXPECT_EQ(second->getMeasurementRasterIndex(2), 0);
  EXPECT_EQ(second->getMeasurementRasterIndex(0), -1);
  HDF5File::IntMatrix indices;
  file().readMatrix(Hdf5Path("/MeasurementRasterIndices"), indices);
  // One row for the initial registration and one for each of the two added.
  EXPECT_EQ(indices.size1(), 3u);
}

struct RegistrationRefusal {
  const char* name;
  std::uint64_t spot;
  std::string message;
};

class RegistrationRefusedSection : public RegistrationStorage,
                                   public testing::WithParamInterface<RegistrationRefusal> {};

TEST_P(RegistrationRefusedSection, WritesNothing) {
  test::SignalLog signals(storage());
  EXPECT_THAT(
      [&] {
        // The valid spot 0 stands before the bad one, so a partial write would show in the checks
        // below.
        storage().addRegistration({{{0, GetParam().spot}, registrationTransform(0, 0, 1)}}, ObjectName("Broken"));
      },
      testing::ThrowsMessage<InvalidParameterException>(testing::StrEq(GetParam().message)));
  EXPECT_TRUE(signals.entries().empty());
  EXPECT_EQ(storage().getRegistrations().size(), 1u);
  EXPECT_EQ(file().getChildGroups(Hdf5Path("/Registrations")).size(), 1u);
  EXPECT_EQ(file().getDimensions(Hdf5Path("/MeasurementRasterIndices")).first, 1u);
}

// With spots 0 to 5, 6 is the first index out of range; 5 is in range but was set up without a
// raster. The messages carry the name of the refused registration.
INSTANTIATE_TEST_SUITE_P(
    RegistrationStorage, RegistrationRefusedSection,
    testing::Values(
        RegistrationRefusal{"spotOutside", 6, "Registration Broken: spot 6 is outside the project's 6 spots"},
        RegistrationRefusal{"spotOnNoRaster", 5, "Registration Broken: spot 5 belongs to no measurement raster"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavri::ms::storage::hdf5
