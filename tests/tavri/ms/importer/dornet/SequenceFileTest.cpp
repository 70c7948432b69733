/*
 * Checks how SequenceFile reads a sequence: names, outlines, the spot grid, run values and images,
 * and which input it refuses. SequenceFixture collects XML elements and writes the file, and the
 * tests then construct a SequenceFile from its path. Elements are added in a chosen order, since
 * some of them affect only what follows. Cases that differ only in their data are parameter
 * tables; the others share the fixture class. The last tests make sure that the parser neither
 * expands entities without limit nor opens anything outside the document.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <ostream>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/numeric/ublas/vector.hpp>

#include "tavri/TavriException.h"
#include "tavri/math/HomogeneousPoint.h"
#include "tavri/ms/PolygonSet.h"
#include "tavri/ms/importer/dornet/SequenceFile.h"
#include "tests/support/TempDir.h"
#include "tests/tavri/ms/importer/dornet/SequenceFixture.h"
#include "tests/tavri/ms/importer/dornet/SortedOutline.h"

namespace tavri::ms::importer::dornet {
namespace {

using testing::HasSubstr;
using testing::StartsWith;
using testing::StrEq;
using testing::ThrowsMessage;
using test::SequenceFixture;
using Points = std::vector<PolygonSet::Point>;
using test::outlinesNear;
using test::sortedOutline;

// Attribute text that is pasted into the tag of an area or ROI. It has both the colour and the
// type, without either of which a region is refused.
const std::string kColorType1 = R"(SpectrumColor="#00ff00" Type="1")";
// The corners run counter-clockwise with y pointing up, so the outline already has positive
// orientation.
const std::vector<std::string> kSquare = {"0,0", "0,-1000", "1000,-1000", "1000,0"};


// World coordinates pass through a matrix computed from the teach points, so they are compared
// with a tolerance.
bool pointsNear(const SequenceFile::Point& a, const SequenceFile::Point& b) {
  return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9;
}

class SequenceFileTest : public testing::Test {
protected:
  // Must be declared before fixture_, which is built from its path.
  tavri::test::TempDir dir_;
  SequenceFixture fixture_{dir_.path().string()};
};

// Only regions with a missing or empty name get a number, and areas and ROIs count separately:
// "Tumour" uses up none, so the third area is "02". The initial names ignore all this and count
// through areas and then ROIs from 0.
TEST_F(SequenceFileTest, NamesAreasAndRoisInFileOrder) {
  fixture_.area(kColorType1, "50,50", kSquare)
      .area(R"(Name="Tumour" )" + kColorType1, "50,50", kSquare)
      .area(R"(Name="" )" + kColorType1, "50,50", kSquare)
      .roi(kColorType1, kSquare)
      .roi(R"(Name="Rim" )" + kColorType1, kSquare);
  const SequenceFile file(fixture_.write());

  std::vector<std::string> names, initialNames;
  for (const auto* regions : {&file.getAreas(), &file.getRois()}) {
    for (const auto& region : *regions) {
      names.push_back(region->getName());
      initialNames.push_back(region->getInitialName());
      EXPECT_EQ(region->getColor(), "#00ff00");
    }
  }
  EXPECT_EQ(names, (std::vector<std::string>{"01", "Tumour", "02", "ROI 01", "Rim"}));
  EXPECT_EQ(initialNames, (std::vector<std::string>{"0", "1", "2", "3", "4"}));
  // The index counts within the areas alone. A ROI or a null pointer gives -1 and no exception.
  EXPECT_EQ(file.getAreaIndex(file.getAreas()[2]), 2);
  EXPECT_EQ(file.getAreaIndex(file.getRois()[0]), -1);
  EXPECT_EQ(file.getAreaIndex(nullptr), -1);
  // A region that the file did not create has no pixel outline, and asking for it throws.
  EXPECT_THROW(file.getPixelPolygons(std::make_shared<Region>("x", PolygonSet(), std::vector<std::shared_ptr<Region>>())),
               std::out_of_range);
  EXPECT_EQ(file.getFilePath(), fixture_.path());
  EXPECT_EQ(file.getBaseName(), "run");
  EXPECT_EQ(file.getOpticalImage().imageType, ".png");
  EXPECT_EQ(file.getOpticalImage().name, dir_.path().string() + "/image.png");
}

// Elements can be put on either side of the area, because a preparation mode counts only for areas
// that come after it.
struct OutlineCase {
  const char* name;
  std::string before;  // elements before the area
  std::string type;
  std::vector<std::string> points;
  std::string spots;
  std::string after;   // elements after the area
  Points expected;     // sorted
};

// Without this the test library would print the bytes of the struct when a case fails.
void PrintTo(const OutlineCase& c, std::ostream* out) { *out << c.name; }

class SequenceFileOutline : public testing::TestWithParam<OutlineCase> {};

TEST_P(SequenceFileOutline, FollowsTypeAndPreparation) {
  const auto& param = GetParam();
  tavri::test::TempDir dir;
  SequenceFixture fixture(dir.path().string());
  if (!param.before.empty()) fixture.element(param.before);
  fixture.area(R"(SpectrumColor="c" Type=")" + param.type + "\"", "50,50", param.points, param.spots);
  if (!param.after.empty()) fixture.element(param.after);
  const SequenceFile file(fixture.write());
  const auto pixel = file.getPixelPolygons(file.getAreas()[0]);
  // Sorting hides the start and direction of the outline, so the direction is checked on its own
  // in the next line.
  EXPECT_EQ(sortedOutline(pixel), param.expected);
  EXPECT_TRUE(pixel.isOrientationPositive(0));
  // Identity teach points: the world outline is the pixel outline.
  EXPECT_TRUE(outlinesNear(sortedOutline(file.getAreas()[0]->getPolygons()), param.expected));
}

// For type 0, two points are opposite corners: 0,20 and 10,0 add (0, 0) and (10, 20). In tissue
// profiling the spots 3,4 and 10,2 span x from 3 to 10 and y from 2 to 4, which gives the four
// corners expected. The last case has the same spots, but its mode comes too late, so only the
// three given points remain.
INSTANTIATE_TEST_SUITE_P(
    Sequence, SequenceFileOutline,
    testing::Values(
        OutlineCase{"TypeZeroTwoPointsIsRectangle", "", "0", {"0,20", "10,0"}, "", "",
                    {{0, 0}, {0, 20}, {10, 0}, {10, 20}}},
        OutlineCase{"OtherTypeKeepsTwoPoints", "", "3", {"0,20", "10,0"}, "", "", {{0, 20}, {10, 0}}},
        OutlineCase{"ClockwiseIsReversed", "", "1", {"0,0", "0,5", "5,5", "5,0"}, "", "",
                    {{0, 0}, {0, 5}, {5, 0}, {5, 5}}},
        OutlineCase{"TissueProfilingAddsSpotCorners", R"(<Preparation Mode="2"/>)", "1", {},
                    R"(<Spot Pos="3,4"/><Spot Pos="10,2"/>)", "", {{3, 2}, {3, 4}, {10, 2}, {10, 4}}},
        OutlineCase{"PreparationAfterTheAreaAddsNothing", "", "1", {"0,0", "0,5", "5,5"},
                    R"(<Spot Pos="3,4"/><Spot Pos="10,2"/>)", R"(<Preparation Mode="2"/>)",
                    {{0, 0}, {0, 5}, {5, 5}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Several rasters make several areas, so that a step common to all of them has to be found.
struct GridCase {
  const char* name;
  std::vector<std::string> elements;  // before the areas
  std::vector<std::string> rasters;   // one area each
  SequenceFile::Point commonStep;
  std::pair<int, int> spot;
  SequenceFile::Point pixel;
};

void PrintTo(const GridCase& c, std::ostream* out) { *out << c.name; }

class SequenceFileGrid : public testing::TestWithParam<GridCase> {};

TEST_P(SequenceFileGrid, MapsSpotsToPixels) {
  const auto& param = GetParam();
  tavri::test::TempDir dir;
  SequenceFixture fixture(dir.path().string());
  for (const auto& element : param.elements) fixture.element(element);
  for (const auto& raster : param.rasters) fixture.area(kColorType1, raster, kSquare);
  const SequenceFile file(fixture.write());
  // The step is found for each axis: 50 and 20 give 10, and so do 50 and 30. It is not changed by
  // tissue profiling: with a raster of 200 and the divisor 8 it is still 200, although one grid
  // step covers 25 pixels.
  EXPECT_EQ(file.getCommonStep(), param.commonStep);
  // Compared exactly, because the pixel has been truncated to whole numbers.
  EXPECT_EQ(file.toPixel(param.spot.first, param.spot.second), param.pixel);
  // Identity teach points: world equals pixel.
  EXPECT_TRUE(pointsNear(file.toWorld(param.spot.first, param.spot.second), param.pixel));
}

// With the reference point at the origin, grid (x, y) lies at pixel (step x * x, -step y * y),
// each divided in tissue profiling by its divisor, then + 0.5 truncated toward zero (-20 -> -19).
INSTANTIATE_TEST_SUITE_P(
    Sequence, SequenceFileGrid,
    testing::Values(
        GridCase{"CommonStepIsTheGcd", {}, {"50,50", "20,30"}, {10, 10}, {3, 2}, {30, -19}},
        GridCase{"SingleRasterKeepsFraction", {}, {"12.5,12.5"}, {12.5, 12.5}, {2, 0}, {25, 0}},
        GridCase{"RoundsHalfAwayUpward", {}, {"2.5,2.5"}, {2.5, 2.5}, {1, 1}, {3, -2}},
        GridCase{"TissueWithoutDiameterDividesByFour", {R"(<Preparation Mode="2"/>)"}, {"200,200"}, {200, 200},
                 {1, 0}, {50, 0}},
        GridCase{"TissueRasterTwiceDiameterDividesByEight", {R"(<Preparation Mode="2"/>)", "<SpotDia>100</SpotDia>"},
                 {"200,200"}, {200, 200}, {1, 0}, {25, 0}},
        GridCase{"TissueDiameterTwiceRasterDividesByTwo", {R"(<Preparation Mode="2"/>)", "<SpotDia>100</SpotDia>"},
                 {"50,50"}, {50, 50}, {1, 0}, {25, 0}},
        // The reference point lies at grid 0.4; grid 0 is moved onto it: pixel = 50 * x + 20.
        GridCase{"ReferencePointShiftsTheGrid", {"<ReferencePoint>20,0</ReferencePoint>"}, {"50,50"}, {50, 50},
                 {1, 0}, {70, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each teach point pairs a pixel position with its world position, separated by a semicolon. The
// scale and the shift differ between the axes, so mixing up x and y, or the direction of the
// mapping, would show.
TEST_F(SequenceFileTest, TeachPointsMapPixelsOntoWorld) {
  // Pixel to world: x doubled, y doubled and shifted by 100.
  fixture_.teachPoints({"0,0;0,100", "1000,0;2000,100", "0,1000;0,2100", "1000,1000;2000,2100"})
      .area(kColorType1, "10,10", {"0,0", "10,0", "10,10"});
  const SequenceFile file(fixture_.write());
  // The corner 10,10 goes to x = 2 * 10 and y = 2 * 10 + 100. The pixel outline in the next check
  // keeps the numbers of the file.
  EXPECT_TRUE(outlinesNear(sortedOutline(file.getAreas()[0]->getPolygons()), Points{{0, 100}, {20, 100}, {20, 120}}));
  EXPECT_EQ(sortedOutline(file.getPixelPolygons(file.getAreas()[0])), (Points{{0, 0}, {10, 0}, {10, 10}}));
  // 5 gives 2 * 5 = 10 in x and 2 * 5 + 100 = 110 in y.
  EXPECT_NEAR(file.pixelToWorld(5, 5).x, 10.0, 1e-9);
  EXPECT_NEAR(file.pixelToWorld(5, 5).y, 110.0, 1e-9);
  // The raster is in world units: grid (1, -1) is world (10, 110), pixel (5, 5).
  EXPECT_EQ(file.toPixel(1, -1), (SequenceFile::Point{5, 5}));
  // Grid y counts against world y: from the origin at world (0, 100), grid y -1 goes up by one
  // step of 10 to 110.
  const auto world = file.toWorld(1, -1);
  EXPECT_NEAR(world.x, 10.0, 1e-9);
  EXPECT_NEAR(world.y, 110.0, 1e-9);
  // The matrix handed out must agree with toWorld() for the same grid position.
  const auto grid = multiplyTransform(file.getGridToWorld(), math::homogeneousPoint(1, -1, 0));
  EXPECT_NEAR(grid(0), 10.0, 1e-9);
  EXPECT_NEAR(grid(1), 110.0, 1e-9);
}

// The second ParentMass is empty and the second SpotDia is no number. Neither may replace the
// value read before it, so 1296.5 and 80 remain.
TEST_F(SequenceFileTest, ReadsRunValuesAndKeepsThemWhenTextsAreEmpty) {
  fixture_.element("<PulsedriveRunVersion>3.1</PulsedriveRunVersion><Method>m.par</Method>")
      .element("<BaseGeometry>MTP 384</BaseGeometry><ParentMass>1296.5</ParentMass><ParentMass></ParentMass>")
      .element("<SpotDia>80</SpotDia><SpotDia>x</SpotDia><ReferencePoint>4,5</ReferencePoint>")
      .element(R"(<Preparation Mode="1"/><Other>ignored</Other>)")
      .area(kColorType1, "50,50", kSquare);
  const SequenceFile file(fixture_.write());
  EXPECT_EQ(file.getRunVersion(), "3.1");
  EXPECT_EQ(file.getMethod(), "m.par");
  EXPECT_EQ(file.getBaseGeometry(), "MTP 384");
  EXPECT_EQ(file.getParentMass(), 1296.5);
  EXPECT_EQ(file.getSpotDiameter(), 80u);
  EXPECT_EQ(file.getReferencePoint(), (SequenceFile::Point{4, 5}));
  EXPECT_EQ(file.getPreparationMode(), 1);
}

// Both declarations must lead to the same name. The letters outside ASCII have different bytes in
// the two encodings, so ignoring the declaration would spoil one of them.
TEST_F(SequenceFileTest, HonoursTheDeclaredEncoding) {
  for (const std::string encoding : {"UTF-8", "ISO-8859-1"}) {
    SequenceFixture fixture(dir_.path().string(), "encoded");
    fixture.encoding(encoding).area(R"(Name="Gewebe ä µ" )" + kColorType1, "50,50", kSquare);
    EXPECT_EQ(SequenceFile(fixture.write()).getAreas()[0]->getName(), "Gewebe ä µ") << encoding;
  }
}

// The sequence gets a folder of its own inside the temporary one, so that "../outside.png" names a
// file that does exist. That entry is thus skipped for its place and not for a missing file.
TEST_F(SequenceFileTest, ReadsSingleImageCoRegistrationsAndSkipsTheOthers) {
  const auto folder = dir_.path() / "sequence";
  std::filesystem::create_directory(folder);
  std::ofstream(folder / "overlay.png") << "overlay";
  std::ofstream(dir_.file("outside.png")) << "outside";
  SequenceFixture fixture(folder.string());
  // The image's registration is the inverse of its teach points' transform: scale 1 / 2.
  const std::string teach = "<TeachPoint>0,0;0,0</TeachPoint><TeachPoint>500,0;1000,0</TeachPoint>"
                            "<TeachPoint>0,500;0,1000</TeachPoint>";
  fixture.area(kColorType1, "50,50", kSquare)
      .element("<CoRegistration><CoRegType>Overlay</CoRegType><ImageFile>overlay.png</ImageFile>" + teach +
               "</CoRegistration>")
      .element("<CoRegistration><ImageFile>missing.png</ImageFile>" + teach + "</CoRegistration>")
      .element("<CoRegistration><CoRegType>Other</CoRegType><CoRegType>SingleImage</CoRegType>"
               "<ImageFile>overlay.png</ImageFile>" + teach + "</CoRegistration>")
      .element("<CoRegistration><ImageFile>../outside.png</ImageFile>" + teach + "</CoRegistration>");
  const SequenceFile file(fixture.write());
  // Two of the four entries name overlay.png, so the count is what shows that only one of them
  // gets through.
  ASSERT_EQ(file.getCoRegisteredImages().size(), 1u);
  const auto& image = file.getCoRegisteredImages()[0];
  EXPECT_EQ(image.name, folder.string() + "/overlay.png");
  // The image's bytes are held in memory, not just its path.
  EXPECT_EQ(std::string(image.imageData.begin(), image.imageData.end()), "overlay");
  EXPECT_NEAR(image.transform(0, 0), 0.5, 1e-9);
  EXPECT_NEAR(image.transform(1, 1), 0.5, 1e-9);
}

// build also gets the folder, as some cases need files beside the sequence before it is read.
struct RefusalCase {
  const char* name;
  std::function<void(SequenceFixture&, const std::string& folder)> build;
  std::string message;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class SequenceFileRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(SequenceFileRefusal, NamesTheFault) {
  tavri::test::TempDir dir;
  SequenceFixture fixture(dir.path().string());
  GetParam().build(fixture, dir.path().string());
  // Written outside the lambda, so that an exception from the fixture cannot pass for a refusal.
  const auto path = fixture.write();
  EXPECT_THAT([&] { SequenceFile file(path); }, ThrowsMessage<TavriException>(StrEq(GetParam().message)));
}

// Gives a case one valid area, so that a missing area cannot be the reason for its refusal.
void addArea(SequenceFixture& f, const std::string& raster = "50,50") { f.area(kColorType1, raster, kSquare); }

// Each case spoils one thing and expects the full message. Areas and ROIs share the message about
// the colour but have their own about the type, and a ROI alone does not replace an area. A raster
// must be finite, positive and present in each area, even when another area has a valid one. The
// image cases share one message whatever the cause.
INSTANTIATE_TEST_SUITE_P(
    Sequence, SequenceFileRefusal,
    testing::Values(
        RefusalCase{"NoArea", [](auto& f, auto&) { f.roi(kColorType1, kSquare); }, "Invalid sequence file: No area specified"},
        RefusalCase{"PreparationWithoutMode", [](auto& f, auto&) { f.element("<Preparation/>"); },
                    "Invalid qsx file: Preparation tag has no Mode child"},
        RefusalCase{"AreaWithoutColor", [](auto& f, auto&) { f.area(R"(Type="1")", "50,50", kSquare); },
                    "Invalid qsx file: Area has no color attribute"},
        RefusalCase{"RoiWithoutColor", [](auto& f, auto&) { addArea(f), f.roi(R"(Type="1")", kSquare); },
                    "Invalid qsx file: Area has no color attribute"},
        RefusalCase{"SpotWithoutPos", [](auto& f, auto&) { f.area(kColorType1, "50,50", kSquare, "<Spot/>"); },
                    "Invalid qsx file: Spot has no Pos attribute"},
        RefusalCase{"AreaWithoutType", [](auto& f, auto&) { f.area(R"(SpectrumColor="c")", "50,50", kSquare); },
                    "Invalid qsx file: Area has no type"},
        RefusalCase{"RoiWithoutType", [](auto& f, auto&) { addArea(f), f.roi(R"(SpectrumColor="c")", kSquare); },
                    "Invalid qsx file: ROI has no type"},
        RefusalCase{"TeachPointMissingAField", [](auto& f, auto&) { addArea(f), f.element("<TeachPoint>1,2;3</TeachPoint>"); },
                    "Invalid sequence file: TeachPoint"},
        RefusalCase{"RasterNotANumber", [](auto& f, auto&) { addArea(f, "fifty,50"); }, "Invalid sequence file: Raster"},
        RefusalCase{"RasterInfinite", [](auto& f, auto&) { addArea(f, "inf,50"); }, "Invalid sequence file: Raster"},
        RefusalCase{"PointMissingY", [](auto& f, auto&) { f.area(kColorType1, "50,50", {"1,"}); },
                    "Invalid sequence file: Point"},
        RefusalCase{"PointBeyond32Bits", [](auto& f, auto&) { f.area(kColorType1, "50,50", {"1,99999999999"}); },
                    "Invalid sequence file: Point"},
        RefusalCase{"SpotPosMalformed", [](auto& f, auto&) { f.area(kColorType1, "50,50", kSquare, R"(<Spot Pos="3;4"/>)"); },
                    "Invalid sequence file: Spot"},
        RefusalCase{"RasterZero", [](auto& f, auto&) { addArea(f, "0,0"); }, "Invalid sequence file: Raster"},
        RefusalCase{"RasterNegative", [](auto& f, auto&) { addArea(f, "-50,50"); }, "Invalid sequence file: Raster"},
        RefusalCase{"RasterMissing", [](auto& f, auto&) { addArea(f), addArea(f, ""); }, "Invalid sequence file: Raster"},
        // gcd(0, 50) is 50: the area's raster of 0.5 lies below it.
        RefusalCase{"RasterBelowCommonStep", [](auto& f, auto&) { addArea(f, "0.5,0.5"), addArea(f); },
                    "Invalid sequence file: Raster"},
        RefusalCase{"ImageWithoutExtension",
                    [](auto& f, auto& folder) {
                      // The file exists, so only the lack of an extension can cause the refusal.
                      std::ofstream(folder + "/image") << "x";
                      addArea(f), f.imageFile("image");
                    },
                    "Invalid sequence file: No registered image available"},
        RefusalCase{"ImageOutsideTheFolder", [](auto& f, auto&) { addArea(f), f.imageFile("../../etc/hostname"); },
                    "Invalid sequence file: No registered image available"},
        RefusalCase{"ImageIsAFolder",
                    [](auto& f, auto& folder) {
                      // The name looks like an image, so the kind of the file has to be looked at
                      // as well.
                      std::filesystem::create_directory(folder + "/slide.png");
                      addArea(f), f.imageFile("slide.png");
                    },
                    "Invalid sequence file: No registered image available"},
        RefusalCase{"ImageIsAFifo",
                    [](auto& f, auto& folder) {
                      // Opening a FIFO for reading waits for a writer, and here there is none, so
                      // it must be refused before it is opened. A failing ASSERT_EQ leaves only
                      // this lambda, not the test.
                      ASSERT_EQ(mkfifo((folder + "/slide.png").c_str(), 0600), 0);
                      addArea(f), f.imageFile("slide.png");
                    },
                    "Invalid sequence file: No registered image available"},
        RefusalCase{"ImageLinksOutside",
                    [](auto& f, auto& folder) {
                      // The link itself lies in the folder, so the check has to follow it to its
                      // target.
                      std::filesystem::create_symlink("/etc/passwd", folder + "/slide.png");
                      addArea(f), f.imageFile("slide.png");
                    },
                    "Invalid sequence file: No registered image available"},
        RefusalCase{"ImageAboveTheCap",
                    [](auto& f, auto& folder) {
                      // resize_file needs an existing file, so a byte is written first. The final
                      // size is one byte above the limit.
                      std::ofstream(folder + "/huge.png") << "x";
                      // Sparse: no disk space is taken.
                      std::filesystem::resize_file(folder + "/huge.png", SequenceFile::kMaxImageFileSize + 1);
                      addArea(f), f.imageFile("huge.png");
                    },
                    "Invalid sequence file: No registered image available"},
        RefusalCase{"NoTeachPoints", [](auto& f, auto&) { addArea(f), f.teachPoints({}); }, "Cannot calculate inverse matrix."}),
    [](const auto& info) { return std::string(info.param.name); });

// An image that does not exist is not one of the refusals above: it gives a read error with the
// full path.
TEST_F(SequenceFileTest, MissingImageIsAReadError) {
  addArea(fixture_);
  fixture_.imageFile("scan.png");
  const auto path = fixture_.write();
  EXPECT_THAT([&] { SequenceFile file(path); },
              ThrowsMessage<std::runtime_error>(StrEq("Error reading file: " + dir_.path().string() + "/scan.png")));
  // An empty name is not joined to the folder, so nothing follows the colon in the message.
  fixture_.imageFile("");
  EXPECT_THAT([&] { SequenceFile file(fixture_.write()); }, ThrowsMessage<std::runtime_error>(StrEq("Error reading file: ")));
}

// The prolog goes before the root element and can declare entities; the element stands inside the
// sequence and can use them.
struct XmlFaultCase {
  const char* name;
  std::string prolog;
  std::string element;
  std::string message;
};

void PrintTo(const XmlFaultCase& c, std::ostream* out) { *out << c.name; }

class SequenceFileXmlFault : public testing::TestWithParam<XmlFaultCase> {};

TEST_P(SequenceFileXmlFault, IsAParserError) {
  tavri::test::TempDir dir;
  SequenceFixture fixture(dir.path().string());
  fixture.prolog(GetParam().prolog).element(GetParam().element);
  addArea(fixture);
  const auto path = fixture.write();
  // Only the start of the message is compared, since the rest is the parser's own wording.
  EXPECT_THAT([&] { SequenceFile file(path); }, ThrowsMessage<TavriException>(StartsWith(GetParam().message)));
}

// Each level refers ten times to the one below, starting from "lol". Expanding a9 would give 10^9
// copies, or 3 * 10^9 characters, from a prolog of less than a kilobyte.
std::string entityBomb() {
  std::string prolog = "<!DOCTYPE Sequence [<!ENTITY a0 \"lol\">";
  for (int level = 1; level <= 9; ++level) {
    prolog += "<!ENTITY a" + std::to_string(level) + " \"";
    for (int copy = 0; copy < 10; ++copy) prolog += "&a" + std::to_string(level - 1) + ";";
    prolog += "\">";
  }
  return prolog + "]>\n";
}

// The first case never closes its tag. The second has to fail by an error of the parser, not by
// using up memory. The third uses an entity without any declaration.
INSTANTIATE_TEST_SUITE_P(
    Sequence, SequenceFileXmlFault,
    testing::Values(XmlFaultCase{"NotWellFormed", "", "<Method>", "SAX Exception: "},
                    XmlFaultCase{"EntityBomb", entityBomb(), "<Method>&a9;</Method>", "SAX Exception: "},
                    XmlFaultCase{"UndeclaredEntity", "", "<Method>&nothing;</Method>", "SAX Exception: "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SequenceFileTest, MissingFileIsAParserError) {
  // The folder exists but the file does not. Either prefix will do, as the test leaves open which
  // of the two errors a failed open becomes.
  EXPECT_THAT([&] { SequenceFile file(dir_.file("none.qsx")); },
              ThrowsMessage<TavriException>(testing::AnyOf(StartsWith("XML Exception: "), StartsWith("SAX Exception: "))));
}

// Nothing outside the document is opened: a FIFO that nobody writes would block an open for ever.
TEST_F(SequenceFileTest, LoadsNoExternalDtdOrEntity) {
  const auto fifo = dir_.file("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Added once and kept for the three variants below, which change the prolog.
  addArea(fixture_);
  fixture_.prolog("<!DOCTYPE Sequence SYSTEM \"" + fifo + "\">\n");
  EXPECT_EQ(SequenceFile(fixture_.write()).getAreas().size(), 1u);

  // A parameter entity is used within the DTD itself, so a parser that loads such entities would
  // open the FIFO without any reference in the document's body.
  fixture_.prolog("<!DOCTYPE Sequence [<!ENTITY % ext SYSTEM \"" + fifo + "\"> %ext;]>\n");
  EXPECT_EQ(SequenceFile(fixture_.write()).getAreas().size(), 1u);

  // The entity may be declared, but it is not loaded, so using it in the text is an error. This
  // comes last because the Method element stays in the fixture.
  fixture_.prolog("<!DOCTYPE Sequence [<!ENTITY ext SYSTEM \"" + fifo + "\">]>\n").element("<Method>&ext;</Method>");
  const auto path = fixture_.write();
  EXPECT_THAT([&] { SequenceFile file(path); },
              ThrowsMessage<TavriException>(StrEq("SAX Exception: entity 'ext' not found")));
}

}  // namespace
}  // namespace tavri::ms::importer::dornet
