/*
 * Builds projects with Hdf5StorageBuilder and checks what lands in the file, mostly by reading it
 * back through the storage, h5py or h5dump. A builder gets its path, mass axis and announced
 * number of spectra first, then rasters, then spectra that name a raster by index, and build turns
 * this into an open storage. Rebinning, baseline removal and an observer are set before spectra
 * arrive. Other tests cover refused input, fewer spectra than announced, cancelled and failed
 * builds, files in use and a process killed after its build. Inner blocks close the builder and
 * storage before another reader opens the file.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "tavri/TavriException.h"
#include "tavri/InvalidParameterException.h"
#include "tavri/ms/Region.h"
#include "tavri/ms/Registration.h"
#include "tavri/ms/SpectraGroup.h"
#include "tavri/ms/algorithms/BaselineRemovalTopHat.h"
#include "tavri/ms/algorithms/MassAxisDefinition.h"
#include "tavri/ms/algorithms/NearestRebinning.h"
#include "tavri/ms/storage/hdf5/FileLockedException.h"
#include "tavri/ms/storage/hdf5/HDF5File.h"
#include "tavri/ms/storage/hdf5/Hdf5StorageBuilder.h"
#include "tests/support/RecordingCallback.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/storage/hdf5/BuiltProject.h"
#include "tests/tavri/ms/storage/hdf5/OpenedProject.h"
#include "tests/tavri/ms/algorithms/AlgorithmsTestSupport.h"
#include "tests/tavri/ms/storage/hdf5/Hdf5TestTools.h"

namespace tavri::ms::storage::hdf5 {
namespace {

using testing::StrEq;
using testing::ThrowsMessage;

// Bins one apart: builderAxis(100, 5) gives 100, 101, 102, 103 and 104. Zero bins give an empty
// axis.
std::vector<double> builderAxis(double first, std::uint64_t bins) {
  std::vector<double> axis(bins);
  for (std::uint64_t b = 0; b < bins; ++b) axis[b] = first + static_cast<double>(b);
  return axis;
}

// Spectrum k holds 1000 k + b in bin b: every value tells where it belongs.
std::vector<float> builderSpectrum(std::uint64_t k, std::uint64_t bins) {
  // A float holds whole numbers exactly up to 2^24 = 16,777,216. The largest value used here, 1000
  // * 8998 + 1999 = 8,999,999, lies below that, so the tests can compare for equality.
  std::vector<float> values(bins);
  for (std::uint64_t b = 0; b < bins; ++b) values[b] = static_cast<float>(1000 * k + b);
  return values;
}

using tavri::test::RecordingCallback;

// Spectra equal the images transposed and hold 1000 k + b; both datasets have chunks of 16 rows
// and the LZ4 filter whose parameter is the chunk's element count.
const char* const kBuilderCopiesProbe =
    "f = h5py.File(sys.argv[1], 'r')\n"
    "g = f['SpectraGroups/InitialMeasurement']\n"
    "s, i = g['spectra'], g['images']\n"
    "a, b = s[()], i[()]\n"
    "k, n = numpy.meshgrid(numpy.arange(a.shape[0]), numpy.arange(a.shape[1]), indexing='ij')\n"
    "print(numpy.array_equal(a, b.T), numpy.array_equal(a, 1000 * k + n))\n"
    "for d in (s, i):\n"
    "    p = d.id.get_create_plist()\n"
    "    print(d.dtype, d.shape, d.chunks, [p.get_filter(j)[:3] for j in range(p.get_nfilters())])\n"
    "print(f.attrs['nSpots'][0].decode(), f.attrs['Compressed'][0].decode(),\n"
    "      list(f['Regions/SpotList'][()]) == list(range(300)))\n";

TEST(Hdf5StorageBuilder, WritesBothCopiesOfThreeHundredSpectraCompressed) {
  test::TempDir dir;
  const std::string file = dir.file("p.tvl");
  // One bin more than 12,800, which is 800 whole chunk rows of 16: the last bin needs a second
  // temporary file and a chunk row of its own.
  const std::uint64_t bins = 12801;
  {
    Hdf5StorageBuilder builder(file, builderAxis(100, bins), 300, "Spectra", true);
    // Two image block files: 12,800 bins and one.
    EXPECT_TRUE(std::filesystem::exists(file + ".tmp/0.tmp"));
    EXPECT_TRUE(std::filesystem::exists(file + ".tmp/1.tmp"));
    // A default TransformMatrix leaves pixels and world coordinates the same. The raster must be
    // there before a spectrum can name its index 0.
    builder.addRaster(TransformMatrix(), {50, 50});
    for (std::uint64_t k = 0; k < 300; ++k) {
      // Lays the spectra out in rows of 20, so 300 of them fill 15 rows and 299 lands on pixel
      // (19, 14). The returned index counts the accepted spectra from 0.
      EXPECT_EQ(builder.addSpectrum(0, k % 20, k / 20, {}, builderSpectrum(k, bins)), k);
    }
    RecordingCallback callback;
    const auto storage = builder.build(callback);
    ASSERT_NE(storage, nullptr);
    EXPECT_EQ(callback.statuses_, std::vector<std::string>{"Initializing images"});
    // The callback sees these two steps and no final 100.
    EXPECT_EQ(callback.progress_, (std::vector<double>{0, 50}));
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp/0.tmp")) << "moved into the project";
    // The last spectrum is read through the storage returned by build, before the file has been
    // closed once.
    EXPECT_EQ(storage->getSpectraGroups()->getSpectrum(299), builderSpectrum(299, bins));
    // An image holds one bin over the spots, so entry 7 of the last image is bin 12800 of spectrum
    // 7, or 19,800.
    EXPECT_EQ(storage->getSpectraGroups()->getImage(12800)[7], 7000.0f + 12800.0f);
  }
  // Checked after the block, since the temporary directory may stay for as long as the builder
  // lives.
  EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
  // The filter's parameter follows from the chunk shape: 16 * 12801 = 204816 for the spectra and
  // 16 * 300 = 4800 for the images.
  EXPECT_EQ(test::runH5py(dir.path().string(), kBuilderCopiesProbe, file),
            "True True\n"
            "float32 (300, 12801) (16, 12801) [(32004, 0, (204816,))]\n"
            "float32 (12801, 300) (16, 300) [(32004, 0, (4800,))]\n"
            "300 true True\n");
  // Starts at a value that is no success, so the check below depends on the command having set it.
  int status = -1;
  const std::string dump =
      test::commandOutput("h5dump -p -H -d /SpectraGroups/InitialMeasurement/images '" + file + "'", status);
  EXPECT_EQ(status, 0);
  EXPECT_THAT(dump, testing::HasSubstr("CHUNKED ( 16, 300 )"));
  EXPECT_THAT(dump, testing::HasSubstr("FILTER_ID 32004"));
}

// The spectra that arrived, in both copies: equal, transposed, and holding 1000 k + b.
const char* const kBuilderArrivedProbe =
    "f = h5py.File(sys.argv[1], 'r')\n"
    "g = f['SpectraGroups/InitialMeasurement']\n"
    "n = int(f.attrs['nSpots'][0])\n"
    "a, b = g['spectra'][:n], g['images'][:, :n]\n"
    "expected = 1000 * numpy.arange(n, dtype='f4')[:, None] + numpy.arange(a.shape[1], dtype='f4')[None, :]\n"
    "print(n, numpy.array_equal(a, b.T), numpy.array_equal(a, expected), g['images'].chunks)\n";

// One builder run and the line the probe must print for it. announced goes to the constructor and
// sizes the project, added is the number of spectra that really come.
struct BuilderShapeCase {
  const char* name;
  bool compressed;
  std::uint64_t announced;
  std::uint64_t added;
  std::string probe;
  // Comes last with a default, so that a case names its bins only where it wants other ones.
  std::uint64_t bins = 50001;
};

// GoogleTest prints a parameter through this function; the name says more in a message than the
// fields would.
void PrintTo(const BuilderShapeCase& c, std::ostream* out) { *out << c.name; }

class Hdf5StorageBuilderShapes : public testing::TestWithParam<BuilderShapeCase> {};

// 50,001 bins unless the case says otherwise: uncompressed, the builder's buffer holds the ion images of 256 spectra, so
// "images" is written in groups of 256 columns and a last, narrower one, which goes out in
// pieces of rows (50,001 is no multiple of them). Compressed: four temporary files, the last of
// 11,601 bins, and a last chunk row of one bin.
TEST_P(Hdf5StorageBuilderShapes, ReadsBackWhatWasWritten) {
  const auto& c = GetParam();
  test::TempDir dir;
  const std::string file = dir.file("p.tvl");
  const std::uint64_t bins = c.bins;
  {
    Hdf5StorageBuilder builder(file, builderAxis(100, bins), c.announced, "Spectra", c.compressed);
    builder.addRaster(TransformMatrix(), {50, 50});
    // Adds c.added spectra, which may be fewer than announced; the file must then hold good values
    // in the first c.added columns.
    for (std::uint64_t k = 0; k < c.added; ++k) builder.addSpectrum(0, k % 20, k / 20, {}, builderSpectrum(k, bins));
    RecordingCallback callback;
    const auto storage = builder.build(callback);
    ASSERT_NE(storage, nullptr);
    // The last bin of the last spectrum is the corner most easily lost in a partial group: with
    // 300 spectra and 50,001 bins it is 299,000 + 50,000 = 349,000.
    EXPECT_EQ(storage->getSpectraGroups()->getImage(bins - 1).at(c.added - 1),
              static_cast<float>(1000 * (c.added - 1) + bins - 1));
  }
  // Reads once the builder and the storage are gone, so anything held back until the end has to be
  // in the file by then.
  EXPECT_EQ(test::runH5py(dir.path().string(), kBuilderArrivedProbe, file), c.probe);
}

// With 256 columns to a group, 300 spectra make one group and 44 left over, 299 leave 43, and 256
// leave none. With 2,000 bins a group takes 8,320 spectra, so 8,500 leave 180 and 8,999 leave 679.
// None in the expected line means that the dataset has no chunks.
INSTANTIATE_TEST_SUITE_P(
    Hdf5StorageBuilder, Hdf5StorageBuilderShapes,
    testing::Values(BuilderShapeCase{"uncompressedWholeAndPartialGroups", false, 300, 300, "300 True True None\n"},
                    BuilderShapeCase{"uncompressedWholeGroupsOnlyOfFewer", false, 300, 256, "256 True True None\n"},
                    BuilderShapeCase{"uncompressedOddSpectraCount", false, 300, 299, "299 True True None\n"},
                    // 2,000 bins: groups of 8,320 spectra, whose ion images go to the file in
                    // whole pages, the bytes between held back until the end.
                    BuilderShapeCase{"uncompressedInWholePagesOverTwoGroups", false, 8500, 8500, "8500 True True None\n", 2000},
                    BuilderShapeCase{"uncompressedInWholePagesOfFewer", false, 9000, 8999, "8999 True True None\n", 2000},
                    BuilderShapeCase{"compressedPartialChunkRows", true, 300, 300, "300 True True (16, 300)\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every group and dataset with its type, shape, chunks, values and tags (one-element string
// attributes); dates as <date>.
const char* const kBuilderLayoutProbe =
    "import re\n"
    "f = h5py.File(sys.argv[1], 'r')\n"
    "def text(v):\n"
    "    v = v[0] if isinstance(v, numpy.ndarray) else v\n"
    "    v = v.decode() if isinstance(v, bytes) else str(v)\n"
    "    return '<date>' if re.fullmatch(r'\\d\\d-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d', v) else v\n"
    "def show(name, o):\n"
    "    tags = ' '.join(k + '=' + text(o.attrs[k]) for k in sorted(o.attrs))\n"
    "    if isinstance(o, h5py.Dataset):\n"
    "        print('/' + name, o.dtype, o.shape, o.chunks, ','.join('%g' % x for x in o[()].ravel()), tags)\n"
    "    else:\n"
    "        print('/' + name, tags)\n"
    "show('', f)\n"
    "f.visititems(show)\n";

TEST(Hdf5StorageBuilder, WritesTheProjectLayout) {
  test::TempDir dir;
  const std::string file = dir.file("p.tvl");
  {
    Hdf5StorageBuilder builder(file, builderAxis(100, 5), 3, "Spectra", false);
    // Starts as the identity; only x and y are scaled, which is why the stored matrix has a 1 for
    // the third axis.
    TransformMatrix scale;
    scale(0, 0) = 10;
    scale(1, 1) = 10;
    // The spots are 50 wide and 40 high, unequal on purpose, so that swapped sizes would show in
    // Rasters and SpotSizes.
    builder.addRaster(scale, {50, 40});
    // Three pixels in an L shape, with steps in both x and y, so that exchanged coordinates would
    // give other numbers in the file.
    builder.addSpectrum(0, 1, 2, {}, builderSpectrum(0, 5));
    builder.addSpectrum(0, 2, 2, {}, builderSpectrum(1, 5));
    builder.addSpectrum(0, 1, 3, {}, builderSpectrum(2, 5));
    RecordingCallback callback;
    // The returned storage is dropped at once and the builder at the end of the block, before h5py
    // opens the file.
    ASSERT_NE(builder.build(callback), nullptr);
  }
  // Interval width 2 * (104 - 100) / 5 Da. The raster's origin is pixel (1, 2); its spots lie
  // at world (10, 20), (20, 20) and (10, 30). The root region's area is 3 * 50 * 40.
  EXPECT_EQ(
      test::runH5py(dir.path().string(), kBuilderLayoutProbe, file),
      "/ Compressed=false IntervalProcessingMode=0 IntervalWidth=1.600000 IntervalWidthMode=1 nSpots=3\n"
      "/AttributeRegions \n"
      "/Bookmarks name=Bookmarks\n"
      "/ClassificationModels name=ClassificationModels\n"
      "/ComponentAnalyses name=ComponentAnalyses\n"
      "/Labels name=Labels\n"
      "/MeanSpectra \n"
      "/MeasurementRasterIndices int32 (1, 3) None 0,0,0 \n"
      "/MzRanges name=MzRanges\n"
      "/OpticalImages name=OpticalImages\n"
      "/Regions Area=6000.000000 Date=<date> Rasters=50x40 name=Regions type=Region\n"
      "/Regions/SpotList uint64 (3,) None 0,1,2 \n"
      "/Registrations \n"
      "/Registrations/0 Dimensions=2 Initial=true name=Initial type=Registration\n"
      "/Registrations/0/Coordinates float32 (3, 3) None 10,20,10,20,20,30,0,0,0 \n"
      "/Registrations/0/Index uint64 (1,) None 0 \n"
      "/Registrations/0/Rasters \n"
      "/Registrations/0/Rasters/0 \n"
      "/Registrations/0/Rasters/0/PixelToWorld float64 (4, 4) None 10,0,0,10,0,10,0,20,0,0,1,0,0,0,0,1 \n"
      "/Registrations/0/SpotSizes float32 (3, 3) None 50,50,50,40,40,40,0,0,0 \n"
      "/SamplePositions \n"
      "/SamplePositions/GlobalMassAxis name=SamplePositions type=SamplePositions\n"
      "/SamplePositions/GlobalMassAxis/SamplePositions float32 (5,) None 100,101,102,103,104 \n"
      "/SpectraGroups name=SpectraGroups\n"
      "/SpectraGroups/InitialMeasurement Date=<date> name=Spectra type=SpectraGroup\n"
      "/SpectraGroups/InitialMeasurement/Normalizations \n"
      "/SpectraGroups/InitialMeasurement/images float32 (5, 3) None 0,1000,2000,1,1001,2001,2,1002,2002,3,1003,2003,4,"
      "1004,2004 \n"
      "/SpectraGroups/InitialMeasurement/spectra float32 (3, 5) None 0,1,2,3,4,1000,1001,1002,1003,1004,2000,2001,2002,"
      "2003,2004 \n"
      "/StorageSnapshots \n"
      "/Version uint64 (1,) None 32 \n");
}

// The bin count of an axis from 700 to 3000 and the two tags expected for it, as the texts stored
// in the file.
struct IntervalWidthCase {
  const char* name;
  std::uint64_t bins;
  std::string width;
  std::string mode;
};

void PrintTo(const IntervalWidthCase& c, std::ostream* out) { *out << c.name; }

class Hdf5StorageBuilderIntervalWidth : public testing::TestWithParam<IntervalWidthCase> {};

// 2 * (3000 - 700) / bins Da; below 0.1 Da in millidalton (mode 3), else in dalton (mode 1).
TEST_P(Hdf5StorageBuilderIntervalWidth, FollowsTheAxisRangeAndBinCount) {
  const auto& c = GetParam();
  test::TempDir dir;
  const std::string file = dir.file("p.tvl");
  algorithms::MassAxisDefinition definition;
  definition.setMinMz(700);
  definition.setMaxMz(3000);
  definition.setDataPoints(c.bins);
  { Hdf5StorageBuilder builder(file, definition.generateAxis(), 1, "Spectra", true); }
  // No spectrum was added and build never ran: the interval tags are in the file as soon as a
  // builder has come and gone.
  HDF5File project(file, false);
  EXPECT_EQ(project.getTag(Hdf5Path(), "IntervalWidth"), c.width);
  EXPECT_EQ(project.getTag(Hdf5Path(), "IntervalWidthMode"), c.mode);
  EXPECT_EQ(project.getTag(Hdf5Path(), "IntervalProcessingMode"), "0");
}

// 4600 / 46000 is exactly 0.1 and stays in dalton, as only smaller widths change the unit. 4600 /
// 92000 = 0.05 Da is written as 50 with mode 3, and 4600 / 2300 gives 2 Da.
INSTANTIATE_TEST_SUITE_P(Hdf5StorageBuilder, Hdf5StorageBuilderIntervalWidth,
                         testing::Values(IntervalWidthCase{"tenthOfADaltonStays", 46000, "0.100000", "1"},
                                         IntervalWidthCase{"belowATenthInMillidalton", 92000, "50.000000", "3"},
                                         IntervalWidthCase{"wide", 2300, "2.000000", "1"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Hdf5StorageBuilder, ShiftsEachRasterToItsFirstSpotAndSummarisesTheSpotSizes) {
  test::TempDir dir;
  Hdf5StorageBuilder builder(dir.file("p.tvl"), builderAxis(100, 4), 5, "Spectra", false);
  // World = 10 × pixel + (100, 200).
  TransformMatrix transform;
  transform(0, 0) = 10;
  transform(1, 1) = 10;
  transform(0, 3) = 100;
  transform(1, 3) = 200;
  // Rasters are numbered in the order they are added, and spectra refer to them by that number.
  EXPECT_EQ(builder.addRaster(transform, {50, 50}), 0U);
  EXPECT_EQ(builder.addRaster(TransformMatrix(), {50, 50}), 1U);
  EXPECT_EQ(builder.addRaster(TransformMatrix(), {20, 10}), 2U);
  EXPECT_EQ(builder.addRaster(TransformMatrix(), {7, 7}), 3U);  // no spots
  builder.addSpectrum(0, 5, 7, {}, builderSpectrum(0, 4));
  builder.addSpectrum(0, 6, 7, {}, builderSpectrum(1, 4));
  // A spectrum of raster 1 comes between those of raster 0: the spots of a raster need not arrive
  // together, and each keeps its index by arrival.
  builder.addSpectrum(1, 3, 3, {}, builderSpectrum(2, 4));
  builder.addSpectrum(0, 5, 8, {}, builderSpectrum(3, 4));
  builder.addSpectrum(2, 0, 0, {}, builderSpectrum(4, 4));
  RecordingCallback callback;
  const auto storage = builder.build(callback);
  const auto registration = storage->getRegistration();

  // The stored transform has its origin moved to pixel (5, 7), where raster 0 begins, while its
  // scale stays as added.
  const TransformMatrix shifted = registration->getPixelToWorld(0);
  const auto origin = multiplyTransform(shifted, math::homogeneousPoint(0, 0, 0));
  EXPECT_EQ(origin(0), 150.0) << "pixel (0, 0) is pixel (5, 7) of the added transform";
  // From 10 * 7 + 200; the x above is 10 * 5 + 100.
  EXPECT_EQ(origin(1), 270.0);
  // The identity moved to its single spot at pixel (3, 3).
  EXPECT_EQ(registration->getPixelToWorld(1)(0, 3), 3.0);
  EXPECT_EQ(registration->getPixelToWorld(3)(0, 3), 0.0) << "a raster without spots keeps its transform";
  // Spot 3 was added at pixel (5, 8), which gives 10 * 5 + 100 = 150 and 10 * 8 + 200 = 280. Using
  // the shifted transform on that pixel would count the shift twice.
  const auto third = storage->getSpotCoordinates(*registration, 3);
  EXPECT_EQ(third(0), 150.0) << "coordinates use the transform as added";
  EXPECT_EQ(third(1), 280.0);
  // Spot 4 is the one spectrum of raster 2.
  EXPECT_EQ(storage->getMeasurementRasterIndex(*registration, 4), 2);

  // Two rasters of 50 × 50 give one entry; the area counts every spot.
  const auto root = storage->getRootRegion();
  // The 7 by 7 raster has no spots and so no entry.
  EXPECT_EQ(root->getMetaValue("Rasters"), "50x50,20x10");
  // Four spots of 50 * 50 and one of 20 * 10 make 10,000 + 200.
  EXPECT_EQ(root->getMetaValue("Area"), "10200.000000");
  EXPECT_EQ(builder.build(callback), storage) << "a second build returns the same storage";
  // The builder stays usable for repeated calls of build, but takes no more spectra; the message
  // names the index the refused one would have had.
  EXPECT_THAT([&] { builder.addSpectrum(0, 0, 0, {}, builderSpectrum(0, 4)); },
              ThrowsMessage<TavriException>(
                  StrEq("The project is built already; spectrum 5 cannot be added.")));
}

TEST(Hdf5StorageBuilder, RefusesSpectraItCannotPlace) {
  test::TempDir dir;
  Hdf5StorageBuilder builder(dir.file("p.tvl"), builderAxis(100, 5), 2, "Spectra", false);
  builder.addRaster(TransformMatrix(), {50, 50});
  // With one raster added, 0 is the only valid index.
  EXPECT_THAT([&] { builder.addSpectrum(1, 0, 0, {}, builderSpectrum(0, 5)); },
              ThrowsMessage<std::invalid_argument>(StrEq("Spectrum 0 names raster 1, but 1 rasters were added.")));
  // Without rebinning, intensities are matched to bins by position, so their number has to be
  // exactly that of the axis; one too many is refused below just like too few.
  EXPECT_THAT([&] { builder.addSpectrum(0, 0, 0, {}, builderSpectrum(0, 3)); },
              ThrowsMessage<std::invalid_argument>(StrEq(
                  "Spectrum 0 has 3 intensities, but the mass axis has 5 bins and there is no rebinning.")));
  EXPECT_THAT([&] { builder.addSpectrum(0, 0, 0, {}, builderSpectrum(0, 6)); },
              ThrowsMessage<std::invalid_argument>(StrEq(
                  "Spectrum 0 has 6 intensities, but the mass axis has 5 bins and there is no rebinning.")));
  // Three spectra were refused before this one, and it still gets index 0, so spot numbers have no
  // gaps.
  EXPECT_EQ(builder.addSpectrum(0, 0, 0, {}, builderSpectrum(0, 5)), 0U) << "a refused spectrum takes no index";
  EXPECT_EQ(builder.addSpectrum(0, 1, 0, {}, builderSpectrum(1, 5)), 1U);
  // The announced number is an upper limit: fewer spectra are accepted by build, but one more is
  // refused here.
  EXPECT_THAT([&] { builder.addSpectrum(0, 2, 0, {}, builderSpectrum(2, 5)); },
              ThrowsMessage<std::invalid_argument>(StrEq("Spectrum 2 is one more than the 2 spectra announced.")));
  EXPECT_THAT([] { Hdf5StorageBuilder("unused.tvl", {}, 1, "Spectra", false); },
              ThrowsMessage<InvalidParameterException>(
                  StrEq("Cannot build a project on a mass axis without entries.")));
  // The axis is checked before anything is created, so the refused constructor leaves no file in
  // the working directory.
  EXPECT_FALSE(std::filesystem::exists("unused.tvl"));
}

TEST(Hdf5StorageBuilder, RebinsThenRemovesTheBaseline) {
  test::TempDir dir;
  Hdf5StorageBuilder builder(dir.file("p.tvl"), {10, 11, 12, 13, 14}, 1, "Spectra", false);
  EXPECT_EQ(builder.getRebinning(), nullptr);
  auto rebinning = std::make_unique<algorithms::NearestRebinning>();
  // Remembers the address before ownership moves into the builder, to tell later whether it still
  // holds the same object.
  algorithms::Rebinning* const held = rebinning.get();
  builder.setRebinning(std::move(rebinning));
  EXPECT_EQ(builder.getRebinning(), held);
  // Makes a second owner for an object the builder already holds. The call has to notice this and
  // let the new pointer go; otherwise the object would be deleted while the builder still uses it.
  builder.setRebinning(std::unique_ptr<algorithms::Rebinning>(held));  // the one held: nothing changes
  EXPECT_EQ(builder.getRebinning(), held);
  // The top hat subtracts the opening. Over three bins, the erosion of (3, 3, 5, 5, 5) is (3, 3,
  // 3, 5, 5), and the dilation brings back (3, 3, 5, 5, 5), so nothing is left.
  builder.setBaselineRemoval(std::make_unique<algorithms::BaselineRemovalTopHat>(3));
  builder.addRaster(TransformMatrix(), {50, 50});
  // Nearest bins: 1 + 2 at 10, 3 at 11, then the plateau 5, 5, 5 whose top hat is 0.
  builder.addSpectrum(0, 0, 0, {9.9, 10.2, 11.1, 12, 13, 14}, {1, 2, 3, 5, 5, 5});
  RecordingCallback callback;
  const auto storage = builder.build(callback);
  EXPECT_EQ(storage->getSpectraGroups()->getSpectrum(0), (std::vector<float>{0, 0, 0, 0, 0}))
      << "opening of (3, 3, 5, 5, 5) is (3, 3, 5, 5, 5)";
}

// 300 spectra are three blocks (128, 128, 44) of the builder's threads, rebinned there.
TEST(Hdf5StorageBuilder, ShowsEveryStoredSpectrumToTheObserverOnceOnAnyThreadAndOnceInOrder) {
  test::TempDir dir;
  const std::uint64_t bins = 4;
  Hdf5StorageBuilder builder(dir.file("p.tvl"), builderAxis(100, bins), 300, "Spectra", false);
  builder.setRebinning(std::make_unique<algorithms::NearestRebinning>());
  // eachBlock may run on several of the builder's threads at once, and this guards the two vectors
  // it fills.
  std::mutex mutex;
  std::vector<std::uint64_t> seen(300, 0);
  std::vector<std::vector<float>> observed(300);
  std::vector<std::uint64_t> inOrder;
  Hdf5StorageBuilder::SpectraObserver observer;
  // values holds count spectra one after another, each width floats long, so spectrum first + j
  // begins at values + j * width. It is copied, so the test does not depend on the buffer after
  // the call.
  observer.eachBlock = [&](std::uint64_t first, std::uint64_t count, std::uint64_t width, const float* values) {
    const std::lock_guard<std::mutex> lock(mutex);
    for (std::uint64_t j = 0; j < count; ++j) {
      ++seen[first + j];
      observed[first + j].assign(values + j * width, values + (j + 1) * width);
    }
  };
  // Called for one block after the other in the order of the spectra, so it appends without the
  // mutex. It notes first and count as a pair for each block.
  observer.inOrder = [&](std::uint64_t first, std::uint64_t count, std::uint64_t width, const float*) {
    EXPECT_EQ(width, bins);
    inOrder.push_back(first);
    inOrder.push_back(count);
  };
  // Set before the first spectrum is added, so that no block can be worked on without it.
  builder.setSpectraObserver(observer);
  builder.addRaster(TransformMatrix(), {50, 50});
  for (std::uint64_t k = 0; k < 300; ++k) {
    // Two source points per bin, on it and 0.2 above: nearest rebinning adds them up.
    std::vector<double> mz;
    std::vector<float> intensities;
    // Bin b gets k from the point on it and b from the point 0.2 above, so the stored value is k +
    // b: spectrum 127 becomes 127, 128, 129, 130.
    for (std::uint64_t b = 0; b < bins; ++b) {
      mz.push_back(100.0 + static_cast<double>(b));
      mz.push_back(100.2 + static_cast<double>(b));
      intensities.push_back(static_cast<float>(k));
      intensities.push_back(static_cast<float>(b));
    }
    // The arrays are built anew in each round, so nothing here relies on what the call leaves in
    // them.
    builder.addSpectrumSwapping(0, k % 20, k / 20, mz, intensities);
  }
  RecordingCallback callback;
  const auto storage = builder.build(callback);
  ASSERT_NE(storage, nullptr);
  // Counting the visits catches both a spectrum left out and one shown twice, in whatever order
  // the blocks came.
  EXPECT_THAT(seen, testing::Each(1u));
  // Pairs of first index and count: 128 from 0, 128 from 128 and the last 44 from 256.
  EXPECT_THAT(inOrder, testing::ElementsAre(0, 128, 128, 128, 256, 44));
  // Both ends of the first block, the start of the second and the very last spectrum, where a
  // wrong block offset would show.
  for (const std::uint64_t k : {0, 127, 128, 299}) {
    const auto stored = storage->getSpectraGroups()->getSpectrum(k);
    EXPECT_EQ(observed[k], stored) << "spectrum " << k;
    EXPECT_EQ(stored, (std::vector<float>{k + 0.0F, k + 1.0F, k + 2.0F, k + 3.0F})) << "spectrum " << k;
  }
}

TEST(Hdf5StorageBuilder, RefusesUnevenArraysAtOnceAndThrowsAFailureOfItsThreadsFromTheBuild) {
  test::TempDir dir;
  Hdf5StorageBuilder builder(dir.file("p.tvl"), builderAxis(100, 3), 200, "Spectra", false);
  builder.setRebinning(std::make_unique<algorithms::NearestRebinning>());
  Hdf5StorageBuilder::SpectraObserver observer;
  // Lets the first block pass and throws for a later one, so that the failure happens with part of
  // the work already done.
  observer.eachBlock = [](std::uint64_t first, std::uint64_t, std::uint64_t, const float*) {
    if (first > 0) throw std::runtime_error("no room for the norms");
  };
  builder.setSpectraObserver(observer);
  builder.addRaster(TransformMatrix(), {50, 50});
  // Two masses against three intensities are refused in the call itself, not on a thread, and take
  // no index: the loop below starts at 0 again.
  EXPECT_THAT([&] { builder.addSpectrum(0, 0, 0, {100, 101}, {1, 2, 3}); },
              ThrowsMessage<InvalidParameterException>(StrEq("Cannot rebin 3 intensities over a mass axis of 2 values.")));
  // The first block is seen whole; the second, of the spectra from 128 on, fails on a thread.
  for (std::uint64_t k = 0; k < 150; ++k) EXPECT_EQ(builder.addSpectrum(0, k, 0, {100, 101, 102}, {1, 2, 3}), k);
  RecordingCallback callback;
  // The exception thrown in the observer arrives from build with its own type and text.
  EXPECT_THAT([&] { builder.build(callback); }, ThrowsMessage<std::runtime_error>(StrEq("no room for the norms")));
  // A failed builder stays failed; the second call does not report the first error again or try to
  // go on.
  EXPECT_THAT([&] { builder.build(callback); },
              ThrowsMessage<TavriException>(StrEq("The project build was cancelled or failed; it cannot be resumed.")));
}

TEST(Hdf5StorageBuilder, KeepsWhatArrivedOfFewerSpectraThanAnnounced) {
  test::TempDir dir;
  const std::string file = dir.file("p.tvl");
  {
    // Announces five spectra and adds three. The compressed datasets keep the size announced,
    // whereas the number of spots follows what arrived.
    Hdf5StorageBuilder builder(file, builderAxis(100, 5), 5, "Spectra", true);
    builder.addRaster(TransformMatrix(), {50, 50});
    for (std::uint64_t k = 0; k < 3; ++k) builder.addSpectrum(0, k, 0, {}, builderSpectrum(k, 5));
    RecordingCallback callback;
    const auto storage = builder.build(callback);
    // The root region lists the three spots that arrived, not the five announced.
    EXPECT_EQ(storage->getRootRegion()->getSpots().size(), 3U);
    EXPECT_EQ(storage->getSpectraGroups()->getSpectrum(2), builderSpectrum(2, 5));
  }
  // Both spectra and images have room for five, so a reader has to take the number of spots from
  // nSpots. Coordinates has three rows, one for each axis, and three columns of spots. Bin 4 of
  // the three spectra is 4, 1004 and 2004.
  EXPECT_EQ(test::runH5py(dir.path().string(),
                          "f = h5py.File(sys.argv[1], 'r')\n"
                          "print(f.attrs['nSpots'][0].decode(), f['SpectraGroups/InitialMeasurement/spectra'].shape,\n"
                          "      f['Registrations/0/Coordinates'].shape, f['Regions/SpotList'].shape,\n"
                          "      f['SpectraGroups/InitialMeasurement/images'][4, :3])\n",
                          file),
            "3 (5, 5) (3, 3) (3,) [   4. 1004. 2004.]\n");
}

TEST(Hdf5StorageBuilder, WithoutSpectraOrWhenCancelledLeavesAProjectWithoutSpots) {
  test::TempDir dir;
  // Two ways to end without a project in use: a build without spectra throws, while one cancelled
  // by its callback returns null.
  for (const bool cancel : {false, true}) {
    const std::string file = dir.file(cancel ? "cancelled.tvl" : "empty.tvl");
    {
      Hdf5StorageBuilder builder(file, builderAxis(100, 5), 2, "Spectra", false);
      builder.addRaster(TransformMatrix(), {50, 50});
      // The function's answer is what tells build to stop: true in the cancelled case, false in
      // the other.
      RecordingCallback callback([cancel](int) { return cancel; });
      if (cancel) {
        // Needs a spectrum, or build would fail for want of spots before the callback could cancel
        // it.
        builder.addSpectrum(0, 0, 0, {}, builderSpectrum(0, 5));
        EXPECT_EQ(builder.build(callback), nullptr);
        // Cancelling is final as well: a second call throws instead of returning null again.
        EXPECT_THAT([&] { builder.build(callback); },
                    ThrowsMessage<TavriException>(
                        StrEq("The project build was cancelled or failed; it cannot be resumed.")));
      } else {
        EXPECT_THAT([&] { builder.build(callback); },
                    ThrowsMessage<TavriException>(StrEq("Cannot generate storage for empty spots")));
      }
      // After either end the temporary files stay until the builder is destroyed.
      EXPECT_TRUE(std::filesystem::exists(file + ".tmp"));
    }
    EXPECT_FALSE(std::filesystem::exists(file + ".tmp")) << "the destructor removes the temporary files";
    HDF5File project(file, false);
    // Such a file can still be opened and has its Version, but lacks nSpots, which tells it from a
    // finished project.
    EXPECT_FALSE(project.hasTag(Hdf5Path(), "nSpots"));
    EXPECT_TRUE(project.hasElement(Hdf5Path("Version")));
  }
}

TEST(Hdf5StorageBuilder, ReplacesAnExistingFileUnlessItIsInUse) {
  test::TempDir dir;
  const std::string file = dir.file("p.tvl");
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // builder meets the file.
  std::ofstream(file) << "not a project";
  {
    Hdf5StorageBuilder builder(file, builderAxis(100, 3), 1, "Spectra", false);
  }
  {
    HDF5File project(file, false);
    EXPECT_TRUE(project.hasElement(Hdf5Path("Version")));
    // project still has the file open here, which is what makes the builder refuse to replace it.
    EXPECT_THAT([&] { Hdf5StorageBuilder(file, builderAxis(100, 3), 1, "Spectra", false); },
                ThrowsMessage<FileLockedException>(StrEq("File is locked: " + file)));
  }
  // Opened after the block has closed the first handle; a file emptied by the refused builder
  // would have no Version.
  EXPECT_TRUE(HDF5File(file, false).hasElement(Hdf5Path("Version"))) << "the file in use was left alone";
}

TEST(Hdf5StorageBuilder, AProjectKilledRightAfterItsBuildReopensWhole) {
  test::TempDir dir;
  const std::string file = dir.file("p.tvl");
  const std::vector<std::vector<float>> spectra{builderSpectrum(0, 4), builderSpectrum(1, 4), builderSpectrum(2, 4)};
  // Declared outside the lambda, so that leaving the lambda does not close the project; the kill
  // then meets an open file with no orderly close.
  std::shared_ptr<IStorage> storage;  // still open when the child is killed
  // Death by a signal is reported as 128 plus its number, so another result means that the child
  // ended before the kill, for instance through an error while building.
  ASSERT_EQ(test::runAndKill([&] { storage = test::buildProject(file, builderAxis(100, 4), spectra); }),
            128 + SIGKILL);
  // In a child: a damaged file may crash HDF5.
  EXPECT_EQ(test::answerOfChildProcess([&] {
              const test::OpenedProject project = test::openProject(file);
              // The last spectrum added is the one most likely to be missing if data had still
              // been waiting in memory when the process died.
              const std::vector<float> spectrum = project.storage->getSpectraGroups()->getSpectrum(2);
              return project.file->getTag(Hdf5Path(), "nSpots") + " " +
                     std::to_string(project.storage->getRootRegion()->getSpots().size()) + " " +
                     std::to_string(spectrum.at(3));
            }),
            "3 3 2003.000000");
}

}  // namespace
}  // namespace tavri::ms::storage::hdf5
