// The compiled-in images: every folder and name of the program's resource set resolves, a second
// registration changes nothing, the drawings load and the animations have several frames.
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QMovie>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Common/Stylesheet.h"

// Outside any namespace: the registration function is declared where the macro expands.
static void registerTavriLabResources() {
  // The argument has to match the base name of the resource collection file, since the name of the
  // generated function is built from it.
  Q_INIT_RESOURCE(tavrilab);
}

namespace {

// The table is built on the first call and shared afterwards. The map sorts its folders, which
// makes the listing order repeatable. Adding or removing an image means changing this table and
// the totals checked further down.
const std::map<QString, std::vector<QString>>& expectedResources() {
  static const std::map<QString, std::vector<QString>> folders{
    {"Menus",
     {
      "New", "AzUp", "Edit", "Help", "Menu", "Open", "Save", "About", "Check",
      "UseVisibleRegion", "ResourceCenter", "OpenRecent", "ScrollRight", "CalendarDown",
      "AzDown", "Delete", "Export", "Import", "ScrollLeft", "ScrollDown", "DoubleUp",
      "Parameter", "DoubleDown", "DropDown", "RegionBorder", "ColorByRegion", "ScrollUp",
      "ExclamationMark", "CalendarUp", "RegionFilling"}},
    {"Registration",
     {
      "Pin", "FlipVertical", "FlipUpDown", "FlipHorizontal", "FlipLeftRight", "RotateLeft",
      "Grayscale", "RotateRight"}},
    {"TaskWidget",
     {
      "Error", "Queue", "Cancelled", "Processing", "Success", "SuccessWithWarning",
      "ProcessingMovie"}},
    {"StorageObjects",
     {
      "Spot", "ProjectAdd", "SpectraGroup", "BookmarkAdd", "OpticalImageDiscard",
      "MzRangeDiscard", "MzRange", "Labels", "Region", "Bookmark", "Spectrum",
      "ClassificationModel", "Project", "MzRangeAdd", "LabelsAdd", "SpectraGroupDiscard",
      "ComponentAnalysis", "RegionDiscard", "SpotDiscard", "Unknown", "SpectrumDiscard",
      "RegionAdd", "OpticalImage", "LabelsDiscard"}},
    {"Importer",
     {
      "FallbackSource", "PreferredSource"}},
    {"Common",
     {
      "Cog", "Run", "Logo", "Animation", "Close", "Mouse", "Cancel", "Loader", "Circles",
      "LogoWithText"}},
    {"Toolbars",
     {
      "Up", "Tag", "Auto", "Copy", "Down", "Left", "Plus", "Clear", "Minus", "Right",
      "Clipboard", "ZoomOut", "Filter", "Search", "Unselect", "ZoomIn", "ZoomReset",
      "ColorDialog", "ResetRotation", "ReportTable", "ClearText", "Screenshot", "Invisible",
      "Visible"}},
    {"MzRangeTable",
     {
      "FilledStarOld", "FilledStar", "EmptyStarOld", "EmptyStar"}},
    {"Plotter",
     {
      "BelowThreshold", "IntervalPrevious", "SelectionMinusPeaks", "SelectCursor",
      "NoCursor", "MzRangeData", "Locked", "Unlocked", "IntervalNext",
      "SelectionToSpatialView", "MzRangeToSpatialView", "CompareMode", "ThresholdToggle",
      "Variances", "SelectionIntersectPeaks", "AboveThreshold", "Skyline", "Discard",
      "SelectionToRange", "AutoZoom", "MeanSpectrum", "GelView", "IndicatorCross",
      "SelectionJoinPeaks"}},
    {"TreeView",
     {
      "VLine", "BranchMore", "BranchOpen", "BranchClosed", "BranchNoChild", "BranchEnd"}},
    {"SpatialView",
     {
      "Axes", "Clip", "Crop", "Link", "Undo", "TileView", "Movie", "Slice",
      "ParallelProjection", "Background", "MiniMap", "SelectionToPlotter", "Invert",
      "Slices", "LinearTransparencyDisabled", "Colorbar", "SaveOverlay", "ShowSpots",
      "Polygon", "ScaleBar", "MergeLabels", "BoundingBox", "HotSpotRemovalReset",
      "Histogram", "HotSpotRemovalApply", "SwapAxes", "Warning", "Transparency",
      "ToggleText", "LinearTransparencyEnabled", "ThreeDee", "AutoRotation"}},
  };
  return folders;
}

// Every file below the program's folders, in listing order.
QStringList listedResources() {
  QStringList files;
  for (const auto& [folder, names] : expectedResources()) {
    // The search goes into subfolders but starts only from the folders in the table, so a new
    // top-level folder goes unnoticed until it is entered there.
    QDirIterator it(":/" + folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
  }
  return files;
}

TEST(TavriLabResources, EveryFolderAndNameResolvesOnce) {
  std::size_t total = 0;
  for (const auto& [folder, names] : expectedResources()) {
    total += names.size();
    // The equal count and the existence checks together make the match exact: a missing file fails
    // by its name, and an extra one by the count. A third file in "Importer", for instance, gives
    // 3 against the 2 names listed.
    EXPECT_EQ(QDir(":/" + folder).entryList(QDir::Files).size(), static_cast<int>(names.size()))
        << folder.toStdString();
    for (const QString& name : names) {
      EXPECT_TRUE(QFile::exists(":/" + folder + "/" + name)) << (folder + "/" + name).toStdString();
    }
  }
  EXPECT_EQ(expectedResources().size(), 11u);
  EXPECT_EQ(total, 171u);
  // The recursive listing must reach the same total as the table. A file in a subfolder would
  // raise this number, though the folder's own count above would miss it.
  EXPECT_EQ(listedResources().size(), 171);
}

// The listing and the bytes of one file are taken before the repeated registration and compared
// with the state after it.
TEST(TavriLabResources, RegisteringAgainChangesNothing) {
  const QStringList before = listedResources();
  QFile file(":/Menus/New");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray content = file.readAll();

  registerTavriLabResources();
  registerTavriLabResources();

  EXPECT_EQ(listedResources(), before);
  // Comparing the two lists cannot reveal a path that was doubled from the start; a set drops
  // duplicates, so its size would then be smaller.
  EXPECT_EQ(QSet<QString>(before.begin(), before.end()).size(), before.size());
  QFile again(":/Menus/New");
  ASSERT_TRUE(again.open(QIODevice::ReadOnly));
  EXPECT_EQ(again.readAll(), content);
}

TEST(TavriLabResources, StillImagesLoad) {
  // These three are not SVG drawings and are tested frame by frame further down. That leaves 168
  // of the 171 files for this loop.
  const QSet<QString> animations{":/Common/Animation", ":/Common/Loader",
                                 ":/TaskWidget/ProcessingMovie"};
  for (const QString& path : listedResources()) {
    if (animations.contains(path)) continue;
    QImageReader reader(path);
    // The names carry no suffix, so the reader has to recognise the format from the content.
    EXPECT_EQ(reader.format(), "svg") << path.toStdString();
    const QImage image = reader.read();
    EXPECT_FALSE(image.isNull()) << path.toStdString() << ": "
                                 << reader.errorString().toStdString();
  }
}

TEST(TavriLabResources, NoDrawingIsALetter) {
  // Pictograms only: the program's name belongs to its logo, nothing else is written.
  for (const QString& path : listedResources()) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const bool written = file.readAll().contains("<text");
    // The comparison works both ways: the logo with text must contain a text element, and no other
    // file may. Letters drawn as paths are not detected by this search.
    EXPECT_EQ(written, path == ":/Common/LogoWithText") << path.toStdString();
  }
}

TEST(TavriLabResources, StylesheetImagesResolve) {
  const QString text = tavrilab::Stylesheet().getStylesheet();
  // The group captures what stands between the parentheses as it is, so url(:/TreeView/VLine)
  // yields ":/TreeView/VLine". Quotation marks would be captured too and make the lookup fail.
  QRegularExpressionMatchIterator it = QRegularExpression(R"(url\(([^)]*)\))").globalMatch(text);
  int images = 0;
  while (it.hasNext()) {
    const QString path = it.next().captured(1);
    EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    ++images;
  }
  // Uses are counted, not distinct images, so one picture used twice counts as two. The fixed
  // number also keeps the test from passing when the pattern finds nothing.
  EXPECT_EQ(images, 5);
}

struct TavriLabAnimation {
  const char* path;
  const char* format;
};

// Each animation runs as a test of its own, so a failure in one does not hide the others.
class TavriLabAnimations : public testing::TestWithParam<TavriLabAnimation> {};

TEST_P(TavriLabAnimations, HaveSeveralFrames) {
  QMovie movie(GetParam().path);
  ASSERT_TRUE(movie.isValid()) << movie.lastErrorString().toStdString();
  EXPECT_EQ(movie.format(), GetParam().format);
  // On a fresh movie, the first jump loads the first frame; before it there is no current image to
  // compare.
  ASSERT_TRUE(movie.jumpToNextFrame());
  const QImage first = movie.currentImage();
  ASSERT_FALSE(first.isNull());
  ASSERT_TRUE(movie.jumpToNextFrame());
  // The images are compared by content, so a file that merely repeats its first picture in second
  // place fails.
  EXPECT_NE(movie.currentImage(), first);
  // GIF tells its count up front; the MNG reader does not.
  if (movie.frameCount() != 0) {
    // A count of 0 means that the format cannot tell its length; the two different frames above
    // are then the whole proof.
    EXPECT_GT(movie.frameCount(), 1);
  }
}

// The paths are the same three that the still image test leaves out. A new animation has to be
// entered in both places, or it is either tested as a drawing or not tested for its frames.
INSTANTIATE_TEST_SUITE_P(Animations, TavriLabAnimations,
                         testing::Values(TavriLabAnimation{":/Common/Animation", "gif"},
                                         TavriLabAnimation{":/Common/Loader", "gif"},
                                         TavriLabAnimation{":/TaskWidget/ProcessingMovie", "mng"}));

}  // namespace
